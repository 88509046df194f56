/*
 * Compares the tool's output files with two references. The first test starts the built executable
 * and wants its float file to match a render made by driving a processor directly in this process,
 * with the same block size and settings. The second runs the tool in-process twice, once to float
 * and once to its default format, and wants the integer file within one quantisation step of the
 * float one.
 */
#include "tests/render/RenderTestSupport.h"

using namespace tevr;

// The renderer adds nothing of its own: its file holds exactly what the processor produces when
// a host renders the same input offline at the same settings.
TEST_F (RenderTest, OutputIsTheProcessorsOwnBitForBit)
{
    const struct
    {
        const char* label;
        int channels;
        double sampleRate;
        int blockSize;
        // A choice such as Open becomes its index in the host list, here 2, and a switch such as
        // on or yes becomes 1. A row whose two lists disagree makes the comparison fail.
        juce::StringArray toolSettings, hostSettings; // the same sound, in words and in numbers
        // When false, the tool gets --no-latency-compensation and the host render adds no padding,
        // so both keep the processor's delay.
        bool compensate;
    } cases[] = {
        {"stereo, no oversampling",
         2,
         44100.0,
         256,
         {"gain=7.5", "mode=Open", "bright=on", "outVol=-3", "tsXgain=2"},
         {"gain=7.5", "mode=2", "bright=1", "outVol=-3", "tsXgain=2"},
         false},
        {"mono, HQ, compensated",
         1,
         48000.0,
         512,
         {"gain=9", "mode=thick", "hq=ON", "master=7"},
         {"gain=9", "mode=0", "hq=1", "master=7"},
         true},
        {"stereo, render HQ, compensated, odd block",
         2,
         96000.0,
         333,
         {"renderHQ=yes", "legacyTone=true", "bass=2", "presence=8.8"},
         {"renderHQ=1", "legacyTone=1", "bass=2", "presence=8.8"},
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto input = makeSignal (c.channels, 20000, c.sampleRate);
        writeWav (file ("in.wav"), input, c.sampleRate);

        juce::StringArray arguments{path ("in.wav"), "-o",          path ("out.wav"), "--format",
                                    "float32",       "--overwrite", "--block",        juce::String (c.blockSize)};

        for (const auto& setting : c.toolSettings)
            arguments.addArray (juce::StringArray{"--set", setting});

        if (!c.compensate)
            arguments.add ("--no-latency-compensation");

        const auto outcome = runExecutable (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

        // Starts at zero so that a failed read cannot pass the rate check.
        double sampleRate = 0.0;
        const auto rendered = readAudio (file ("out.wav"), &sampleRate);
        EXPECT_EQ (sampleRate, c.sampleRate);
        EXPECT_TRUE (
            identical (rendered, renderLikeAHost (input, c.sampleRate, c.blockSize, c.hostSettings, c.compensate)));
    }
}

TEST_F (RenderTest, TwentyFourBitOutputIsTheFloatRenderQuantised)
{
    const auto input = makeSignal (2, 8000, 44100.0);
    writeWav (file ("in.wav"), input, 44100.0, 24);

    ASSERT_EQ (run ({path ("in.wav"), "-o", path ("float.wav"), "--format", "float32", "--set", "gain=6"}).exitCode, 0);
    // No --format is given, so the checks on the reader below also pin 24-bit integer as the
    // default.
    ASSERT_EQ (run ({path ("in.wav"), "-o", path ("int.wav"), "--set", "gain=6"}).exitCode, 0);

    // The file gets its own reader because readAudio returns floats and does not pass on the
    // stored format.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file ("int.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->numChannels, 2u);

    const auto floats = readAudio (file ("float.wav"));
    const auto ints = readAudio (file ("int.wav"));
    ASSERT_EQ (ints.getNumSamples(), floats.getNumSamples());

    // The tolerance is one 24-bit step, 1/8388608 or about 0.00000012, so either rounding or
    // truncation is accepted.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < floats.getNumSamples(); ++i)
            ASSERT_NEAR (ints.getSample (channel, i), floats.getSample (channel, i), 1.0 / (1 << 23)) << i;
}
