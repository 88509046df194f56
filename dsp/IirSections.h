#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "dsp/SnapToZero.h"

namespace tevr
{
    /** First-order transposed direct form II section. Same coefficient normalisation and the
        same operation order as juce::dsp::IIR::Filter<double>::processSample with first-order
        coefficients, so the output is identical to it, bit for bit; kept as plain values so
        the recurrence inlines into the per-sample loop and a redesign never allocates.
    */
    struct FirstOrderSection
    {
        /** Takes { b0, b1, a0, a1 } as juce::dsp::IIR::ArrayCoefficients returns them. */
        void setCoefficients (const std::array<double, 4>& c) noexcept
        {
            const auto a0Inv = c[2] != 0.0 ? 1.0 / c[2] : 0.0;
            b0 = c[0] * a0Inv;
            b1 = c[1] * a0Inv;
            a1 = c[3] * a0Inv;
        }

        void reset() noexcept { s1 = 0.0; }
        void snapToZero() noexcept { tevr::snapToZero (s1); }

        double processSample (double x) noexcept
        {
            const auto y = (b0 * x) + s1;
            s1 = (b1 * x) - (a1 * y);
            return y;
        }

        double b0 = 1.0, b1 = 0.0, a1 = 0.0;
        double s1 = 0.0;
    };

    /** Second-order transposed direct form II section, bit for bit the same as
        juce::dsp::IIR::Filter<double>::processSample with second-order coefficients.
    */
    struct BiquadSection
    {
        /** Takes { b0, b1, b2, a0, a1, a2 } as juce::dsp::IIR::ArrayCoefficients returns them. */
        void setCoefficients (const std::array<double, 6>& c) noexcept
        {
            const auto a0Inv = c[3] != 0.0 ? 1.0 / c[3] : 0.0;
            b0 = c[0] * a0Inv;
            b1 = c[1] * a0Inv;
            b2 = c[2] * a0Inv;
            a1 = c[4] * a0Inv;
            a2 = c[5] * a0Inv;
            passesUnchanged = b0 == 1.0 && b1 == a1 && b2 == a2;
        }

        void reset() noexcept
        {
            s1 = 0.0;
            s2 = 0.0;
        }
        void snapToZero() noexcept
        {
            tevr::snapToZero (s1);
            tevr::snapToZero (s2);
        }

        double processSample (double x) noexcept
        {
            const auto y = (b0 * x) + s1;
            s1 = (b1 * x) - (a1 * y) + s2;
            s2 = (b2 * x) - (a2 * y);
            return y;
        }

        /** Same result as processSample, skipping the arithmetic where it provably leaves the
            sample and the state as they are: a flat design (b == a, b0 == 1) with both state
            values +0 maps every finite input other than -0 to itself and keeps the state +0.
        */
        double processSampleSkippingFlat (double x) noexcept
        {
            if (isFlatAndClear() && passesFlatUnchanged (x))
                return x;

            return processSample (x);
        }

        /** A flat design with both state values +0: processSampleSkippingFlat then returns
            every input for which passesFlatUnchanged holds as it is, and stays flat and clear.
        */
        bool isFlatAndClear() const noexcept { return passesUnchanged && (bitsOf (s1) | bitsOf (s2)) == 0; }

        /** Finite and not -0: the inputs a flat, clear section returns unchanged. */
        static bool passesFlatUnchanged (double x) noexcept
        {
            const auto bits = bitsOf (x);
            return (bits & exponentMask) != exponentMask && bits != negativeZero;
        }

        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
        bool passesUnchanged = false;

    private:
        static constexpr std::uint64_t exponentMask = 0x7ff0000000000000ull;
        static constexpr std::uint64_t negativeZero = 0x8000000000000000ull;

        static std::uint64_t bitsOf (double v) noexcept
        {
            std::uint64_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            return bits;
        }
    };
} // namespace tevr
