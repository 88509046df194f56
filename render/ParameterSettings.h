#pragma once

#include "processor/PluginProcessor.h"

namespace tevr
{

    // One --set option, checked against the parameter it names: a raw value in the parameter's units.
    struct ParameterSetting
    {
        juce::String id;
        float rawValue = 0.0f;
    };

    // Reads "ID=VALUE". The parameters' own text conversion accepts anything, so this checks first:
    // an unknown ID, or a value that is neither a number nor one of the parameter's words, throws.
    ParameterSetting parseParameterSetting (const juce::String& text, juce::AudioProcessorValueTreeState& parameters);

    // Sets the value as host automation would: normalised by the parameter's range, which clamps and
    // snaps it.
    void applyParameterSetting (const ParameterSetting& setting, TEVRAudioProcessor& processor);

    // One line per parameter, in host order: ID, name, range, step, default and current value.
    juce::String describeParameters (juce::AudioProcessorValueTreeState& parameters);
} // namespace tevr
