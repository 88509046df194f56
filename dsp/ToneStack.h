#pragma once

#include <cmath>

#include <juce_dsp/juce_dsp.h>

#include "dsp/DesignFrequency.h"
#include "dsp/IirDesigns.h"
#include "dsp/IirSections.h"
#include "libm/tevr_libm.h"

namespace tevr
{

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
                return {b * 1.466f + 0.2f, m * 1.9f + 0.3f, t * 2.8f + 0.2f, p * 2.1f + 0.4f};

            return {fromDecibels (b * 24.0f - 12.0f), fromDecibels (m * 14.0f - 7.0f), fromDecibels (t * 28.0f - 14.0f),
                    fromDecibels (p * 16.0f - 8.0f)};
        }

        static float fromDecibels (float level) noexcept { return (float) libm::pow (10.0, (double) (level / 20.0f)); }
    };

    /** The four-band tone stack and the bright shelf that may follow it. */
    class ToneStack
    {
    public:
        /** Redesigns the four tone filters in place; their state carries over. */
        void design (const ToneGains& gains, double workingRate) noexcept
        {
            namespace Design = tevr::iirDesign;
            const auto f = [workingRate] (double hz) { return tevr::designFrequency (hz, workingRate); };

            bassFilter.setCoefficients (
                Design::makeLowShelf (workingRate, f (150.0), (double) 0.606f, (double) gains.bass));
            midFilter.setCoefficients (Design::makePeakFilter (workingRate, f (600.0), 0.5, (double) gains.mid));
            trebleFilter.setCoefficients (
                Design::makeHighShelf (workingRate, f (1500.0), (double) 0.3f, (double) gains.treble));
            presenceFilter.setCoefficients (
                Design::makePeakFilter (workingRate, f (4000.0), (double) 0.6f, (double) gains.presence));
            skipAll = allFlatAndClear();
        }

        /** The bright shelf is fixed: it depends on the working rate only. */
        void prepareBright (double workingRate) noexcept
        {
            namespace Design = tevr::iirDesign;
            brightFilter.setCoefficients (
                Design::makeHighShelf (workingRate, tevr::designFrequency (2500.0, workingRate), 0.707, 2.0));
        }

        void reset() noexcept
        {
            bassFilter.reset();
            midFilter.reset();
            trebleFilter.reset();
            presenceFilter.reset();
            brightFilter.reset();
            skipAll = allFlatAndClear();
        }

        /** The voicing output through the tone stack and, when `bright` is on, the bright shelf;
            the result stays in double precision for the power stage.
        */
        void process (const float* input, double* output, size_t numSamples, bool bright) noexcept
        {
            // A local copy, so that the stores to the output cannot touch the filter states.
            auto local = *this;

            for (size_t i = 0; i < numSamples; ++i)
                output[i] = local.processSample (input[i], bright);

            *this = local;
        }

        double processSample (float t, bool bright) noexcept
        {
            auto e = (double) t;

            // While all four are flat and clear, a sample the first one passes unchanged passes the
            // other three unchanged too and leaves every state as it is: one test covers all four.
            if (!(skipAll && tevr::BiquadSection::passesFlatUnchanged (e)))
            {
                // At the default settings the four designs are flat; skipping them then is exact.
                e = bassFilter.processSampleSkippingFlat (e);
                e = midFilter.processSampleSkippingFlat (e);
                e = trebleFilter.processSampleSkippingFlat (e);
                e = presenceFilter.processSampleSkippingFlat (e);
                skipAll = allFlatAndClear();
            }

            if (bright)
                e = brightFilter.processSample (e);

            return e;
        }

        const tevr::BiquadSection& getBass() const noexcept { return bassFilter; }
        const tevr::BiquadSection& getMid() const noexcept { return midFilter; }
        const tevr::BiquadSection& getTreble() const noexcept { return trebleFilter; }
        const tevr::BiquadSection& getPresence() const noexcept { return presenceFilter; }
        const tevr::BiquadSection& getBright() const noexcept { return brightFilter; }

    private:
        bool allFlatAndClear() const noexcept
        {
            return bassFilter.isFlatAndClear() && midFilter.isFlatAndClear() && trebleFilter.isFlatAndClear() &&
                   presenceFilter.isFlatAndClear();
        }

        // Designed and cleared only through design and reset, which keep skipAll up to date.
        tevr::BiquadSection bassFilter, midFilter, trebleFilter, presenceFilter;
        tevr::BiquadSection brightFilter;
        bool skipAll = false;
    };
} // namespace tevr
