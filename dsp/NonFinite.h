#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace tevr
{
    /** Replaces NaN and infinities by 0: a host or an upstream plug-in may send them, and one
        would stay in every recursive filter for good. Finite samples, -0 included, keep their bits.
    */
    inline void silenceNonFinite (float* samples, size_t numSamples) noexcept
    {
        // A compare the compiler turns into one vector mask per four samples.
        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = std::abs (samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
    }

    /** True when no sample is NaN or infinite. */
    inline bool allFinite (const float* samples, size_t numSamples) noexcept
    {
        auto finite = true;

        for (size_t i = 0; i < numSamples; ++i)
            finite &= std::abs (samples[i]) <= std::numeric_limits<float>::max();

        return finite;
    }

    /** Puts a value that went non-finite back to where it started; a finite one stays as it is. */
    template<typename Value> void restoreIfNotFinite (Value& value, Value initial) noexcept
    {
        if (!std::isfinite (value))
            value = initial;
    }
} // namespace tevr
