#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "DesignFrequency.h"
#include "IirSections.h"
#include "LinkwitzRileyCrossover.h"
#include "NonFinite.h"
#include "ParameterSmoothing.h"

/** The two-band preamp: 8 x `gainSmoothed` of drive, a Linkwitz-Riley split at the `mode`
    frequency, an asymmetric normalised arctangent per band, then DC block and low shelf.
*/
struct Preamp
{
    void prepare (double workingRate) noexcept
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<double>;

        rate = workingRate;
        preampDcBlock.setCoefficients (Design::makeHighPass (rate, tevr::designFrequency (10.0, rate)));
        preampLowShelf.setCoefficients (Design::makeLowShelf (rate, tevr::designFrequency (185.0, rate), 1.8, 0.5));
        lowBandHighPass.setCoefficients (Design::makeHighPass (rate, tevr::designFrequency (65.0, rate)));
        reset();
    }

    void reset() noexcept
    {
        crossover.reset();
        lowBandHighPass.reset();
        preampDcBlock.reset();
        preampLowShelf.reset();
        tevr::restoreIfNotFinite (gainSmoothed, 0.0f);
    }

    /** `mode` index 0 is "Thick" (100 Hz), 1 "Normal" (250 Hz), anything else "Open" (400 Hz). */
    static double crossoverFrequencyForMode (float mode) noexcept
    {
        if (mode == 0.0f)
            return 100.0;

        if (mode == 1.0f)
            return 250.0;

        return 400.0;
    }

    void setMode (float mode) noexcept
    {
        crossover.setCutoffFrequency (tevr::designFrequency (crossoverFrequencyForMode (mode), rate), rate);
    }

    /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
    void allocate (size_t maxSamples)
    {
        lowBand.assign (maxSamples, 0.0);
        highBand.assign (maxSamples, 0.0);
        smoothedGains.assign (maxSamples, 0.0f);
    }

    /** The filters after the band sum, as a working copy a block loop keeps in registers. */
    struct SumFilters
    {
        /** The preamp's output y for one band sum, rounded to single precision. */
        float process (double sum) noexcept
        {
            const auto y = lowShelf.processSample (dcBlock.processSample (sum));
            dcBlock.snapToZero();
            lowShelf.snapToZero();
            return (float) y;
        }

        tevr::BiquadSection dcBlock, lowShelf;
    };

    SumFilters getSumFilters() const noexcept { return {preampDcBlock, preampLowShelf}; }
    void setSumFilters (const SumFilters& filters) noexcept
    {
        preampDcBlock = filters.dcBlock;
        preampLowShelf = filters.lowShelf;
    }

    /** The preamp up to the band sum, per sample, run pass by pass over the
        block so that the independent arctangents of neighbouring samples overlap instead of
        waiting for each other. Returns the sums; SumFilters finishes each sample.
    */
    const double* shapeBlock (const float* samples, size_t numSamples, float rawGain) noexcept
    {
        // Filters and smoothed value are worked on as locals, and the scratch through local
        // pointers, so the compiler can keep them in registers across the stores.
        auto* gains = smoothedGains.data();
        auto* lows = lowBand.data();
        auto* highs = highBand.data();
        tevr::SettlingSmoother smoothed{gainSmoothed};
        auto xo = crossover;
        auto lowHighPass = lowBandHighPass;

        for (size_t i = 0; i < numSamples; ++i)
        {
            smoothed.step (rawGain);
            gains[i] = smoothed.value;

            const auto bands = xo.processSample ((double) (smoothed.value * 8.0f) * (double) samples[i]);
            highs[i] = bands.high;
            lows[i] = lowHighPass.processSample (bands.low);

            xo.snapToZero();
            lowHighPass.snapToZero();
        }

        gainSmoothed = smoothed.value;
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

    /** `crossoverLow` and `crossoverHigh`, run as one pair. */
    tevr::LinkwitzRileyCrossover crossover;
    tevr::BiquadSection lowBandHighPass, preampDcBlock, preampLowShelf;
    float gainSmoothed = 0.0f;

private:
    // A band value of +1 maps to +1, -1 to -0.9: the negative half is driven 1/0.9 harder.
    double shape (double v) const noexcept
    {
        if (v > 0.0)
            return std::atan (v * (double) k) / atanOfK;

        return std::atan (v * (double) kn) / atanOfKn * 0.9;
    }

    // The normalisers depend on the smoothed gain alone: recomputed only when it moves.
    void updateNormalisers (float smoothedGain) noexcept
    {
        normalisedFor = smoothedGain;
        k = smoothedGain / 3.0f;
        kn = (float) ((double) k / 0.9);
        atanOfK = (double) std::atan (k);
        atanOfKn = (double) std::atan (kn);
    }

    std::vector<double> lowBand, highBand;
    std::vector<float> smoothedGains;
    double rate = 44100.0;
    float normalisedFor = std::numeric_limits<float>::quiet_NaN();
    float k = 0.0f, kn = 0.0f;
    double atanOfK = 1.0, atanOfKn = 1.0;
};
