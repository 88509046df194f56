#pragma once

#include <vector>

#include "dsp/Oversamplers.h"
#include "dsp/PowerStage.h"
#include "dsp/Preamp.h"
#include "dsp/Quality.h"
#include "dsp/ToneStack.h"
#include "dsp/VoicingFilters.h"
#include "dsp/XStage.h"

namespace tevr
{

    /** The amplifier on one channel at the host rate: oversampling for the quality, the stages in
        signal order, the output level. Owns every filter, smoothed value and scratch buffer of the
        sound; allocates only in prepare.
    */
    class AmpChain
    {
    public:
        /** The values block processing reads; numbers in the parameters' own units. */
        struct Values
        {
            float tsXgain = 0.0f;                // X stage gain, 0 to 10; 0 skips the stage
            float gain = 0.0f;                   // preamp drive, 1 to 10
            PreampMode mode = PreampMode::thick; // the preamp's crossover
            bool bright = false;                 // the bright shelf in
            float master = 0.0f;                 // power stage drive, 1 to 10
            float outVol = 0.0f;                 // output level in decibels
        };

        /** Sizes everything for host blocks of up to largestBlock samples at every quality
            (allocates), clears all state but the smoothed values and designs every filter for
            the quality's working rate.
        */
        void prepare (double hostRate, size_t largestBlock, Quality quality, const ToneGains& tone);

        /** Clears every filter and oversampler; designs and smoothed values stay. */
        void reset() noexcept;

        /** A quality switch while prepared: every fixed filter redesigned for the new working rate
            and cleared, the tone filters redesigned; the oversamplers carry on from their state.
        */
        void setQuality (Quality newQuality) noexcept;

        /** Redesigns the tone filters in place; their state carries over. */
        void setTone (const ToneGains& tone) noexcept;

        /** One block of up to the prepared number of samples, in place. */
        void process (float* samples, size_t numSamples, const Values& values) noexcept;

        bool isPrepared() const noexcept { return largestBlock > 0; }
        Quality getQuality() const noexcept { return quality; }
        double getWorkingRate() const noexcept { return hostRate * Oversamplers::factorOf (quality); }
        int getLatency() const noexcept { return oversamplers.latency (quality); }

        /** 10^(outVol / 20), the division in single precision, the power in double, then rounded. */
        static float outputGain (float outVol) noexcept;

    private:
        void designFixedFilters() noexcept;

        Oversamplers oversamplers;
        XStage xStage;
        Preamp preamp;
        VoicingFilters voicing;
        ToneStack toneStack;
        PowerStage powerStage;

        std::vector<double> toneOutput;
        ToneGains toneGains{1.0f, 1.0f, 1.0f, 1.0f};
        Quality quality = Quality::none;
        double hostRate = 0.0;
        size_t largestBlock = 0;
    };
} // namespace tevr
