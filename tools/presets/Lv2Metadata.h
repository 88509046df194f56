#pragma once

#include "processor/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tevr
{

    // Every Turtle file of the LV2 bundle, written from the parameter table and the factory presets:
    // the plug-in, its ports (one control port per parameter after JUCE's wrapper's own), its editor
    // and its presets. The port indices follow the order in which the patched wrapper connects them
    // (plugin/lv2). Each function throws std::runtime_error when the processor does not match what the
    // files would describe, so the build stops rather than ship a bundle that lies to hosts.
    namespace Lv2Metadata
    {
        struct PresetState
        {
            const FactoryPresets::Preset& preset;
            juce::MemoryBlock state;
        };

        struct TurtleFile
        {
            juce::String name; // in the bundle
            juce::String text;
        };

        // manifest.ttl (what the bundle holds: the plug-in and its editor in binaryName, and the
        // factory presets), dsp.ttl, ui.ttl and presets.ttl; the manifest last, as the file that points
        // hosts at the others. The processor gives the labels of the switches' and choices' values and
        // its buses, checked against the ports described.
        std::vector<TurtleFile> createBundle (const juce::String& binaryName, const juce::AudioProcessor& processor,
                                              const std::vector<PresetState>& presets);

        // The shortest decimal that reads back as the same float, with a point: a float literal to
        // LV2 tools, where a bare integer is an integer.
        juce::String floatLiteral (float value);

        juce::String getPresetUri (const FactoryPresets::Preset& preset);

        juce::String getProjectUri();
    } // namespace Lv2Metadata
} // namespace tevr
