#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace tevr
{
    /** The one-pole rule shared by the drive stages, run once per working sample.
        The rounding points are part of the sound: r * a in single precision, 1 - a widened
        from the single-precision a, the rest in double, the result rounded to single.
    */
    inline void smoothTowards (float& smoothed, float target) noexcept
    {
        constexpr float a = 0.001f;

        if (smoothed != target)
            smoothed = (float) ((double) smoothed * (1.0 - (double) a) + (double) (target * a));
    }

    /** smoothTowards for a block loop's local copy of a smoothed value. Once a step towards a
        target leaves the value's bits unchanged, every later step towards the same target
        would too (the rule depends on the two values alone), so those steps are skipped.
    */
    struct SettlingSmoother
    {
        explicit SettlingSmoother (float initial) noexcept
            : value (initial)
        {
        }

        void step (float target) noexcept
        {
            if (bitsOf (target) == settledFor)
                return;

            const auto before = bitsOf (value);
            smoothTowards (value, target);
            settledFor = bitsOf (value) == before ? bitsOf (target) : noTarget;
        }

        float value;

    private:
        // Wider than any float's bits: matches no target.
        static constexpr std::uint64_t noTarget = std::numeric_limits<std::uint64_t>::max();

        static std::uint64_t bitsOf (float v) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof (bits));
            return bits;
        }

        std::uint64_t settledFor = noTarget;
    };
} // namespace tevr
