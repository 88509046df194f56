// Block processing: quality selection, latency, channels, level, long blocks and bad input.

#include <gtest/gtest.h>

#include "tests/dsp/ChainFixture.h"

using namespace tevr;

namespace
{
    // Two stages of one filter type, each doubling the rate, give the 4x path whose delay the
    // processor's report is compared with. The constructor taking just a channel count starts with
    // a placeholder stage, hence the clear before adding. The cast drops any fraction of a sample.
    int juceLatency (juce::dsp::Oversampling<float>::FilterType type)
    {
        juce::dsp::Oversampling<float> o (2);
        o.clearOversamplingStages();
        o.addOversamplingStage (type, 0.02f, -90.0f, 0.05f, -90.0f);
        o.addOversamplingStage (type, 0.02f, -90.0f, 0.05f, -90.0f);
        return (int) o.getLatencyInSamples();
    }

    // Runs whole blocks until the time is covered, so it may overshoot: 2 s at 8000 Hz in blocks
    // of 256 is 63 blocks, 16128 frames. Results accumulate into peak and finite, so the caller
    // must initialise them to 0 and true.
    void processSeconds (ChainFixture& chain, double seconds, double rate, int block, float* peak = nullptr,
                         bool* finite = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, block);

        for (int done = 0; done < (int) (seconds * rate); done += block)
        {
            Signals::noise (buffer, (unsigned) done + 1);
            chain.process (buffer);

            if (peak != nullptr)
                *peak = std::max (*peak, buffer.getMagnitude (0, block));

            // The peak cannot stand in for this check: std::max keeps its first argument when a
            // comparison with NaN fails. Once false, the flag stays false for the rest of the run.
            if (finite != nullptr)
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block; ++i)
                        *finite = *finite && std::isfinite (buffer.getSample (channel, i));
        }
    }
} // namespace

TEST (QualitySelection, FollowsTheSwitchesAndTheOfflineFlag)
{
    // All eight combinations of the two switches and the offline flag. renderHQ wins offline
    // whatever hq says; in real time it has no effect, so {1, 0, false} gives 0 and {1, 1, false}
    // gives 1.
    const struct
    {
        float renderHQ, hq;
        bool offline;
        int index;
    } table[] = {
        {1, 0, true, 2},  {1, 1, true, 2}, {1, 1, false, 1}, {1, 0, false, 0},
        {0, 1, false, 1}, {0, 1, true, 1}, {0, 0, false, 0}, {0, 0, true, 0},
    };

    for (auto row : table)
    {
        ChainFixture chain;
        chain.processor.setNonRealtime (row.offline);
        chain.setRaw (ParameterIDs::renderHQ, row.renderHQ);
        chain.setRaw (ParameterIDs::hq, row.hq);
        chain.prepare (44100.0, 128);

        EXPECT_EQ ((int) chain.processor.getQuality(), row.index);
        // Indices 1 and 2 share a factor of 4 (44100 to 176400), so the rate alone cannot tell
        // them apart and the index is checked as well.
        EXPECT_EQ (44100.0 * Oversamplers::factorOf (chain.processor.getQuality()),
                   row.index == 0 ? 44100.0 : 176400.0);
        // The free function must agree with the choice the processor made for itself in prepare.
        EXPECT_EQ (selectQuality (row.hq == 1, row.renderHQ == 1, row.offline), chain.processor.getQuality());
    }

    // Tools ask for a quality by name and set the switches that select it.
    for (auto quality : allQualities)
    {
        const auto switches = switchesFor (quality);
        EXPECT_EQ (selectQuality (switches.hq, switches.renderHQ, switches.offline), quality);
        EXPECT_EQ (qualityNamed (nameOf (quality)), quality);
    }

    // A spelling that matches no quality gives an empty optional, not a fallback quality.
    EXPECT_FALSE (qualityNamed ("HQ").has_value());
}

TEST (Latency, ReportedAtPrepareAndAfterTheFirstBlockOfASwitch)
{
    // The filter delays are pinned to numbers before the processor is involved, so a change in the
    // library's filters shows up here, apart from a fault in how the chain reports them.
    const auto iir = juceLatency (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR);
    const auto fir = juceLatency (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple);
    EXPECT_EQ (iir, 5);
    EXPECT_EQ (fir, 153);

    ChainFixture chain;
    chain.prepare (48000.0, 64);
    EXPECT_EQ (chain.processor.getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    chain.setRaw (ParameterIDs::hq, 1.0f);
    EXPECT_EQ (chain.processor.getLatencySamples(), 0); // not before the next block
    chain.process (buffer);
    EXPECT_EQ (chain.processor.getQuality(), Quality::hq);
    EXPECT_EQ (chain.processor.getLatencySamples(), iir);

    // Switching back must also withdraw the reported delay, again with the block that takes up the
    // change.
    chain.setRaw (ParameterIDs::hq, 0.0f);
    chain.process (buffer);
    EXPECT_EQ (chain.processor.getLatencySamples(), 0);

    // An offline render is re-prepared by the wrapper: the host learns the latency at once.
    chain.setRaw (ParameterIDs::renderHQ, 1.0f);
    chain.processor.setNonRealtime (true);
    // With hq back at 0, renderHQ and the offline flag alone select this quality, and the latency
    // is read with no block processed in between.
    chain.prepare (48000.0, 64);
    EXPECT_EQ (chain.processor.getLatencySamples(), fir);
}

TEST (Channels, BothOutputsComeFromTheLeftInputAlone)
{
    for (const bool hq : {false, true})
    {
        ChainFixture a, b;

        for (auto* chain : {&a, &b})
        {
            chain->setRaw (ParameterIDs::hq, hq ? 1.0f : 0.0f);
            chain->prepare (48000.0, 256);
        }

        for (int block = 0; block < 10; ++block)
        {
            juce::AudioBuffer<float> x (2, 256), y (2, 256);
            Signals::guitarLike (x, 48000.0, block * 256);
            y.makeCopyOf (x);
            Signals::noise (y, (unsigned) block + 5);
            // This copy must follow the noise, so that the left channel ends up identical to x
            // while the right keeps its own content.
            y.copyFrom (0, 0, x, 0, 0, 256); // same left, different right

            a.process (x);
            b.process (y);

            // A result of -1 means no sample differs. The chains keep running over ten blocks, so
            // an influence of the right input that builds up in their state would show too.
            EXPECT_EQ (firstDifference (x, y, 0), -1);
            EXPECT_EQ (firstDifference (x, y, 1), -1);

            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (x.getSample (0, i), x.getSample (1, i));
        }
    }
}

// -20 dB is a factor of 10^(-20/20) = 0.1. The comparison is exact, so the level has to act as one
// float multiplication after everything nonlinear, and be at its full value from the first sample:
// a fade from unity would fail.
TEST (OutputLevel, MinusTwentyDecibelsScalesByATenth)
{
    ChainFixture unity, quiet;
    quiet.setRaw (ParameterIDs::outVol, -20.0f);
    unity.prepare (48000.0, 256);
    quiet.prepare (48000.0, 256);

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (2, 256);
        Signals::guitarLike (a, 48000.0, block * 256);
        juce::AudioBuffer<float> b (a);
        unity.process (a);
        quiet.process (b);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (0, i), a.getSample (0, i) * (float) std::pow (10.0, -1.0));
    }
}

// Blocks of 400 go to a chain prepared for 100, and the result must equal, bit for bit, four calls
// of 100 on a twin chain.
TEST (LongBlocks, RunAsConsecutiveChunksOfThePreparedSize)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        ChainFixture whole, chunked;

        for (auto* chain : {&whole, &chunked})
        {
            chain->processor.setNonRealtime (quality == 2);
            // Maps the loop index to switches: 0 leaves hq off, 1 turns hq on, 2 turns renderHQ on
            // together with the offline flag set above.
            chain->setRaw (quality == 2 ? ParameterIDs::renderHQ : ParameterIDs::hq, quality > 0 ? 1.0f : 0.0f);
            chain->setRaw (ParameterIDs::tsXgain, 4.0f);
            chain->prepare (48000.0, 100);
        }

        for (int round = 0; round < 3; ++round)
        {
            juce::AudioBuffer<float> big (2, 400);
            Signals::guitarLike (big, 48000.0, round * 400);
            // Copied before processing because process overwrites its buffer; both chains need the
            // same input.
            juce::AudioBuffer<float> expected (big);
            whole.process (big);

            for (int start = 0; start < 400; start += 100)
            {
                // A view into expected, not a copy: each chunk's output lands in place, so after
                // four steps expected holds the whole result.
                juce::AudioBuffer<float> part (expected.getArrayOfWritePointers(), 2, start, 100);
                chunked.process (part);
            }

            EXPECT_EQ (firstDifference (big, expected, 0), -1) << quality;
            EXPECT_EQ (firstDifference (big, expected, 1), -1) << quality;
        }
    }
}

// Tone controls and drive at 10 with rates down to 8000 Hz leave little room below half the sample
// rate, where filters are most likely to become unstable.
TEST (BadInput, LowHostRatesStayFinite)
{
    for (const double rate : {8000.0, 11025.0, 16000.0})
    {
        ChainFixture chain;

        for (auto* id : {ParameterIDs::bass, ParameterIDs::mid, ParameterIDs::treble, ParameterIDs::presence,
                         ParameterIDs::tsXgain})
            chain.setRaw (id, 10.0f);

        chain.setRaw (ParameterIDs::bright, 1.0f);
        chain.prepare (rate, 256);
        bool finite = true;
        float peak = 0.0f;
        processSeconds (chain, 2.0, rate, 256, &peak, &finite);

        EXPECT_TRUE (finite) << rate;
        // No output gain is set in this test, so the bound is used unscaled.
        EXPECT_LE (peak, (float) PowerStage::outputBound) << rate;
    }
}

TEST (BadInput, FullScaleNoiseAtMaximumDriveStaysFiniteAndBounded)
{
    for (int quality = 0; quality < 3; ++quality)
    {
        ChainFixture chain;
        chain.processor.setNonRealtime (quality == 2);
        chain.setRaw (quality == 2 ? ParameterIDs::renderHQ : ParameterIDs::hq, quality > 0 ? 1.0f : 0.0f);

        for (auto* id : {ParameterIDs::gain, ParameterIDs::master, ParameterIDs::tsXgain, ParameterIDs::bass,
                         ParameterIDs::mid, ParameterIDs::treble, ParameterIDs::presence})
            chain.setRaw (id, 10.0f);

        chain.setRaw (ParameterIDs::bright, 1.0f);
        chain.setRaw (ParameterIDs::outVol, 12.0f);
        chain.prepare (48000.0, 512);

        bool finite = true;
        float peak = 0.0f;
        processSeconds (chain, 3.0, 48000.0, 512, &peak, &finite);
        // The power stage's bound applies before the output level, so limits are scaled by the 12
        // dB set above: 10^(12/20) is about 3.98.
        const auto outGain = (float) std::pow (10.0, 12.0 / 20.0);

        EXPECT_TRUE (finite) << quality;

        // Without oversampling the power stage's bound holds exactly; with it the down-sampling
        // filters ring on the clipped noise (measured: about 1.9 x with HQ, 1.45 x with render HQ).
        if (quality == 0)
            EXPECT_LE (peak, (float) PowerStage::outputBound * outGain);
        else
            EXPECT_LE (peak, 2.5f * (float) PowerStage::outputBound * outGain) << quality;

        std::cout << "quality " << quality << ": peak " << peak / outGain << " before the output gain (bound "
                  << PowerStage::outputBound << ")\n";
    }
}

// Moves parameters away and back before prepare, then expects the same samples as from an
// untouched chain; a leftover pending change or filter state would make them differ.
TEST (HandOver, ToneAndQualityChangesBeforeThePreparationLeaveNoTrace)
{
    ChainFixture touched, fresh;

    for (auto* id : {ParameterIDs::bass, ParameterIDs::treble, ParameterIDs::hq, ParameterIDs::legacyTone})
    {
        touched.setRaw (id, 1.0f);
        touched.setRaw (id, 0.0f);
    }

    // The loop leaves these two at 0, while hq and legacyTone stay there. The comparison relies on
    // these end values matching what a fresh chain starts with.
    touched.setRaw (ParameterIDs::bass, 5.0f);
    touched.setRaw (ParameterIDs::treble, 5.0f);

    touched.prepare (48000.0, 256);
    fresh.prepare (48000.0, 256);

    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> a (2, 256);
        Signals::guitarLike (a, 48000.0, block * 256);
        juce::AudioBuffer<float> b (a);
        touched.process (a);
        fresh.process (b);
        ASSERT_EQ (firstDifference (a, b, 0), -1);
    }
}
