#include "dsp/AmpChain.h"

#include "libm/tevr_libm.h"
#include "dsp/NonFinite.h"

namespace tevr
{

    void AmpChain::prepare (double newHostRate, size_t newLargestBlock, Quality newQuality, const ToneGains& tone)
    {
        hostRate = newHostRate;
        largestBlock = newLargestBlock;
        quality = newQuality;

        // Scratch for the largest working block, whichever quality a later switch selects.
        const auto largestWorkingBlock = largestBlock * (size_t) Oversamplers::factor;
        preamp.allocate (largestWorkingBlock);
        powerStage.allocate (largestWorkingBlock);
        toneOutput.assign (largestWorkingBlock, 0.0);

        oversamplers.prepare (largestBlock);
        designFixedFilters();
        setTone (tone);
    }

    void AmpChain::reset() noexcept
    {
        oversamplers.reset();
        xStage.reset();
        preamp.reset();
        voicing.reset();
        toneStack.reset();
        powerStage.reset();
    }

    void AmpChain::setQuality (Quality newQuality) noexcept
    {
        quality = newQuality;

        if (isPrepared())
        {
            designFixedFilters();
            setTone (toneGains);
        }
    }

    void AmpChain::setTone (const ToneGains& tone) noexcept
    {
        toneGains = tone;

        if (isPrepared())
            toneStack.design (toneGains, getWorkingRate());
    }

    void AmpChain::designFixedFilters() noexcept
    {
        // Designs are made in place and never allocate; every filter of the chain is cleared.
        const auto rate = getWorkingRate();
        xStage.prepare (rate);
        preamp.prepare (rate);
        voicing.prepare (rate);
        toneStack.prepareBright (rate);
        toneStack.reset();
        powerStage.prepare (rate);
    }

    float AmpChain::outputGain (float outVol) noexcept { return (float) libm::pow (10.0, (double) (outVol / 20.0f)); }

    void AmpChain::process (float* samples, size_t numSamples, const Values& values) noexcept
    {
        jassert (numSamples <= largestBlock);

        // A NaN or infinity from upstream would stay in every recursive filter: it counts as silence.
        tevr::silenceNonFinite (samples, numSamples);

        // One pass over the block per stage, in signal order. Running the sum filters, voicing,
        // tone stack and power clippers as one fused loop saves about 2 % of the instructions
        // (make bench-ir): not worth a chain that reads inside out.
        auto* working = oversamplers.up (quality, samples, numSamples);
        const auto numWorking = numSamples * (size_t) Oversamplers::factorOf (quality);
        auto* toned = toneOutput.data();

        xStage.process (working, numWorking, values.tsXgain);
        preamp.setMode (values.mode);
        const auto* bandSums = preamp.shapeBands (working, numWorking, values.gain);
        preamp.filterSums (bandSums, working, numWorking);
        voicing.process (working, numWorking);
        toneStack.process (working, toned, numWorking, values.bright);
        powerStage.process (toned, working, numWorking, values.master);

        oversamplers.down (quality, samples, numSamples);

        // A finite but absurd input (near the largest float) can still overflow the oversamplers'
        // single-precision state. Rather than ring NaN for good, the chain starts afresh.
        if (!tevr::allFinite (samples, numSamples))
        {
            reset();
            std::fill (samples, samples + numSamples, 0.0f);
        }

        juce::FloatVectorOperations::multiply (samples, outputGain (values.outVol), (int) numSamples);
    }
} // namespace tevr
