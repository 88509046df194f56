#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>

// The factory presets: the one table from which the build writes the VST3 preset files and the
// LV2 presets, and from which tevr-render takes --preset. Every preset sets all thirteen
// parameters, so loading one never keeps a value from the sound before it.
namespace FactoryPresets
{
    inline constexpr auto numParameters = std::size (ParameterIDs::all);

    struct Preset
    {
        const char* name; // as hosts list it; also the VST3 preset's file name
        const char* slug; // in URIs and on the command line
        const char* description;
        std::array<float, numParameters> values; // raw values, in host order (ParameterIDs::all)
    };

    // Raw values of mode and the switches, for the table.
    inline constexpr float thick = 0.0f, normal = 1.0f, open = 2.0f;
    inline constexpr float off = 0.0f, on = 1.0f;

    // clang-format off
    inline const Preset all[] = {
        //                                                                                   gain  mode    bass  mid   treble pres  bright X     master out    hq   renderHQ legacy
        {"Clean", "clean", "the least drive the amp has: lowest gain and master, Open mode, bright on",
                                                                                           {1.0f, open,   5.0f, 4.5f, 5.5f,  4.5f, on,    0.0f, 1.0f,  2.0f, off, off,     off}},
        {"Edge of Break-up", "edge-of-break-up", "lowest gain, a little more master, Open mode, bright on: breaks up as you dig in",
                                                                                           {1.0f, open,   4.5f, 5.0f, 6.0f,  5.0f, on,    0.0f, 1.5f,  0.0f, off, off,     off}},
        {"Crunch", "crunch", "medium gain, Normal mode, a touch of X boost: classic rhythm crunch",
                                                                                           {5.0f, normal, 5.5f, 6.0f, 6.0f,  5.5f, off,   2.0f, 5.0f, -3.0f, off, off,     off}},
        {"Vintage Crunch", "vintage-crunch", "crunch through the version 1.0 tone controls, Open mode, bright on",
                                                                                           {6.0f, open,   5.0f, 6.5f, 6.0f,  5.0f, on,    0.0f, 6.5f, -4.0f, off, off,     on}},
        {"Rhythm", "rhythm", "tight high-gain rhythm: X boost, scooped mids, Normal mode",
                                                                                           {7.0f, normal, 6.0f, 4.0f, 6.5f,  6.0f, off,   4.0f, 5.5f, -5.0f, off, off,     off}},
        {"Lead", "lead", "singing lead: high gain, pushed mids, oversampled",
                                                                                           {8.0f, normal, 5.0f, 7.0f, 5.5f,  5.0f, off,   3.0f, 6.0f, -4.0f, on,  off,     off}},
        {"High Gain", "high-gain", "high gain with X boost, Thick mode",
                                                                                           {9.0f, thick,  6.0f, 4.0f, 6.5f,  6.0f, off,   6.0f, 6.0f, -6.0f, off, off,     off}},
        {"High Gain HQ", "high-gain-hq", "high gain with X boost, Thick mode, oversampled with the linear-phase render quality",
                                                                                           {9.0f, thick,  6.0f, 4.0f, 6.5f,  6.0f, off,   6.0f, 6.0f, -6.0f, on,  on,      off}},
    };
    // clang-format on

    // By name or slug, in any letter case; nullptr when none matches.
    inline const Preset* find (const juce::String& nameOrSlug)
    {
        for (const auto& preset : all)
            if (nameOrSlug.equalsIgnoreCase (preset.name) || nameOrSlug.equalsIgnoreCase (preset.slug))
                return &preset;

        return nullptr;
    }
} // namespace FactoryPresets
