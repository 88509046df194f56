#pragma once

#include <cmath>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../dsp/AmpChain.h"
#include "ParameterIDs.h"

/** The one place where the processor reads the parameters the chain uses: raw values through
    the parameter tree's atomics, fetched once here, never looked up by ID on the audio thread.
*/
class ChainParameters
{
public:
    explicit ChainParameters (juce::AudioProcessorValueTreeState& state)
        : gain (state, ParameterIDs::gain)
        , mode (state, ParameterIDs::mode)
        , bass (state, ParameterIDs::bass)
        , mid (state, ParameterIDs::mid)
        , treble (state, ParameterIDs::treble)
        , presence (state, ParameterIDs::presence)
        , bright (state, ParameterIDs::bright)
        , tsXgain (state, ParameterIDs::tsXgain)
        , master (state, ParameterIDs::master)
        , outVol (state, ParameterIDs::outVol)
        , hq (state, ParameterIDs::hq)
        , renderHQ (state, ParameterIDs::renderHQ)
        , legacyTone (state, ParameterIDs::legacyTone)
    {
    }

    /** Read once per block: changes from other threads take effect between blocks. */
    AmpChain::Values readValues() noexcept
    {
        AmpChain::Values values;
        values.tsXgain = tsXgain.read();
        values.gain = gain.read();
        values.mode = mode.read();
        values.bright = bright.read();
        values.master = master.read();
        values.outVol = outVol.read();
        return values;
    }

    ToneGains readTone() noexcept
    {
        return ToneGains::fromKnobs (bass.read(), mid.read(), treble.read(), presence.read(),
                                     legacyTone.read() != 0.0f);
    }

    Quality readQuality (bool offline) noexcept
    {
        return selectQuality (hq.read() == 1.0f, renderHQ.read() == 1.0f, offline);
    }

private:
    // A host may send a non-finite value; the chain then keeps the last finite one it read, so
    // nothing downstream turns NaN.
    class RawValue
    {
    public:
        RawValue (juce::AudioProcessorValueTreeState& state, const char* id)
            : source (*state.getRawParameterValue (id))
            , lastFinite (source.load())
        {
        }

        float read() noexcept
        {
            const auto value = source.load();

            if (std::isfinite (value))
                lastFinite = value;

            return lastFinite;
        }

    private:
        std::atomic<float>& source;
        float lastFinite;
    };

    RawValue gain, mode, bass, mid, treble, presence, bright, tsXgain, master, outVol, hq, renderHQ, legacyTone;
};
