// NaN and infinities from a host or an upstream plug-in: in the audio they count as silence, as
// a raw parameter value they are ignored, and nothing of them survives a prepare.

#include <gtest/gtest.h>

#include "tests/dsp/ChainFixture.h"
#include "dsp/AmpChain.h"

using namespace tevr;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (!std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }
} // namespace

TEST (NonFinite, InputCountsAsSilenceAndRawValuesAreIgnored)
{
    // Burst: the value goes into the left input (every third sample) or, as a raw value, into
    // the parameter for three blocks. The twin gets silence in place of the bad samples and keeps
    // the parameter as it was: both must give the same bits all along, and again after a prepare.
    const struct
    {
        const char* id; // nullptr: the input
        float value;
    } bursts[] = {
        {nullptr, notANumber},
        {nullptr, infinity},
        {nullptr, -infinity},
        {ParameterIDs::gain, notANumber},
        {ParameterIDs::master, infinity},
        {ParameterIDs::tsXgain, notANumber},
        {ParameterIDs::outVol, infinity},
        {ParameterIDs::mode, notANumber},
        {ParameterIDs::bass, notANumber},
        {ParameterIDs::presence, -infinity},
        {ParameterIDs::legacyTone, notANumber},
        {ParameterIDs::hq, notANumber},
    };

    for (int quality = 0; quality < 3; ++quality)
    {
        for (const auto& burst : bursts)
        {
            SCOPED_TRACE (juce::String ("quality ") + juce::String (quality) + " " +
                          (burst.id != nullptr ? burst.id : "input") + " " + juce::String (burst.value));
            ChainFixture poisoned, twin;

            for (auto* chain : {&poisoned, &twin})
            {
                chain->processor.setNonRealtime (quality == 2);
                chain->setRaw (quality == 2 ? ParameterIDs::renderHQ : ParameterIDs::hq, quality > 0 ? 1.0f : 0.0f);
                chain->setRaw (ParameterIDs::tsXgain, 4.0f);
                chain->setRaw (ParameterIDs::bass, 7.0f);
                chain->prepare (48000.0, 256);
            }

            const auto setRawDirectly = [&] (float value)
            {
                // Straight into the raw value, as a damaged state or a careless host can leave it;
                // the twin hears of a change as well, so that both redesign alike.
                poisoned.processor.parameterState.getRawParameterValue (burst.id)->store (value);
                poisoned.processor.parameterChanged (burst.id, value);
                twin.processor.parameterChanged (burst.id, twin.raw (burst.id));
            };

            const auto before = burst.id != nullptr ? poisoned.raw (burst.id) : 0.0f;

            for (int block = 0; block < 24; ++block)
            {
                const auto inBurst = block >= 4 && block < 7;

                if (burst.id != nullptr && block == 4)
                    setRawDirectly (burst.value);

                if (burst.id != nullptr && block == 7)
                    setRawDirectly (before);

                if (block == 15)
                {
                    for (auto* chain : {&poisoned, &twin})
                    {
                        chain->processor.releaseResources();
                        chain->prepare (44100.0, 256);
                    }
                }

                juce::AudioBuffer<float> a (2, 256);
                Signals::guitarLike (a, 48000.0, block * 256);
                juce::AudioBuffer<float> b (a);

                if (burst.id == nullptr && inBurst)
                {
                    for (int i = 0; i < 256; i += 3)
                    {
                        a.setSample (0, i, burst.value);
                        b.setSample (0, i, 0.0f);
                    }
                }

                poisoned.process (a);
                twin.process (b);

                ASSERT_TRUE (allFinite (a)) << "block " << block;
                ASSERT_EQ (firstDifference (a, b, 0), -1) << "block " << block;
                ASSERT_EQ (firstDifference (a, b, 1), -1) << "block " << block;
            }
        }
    }
}

TEST (NonFinite, ResetAndPrepareBringAPoisonedChainBack)
{
    // Driven with non-finite values behind the processor's back, the smoothed values, filters
    // and oversamplers of the chain turn NaN; after that block, and a reset or a prepare, it must
    // run exactly as a fresh chain does. (Finite smoothed values carry across both: see the fade-in test.)
    constexpr size_t blockSize = 256;
    const ToneGains tone{0.5f, 1.5f, 2.0f, 0.8f};
    AmpChain::Values good;
    good.tsXgain = 4.0f;
    good.gain = 6.0f;
    good.mode = PreampMode::normal;
    good.bright = true;
    good.master = 5.0f;
    auto bad = good;
    bad.tsXgain = infinity;
    bad.gain = notANumber;
    bad.master = notANumber;

    for (auto quality : allQualities)
    {
        for (const bool byPrepare : {false, true})
        {
            SCOPED_TRACE (juce::String (nameOf (quality)) + (byPrepare ? " prepare" : " reset"));
            AmpChain poisoned, fresh;
            poisoned.prepare (48000.0, blockSize, quality, tone);
            fresh.prepare (48000.0, blockSize, quality, tone);

            juce::AudioBuffer<float> a (1, (int) blockSize);
            Signals::guitarLike (a, 48000.0);
            // The chain notices the NaN at its output, silences the block and starts afresh.
            poisoned.process (a.getWritePointer (0), blockSize, bad);
            ASSERT_EQ (a.getMagnitude (0, 0, (int) blockSize), 0.0f);

            if (byPrepare)
                poisoned.prepare (48000.0, blockSize, quality, tone);
            else
                poisoned.reset();

            for (int block = 0; block < 8; ++block)
            {
                Signals::guitarLike (a, 48000.0, block * (int) blockSize);
                juce::AudioBuffer<float> b (a);
                poisoned.process (a.getWritePointer (0), blockSize, good);
                fresh.process (b.getWritePointer (0), blockSize, good);
                ASSERT_EQ (firstDifference (a, b, 0), -1) << "block " << block;
            }
        }
    }
}

TEST (NonFinite, AbsurdFiniteInputLeavesNoNaNBehind)
{
    // Samples near the largest float are finite, so they pass as they are; whatever they do to
    // the chain's state, the output stays finite and the next ordinary block sounds again.
    for (int quality = 0; quality < 3; ++quality)
    {
        SCOPED_TRACE (juce::String ("quality ") + juce::String (quality));
        ChainFixture chain;
        chain.processor.setNonRealtime (quality == 2);
        chain.setRaw (quality == 2 ? ParameterIDs::renderHQ : ParameterIDs::hq, quality > 0 ? 1.0f : 0.0f);
        chain.prepare (48000.0, 256);

        for (int block = 0; block < 12; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            Signals::guitarLike (buffer, 48000.0, block * 256);

            if (block == 3)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (0, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max());

            chain.process (buffer);
            ASSERT_TRUE (allFinite (buffer)) << "block " << block;

            if (block == 11)
                EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);
        }
    }
}
