#pragma once

#include "tests/support/ProcessorHarness.h"

namespace tevr
{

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

        float raw (const char* id) { return ProcessorHarness::getRaw (processor, id); }
        void setRaw (const char* id, float value) { ProcessorHarness::setRaw (processor, id, value); }
    };
} // namespace tevr
