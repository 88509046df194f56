#pragma once

namespace tevr
{
    /** At working rates of 20 kHz or below some designs would sit at or above half the rate
        and turn unstable; there every design frequency is held at 0.45 x the rate. Above
        20 kHz designs are used exactly as given.
    */
    inline double designFrequency (double frequency, double workingRate) noexcept
    {
        if (workingRate <= 20000.0 && frequency > 0.45 * workingRate)
            return 0.45 * workingRate;

        return frequency;
    }
} // namespace tevr
