#pragma once

#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

namespace tevr
{

    // Sets a factory preset's values on the processor as host automation would (normalised by each
    // parameter's range). Throws std::runtime_error when a value is not one the parameter can hold,
    // so that a typo in the table stops the build instead of shipping a snapped value.
    void applyFactoryPreset (const FactoryPresets::Preset& preset, TEVRAudioProcessor& processor);

    // The state blob a new instance saves with the preset loaded: what every format's preset holds.
    juce::MemoryBlock createPresetState (const FactoryPresets::Preset& preset);
} // namespace tevr
