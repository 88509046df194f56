#pragma once

#include "dsp/CascadedOversampler.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tevr
{
    /** One 2x stage of linear-phase equiripple half-band FIR filters on one channel (render HQ).

        It exists for speed. JUCE's stage for filterHalfBandFIREquiripple shifts its whole delay
        line after every sample and forms one output at a time; render HQ spent most of its time
        there. This stage takes its coefficients from the same design (HalfBandDesigns.h) and
        forms, for every output sample, the same sum in the same order (each symmetric pair added first, then
        weighted, accumulated from the outermost pair inwards from zero; the centre tap alone), at
        the same precision and latency, so its output is identical bit for bit. The history sits
        in one line ahead of the block, and neighbouring output samples are worked out side by
        side, each vector lane with a whole sum of its own: never one sum split across lanes.
    */
    class EquirippleHalfBandStage
    {
    public:
        /** Designs both directions with JUCE's equiripple method (HalfBandDesigns.h; allocates). */
        void design (float transitionWidthUp, float stopbandUp, float transitionWidthDown, float stopbandDown);

        /** Sizes the lines for blocks of up to maxInputSamples at the lower rate (allocates). */
        void allocate (size_t maxInputSamples);

        void reset() noexcept;

        /** Writes 2 x numSamples samples to the stage's buffer and returns it. */
        float* processUp (const float* input, size_t numSamples) noexcept;

        /** Reads 2 x numSamples samples from the stage's buffer, writes numSamples to output. */
        void processDown (float* output, size_t numSamples) noexcept;

        float* getBuffer() noexcept { return buffer.data(); }

        /** Half the two filter orders, in samples of the stage's higher rate: JUCE's figure. */
        float latency() const noexcept { return (float) (up.order + down.order) * 0.5f; }

    private:
        struct Direction
        {
            void design (float transitionWidth, float stopband);

            /** Inputs from the oldest to the newest one of a sum, less one. */
            size_t span() const noexcept { return 2 * numPairs - 1; }

            // The even taps from the outside in, one per symmetric pair, each also four times
            // over for the side-by-side sums; the centre tap (one half) on its own.
            std::vector<float> pairs, pairsFourTimes;
            float centre = 0.0f;
            size_t numPairs = 0;
            int order = 0;
        };

        Direction up, down;

        // The lines hold span() inputs of history, then the block: the doubled inputs of the
        // upward pass, and the even and odd inputs of the downward pass (the odd ones reach the
        // output through the centre tap numPairs samples later).
        std::vector<float> upLine, downLine, downCentreLine, buffer;
    };

    /** Four times the rate, bit for bit what juce::dsp::Oversampling<float> gives with these stages. */
    using EquirippleFirOversampler = CascadedOversampler<EquirippleHalfBandStage>;
} // namespace tevr
