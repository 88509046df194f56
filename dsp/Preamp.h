#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "dsp/DesignFrequency.h"
#include "dsp/IirDesigns.h"
#include "dsp/IirSections.h"
#include "dsp/LinkwitzRileyCrossover.h"
#include "dsp/NonFinite.h"
#include "dsp/ParameterSmoothing.h"
#include "libm/tevr_libm.h"

namespace tevr
{

    /** The preamp's band split, in the order of the mode names hosts show. */
    enum class PreampMode
    {
        thick,  // 100 Hz
        normal, // 250 Hz
        open    // 400 Hz
    };

    /** The two-band preamp: 8 x smoothed `gain` of drive, a Linkwitz-Riley split at the `mode`
        frequency, an asymmetric normalised arctangent per band, the bands summed, then a DC block
        and a low shelf.
    */
    class Preamp
    {
    public:
        void prepare (double workingRate) noexcept
        {
            namespace Design = tevr::iirDesign;

            rate = workingRate;
            dcBlock.setCoefficients (Design::makeHighPass (rate, tevr::designFrequency (10.0, rate)));
            lowShelf.setCoefficients (Design::makeLowShelf (rate, tevr::designFrequency (185.0, rate), 1.8, 0.5));
            lowBandHighPass.setCoefficients (Design::makeHighPass (rate, tevr::designFrequency (65.0, rate)));
            reset();
        }

        /** Clears the filters; the smoothed gain carries over unless it went non-finite. */
        void reset() noexcept
        {
            crossover.reset();
            lowBandHighPass.reset();
            dcBlock.reset();
            lowShelf.reset();
            tevr::restoreIfNotFinite (smoothedGain, 0.0f);
        }

        /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
        void allocate (size_t maxSamples)
        {
            lowBand.assign (maxSamples, 0.0);
            highBand.assign (maxSamples, 0.0);
            smoothedGains.assign (maxSamples, 0.0f);
        }

        static double crossoverFrequencyForMode (PreampMode mode) noexcept
        {
            switch (mode)
            {
                case PreampMode::thick:
                    return 100.0;
                case PreampMode::normal:
                    return 250.0;
                case PreampMode::open:
                    break;
            }

            return 400.0;
        }

        void setMode (PreampMode mode) noexcept
        {
            crossover.setCutoffFrequency (tevr::designFrequency (crossoverFrequencyForMode (mode), rate), rate);
        }

        /** Drive, band split and shaping, in two passes over the block so that the independent
            arctangents of neighbouring samples overlap instead of waiting for each other. `gain` is
            the raw parameter value. Returns the band sums, valid until the next call.
        */
        const double* shapeBands (const float* samples, size_t numSamples, float gain) noexcept
        {
            // Filters and smoothed value are worked on as locals, and the scratch through local
            // pointers, so the compiler can keep them in registers across the stores.
            auto* gains = smoothedGains.data();
            auto* lows = lowBand.data();
            auto* highs = highBand.data();
            tevr::SettlingSmoother smoothed{smoothedGain};
            auto xo = crossover;
            auto lowHighPass = lowBandHighPass;

            for (size_t i = 0; i < numSamples; ++i)
            {
                smoothed.step (gain);
                gains[i] = smoothed.value;

                const auto bands = xo.processSample ((double) (smoothed.value * 8.0f) * (double) samples[i]);
                highs[i] = bands.high;
                lows[i] = lowHighPass.processSample (bands.low);

                xo.snapToZero();
                lowHighPass.snapToZero();
            }

            smoothedGain = smoothed.value;
            crossover = xo;
            lowBandHighPass = lowHighPass;

            for (size_t i = 0; i < numSamples; ++i)
            {
                if (gains[i] != normalisedFor)
                    updateNormalisers (gains[i]);

                const auto shapedHigh = shape (highs[i]);
                const auto shapedLow = shape (lows[i]);
                lows[i] = shapedHigh + shapedLow;
            }

            return lows;
        }

        /** The band sums of shapeBands through the DC block and low shelf, into output. */
        void filterSums (const double* sums, float* output, size_t numSamples) noexcept
        {
            auto filters = getSumFilters();

            for (size_t i = 0; i < numSamples; ++i)
                output[i] = filters.process (sums[i]);

            setSumFilters (filters);
        }

        double getCrossoverFrequency() const noexcept { return crossover.cutoffFrequency; }
        const tevr::BiquadSection& getLowShelf() const noexcept { return lowShelf; }

    private:
        /** The DC block and low shelf on one band sum: the preamp's output, rounded to single. */
        struct SumFilters
        {
            float process (double sum) noexcept
            {
                const auto y = lowShelf.processSample (dcBlock.processSample (sum));
                dcBlock.snapToZero();
                lowShelf.snapToZero();
                return (float) y;
            }

            tevr::BiquadSection dcBlock, lowShelf;
        };

        // Worked on as a local copy, so that the stores to the output cannot touch the states.
        SumFilters getSumFilters() const noexcept { return {dcBlock, lowShelf}; }
        void setSumFilters (const SumFilters& filters) noexcept
        {
            dcBlock = filters.dcBlock;
            lowShelf = filters.lowShelf;
        }

        // A band value of +1 maps to +1, -1 to -0.9: the negative half is driven 1/0.9 harder.
        double shape (double v) const noexcept
        {
            if (v > 0.0)
                return libm::atan (v * (double) k) / atanOfK;

            return libm::atan (v * (double) kn) / atanOfKn * 0.9;
        }

        // The normalisers depend on the smoothed gain alone: recomputed only when it moves.
        void updateNormalisers (float gain) noexcept
        {
            normalisedFor = gain;
            k = gain / 3.0f;
            kn = (float) ((double) k / 0.9);
            atanOfK = (double) libm::atan (k);
            atanOfKn = (double) libm::atan (kn);
        }

        tevr::LinkwitzRileyCrossover crossover;
        tevr::BiquadSection lowBandHighPass, dcBlock, lowShelf;
        float smoothedGain = 0.0f;

        std::vector<double> lowBand, highBand;
        std::vector<float> smoothedGains;
        double rate = 44100.0;
        float normalisedFor = std::numeric_limits<float>::quiet_NaN();
        float k = 0.0f, kn = 0.0f;
        double atanOfK = 1.0, atanOfKn = 1.0;
    };
} // namespace tevr
