#pragma once

#include <vector>

namespace tevr
{

    // Energy per frequency bin of a Hann-windowed block, in double precision throughout so that the
    // analysis's own rounding stays far below the figures it measures.
    namespace Spectrum
    {
        // The block length must be a power of two. Returns length / 2 + 1 bin energies (DC to Nyquist).
        std::vector<double> hannWindowedEnergy (const std::vector<float>& block);
    } // namespace Spectrum
} // namespace tevr
