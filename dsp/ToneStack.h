#pragma once

#include <atomic>
#include <cmath>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "DesignFrequency.h"
#include "IirSections.h"

/** Gain factors of the four tone controls, in single precision as the designs take them. */
struct ToneGains
{
    float bass, mid, treble, presence;

    /** Knob values 0..10. The legacy law is the linear one of version 1.0; the current law
        maps each knob to a level in decibels around 0 dB at 5.
    */
    static ToneGains fromKnobs (float bass, float mid, float treble, float presence, bool legacy) noexcept
    {
        const auto b = bass / 10.0f;
        const auto m = mid / 10.0f;
        const auto t = treble / 10.0f;
        const auto p = presence / 10.0f;

        if (legacy)
            return { b * 1.466f + 0.2f, m * 1.9f + 0.3f, t * 2.8f + 0.2f, p * 2.1f + 0.4f };

        return { fromDecibels (b * 24.0f - 12.0f), fromDecibels (m * 14.0f - 7.0f),
                 fromDecibels (t * 28.0f - 14.0f), fromDecibels (p * 16.0f - 8.0f) };
    }

    static float fromDecibels (float level) noexcept
    {
        return (float) std::pow (10.0, (double) (level / 20.0f));
    }
};

/** The four-band tone stack and the bright shelf that may follow it. */
struct ToneStack
{
    /** Redesigns the four tone filters in place; their state carries over. */
    void design (const ToneGains& gains, double workingRate) noexcept
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<double>;
        const auto f = [workingRate] (double hz) { return tevr::designFrequency (hz, workingRate); };

        bassFilter.setCoefficients (Design::makeLowShelf (workingRate, f (150.0), (double) 0.606f, (double) gains.bass));
        midFilter.setCoefficients (Design::makePeakFilter (workingRate, f (600.0), 0.5, (double) gains.mid));
        trebleFilter.setCoefficients (Design::makeHighShelf (workingRate, f (1500.0), (double) 0.3f, (double) gains.treble));
        presenceFilter.setCoefficients (Design::makePeakFilter (workingRate, f (4000.0), (double) 0.6f, (double) gains.presence));
    }

    /** The bright shelf is fixed: it depends on the working rate only. */
    void prepareBright (double workingRate) noexcept
    {
        using Design = juce::dsp::IIR::ArrayCoefficients<double>;
        brightFilter.setCoefficients (Design::makeHighShelf (workingRate, tevr::designFrequency (2500.0, workingRate), 0.707, 2.0));
    }

    void reset() noexcept
    {
        bassFilter.reset();
        midFilter.reset();
        trebleFilter.reset();
        presenceFilter.reset();
        brightFilter.reset();
    }

    double process (float t) noexcept
    {
        // At the default settings the four designs are flat; skipping them then is exact.
        auto e = bassFilter.processSampleSkippingFlat ((double) t);
        e = midFilter.processSampleSkippingFlat (e);
        e = trebleFilter.processSampleSkippingFlat (e);
        return presenceFilter.processSampleSkippingFlat (e);
    }

    double processBright (double e) noexcept
    {
        return brightFilter.processSample (e);
    }

    /** Sizes the scratch space for blocks of up to maxSamples working samples (allocates). */
    void allocate (size_t maxSamples)
    {
        output.assign (maxSamples, 0.0);
    }

    /** The tone stack, then the bright shelf where the raw `bright` value is 1 for that
        sample; the double-precision result lands in output.
    */
    const double* processBlock (const float* t, size_t numSamples, const std::atomic<float>& rawBright) noexcept
    {
        // The filters as locals, so stores to the output cannot touch their state.
        auto bass = bassFilter, mid = midFilter, treble = trebleFilter, presence = presenceFilter, bright = brightFilter;

        // While all four are flat and clear, a sample the first one passes unchanged passes the
        // other three unchanged too and leaves every state as it is: one test covers all four.
        const auto allFlatAndClear = [&]
        {
            return bass.isFlatAndClear() && mid.isFlatAndClear() && treble.isFlatAndClear() && presence.isFlatAndClear();
        };

        auto skipAll = allFlatAndClear();

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto e = (double) t[i];

            if (! (skipAll && tevr::BiquadSection::passesFlatUnchanged (e)))
            {
                // At the default settings the four designs are flat; skipping them then is exact.
                e = bass.processSampleSkippingFlat (e);
                e = mid.processSampleSkippingFlat (e);
                e = treble.processSampleSkippingFlat (e);
                e = presence.processSampleSkippingFlat (e);
                skipAll = allFlatAndClear();
            }

            if (rawBright.load() == 1.0f)
                e = bright.processSample (e);

            output[i] = e;
        }

        bassFilter = bass;
        midFilter = mid;
        trebleFilter = treble;
        presenceFilter = presence;
        brightFilter = bright;

        return output.data();
    }

    tevr::BiquadSection bassFilter, midFilter, trebleFilter, presenceFilter;
    tevr::BiquadSection brightFilter;

private:
    std::vector<double> output;
};
