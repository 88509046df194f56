#pragma once

#include <juce_dsp/juce_dsp.h>

#include "dsp/DesignFrequency.h"
#include "dsp/IirDesigns.h"
#include "dsp/IirSections.h"

namespace tevr
{

    /** The fixed mid-scoop network after the preamp: a 10 kHz first-order low-pass feeding a
        750 Hz first-order high-pass and an 80 Hz band-pass in parallel, summed.
    */
    class VoicingFilters
    {
    public:
        void prepare (double workingRate) noexcept
        {
            namespace Design = tevr::iirDesign;

            highPass.setCoefficients (
                Design::makeFirstOrderHighPass (workingRate, tevr::designFrequency (750.0, workingRate)));
            bandPass.setCoefficients (Design::makeBandPass (workingRate, tevr::designFrequency (80.0, workingRate)));
            lowPass.setCoefficients (
                Design::makeFirstOrderLowPass (workingRate, tevr::designFrequency (10000.0, workingRate)));
            reset();
        }

        void reset() noexcept
        {
            highPass.reset();
            bandPass.reset();
            lowPass.reset();
        }

        /** In place: takes the preamp output, gives the sum, each rounded to single precision. */
        void process (float* samples, size_t numSamples) noexcept
        {
            // A local copy, so that the stores to the samples cannot touch the filter states.
            auto local = *this;

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = local.processSample (samples[i]);

            *this = local;
        }

        const tevr::FirstOrderSection& getHighPass() const noexcept { return highPass; }
        const tevr::BiquadSection& getBandPass() const noexcept { return bandPass; }

    private:
        float processSample (float y) noexcept
        {
            const auto p = (float) lowPass.processSample ((double) y);
            const auto h = highPass.processSample ((double) p);
            const auto k = bandPass.processSample ((double) p);
            return (float) (k + h);
        }

        tevr::FirstOrderSection highPass;
        tevr::BiquadSection bandPass;
        tevr::FirstOrderSection lowPass;
    };
} // namespace tevr
