#pragma once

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
}
