// The drive stages: bounds, DC, smoothing and the X stage's bypass.

#include <gtest/gtest.h>

#include "tests/dsp/ChainFixture.h"
#include "dsp/AmpChain.h"

using namespace tevr;

TEST (PowerStage, OutputStaysInsideItsBoundForAnyInput)
{
    constexpr size_t blockSize = 1000;
    PowerStage power;
    power.prepare (48000.0);
    power.allocate (blockSize);
    std::minstd_rand random (11);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> input (blockSize);
    std::vector<float> output (blockSize);
    float largest = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        // The exponent climbs by one per sample and wraps after 13, from -2 to 10, so neighbouring
        // samples differ vastly in size. The count runs on across blocks.
        for (size_t i = 0; i < blockSize; ++i)
            input[i] = dist (random) * std::pow (10.0, (double) ((block * 1000 + (int) i) % 13) - 2.0); // 0.01 to 1e10

        power.process (input.data(), output.data(), blockSize, 10.0f);

        for (auto out : output)
        {
            ASSERT_TRUE (std::isfinite (out));
            largest = std::max (largest, std::abs (out));
        }
    }

    // The peak must stay strictly under the bound; the check after it makes sure that a silent
    // stage cannot pass.
    EXPECT_LT (largest, (float) PowerStage::outputBound);
    EXPECT_GT (largest, 0.3f);
}

TEST (XStage, FadesInFromItsLastSmoothedValue)
{
    XStage x;
    x.prepare (48000.0);
    std::vector<float> samples (1000, 0.1f);

    // One sample moves the gain a thousandth of the way from 0 to 10. The exact comparison pins
    // both the starting value and the step.
    x.process (samples.data(), 1, 10.0f);
    EXPECT_EQ (x.getSmoothedGain(), 10.0f * 0.001f);

    // With the first call this makes 1000 steps, leaving 0.999^1000 of the gap. As ln 0.999 is
    // about -1/999.5, the expected gain is 10 * (1 - exp(-1000 / 999.5)), roughly 6.32.
    x.process (samples.data(), 999, 10.0f);
    EXPECT_NEAR (x.getSmoothedGain(), 10.0f * (1.0f - std::exp (-1000.0f / 999.5f)), 0.01f);

    for (int i = 0; i < 30; ++i)
        x.process (samples.data(), 1000, 10.0f);

    // Rounding stops the approach slightly short: near 10 a float cannot take up a thousandth of a
    // gap below about 0.0005, hence the tolerance.
    EXPECT_NEAR (x.getSmoothedGain(), 10.0f, 1.0e-3f);
}

TEST (XStage, AtZeroTheChainIsUntouchedAndAboveZeroItFadesIn)
{
    ChainFixture off, on;
    on.setRaw (ParameterIDs::tsXgain, 10.0f);
    off.prepare (48000.0, 512);
    on.prepare (48000.0, 512);

    // The early figure covers the first 16 samples of block 0 and the late one blocks 1 to 19; the
    // rest of block 0 is not compared.
    double earlyDifference = 0.0, lateDifference = 0.0;

    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> a (2, 512);
        Signals::sine (a, 1000.0, 48000.0, 0.3f, block * 512);
        juce::AudioBuffer<float> b (a);
        off.process (a);
        on.process (b);

        // The first 16 samples: the boost has barely started to fade in.
        for (int i = 0; i < (block == 0 ? 16 : 512); ++i)
            (block == 0 ? earlyDifference : lateDifference) =
                std::max (block == 0 ? earlyDifference : lateDifference,
                          (double) std::abs (a.getSample (0, i) - b.getSample (0, i)));
    }

    EXPECT_LT (earlyDifference, 0.25 * lateDifference);
    // The boost must also make a real difference once it has faded in.
    EXPECT_GT (lateDifference, 0.01);
}

TEST (Chain, FadesInAfterConstructionButNotAfterALaterPrepare)
{
    ChainFixture chain;
    chain.prepare (48000.0, 256);

    // Peak of the first 32 samples of the next block: 32 working samples are 3 % of the
    // smoothing time constant.
    const auto peakOfNextBlock = [&chain] (int offset)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        Signals::sine (buffer, 440.0, 48000.0, 0.5f, offset);
        chain.process (buffer);
        return buffer.getMagnitude (0, 0, 32);
    };

    const auto first = peakOfNextBlock (0);

    // With the first call this gives 25600 samples, about 25 time constants, so the smoothed
    // values have settled before the processor is released.
    for (int block = 1; block < 100; ++block)
        peakOfNextBlock (block * 256);

    chain.processor.releaseResources();
    chain.prepare (48000.0, 256);
    // Offset 0 repeats the very input of the first block, so a difference in peak comes from the
    // state the chain kept, not from the signal.
    const auto afterPrepare = peakOfNextBlock (0);

    EXPECT_LT (first, 0.05f * afterPrepare);
}

TEST (Chain, ConstantInputSettlesAtZero)
{
    for (const bool hq : {false, true})
    {
        ChainFixture chain;
        chain.setRaw (ParameterIDs::hq, hq ? 1.0f : 0.0f);
        chain.setRaw (ParameterIDs::gain, 10.0f);
        chain.prepare (48000.0, 480);
        juce::AudioBuffer<float> buffer (2, 480);

        // 800 blocks of 480 samples are eight seconds, time for the DC to drain away. Only the
        // last block is measured.
        for (int block = 0; block < 800; ++block)
        {
            // Refilled each time because process overwrites the buffer with its output.
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 480);

            chain.process (buffer);
        }

        // With HQ the IIR up-sampler turns a constant into a float-rounding ripple of about
        // 1e-6, which the drive stages raise to a residue near -73 dBFS (same in the plain path).
        EXPECT_LT (buffer.getMagnitude (0, 0, 480), hq ? 1.0e-3f : 1.0e-5f) << "hq " << hq;
    }
}

TEST (Preamp, ModeSelectsTheCrossoverFrequency)
{
    const struct
    {
        PreampMode mode;
        double hz;
    } table[] = {{PreampMode::thick, 100.0}, {PreampMode::normal, 250.0}, {PreampMode::open, 400.0}};

    for (auto row : table)
    {
        // A fresh preamp per row, so no result can lean on the mode set before it.
        Preamp preamp;
        preamp.prepare (48000.0);
        preamp.setMode (row.mode);
        EXPECT_EQ (preamp.getCrossoverFrequency(), row.hz) << (int) row.mode;
    }
}

TEST (Smoothing, SettlingSmootherFollowsThePlainRuleBitForBit)
{
    // Long runs towards one target (where it settles, one step short of it or on it), target
    // changes after settling, signed zeros, NaN last (it stays).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of target and number of steps. The three steps towards 7.7f stop in mid-glide, and
    // 7.7000003f is the next float above it, the smallest change of target a settled value can
    // meet.
    const std::vector<std::pair<float, int>> runs{{3.0f, 30000}, {3.0f, 10},          {10.0f, 20000}, {1.0f, 25000},
                                                  {0.0f, 5000},  {-0.0f, 100},        {0.0f, 100},    {7.7f, 3},
                                                  {7.7f, 30000}, {7.7000003f, 20000}, {nan, 5}};

    // Starting at 5 makes the first run fall towards 3 instead of rising, and the two zeros differ
    // only in sign.
    for (const float start : {0.0f, -0.0f, 5.0f})
    {
        float plain = start;
        tevr::SettlingSmoother settling{start};
        int step = 0;

        for (const auto& [target, length] : runs)
        {
            for (int i = 0; i < length; ++i, ++step)
            {
                // Both advance one step and are compared straight away, so settling a single step
                // too early would show at that very step.
                tevr::smoothTowards (plain, target);
                settling.step (target);
                ASSERT_EQ (std::memcmp (&plain, &settling.value, sizeof (float)), 0)
                    << "start " << start << " step " << step;
            }
        }
    }
}
