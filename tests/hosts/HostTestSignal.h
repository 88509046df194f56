#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tevr
{

    // The fixed input and settings that both the hosted plug-in and the processor run directly see.
    namespace HostTestSignal
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int numBlocks = 48;
        constexpr int numChannels = 2;
        constexpr int numSamples = blockSize * numBlocks;

        // The thirteen parameters as a host shows them, by host parameter index.
        inline const char* const parameterNames[] = {"Gain",
                                                     "Mode",
                                                     "Bass",
                                                     "Mid",
                                                     "Treble",
                                                     "Presence",
                                                     "Bright",
                                                     "X Gain",
                                                     "Master",
                                                     "Output Volume",
                                                     "HQ",
                                                     "Render HQ",
                                                     "Use Legacy Tone Controls"};

        // Plain values (in the units the user sees) by host parameter index; NaN keeps the default.
        constexpr float keep = std::numeric_limits<float>::quiet_NaN();

        struct Settings
        {
            const char* name;
            std::array<float, 13> plain;
        };

        inline const Settings settings[] = {
            {"defaults", {keep, keep, keep, keep, keep, keep, keep, keep, keep, keep, keep, keep, keep}},
            {"dialled", {6.9f, 0, 3, 6.5f, 8, 4, 1, 2.5f, 6, -2.4f, 0, 0, 1}},
            {"hq", {9, 2, keep, keep, keep, keep, keep, keep, 7.9f, keep, 1, keep, keep}},
        };

        // The same value as text, which every format converts with the plug-in's own conversion.
        inline std::string asText (size_t index, float plain)
        {
            const char* const modeNames[] = {"Thick", "Normal", "Open"};
            const char* const switchNames[] = {"Off", "On"};

            if (index == 1)
                return modeNames[(int) plain];
            if (index == 6 || index >= 10)
                return switchNames[(int) plain];

            char text[32];
            std::snprintf (text, sizeof (text), "%g", (double) plain);
            return text;
        }

        // Plain ranges, for hosts that normalise linearly over a port's range (LV2).
        inline const std::pair<float, float> plainRanges[] = {
            {1, 10}, {0, 2},  {0, 10},   {0, 10}, {0, 10}, {0, 10}, {0, 1},
            {0, 10}, {1, 10}, {-20, 12}, {0, 1},  {0, 1},  {0, 1},
        };

        // A guitar-like test tone on the left, something else on the right (which the chain ignores).
        inline float input (int channel, int sample)
        {
            const auto t = sample / sampleRate;
            if (channel == 0)
                return (float) (0.4 * std::sin (2.0 * 3.141592653589793 * 196.0 * t) * std::exp (-2.0 * t) +
                                0.2 * std::sin (2.0 * 3.141592653589793 * 1320.0 * t));
            return (float) (0.3 * std::sin (2.0 * 3.141592653589793 * 50.0 * t));
        }
    } // namespace HostTestSignal
} // namespace tevr
