#pragma once

#include <cmath>

#include "dsp/DoublePair.h"
#include "dsp/SnapToZero.h"
#include "libm/tevr_libm.h"

namespace tevr
{
    /** The preamp's band split: a fourth-order Linkwitz-Riley low-pass (`crossoverLow`) and
        high-pass (`crossoverHigh`) at the same frequency, fed the same sample. Each output is
        bit for bit what juce::dsp::LinkwitzRileyFilter<double>::processSample gives for its
        type. The first of the two TPT sections of both filters sees the same input with the
        same coefficients from the same cleared state, so its state is the same in both and is
        computed once here.
    */
    struct LinkwitzRileyCrossover
    {
        /** Retunes only when the frequency or the rate changed; the design is a pure function
            of the two, so skipping a repeat changes nothing.
        */
        void setCutoffFrequency (double cutoffHz, double sampleRate) noexcept
        {
            if (cutoffHz == cutoffFrequency && sampleRate == designedRate)
                return;

            cutoffFrequency = cutoffHz;
            designedRate = sampleRate;
            g = libm::tan (3.141592653589793238 * cutoffFrequency / designedRate);
            R2 = std::sqrt (2.0);
            h = 1.0 / (1.0 + R2 * g + g * g);
        }

        void reset() noexcept
        {
            s1 = s2 = 0.0;
            s3 = s4 = DoublePair{};
        }

        void snapToZero() noexcept
        {
            tevr::snapToZero (s1);
            tevr::snapToZero (s2);
            s3 = tevr::snapToZero (s3);
            s4 = tevr::snapToZero (s4);
        }

        struct Outputs
        {
            double low, high;
        };

        Outputs processSample (double x) noexcept
        {
            const auto yH = (x - (R2 + g) * s1 - s2) * h;

            const auto yB = g * yH + s1;
            s1 = g * yH + yB;

            const auto yL = g * yB + s2;
            s2 = g * yB + yL;

            // The second sections of both filters side by side, low in lane 0 and high in lane 1:
            // each lane does exactly the scalar arithmetic.
            const DoublePair input{yL, yH};
            const auto yH2 = (input - (R2 + g) * s3 - s4) * h;

            const auto yB2 = g * yH2 + s3;
            s3 = g * yH2 + yB2;

            const auto yL2 = g * yB2 + s4;
            s4 = g * yB2 + yL2;

            return {yL2.first(), yH2.second()};
        }

        double g = 0.0, R2 = 0.0, h = 0.0;
        double s1 = 0.0, s2 = 0.0;
        double cutoffFrequency = 0.0, designedRate = 0.0;

    private:
        // Second-section states, low filter in lane 0, high filter in lane 1.
        DoublePair s3{}, s4{};
    };
} // namespace tevr
