/*
 * Turns a block of samples into energies per frequency bin. The block is windowed into a complex
 * buffer, transformed in place, and reduced to squared magnitudes. These are not normalised for
 * length or window, so they suit ratios between bins of one block rather than absolute levels.
 */
#include "tools/aliasing/Spectrum.h"

#include <cassert>
#include <cmath>
#include <complex>
#include <utility>

namespace tevr
{

    namespace Spectrum
    {
        namespace
        {
            constexpr double pi = 3.141592653589793238462643383279502884;

            // Iterative radix-2 transform, in place.
            void transform (std::vector<std::complex<double>>& data)
            {
                const auto n = data.size();

                // Puts the data in bit-reversed order, which the in-place passes below need. j
                // counts up with its carry running from the top bit down: for n = 8 it goes 4, 2,
                // 6, 1, 5, 3, 7. Swapping only when i < j exchanges each pair once.
                for (size_t i = 1, j = 0; i < n; ++i)
                {
                    auto bit = n >> 1;

                    for (; (j & bit) != 0; bit >>= 1)
                        j ^= bit;

                    j |= bit;

                    if (i < j)
                        std::swap (data[i], data[j]);
                }

                for (size_t length = 2; length <= n; length <<= 1)
                {
                    const auto angle = -2.0 * pi / (double) length;

                    for (size_t start = 0; start < n; start += length)
                    {
                        for (size_t k = 0; k < length / 2; ++k)
                        {
                            const auto twiddle = std::polar (1.0, angle * (double) k);
                            // The product is taken before either slot is overwritten, and the
                            // difference is stored before the sum changes data[start + k].
                            const auto odd = data[start + k + length / 2] * twiddle;
                            data[start + k + length / 2] = data[start + k] - odd;
                            data[start + k] += odd;
                        }
                    }
                }
            }
        } // namespace

        std::vector<double> hannWindowedEnergy (const std::vector<float>& block)
        {
            const auto n = block.size();
            assert (n >= 2 && (n & (n - 1)) == 0);

            // The periodic Hann window, as spectral analysis uses it.
            std::vector<std::complex<double>> data (n);

            for (size_t i = 0; i < n; ++i)
                data[i] = (0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n)) * (double) block[i];

            transform (data);

            // Real input gives a mirrored upper half, so the bins up to n / 2 hold all the
            // information.
            std::vector<double> energy (n / 2 + 1);

            for (size_t k = 0; k < energy.size(); ++k)
                energy[k] = std::norm (data[k]);

            return energy;
        }
    } // namespace Spectrum
} // namespace tevr
