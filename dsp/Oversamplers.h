#pragma once

#include "dsp/EquirippleFirOversampler.h"
#include "dsp/PolyphaseIirOversampler.h"
#include "dsp/Quality.h"

namespace tevr
{

    /** The oversampling of every quality, on the chain's one channel. All are prepared together,
        so that a quality switch only changes which one runs. HQ: cascaded 2x polyphase IIR half-band
        stages (minimal latency); render HQ: cascaded 2x equiripple FIR half-band stages (linear
        phase). Both use the same transition widths and stop-band attenuation, and both give what
        juce::dsp::Oversampling<float> gives with the same stages, bit for bit.
    */
    class Oversamplers
    {
    public:
        /** Two 2x stages: four times the host rate. */
        static constexpr int numStages = tevr::PolyphaseIirOversampler::numStages;
        static_assert (tevr::EquirippleFirOversampler::numStages == numStages);
        static constexpr int factor = 1 << numStages;

        static constexpr int factorOf (Quality quality) noexcept { return quality == Quality::none ? 1 : factor; }

        Oversamplers();

        /** Sizes every quality for host blocks of up to largestBlock samples (allocates). */
        void prepare (size_t largestBlock);
        void reset() noexcept;

        /** Up-samples the host samples; returns factorOf (quality) x numSamples working samples, to
            be processed in place (the host samples themselves when not oversampling).
        */
        float* up (Quality quality, float* samples, size_t numSamples) noexcept;

        /** Down-samples the working samples of the last up into the host samples. */
        void down (Quality quality, float* samples, size_t numSamples) noexcept;

        /** In host samples, truncated toward zero: what the host is told. */
        int latency (Quality quality) const noexcept;

    private:
        tevr::PolyphaseIirOversampler hq;
        tevr::EquirippleFirOversampler renderHQ;
        int hqLatency = 0, renderHQLatency = 0;
    };
} // namespace tevr
