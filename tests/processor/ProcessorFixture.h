#pragma once

#include "processor/PluginProcessor.h"

// A processor with the JUCE runtime it needs (message manager for the parameter state's timer).
struct ProcessorFixture
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TEVRAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.parameterState.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    float raw (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    void setRaw (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};
