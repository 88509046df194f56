#pragma once

#include "processor/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Additions to the Turtle files that JUCE's LV2 helper writes into the bundle. Each throws
// std::runtime_error when the file is not shaped as expected, so the build stops rather than ship
// a bundle half mended.
namespace Lv2Metadata
{
    // What the plug-in is, for hosts and the catalogues of LV2 plug-ins.
    inline constexpr const char* pluginClass = "http://lv2plug.in/ns/lv2core#DistortionPlugin";
    inline constexpr const char* licence = "http://spdx.org/licenses/GPL-3.0-or-later";
    inline constexpr const char* shortDescription = "Guitar-amplifier distortion and tone shaping";

    // The plug-in's class, licence, project and short description, and each port's comment and
    // unit (a table in Lv2Metadata.cpp, by port symbol), added to JUCE's dsp.ttl. Every port must
    // have an entry in the table and every entry a port.
    juce::String withPluginFacts (const juce::String& dspTtl);

    // Lists the factory presets (described in presets.ttl) in place of the nameless preset that
    // JUCE writes for the processor's single program, which loads nothing.
    juce::String withFactoryPresets (const juce::String& manifestTtl);

    struct PresetState
    {
        const FactoryPresets::Preset& preset;
        juce::MemoryBlock state;
    };

    // presets.ttl: each preset's state blob, stored as JUCE's LV2 wrapper stores and reads it, and
    // its values as port values, for hosts that load presets through the control ports.
    juce::String createPresetsTtl (const std::vector<PresetState>& presets);

    juce::String getPresetUri (const FactoryPresets::Preset& preset);

    juce::String getProjectUri();
} // namespace Lv2Metadata
