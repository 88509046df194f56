#pragma once

#include <cstdint>

namespace tevr
{
    /** Two doubles worked on side by side. Every operation acts on each lane exactly as the
        scalar operation would, so a pair gives the same bits as two scalar computations.
    */
    using DoublePair = double __attribute__ ((vector_size (16)));
    using DoublePairBits = std::int64_t __attribute__ ((vector_size (16)));

    inline DoublePair absolute (DoublePair value) noexcept
    {
        return (DoublePair) ((DoublePairBits) value & 0x7fffffffffffffffll);
    }

    /** tevr::snapToZero on both lanes. */
    inline DoublePair snapToZero (DoublePair value) noexcept
    {
        const DoublePairBits keep = absolute (value) > (double) 1.0e-8f;
        return (DoublePair) ((DoublePairBits) value & keep);
    }
} // namespace tevr
