#pragma once

#include <cmath>

#include "dsp/SnapToZero.h"
#include "libm/tevr_libm.h"

namespace tevr
{
    /** First-order topology-preserving-transform filter with both outputs, bit for bit the
        same as juce::dsp::FirstOrderTPTFilter<double>::processSample (same tuning formula,
        same operation order), as plain values so it inlines and never allocates.
    */
    struct TptFirstOrder
    {
        void setCutoffFrequency (double cutoffHz, double sampleRate) noexcept
        {
            const auto g = libm::tan (3.141592653589793238 * cutoffHz / sampleRate);
            G = g / (1 + g);
        }

        void reset() noexcept { s = 0.0; }
        void snapToZero() noexcept { tevr::snapToZero (s); }

        double processLowPass (double x) noexcept { return advance (x); }

        double processHighPass (double x) noexcept { return x - advance (x); }

        double G = 0.0;
        double s = 0.0;

    private:
        double advance (double x) noexcept
        {
            const auto v = G * (x - s);
            const auto y = v + s;
            s = y + v;
            return y;
        }
    };
} // namespace tevr
