#pragma once

#include <cmath>

namespace tevr
{
    /** Clears a filter state value of magnitude up to 1.0e-8, the same way on every
        architecture (JUCE's own helper does nothing outside x86, which would let an ARM
        build drift from an x86 one). The threshold is the single-precision 1.0e-8f.
    */
    inline void snapToZero (double& value) noexcept
    {
        // Written as a select rather than a branch; NaN goes to 0 as in the usual form
        // ! (value < -1.0e-8f || value > 1.0e-8f).
        value = std::abs (value) > (double) 1.0e-8f ? value : 0.0;
    }
} // namespace tevr
