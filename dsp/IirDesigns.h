/*
 * Turns a sample rate, a frequency in Hz and, for the shelves and the peak, a Q and a linear gain
 * into filter coefficients. The functions keep no state, so a redesign depends on its arguments
 * alone. The arrays suit setCoefficients of FirstOrderSection or BiquadSection, which divides by
 * a0. Frequencies must stay below half the sample rate, as nothing here caps them.
 */
#pragma once

#include <array>
#include <cmath>

#include "libm/tevr_libm.h"

namespace tevr
{
    /** The filter designs of the chain's IIR sections: JUCE's IIR::ArrayCoefficients<double>
        formulas, operation for operation, with the maths functions taken from libm/ so that the
        coefficients are the same on every machine. Each returns { b0, b1, [b2,] a0, a1, [a2] },
        not normalised, as JUCE's do.
    */
    namespace iirDesign
    {
        inline constexpr double pi = 3.141592653589793238;
        inline constexpr double inverseRootTwo = 0.70710678118654752440;

        // Argument order matters for NaN: with a = 0 and b = NaN the comparison is false and 0
        // comes back, so a negative gainFactor ends as A = 0.
        inline double larger (double a, double b) noexcept { return a < b ? b : a; }

        inline std::array<double, 4> makeFirstOrderLowPass (double sampleRate, double frequency) noexcept
        {
            // The tangent prewarps the frequency so that the cutoff lands where asked. At a
            // quarter of the rate n is about 1, giving { 1, 1, 2, 0 }: the mean of two
            // neighbouring samples once divided by a0.
            const auto n = libm::tan (pi * frequency / sampleRate);
            return {n, n, n + 1, n - 1};
        }

        inline std::array<double, 4> makeFirstOrderHighPass (double sampleRate, double frequency) noexcept
        {
            const auto n = libm::tan (pi * frequency / sampleRate);
            return {1, -1, n + 1, n - 1};
        }

        /** Second-order Butterworth (Q = 1 / sqrt 2). */
        inline std::array<double, 6> makeHighPass (double sampleRate, double frequency) noexcept
        {
            const auto n = libm::tan (pi * frequency / sampleRate);
            const auto nSquared = n * n;
            const auto invQ = 1 / inverseRootTwo;
            // c1 already divides by a0, hence the plain 1 in the fourth place below.
            const auto c1 = 1 / (1 + invQ * n + nSquared);
            return {c1, c1 * -2, c1, 1, c1 * 2 * (nSquared - 1), c1 * (1 - invQ * n + nSquared)};
        }

        /** Second-order, Q = 1 / sqrt 2. */
        inline std::array<double, 6> makeBandPass (double sampleRate, double frequency) noexcept
        {
            // This is the reciprocal of the high-pass's n, so the nSquared term of a1 has the
            // opposite sign, and frequency must be above zero.
            const auto n = 1 / libm::tan (pi * frequency / sampleRate);
            const auto nSquared = n * n;
            const auto invQ = 1 / inverseRootTwo;
            const auto c1 = 1 / (1 + invQ * n + nSquared);
            return {c1 * n * invQ, 0, -c1 * n * invQ, 1, c1 * 2 * (1 - nSquared), c1 * (1 - invQ * n + nSquared)};
        }

        // The gain is gainFactor at 0 Hz and 1 at half the rate: 4 gives A = 2, and A squared is
        // reached. At gainFactor 1 the b and a values match, a flat response.
        inline std::array<double, 6> makeLowShelf (double sampleRate, double cutOffFrequency, double Q,
                                                   double gainFactor) noexcept
        {
            const auto A = larger (0.0, std::sqrt (gainFactor));
            const auto aminus1 = A - 1;
            const auto aplus1 = A + 1;
            // The 2 Hz floor keeps omega above zero, where both poles would otherwise meet on the
            // unit circle.
            const auto omega = (2 * pi * larger (cutOffFrequency, 2.0)) / sampleRate;
            const auto coso = libm::cos (omega);
            const auto beta = libm::sin (omega) * std::sqrt (A) / Q;
            const auto aminus1TimesCoso = aminus1 * coso;

            return {A * (aplus1 - aminus1TimesCoso + beta), A * 2 * (aminus1 - aplus1 * coso),
                    A * (aplus1 - aminus1TimesCoso - beta), aplus1 + aminus1TimesCoso + beta,
                    -2 * (aminus1 + aplus1 * coso),         aplus1 + aminus1TimesCoso - beta};
        }

        inline std::array<double, 6> makeHighShelf (double sampleRate, double cutOffFrequency, double Q,
                                                    double gainFactor) noexcept
        {
            const auto A = larger (0.0, std::sqrt (gainFactor));
            const auto aminus1 = A - 1;
            const auto aplus1 = A + 1;
            const auto omega = (2 * pi * larger (cutOffFrequency, 2.0)) / sampleRate;
            const auto coso = libm::cos (omega);
            const auto beta = libm::sin (omega) * std::sqrt (A) / Q;
            const auto aminus1TimesCoso = aminus1 * coso;

            // The low shelf with the cosine terms' signs reversed, which moves the gain to half
            // the rate.
            return {A * (aplus1 + aminus1TimesCoso + beta), A * -2 * (aminus1 + aplus1 * coso),
                    A * (aplus1 + aminus1TimesCoso - beta), aplus1 - aminus1TimesCoso + beta,
                    2 * (aminus1 - aplus1 * coso),          aplus1 - aminus1TimesCoso - beta};
        }

        inline std::array<double, 6> makePeakFilter (double sampleRate, double frequency, double Q,
                                                     double gainFactor) noexcept
        {
            const auto A = larger (0.0, std::sqrt (gainFactor));
            const auto omega = (2 * pi * larger (frequency, 2.0)) / sampleRate;
            const auto alpha = libm::sin (omega) / (Q * 2);
            const auto c2 = -2 * libm::cos (omega);
            const auto alphaTimesA = alpha * A;
            // gainFactor must be above zero because of this division. At the centre the gain is
            // alphaTimesA / alphaOverA, so A = 2 gives 4.
            const auto alphaOverA = alpha / A;

            return {1 + alphaTimesA, c2, 1 - alphaTimesA, 1 + alphaOverA, c2, 1 - alphaOverA};
        }
    } // namespace iirDesign
} // namespace tevr
