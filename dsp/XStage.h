#pragma once

#include <cmath>
#include <limits>

#include "DesignFrequency.h"
#include "NonFinite.h"
#include "ParameterSmoothing.h"
#include "TptFirstOrder.h"

/** The "X" boost ahead of the preamp: a band-limited, normalised tanh clipper mixed with the
    dry signal in the proportion `tsxGainSmoothed` / 10. Runs only while the raw `tsXgain` is
    above 0; otherwise its filters and smoothed value stay frozen.
*/
struct XStage
{
    void prepare (double workingRate) noexcept
    {
        tsxInputHighPass.setCutoffFrequency (tevr::designFrequency (720.0, workingRate), workingRate);
        tsxInputLowPass.setCutoffFrequency (tevr::designFrequency (5600.0, workingRate), workingRate);
        tsxOutputLowPass.setCutoffFrequency (tevr::designFrequency (723.4, workingRate), workingRate);
        reset();
    }

    void reset() noexcept
    {
        tsxInputHighPass.reset();
        tsxInputLowPass.reset();
        tsxOutputLowPass.reset();
        tevr::restoreIfNotFinite (tsxGainSmoothed, 0.0f);
        tevr::restoreIfNotFinite (tsxDrySample, 0.0);
    }

    float process (float u, float rawGain) noexcept
    {
        tsxDrySample = (double) u;
        tevr::smoothTowards (tsxGainSmoothed, rawGain);
        updateNormaliser();

        const auto s = tsxGainSmoothed;
        const auto pre = (double) (s * 0.5f) * tsxDrySample;
        const auto l = tsxInputLowPass.processLowPass (tsxInputHighPass.processHighPass (pre));
        const auto clipped = std::tanh (l * (double) drive) / tanhOfDrive;
        const auto o = tsxOutputLowPass.processLowPass (clipped);
        const auto result = o * (double) mix + (double) (1.0f - mix) * tsxDrySample;

        tsxInputHighPass.snapToZero();
        tsxInputLowPass.snapToZero();
        tsxOutputLowPass.snapToZero();

        return (float) result;
    }

    /** Runs the block when the raw `tsXgain` is above 0; otherwise it passes unchanged. */
    void processBlock (float* samples, size_t numSamples, float rawGain) noexcept
    {
        if (!(rawGain > 0.0f))
            return;

        // Worked on as a local copy, so stores to the samples cannot touch the stage's state.
        auto local = *this;

        for (size_t i = 0; i < numSamples; ++i)
            samples[i] = local.process (samples[i], rawGain);

        *this = local;
    }

    double tsxDrySample = 0.0;
    float tsxGainSmoothed = 0.0f;
    tevr::TptFirstOrder tsxInputHighPass, tsxInputLowPass, tsxOutputLowPass;

private:
    // Everything below depends on the smoothed gain alone, so it is recomputed only when that
    // value moves; NaN as the key forces the first computation.
    void updateNormaliser() noexcept
    {
        if (tsxGainSmoothed == normalisedFor)
            return;

        normalisedFor = tsxGainSmoothed;
        drive = tsxGainSmoothed + tsxGainSmoothed;
        tanhOfDrive = (double) std::tanh (drive);
        mix = tsxGainSmoothed / 10.0f;
    }

    float normalisedFor = std::numeric_limits<float>::quiet_NaN();
    float drive = 0.0f, mix = 0.0f;
    double tanhOfDrive = 1.0;
};
