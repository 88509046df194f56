#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "dsp/DesignFrequency.h"
#include "dsp/DoublePair.h"
#include "dsp/IirDesigns.h"
#include "dsp/IirSections.h"
#include "dsp/NonFinite.h"
#include "dsp/ParameterSmoothing.h"

namespace tevr
{

    /** The power stage: two mirrored rational soft clippers (hard knee 1.01 on one side, soft
        23.6 on the other) driven by 0.6 x smoothed `master`, through one shared 10 Hz high-pass,
        then a symmetric soft clipper each, summed. Its output stays below 2 x 1.01 x 0.1767 in
        magnitude.
    */
    class PowerStage
    {
    public:
        static constexpr double outputBound = 2.0 * 1.01 * 0.1767;

        void prepare (double workingRate) noexcept
        {
            namespace Design = tevr::iirDesign;
            dcBlock.setCoefficients (Design::makeHighPass (workingRate, tevr::designFrequency (10.0, workingRate)));
            reset();
        }

        /** Clears the filter; the smoothed master carries over unless it went non-finite. */
        void reset() noexcept
        {
            dcBlock.reset();
            tevr::restoreIfNotFinite (smoothedMaster, 0.0f);
        }

        /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
        void allocate (size_t maxSamples) { halves.assign (maxSamples, tevr::DoublePair{}); }

        /** In two passes over the block: the clippers' divisions of neighbouring samples overlap,
            and only the shared high-pass runs sample after sample. `master` is the raw value.
        */
        void process (const double* input, float* output, size_t numSamples, float master) noexcept
        {
            auto clipper = getClipper();
            auto* ab = halves.data();

            for (size_t i = 0; i < numSamples; ++i)
                ab[i] = clipper.process (input[i], master);

            setClipper (clipper);
            finish (output, numSamples);
        }

    private:
        /** Both halves' clippers for one sample, with the master smoothed for it. */
        struct Clipper
        {
            tevr::DoublePair process (double e, float master) noexcept
            {
                smoothed.step (master);

                // gain depends on the smoothed master alone: recomputed only when that moves.
                if (smoothed.value != gainFor)
                {
                    gainFor = smoothed.value;
                    gain = (float) ((double) smoothed.value * 0.6);
                }

                const auto p = e * (double) gain;
                const auto pair = tevr::DoublePair::both (p * 1.7);

                // Half A clips positive values hard and negative ones softly, half B the other way
                // round: each lane has its own knee, so both halves share one pair of divisions.
                const auto knees = p > 0.0 ? tevr::DoublePair{1.01, 23.6} : tevr::DoublePair{-23.6, -1.01};
                return pair / (pair / knees + 1.0);
            }

            tevr::SettlingSmoother smoothed;
            float gainFor, gain;
        };

        // Worked on as locals, so that the stores to the halves cannot touch them.
        Clipper getClipper() const noexcept { return {tevr::SettlingSmoother{smoothedMaster}, gainFor, gain}; }
        void setClipper (const Clipper& clipper) noexcept
        {
            smoothedMaster = clipper.smoothed.value;
            gainFor = clipper.gainFor;
            gain = clipper.gain;
        }

        /** The shared high-pass and the output clippers on the halves of the block. */
        void finish (float* output, size_t numSamples) noexcept
        {
            // The high-pass as a local: stores to the output cannot then touch its state.
            auto filter = dcBlock;
            const auto* ab = halves.data();

            for (size_t i = 0; i < numSamples; ++i)
            {
                // One filter, run on both halves in turn: its state carries from A into B.
                const auto zA = 4 * filter.processSample (ab[i].first());
                const auto zB = 4 * filter.processSample (ab[i].second());
                filter.snapToZero();

                output[i] = (float) ((zA / (1 + std::abs (zA) / 1.01) + zB / (1 + std::abs (zB) / 1.01)) * 0.1767);
            }

            dcBlock = filter;
        }

        tevr::BiquadSection dcBlock;
        float smoothedMaster = 0.0f;
        float gainFor = std::numeric_limits<float>::quiet_NaN();
        float gain = 0.0f;
        std::vector<tevr::DoublePair> halves;
    };
} // namespace tevr
