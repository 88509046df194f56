// NaN and infinities from a host or an upstream plug-in: in the audio they count as silence, as
// a raw parameter value they are ignored, and nothing of them survives a prepare.

#include <gtest/gtest.h>

#include "ChainFixture.h"
#include "dsp/ChainStages.h"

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

TEST (NonFinite, StagesPutANonFiniteSmoothedValueBackAtReset)
{
    // Driven with a NaN gain behind the processor's back, each stage's smoothed value turns NaN;
    // after a reset it must run exactly as a fresh stage does, while a finite smoothed value is
    // kept across a reset (the fade-in after construction happens once).
    constexpr double rate = 48000.0;
    std::vector<float> input (64);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * std::sin ((float) i * 0.2f);

    XStage x, freshX;
    PowerStage power, freshPower;
    Preamp preamp, freshPreamp;

    for (auto* stage : {&x, &freshX})
        stage->prepare (rate);

    for (auto* stage : {&power, &freshPower})
        stage->prepare (rate);

    for (auto* stage : {&preamp, &freshPreamp})
    {
        stage->prepare (rate);
        stage->allocate (input.size());
    }

    x.process (0.5f, notANumber);
    power.process (0.5, notANumber);
    preamp.shapeBlock (input.data(), input.size(), notANumber);
    ASSERT_TRUE (std::isnan (x.tsxGainSmoothed) && std::isnan (power.masterSmoothed) &&
                 std::isnan (preamp.gainSmoothed));

    x.reset();
    power.reset();
    preamp.reset();

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (x.process (input[i], 6.0f), freshX.process (input[i], 6.0f)) << i;
        ASSERT_EQ (power.process (input[i], 6.0f), freshPower.process (input[i], 6.0f)) << i;
    }

    const auto* sums = preamp.shapeBlock (input.data(), input.size(), 6.0f);
    const auto* freshSums = freshPreamp.shapeBlock (input.data(), input.size(), 6.0f);
    EXPECT_EQ (std::memcmp (sums, freshSums, input.size() * sizeof (double)), 0);

    const auto kept = power.masterSmoothed;
    power.reset();
    EXPECT_EQ (power.masterSmoothed, kept);
}
