#pragma once

#include <array>
#include <cmath>
#include <vector>

// The fixed input and settings that both the hosted plug-in and the processor run directly see.
namespace HostTestSignal
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 48;
    constexpr int numChannels = 2;
    constexpr int numSamples = blockSize * numBlocks;

    // Normalised values by host parameter index; a negative entry keeps the default.
    struct Settings
    {
        const char* name;
        std::array<float, 13> normalised;
    };

    inline const Settings settings[] = {
        { "defaults", { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 } },
        { "dialled",  { 0.7f, 0.0f, 0.3f, 0.65f, 0.8f, 0.4f, 1.0f, 0.25f, 0.6f, 0.55f, 0.0f, 0.0f, 1.0f } },
        { "hq",       { 0.9f, 1.0f, -1, -1, -1, -1, -1, -1, 0.8f, -1, 1.0f, -1, -1 } },
    };

    // A guitar-like test tone on the left, something else on the right (which the chain ignores).
    inline float input (int channel, int sample)
    {
        const auto t = sample / sampleRate;
        if (channel == 0)
            return (float) (0.4 * std::sin (2.0 * 3.141592653589793 * 196.0 * t) * std::exp (-2.0 * t)
                            + 0.2 * std::sin (2.0 * 3.141592653589793 * 1320.0 * t));
        return (float) (0.3 * std::sin (2.0 * 3.141592653589793 * 50.0 * t));
    }
}
