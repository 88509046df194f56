/*
 * Checks that an offline render driven by a CSV of timed parameter changes is identical to one
 * made by driving the processor block by block in the test itself. One list of changes feeds both
 * sides: it is written out as CSV for the tool and applied directly by the reference render. Two
 * further tests pin down how a time in seconds becomes a sample position, and how a faulty row is
 * reported without changing the test folder.
 */
#include "tests/render/RenderTestSupport.h"
#include "render/Automation.h"

#include <iomanip>

using namespace tevr;

namespace
{
    // One automation row. raw is in the parameter's own units, such as -7.5 for outVol, and is
    // normalised when it is set.
    struct Change
    {
        double seconds;
        const char* id;
        float raw;
    };

    juce::String csvOf (const std::vector<Change>& changes);
} // namespace

class AutomationTest : public RenderTest
{
protected:
    // A host's automated offline render written out plainly: the changes due at 0 s are set
    // with the settings before prepare; every other change through the parameter's normalised
    // value just before the first block that starts at or after its time.
    static juce::AudioBuffer<float> renderAutomatedLikeAHost (const juce::AudioBuffer<float>& input, double sampleRate,
                                                              int blockSize, const juce::StringArray& settings,
                                                              const std::vector<Change>& changes)
    {
        // Measured beforehand with the settings but without the changes, since the padded buffer
        // must be sized before the first block.
        const auto latency = reportedLatency (input.getNumChannels(), sampleRate, blockSize, settings);
        TEVRAudioProcessor processor;
        // Marks rows already applied, so a row is sent once and not again at each later block.
        std::vector<bool> done (changes.size(), false);

        // Rows are applied in list order, not time order, so of two rows for one parameter that
        // fall due together the later in the list wins. Treble at 0.05 s and 0.051 s is samples
        // 2205 and 2249.1, both after the block start at 2048, so both wait for the block at 2304,
        // which hears 1.5.
        const auto setDue = [&] (double blockTime)
        {
            for (size_t i = 0; i < changes.size(); ++i)
            {
                if (done[i] || changes[i].seconds > blockTime)
                    continue;

                auto* parameter = processor.parameterState.getParameter (changes[i].id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (changes[i].raw));
                done[i] = true;
            }
        };

        for (const auto& setting : settings)
        {
            // "gain=6" splits into the id gain and the value 6. Values must be numeric here,
            // because getFloatValue turns a word such as Normal into 0.
            auto* parameter = processor.parameterState.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
        }

        // Rows at 0 s come after the settings and override them: gain=6 becomes 3 before prepare.
        setDue (0.0);
        prepareLikeAHost (processor, input.getNumChannels(), sampleRate, blockSize, {});

        // The extra silence at the end gives the last input samples time to come out of the
        // processor's delay.
        juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + latency);
        padded.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

        juce::MidiBuffer midi;

        for (int start = 0; start < padded.getNumSamples(); start += blockSize)
        {
            // This is the same division as blockTime in the test below, so a row placed on a block
            // start compares exactly equal and is not pushed to the next block.
            setDue (start / sampleRate);
            const auto count = juce::jmin (blockSize, padded.getNumSamples() - start);
            // Refers to a stretch of padded without copying it, so processBlock works in place.
            // The last block may be shorter.
            juce::AudioBuffer<float> block (padded.getArrayOfWritePointers(), padded.getNumChannels(), start, count);
            processor.processBlock (block, midi);
        }

        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

        // Skipping the first latency samples lines the output up with the input.
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, 0, padded, channel, latency, input.getNumSamples());

        return output;
    }
};

namespace
{
    juce::String csvOf (const std::vector<Change>& changes)
    {
        // Seventeen significant digits give back the same double.
        std::ostringstream text;
        text << std::setprecision (17) << "seconds,parameter,value\n";

        for (const auto& change : changes)
            text << change.seconds << "," << change.id << "," << change.raw << "\n";

        return text.str();
    }
} // namespace

TEST_F (AutomationTest, AutomationRendersAsAHostAutomatesTheProcessor)
{
    const double rate = 44100.0;
    const int block = 256;
    const auto blockTime = [&] (int k) { return k * block / rate; };

    // Rows at 0 s, exactly on block starts, just after one (so the next block), two in one gap,
    // out of time order in the file, and every kind of parameter: per-sample (gain), per-block
    // (mode, outVol), switches and those that redesign the tone stack.
    const std::vector<Change> changes{
        {0.0, "gain", 3.0f},
        {0.0, "bass", 2.0f},
        {blockTime (3), "gain", 9.5f},
        {blockTime (5) + 1.0e-6, "mode", 0.0f},
        {blockTime (7), "bright", 1.0f},
        {0.05, "treble", 8.5f},
        {0.051, "treble", 1.5f},
        {blockTime (12), "legacyTone", 1.0f},
        {blockTime (14), "outVol", -7.5f},
        {blockTime (4), "tsXgain", 4.25f},
        {blockTime (16), "mode", 2.0f},
        {blockTime (18), "presence", 9.0f},
        {blockTime (20), "master", 2.5f},
        {blockTime (21), "bright", 0.0f},
        {100.0, "gain", 1.0f},
    };
    // Must repeat the --set arguments below, or the two renders start from different values.
    const juce::StringArray settings{"hq=1", "gain=6", "mode=1"};

    for (const auto channels : {1, 2})
    {
        const auto input = makeSignal (channels, 6000, rate, channels);
        writeWav (file ("in.wav"), input, rate);
        ASSERT_TRUE (file ("automation.csv").replaceWithText (csvOf (changes)));

        // float32 output avoids rounding to integer samples, which would spoil the exact
        // comparison.
        const auto outcome = run ({path ("in.wav"), "-o", path ("out.wav"), "--overwrite", "--format", "float32",
                                   "--block", juce::String (block), "--set", "hq=1", "--set", "gain=6", "--set",
                                   "mode=1", "--automation", path ("automation.csv")});
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

        const auto hosted = renderAutomatedLikeAHost (input, rate, block, settings, changes);
        EXPECT_TRUE (identical (readAudio (file ("out.wav")), hosted)) << channels << " channel(s)";

        // The automation is heard: without it the output differs.
        const auto still = renderAutomatedLikeAHost (input, rate, block, settings, {});
        EXPECT_FALSE (identical (still, hosted));
    }
}

TEST_F (AutomationTest, AutomationRowsTakeEffectFromTheFirstBlockAtOrAfterTheirTime)
{
    // 1.0e-9 s at 48000 Hz is 0.000048 of a sample and must still round up to 1, so the tolerance
    // for rounding errors has to stay below that. A time too large for an int64 gives its maximum.
    const struct
    {
        double seconds, rate;
        juce::int64 sample;
    } cases[] = {
        {0.0, 48000.0, 0},
        {1.0e-9, 48000.0, 1},
        {1.0, 44100.0, 44100},
        {0.5, 44100.0, 22050},
        {1.0 / 3.0, 48000.0, 16000},
        {2.0e-5, 48000.0, 1},
        {1.0e300, 48000.0, std::numeric_limits<juce::int64>::max()},
    };

    for (const auto& c : cases)
        EXPECT_EQ (Automation::firstSampleAtOrAfter (c.seconds, c.rate), c.sample) << c.seconds << " s at " << c.rate;

    // A block start's time, as a program computes and prints it, is that block's start.
    for (const auto rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
        for (juce::int64 sample = 0; sample < 20'000'000; sample += 99'991)
            EXPECT_EQ (Automation::firstSampleAtOrAfter ((double) sample / rate, rate), sample)
                << sample << " at " << rate;
}

TEST_F (AutomationTest, BadAutomationIsOneLineNamingTheRowAndNothingIsWritten)
{
    writeWav (file ("in.wav"), makeSignal (1, 3000, 48000.0), 48000.0);

    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"0,gain,12\n", "automation.csv:1: gain: 12 is outside 1 to 10"},
        {"seconds,parameter,value\n0,gain,5\n1,outVol,-30\n", "automation.csv:3: outVol: -30 is outside -20 to 12"},
        {"0,gian,1\n", "automation.csv:1: gian: unknown parameter 'gian'"},
        {"0,gain,nan\n", "automation.csv:1: gain: 'nan' is not a number"},
        {"0,mode,Loud\n", "automation.csv:1: mode: 'Loud' is not a number or one of Thick, Normal, Open"},
        {"-1,gain,1\n", "automation.csv:1: '-1' is not a time in seconds"},
        {"inf,gain,1\n", "automation.csv:1: 'inf' is not a time in seconds"},
        {"0,renderHQ,1\n", "automation.csv:1: renderHQ: the quality switches cannot be automated"},
        {"\n# a comment\n0;gain;1\n", "automation.csv:3: expected seconds,parameter,value"},
        {"0,gain,1,2\n", "automation.csv:1: expected seconds,parameter,value"},
    };

    for (const auto& c : cases)
    {
        // The CSV is rewritten before the snapshot, so the comparison shows just what the run
        // changed.
        ASSERT_TRUE (file ("automation.csv").replaceWithText (c.text));
        const auto before = snapshot();
        const auto outcome = run ({path ("in.wav"), "-o", path ("out.wav"), "--automation", path ("automation.csv")});
        EXPECT_EQ (outcome.exitCode, 1) << c.text;
        EXPECT_NE (outcome.err.find (c.error), std::string::npos) << outcome.err;
        EXPECT_EQ (std::count (outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ (snapshot(), before) << c.text;
    }

    const auto missing = run ({path ("in.wav"), "-o", path ("out.wav"), "--automation", path ("none.csv")});
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_NE (missing.err.find ("none.csv: no such file"), std::string::npos) << missing.err;
    EXPECT_FALSE (file ("out.wav").exists());
}
