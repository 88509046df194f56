#pragma once

#include <juce_dsp/juce_dsp.h>

#include "DesignFrequency.h"
#include "IirSections.h"

/** The fixed mid-scoop network after the preamp: a 10 kHz first-order low-pass feeding a
    750 Hz first-order high-pass and an 80 Hz band-pass in parallel, summed.
*/
struct VoicingFilters
{
    void prepare (double workingRate) noexcept
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<double>;

        postHighPass.setCoefficients (
            Design::makeFirstOrderHighPass (workingRate, tevr::designFrequency (750.0, workingRate)));
        postBandPass.setCoefficients (Design::makeBandPass (workingRate, tevr::designFrequency (80.0, workingRate)));
        postLowPass.setCoefficients (
            Design::makeFirstOrderLowPass (workingRate, tevr::designFrequency (10000.0, workingRate)));
        reset();
    }

    void reset() noexcept
    {
        postHighPass.reset();
        postBandPass.reset();
        postLowPass.reset();
    }

    /** Takes the preamp output rounded to single precision; returns the sum, rounded again. */
    float process (float y) noexcept
    {
        const auto p = (float) postLowPass.processSample ((double) y);
        const auto h = postHighPass.processSample ((double) p);
        const auto k = postBandPass.processSample ((double) p);
        return (float) (k + h);
    }

    tevr::FirstOrderSection postHighPass;
    tevr::BiquadSection postBandPass;
    tevr::FirstOrderSection postLowPass;
};
