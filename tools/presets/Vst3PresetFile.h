#pragma once

#include <juce_core/juce_core.h>

namespace tevr
{

    // A VST3 preset file (.vstpreset) that restores the given component state: the state blob the
    // plug-in saves, under the class ID of the plug-in's VST3 component.
    juce::MemoryBlock createVst3PresetFile (const juce::MemoryBlock& componentState);
} // namespace tevr
