#pragma once

#include "processor/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>
#include <string_view>

namespace tevr
{

    // The factory presets: the one table from which the build writes the VST3 preset files and the
    // LV2 presets, and from which tevr-render takes --preset. Each preset names its value for every
    // parameter by ID, checked when it compiles: a parameter left out, set twice or unknown stops the
    // build, so a new parameter cannot silently take 0 in every preset and loading one never keeps a
    // value from the sound before it.
    namespace FactoryPresets
    {
        inline constexpr auto numParameters = std::size (ParameterIDs::all);

        struct Setting
        {
            std::string_view id;
            float value; // raw
        };

        using Values = std::array<float, numParameters>; // raw values, in host order (ParameterIDs::all)

        /** The settings in host order. Evaluated at compile time, a parameter missing, set twice or
            unknown does not compile.
        */
        constexpr Values inHostOrder (const Setting (&settings)[numParameters])
        {
            Values values{};
            std::array<bool, numParameters> set{};

            for (const auto& setting : settings)
            {
                const auto index = ParameterTable::indexOf (setting.id); // an unknown or missing ID throws
                if (set[index])
                    throw "a parameter set twice";

                set[index] = true;
                values[index] = setting.value;
            }

            return values;
        }

        struct Preset
        {
            const char* name; // as hosts list it; also the VST3 preset's file name
            const char* slug; // in URIs and on the command line
            const char* description;
            Values values;
        };

        // Raw values of mode and the switches, for the table.
        inline constexpr float thick = 0.0f, normal = 1.0f, open = 2.0f;
        inline constexpr float off = 0.0f, on = 1.0f;

        namespace Detail
        {
            using namespace ParameterIDs;

            // clang-format off
        inline constexpr Preset all[] = {
            {"Clean", "clean", "the least drive the amp has: lowest gain and master, Open mode, bright on",
             inHostOrder ({{gain, 1.0f}, {mode, open},   {bass, 5.0f}, {mid, 4.5f}, {treble, 5.5f}, {presence, 4.5f}, {bright, on},
                           {tsXgain, 0.0f}, {master, 1.0f}, {outVol, 2.0f},  {hq, off}, {renderHQ, off}, {legacyTone, off}})},
            {"Edge of Break-up", "edge-of-break-up", "lowest gain, a little more master, Open mode, bright on: breaks up as you dig in",
             inHostOrder ({{gain, 1.0f}, {mode, open},   {bass, 4.5f}, {mid, 5.0f}, {treble, 6.0f}, {presence, 5.0f}, {bright, on},
                           {tsXgain, 0.0f}, {master, 1.5f}, {outVol, 0.0f},  {hq, off}, {renderHQ, off}, {legacyTone, off}})},
            {"Crunch", "crunch", "medium gain, Normal mode, a touch of X boost: classic rhythm crunch",
             inHostOrder ({{gain, 5.0f}, {mode, normal}, {bass, 5.5f}, {mid, 6.0f}, {treble, 6.0f}, {presence, 5.5f}, {bright, off},
                           {tsXgain, 2.0f}, {master, 5.0f}, {outVol, -3.0f}, {hq, off}, {renderHQ, off}, {legacyTone, off}})},
            {"Vintage Crunch", "vintage-crunch", "crunch through the version 1.0 tone controls, Open mode, bright on",
             inHostOrder ({{gain, 6.0f}, {mode, open},   {bass, 5.0f}, {mid, 6.5f}, {treble, 6.0f}, {presence, 5.0f}, {bright, on},
                           {tsXgain, 0.0f}, {master, 6.5f}, {outVol, -4.0f}, {hq, off}, {renderHQ, off}, {legacyTone, on}})},
            {"Rhythm", "rhythm", "tight high-gain rhythm: X boost, scooped mids, Normal mode",
             inHostOrder ({{gain, 7.0f}, {mode, normal}, {bass, 6.0f}, {mid, 4.0f}, {treble, 6.5f}, {presence, 6.0f}, {bright, off},
                           {tsXgain, 4.0f}, {master, 5.5f}, {outVol, -5.0f}, {hq, off}, {renderHQ, off}, {legacyTone, off}})},
            {"Lead", "lead", "singing lead: high gain, pushed mids, oversampled",
             inHostOrder ({{gain, 8.0f}, {mode, normal}, {bass, 5.0f}, {mid, 7.0f}, {treble, 5.5f}, {presence, 5.0f}, {bright, off},
                           {tsXgain, 3.0f}, {master, 6.0f}, {outVol, -4.0f}, {hq, on},  {renderHQ, off}, {legacyTone, off}})},
            {"High Gain", "high-gain", "high gain with X boost, Thick mode",
             inHostOrder ({{gain, 9.0f}, {mode, thick},  {bass, 6.0f}, {mid, 4.0f}, {treble, 6.5f}, {presence, 6.0f}, {bright, off},
                           {tsXgain, 6.0f}, {master, 6.0f}, {outVol, -6.0f}, {hq, off}, {renderHQ, off}, {legacyTone, off}})},
            {"High Gain HQ", "high-gain-hq", "high gain with X boost, Thick mode, oversampled with the linear-phase render quality",
             inHostOrder ({{gain, 9.0f}, {mode, thick},  {bass, 6.0f}, {mid, 4.0f}, {treble, 6.5f}, {presence, 6.0f}, {bright, off},
                           {tsXgain, 6.0f}, {master, 6.0f}, {outVol, -6.0f}, {hq, on},  {renderHQ, on},  {legacyTone, off}})},
        };
            // clang-format on
        } // namespace Detail

        inline constexpr auto& all = Detail::all;

        // By name or slug, in any letter case; nullptr when none matches.
        inline const Preset* find (const juce::String& nameOrSlug)
        {
            for (const auto& preset : all)
                if (nameOrSlug.equalsIgnoreCase (preset.name) || nameOrSlug.equalsIgnoreCase (preset.slug))
                    return &preset;

            return nullptr;
        }

        /** A preset as the --set options of tevr-render that give its sound ("gain=1", ...): every
            parameter, in host order, each value with the digits that read back as the same float.
        */
        juce::StringArray getSettings (const Preset& preset);
    } // namespace FactoryPresets
} // namespace tevr
