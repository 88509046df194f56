#pragma once

// The aliasing figure, measured the same way every time: 48 kHz host rate, a 3517 Hz sine at
// amplitude 0.5 into the left input, gain 10 and master 10, everything else at its default. The
// first second is discarded; then a 65536-sample Hann-windowed spectrum of the left output is
// split into harmonic bins (within 3 bins of a multiple of 3517 Hz below 24 kHz) and aliased
// bins (every other bin from 20 Hz up).
#include "dsp/Quality.h"

namespace tevr
{

    namespace AliasingMeasurement
    {
        constexpr double sampleRate = 48000.0;
        constexpr double toneFrequency = 3517.0;
        constexpr float toneAmplitude = 0.5f;
        constexpr int analysisLength = 65536;

        struct Result
        {
            double harmonicEnergy = 0.0;
            double aliasedEnergy = 0.0;

            double aliasedToHarmonicDecibels() const;
        };

        // Render HQ is measured as an offline render, the only way it runs.
        Result measure (Quality quality);
    } // namespace AliasingMeasurement
} // namespace tevr
