#pragma once

namespace tevr
{
    /** Clears a filter state value of magnitude up to 1.0e-8, the same way on every
        architecture (JUCE's own helper does nothing outside x86, which would let an ARM
        build drift from an x86 one). The threshold is the single-precision 1.0e-8f.
    */
    inline void snapToZero (double& value) noexcept
    {
        if (! (value < -1.0e-8f || value > 1.0e-8f))
            value = 0.0;
    }
}
