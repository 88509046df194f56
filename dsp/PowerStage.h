#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "DesignFrequency.h"
#include "DoublePair.h"
#include "IirSections.h"
#include "NonFinite.h"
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
        tevr::restoreIfNotFinite (masterSmoothed, 0.0f);
    }

    /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
    void allocate (size_t maxSamples) { halves.assign (maxSamples, tevr::DoublePair{}); }

    /** The same arithmetic as process, per sample, in two passes over the block: the
        clippers' divisions of neighbouring samples overlap, and only the shared high-pass
        runs sample after sample. input (i) gives the stage's input for sample i, so the stages
        ahead of this one can run inside the first pass; the stage's output lands in output.
    */
    template<typename Input>
    void processBlock (Input&& input, float* output, size_t numSamples, float rawMaster) noexcept
    {
        // Smoothed value and gain as locals, so the stores to the halves cannot touch them.
        auto* ab = halves.data();
        tevr::SettlingSmoother smoothed{masterSmoothed};
        auto gainFor = gmFor, gain = gm;

        for (size_t i = 0; i < numSamples; ++i)
        {
            smoothed.step (rawMaster);
            ab[i] = clipHalves (smoothed.value, gainFor, gain, input (i));
        }

        masterSmoothed = smoothed.value;
        gmFor = gainFor;
        gm = gain;

        // The high-pass as a local: stores to the output cannot then touch its state.
        auto dcBlock = powerDcBlock;

        for (size_t i = 0; i < numSamples; ++i)
            output[i] = finish (dcBlock, ab[i]);

        powerDcBlock = dcBlock;
    }

    float process (double e, float rawMaster) noexcept
    {
        tevr::smoothTowards (masterSmoothed, rawMaster);
        return finish (powerDcBlock, clipHalves (masterSmoothed, gmFor, gm, e));
    }

    tevr::BiquadSection powerDcBlock;
    float masterSmoothed = 0.0f;

private:
    // Takes the value smoothed for this sample; gm depends on it alone, so it is recomputed
    // only when that moves. Returns { A, B }: both halves side by side, each lane with its own
    // knee, so the two halves share one pair of divisions.
    static tevr::DoublePair clipHalves (float smoothed, float& gmFor, float& gm, double e) noexcept
    {
        if (smoothed != gmFor)
        {
            gmFor = smoothed;
            gm = (float) ((double) smoothed * 0.6);
        }

        const auto p = e * (double) gm;
        const auto a = p * 1.7;
        const tevr::DoublePair pair{a, a};

        // Half A clips positive values hard and negative ones softly, half B the other way round.
        const auto knees = p > 0.0 ? tevr::DoublePair{1.01, 23.6} : tevr::DoublePair{-23.6, -1.01};
        return pair / (pair / knees + 1);
    }

    static float finish (tevr::BiquadSection& dcBlock, tevr::DoublePair halves) noexcept
    {
        // One filter, run on both halves in turn: its state carries from A into B.
        const auto zA = 4 * dcBlock.processSample (halves[0]);
        const auto zB = 4 * dcBlock.processSample (halves[1]);
        dcBlock.snapToZero();

        return (float) ((zA / (1 + std::abs (zA) / 1.01) + zB / (1 + std::abs (zB) / 1.01)) * 0.1767);
    }

    std::vector<tevr::DoublePair> halves;
    float gmFor = std::numeric_limits<float>::quiet_NaN();
    float gm = 0.0f;
};
