#pragma once

#include "processor/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Corrections and additions to the Turtle files that JUCE's LV2 helper writes into the bundle.
// Each throws std::runtime_error when the file is not shaped as expected, so the build stops
// rather than ship a bundle half mended.
namespace Lv2Metadata
{
    // JUCE writes a discrete parameter's scale points at normalised values (0, 0.5, 1 for three
    // choices) while it declares the range in raw values (0 to 2), and hosts read scale points in
    // the range's units. Rewrites each scale point's value as the raw value of its step, leaving
    // everything else as JUCE wrote it.
    juce::String withRawScalePoints (const juce::String& dspTtl, juce::AudioProcessor& processor);

    // Lists the factory presets (described in presets.ttl) in place of the nameless preset that
    // JUCE writes for the processor's single program, which loads nothing.
    juce::String withFactoryPresets (const juce::String& manifestTtl);

    struct PresetState
    {
        const FactoryPresets::Preset& preset;
        juce::MemoryBlock state;
    };

    // presets.ttl: each preset's state blob, stored as JUCE's LV2 wrapper stores and reads it.
    juce::String createPresetsTtl (const std::vector<PresetState>& presets);

    juce::String getPresetUri (const FactoryPresets::Preset& preset);
} // namespace Lv2Metadata
