#pragma once

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "DesignFrequency.h"
#include "IirSections.h"
#include "ParameterSmoothing.h"

/** The power stage: two mirrored rational soft clippers (hard knee 1.01 on one side, soft
    23.6 on the other) through one shared 10 Hz high-pass, then a symmetric soft clipper each,
    summed. Its output stays below 2 x 1.01 x 0.1767 in magnitude.
*/
struct PowerStage
{
    static constexpr double outputBound = 2.0 * 1.01 * 0.1767;

    void prepare (double workingRate) noexcept
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<double>;
        powerDcBlock.setCoefficients (Design::makeHighPass (workingRate, tevr::designFrequency (10.0, workingRate)));
        reset();
    }

    void reset() noexcept
    {
        powerDcBlock.reset();
    }

    /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
    void allocate (size_t maxSamples)
    {
        halvesA.assign (maxSamples, 0.0);
        halvesB.assign (maxSamples, 0.0);
    }

    /** The same arithmetic as process, per sample, in two passes over the block: the
        clippers' divisions of neighbouring samples overlap, and only the shared high-pass
        runs sample after sample. input (i) gives the stage's input for sample i, so the stages
        ahead of this one can run inside the first pass; the stage's output lands in output.
    */
    template <typename Input>
    void processBlock (Input&& input, float* output, size_t numSamples, const std::atomic<float>& rawMaster) noexcept
    {
        // Smoothed value and gain as locals, so the stores to the halves cannot touch them.
        auto* a = halvesA.data();
        auto* b = halvesB.data();
        tevr::SettlingSmoother smoothed { masterSmoothed };
        auto gainFor = gmFor, gain = gm;

        for (size_t i = 0; i < numSamples; ++i)
        {
            smoothed.step (rawMaster.load());
            clipHalves (smoothed.value, gainFor, gain, input (i), a[i], b[i]);
        }

        masterSmoothed = smoothed.value;
        gmFor = gainFor;
        gm = gain;

        // The high-pass as a local: stores to the output cannot then touch its state.
        auto dcBlock = powerDcBlock;

        for (size_t i = 0; i < numSamples; ++i)
            output[i] = finish (dcBlock, a[i], b[i]);

        powerDcBlock = dcBlock;
    }

    float process (double e, float rawMaster) noexcept
    {
        double halfA, halfB;
        tevr::smoothTowards (masterSmoothed, rawMaster);
        clipHalves (masterSmoothed, gmFor, gm, e, halfA, halfB);
        return finish (powerDcBlock, halfA, halfB);
    }

    tevr::BiquadSection powerDcBlock;
    float masterSmoothed = 0.0f;

private:
    // Takes the value smoothed for this sample; gm depends on it alone, so it is recomputed
    // only when that moves.
    static void clipHalves (float smoothed, float& gmFor, float& gm, double e, double& halfA, double& halfB) noexcept
    {
        if (smoothed != gmFor)
        {
            gmFor = smoothed;
            gm = (float) ((double) smoothed * 0.6);
        }

        const auto p = e * (double) gm;
        const auto a = p * 1.7;

        if (p > 0.0)
        {
            halfA = a / (a / 1.01 + 1);
            halfB = a / (a / 23.6 + 1);
        }
        else
        {
            halfA = a / (a / -23.6 + 1);
            halfB = a / (a / -1.01 + 1);
        }
    }

    static float finish (tevr::BiquadSection& dcBlock, double halfA, double halfB) noexcept
    {
        // One filter, run on both halves in turn: its state carries from A into B.
        const auto zA = 4 * dcBlock.processSample (halfA);
        const auto zB = 4 * dcBlock.processSample (halfB);
        dcBlock.snapToZero();

        return (float) ((zA / (1 + std::abs (zA) / 1.01) + zB / (1 + std::abs (zB) / 1.01)) * 0.1767);
    }

    std::vector<double> halvesA, halvesB;
    float gmFor = std::numeric_limits<float>::quiet_NaN();
    float gm = 0.0f;
};
