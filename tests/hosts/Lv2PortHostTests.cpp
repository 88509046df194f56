// The LV2 driven only through its control ports, by a plain lilv host of ours: the sound must be
// exactly what tevr-render gives for the same values set through --set, out-of-range values
// clamped as the renderer clamps them, NaN ignored, unconnected ports harmless, and a port the
// host left as it was must not revert a state restored after it was written.
#include "tests/hosts/Lv2PortHost.h"
#include "tests/realtime/AllocationCounter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <lilv/lilv.h>
#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numSamples = 24000;
    // Both special values go to the ports as they are; the host does no clamping of its own.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    using PortValues = std::vector<std::pair<const char*, float>>;

    // A decaying guitar-like tone with a second partial.
    std::vector<float> testSignal()
    {
        std::vector<float> signal ((size_t) numSamples);

        for (size_t i = 0; i < signal.size(); ++i)
        {
            const auto t = (double) i / sampleRate;
            // Over the half second of signal the 196 Hz partial falls from 0.4 to about 0.15 (a
            // factor of 1/e), while the 1320 Hz one stays at 0.2. The formula has no random part,
            // so the file for the renderer and the blocks for the host hold the same samples.
            signal[i] = (float) (0.4 * std::sin (2.0 * M_PI * 196.0 * t) * std::exp (-2.0 * t) +
                                 0.2 * std::sin (2.0 * M_PI * 1320.0 * t));
        }

        return signal;
    }

    // Compares two paths for the same signal: in this process through the ports, and in a child
    // process running tevr-render on a WAV file. The folder and its input file are made once for
    // the suite; the JUCE runtime is made anew for each test.
    class Lv2PortHostTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // TemporaryFile only picks an unused path; the directory is created there by the next
            // call.
            folder = new juce::TemporaryFile();
            ASSERT_TRUE (folder->getFile().createDirectory());

            const auto signal = testSignal();
            juce::AudioBuffer<float> buffer (1, numSamples);
            buffer.copyFrom (0, 0, signal.data(), numSamples);

            juce::WavAudioFormat wav;
            auto stream = std::make_unique<juce::FileOutputStream> (input());
            // At 32 bits JUCE's WAV writer stores floats, so the renderer reads the samples
            // without rounding, which an exact comparison needs.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0));
            ASSERT_NE (writer, nullptr);
            // A successfully created writer owns the stream. Releasing it only after the check
            // leaves the stream to its unique_ptr if no writer was made.
            stream.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
        }

        static void TearDownTestSuite()
        {
            // The files inside must go first: deleting the TemporaryFile does not remove a
            // directory with content.
            folder->getFile().deleteRecursively();
            delete folder;
        }

        static juce::File input() { return folder->getFile().getChildFile ("in.wav"); }

        // tevr-render offline at the same block size, the oversamplers' delay kept as a host's
        // plug-in keeps it.
        static std::vector<float> render (const juce::StringArray& options)
        {
            const auto output = folder->getFile().getChildFile ("out.wav");
            // Every render writes to the same path. Without this, a render that wrote nothing
            // could pass on the output of the case before.
            output.deleteFile();

            juce::StringArray command{TEVR_RENDER,
                                      input().getFullPathName(),
                                      "-o",
                                      output.getFullPathName(),
                                      "--format",
                                      "float32",
                                      "--block",
                                      juce::String (blockSize),
                                      "--no-latency-compensation"};
            command.addArray (options);

            juce::ChildProcess child;
            EXPECT_TRUE (child.start (command));
            // Reading to the end before asking for the exit code keeps the child from blocking on
            // a full pipe, and gives the failure messages their text.
            const auto log = child.readAllProcessOutput();
            EXPECT_EQ (child.getExitCode(), 0u) << log;

            juce::WavAudioFormat wav;
            // The reader takes over the stream; true has it deleted also when it cannot be read as
            // WAV.
            std::unique_ptr<juce::AudioFormatReader> reader (
                wav.createReaderFor (output.createInputStream().release(), true));

            if (reader == nullptr)
            {
                // The empty result then stops expectIdentical at its length check.
                ADD_FAILURE() << "no output from tevr-render: " << log;
                return {};
            }

            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
            // Channel 0 only, to match the left output that the host returns.
            return {buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples()};
        }

        static std::unique_ptr<Lv2PortHost> load()
        {
            // The host is returned even when loading failed, because a gtest ASSERT cannot leave a
            // function that returns a value. Callers must check isLoaded() themselves before
            // running a block.
            auto host = std::make_unique<Lv2PortHost> (TEVR_LV2_BUNDLE, TEVR_LV2_URI, sampleRate, blockSize);
            EXPECT_TRUE (host->isLoaded());

            // Offline, as the renderer is: the render quality applies.
            if (auto* freeWheeling = host->controlInput ("freeWheeling"))
                *freeWheeling = 1.0f;

            return host;
        }

        static void set (Lv2PortHost& host, const PortValues& values)
        {
            for (const auto& [symbol, value] : values)
            {
                auto* port = host.controlInput (symbol);
                // This leaves only set(), not the calling test; the failure is recorded all the
                // same. An output port's symbol fails here too.
                ASSERT_NE (port, nullptr) << "no control port " << symbol;
                *port = value;
            }
        }

        // Demands bit-for-bit equal values, without tolerance. The rendered file may be longer
        // than the signal; what lies beyond the hosted length is not compared.
        static void expectIdentical (const std::vector<float>& hosted, const std::vector<float>& rendered)
        {
            ASSERT_EQ (hosted.size(), (size_t) numSamples);
            ASSERT_GE (rendered.size(), hosted.size());
            int mismatches = 0;
            float peak = 0.0f;

            for (size_t i = 0; i < hosted.size(); ++i)
            {
                // Two equal infinities would pass the comparison below, so they are caught here.
                ASSERT_TRUE (std::isfinite (hosted[i])) << "sample " << i;
                peak = std::max (peak, std::abs (rendered[i]));

                // The count rises for every differing sample, but only the first three are
                // printed.
                if (hosted[i] != rendered[i] && mismatches++ < 3)
                    ADD_FAILURE() << "sample " << i << ": port-set " << hosted[i] << ", tevr-render " << rendered[i];
            }

            EXPECT_EQ (mismatches, 0);
            // Two silent outputs would also be identical.
            EXPECT_GT (peak, 0.001f) << "the test must hear something";
        }

        static inline juce::TemporaryFile* folder = nullptr;
        juce::ScopedJuceInitialiser_GUI juceRuntime;
    };
} // namespace

// Each case states the same settings twice, as port values and as renderer options, and gets a
// fresh host so that nothing carries over. In the last case gain and bass get NaN and have no
// --set, so they must stay at their defaults, while an infinite master must sound like 10, an
// outVol of minus infinity like -20 and an infinite mode like 2.
TEST_F (Lv2PortHostTest, PortsSoundExactlyLikeTheSameValuesSetInTheRenderer)
{
    struct Case
    {
        const char* name;
        PortValues ports;
        juce::StringArray renderOptions;
    };

    // clang-format off
    const Case cases[] = {
        {"defaults", {}, {}},
        {"every parameter", {{"gain", 6.9f}, {"mode", 0}, {"bass", 3}, {"mid", 6.5f}, {"treble", 8}, {"presence", 4},
                             {"bright", 1}, {"tsXgain", 2.5f}, {"master", 6}, {"outVol", -2.4f}, {"legacyTone", 1}},
         {"--set", "gain=6.9", "--set", "mode=0", "--set", "bass=3", "--set", "mid=6.5", "--set", "treble=8",
          "--set", "presence=4", "--set", "bright=1", "--set", "tsXgain=2.5", "--set", "master=6",
          "--set", "outVol=-2.4", "--set", "legacyTone=1"}},
        {"open, HQ and render quality", {{"gain", 9.5f}, {"mode", 2}, {"tsXgain", 6}, {"master", 8}, {"outVol", -8},
                                          {"hq", 1}, {"renderHQ", 1}},
         {"--set", "gain=9.5", "--set", "mode=2", "--set", "tsXgain=6", "--set", "master=8", "--set", "outVol=-8",
          "--set", "hq=1", "--set", "renderHQ=1"}},
        {"HQ only", {{"gain", 8}, {"mode", 1}, {"hq", 1}, {"outVol", 3.3f}},
         {"--set", "gain=8", "--set", "mode=1", "--set", "hq=1", "--set", "outVol=3.3"}},
        // Off the ranges and between steps: clamped and snapped as the renderer does.
        {"out of range", {{"gain", 25}, {"master", -3}, {"outVol", 40}, {"mode", 7}, {"tsXgain", 4.567f}, {"bright", 0.7f}},
         {"--set", "gain=25", "--set", "master=-3", "--set", "outVol=40", "--set", "mode=7", "--set", "tsXgain=4.567",
          "--set", "bright=0.7"}},
        // NaN is no value; infinities are the range's ends.
        {"NaN and infinities", {{"gain", notANumber}, {"bass", notANumber}, {"master", infinity}, {"outVol", -infinity}, {"mode", infinity}},
         {"--set", "master=10", "--set", "outVol=-20", "--set", "mode=2"}},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto host = load();
        ASSERT_TRUE (host->isLoaded());
        set (*host, c.ports);
        expectIdentical (host->process (testSignal(), blockSize), render (c.renderOptions));
    }
}

TEST_F (Lv2PortHostTest, UnconnectedPortsLeaveTheDefaults)
{
    auto host = load();
    ASSERT_TRUE (host->isLoaded());
    // Values away from the defaults, written before the first block, would be heard if the plug-in
    // still read the old addresses.
    set (*host, {{"gain", 9}, {"outVol", 10}});
    host->connectParameterPorts (false);
    expectIdentical (host->process (testSignal(), blockSize), render ({}));
}

TEST_F (Lv2PortHostTest, ARestoredStateWinsOverThePortsAsTheyWereAndLaterPortWritesOverIt)
{
    // The host wrote its ports, then restores a preset's state through the state interface only,
    // leaving its ports as they were: the preset's sound, not the ports'. A port the host writes
    // after the restore takes effect.
    const struct
    {
        const char* name;
        PortValues afterRestore;
        juce::StringArray renderOptions;
    } cases[] = {
        {"ports left as they were", {}, {"--preset", "Crunch"}},
        {"a port written after",
         {{"gain", 9}, {"mode", 0}},
         {"--preset", "Crunch", "--set", "gain=9", "--set", "mode=0"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto host = load();
        ASSERT_TRUE (host->isLoaded());
        // The outVol of -10 stays in its port in both cases and must not be heard after the
        // restore. In the second case gain goes from 2 to 9 and mode from 2 to 0: a port is a bare
        // float, so only a different value can show the plug-in that the host wrote it.
        set (*host, {{"gain", 2}, {"mode", 2}, {"outVol", -10}});

        auto* presetUri = lilv_new_uri (host->getWorld(), TEVR_LV2_URI "/presets/crunch");
        // The preset's own data must be in the world before a state can be built from it.
        lilv_world_load_resource (host->getWorld(), presetUri);
        // The host's map is the one the plug-in was instantiated with, so the URIDs in the state
        // mean the same to both.
        auto* state = lilv_state_new_from_world (host->getWorld(), host->getMap(), presetUri);
        lilv_node_free (presetUri);
        ASSERT_NE (state, nullptr);
        // With no callback for setting port values, lilv restores through the plug-in's state
        // interface alone and the host's ports keep their floats.
        lilv_state_restore (state, host->getInstance(), nullptr, nullptr, 0, nullptr);
        lilv_state_free (state);

        set (*host, c.afterRestore);
        expectIdentical (host->process (testSignal(), blockSize), render (c.renderOptions));
    }
}

TEST_F (Lv2PortHostTest, PortChangesNeitherAllocateNorGoUnheard)
{
    auto host = load();
    ASSERT_TRUE (host->isLoaded());
    const auto signal = testSignal();
    const std::vector<float> block (signal.begin(), signal.begin() + blockSize);
    // One block runs before the counting starts, so that what the plug-in allocates on its first
    // run is not held against port changes.
    host->process (block, blockSize);

    std::vector<float> outputs, output ((size_t) blockSize);
    AllocationCounter::clear();

    for (int round = 0; round < 8; ++round)
    {
        // Every round changes several ports at once: round 3 sets gain 4, mode 0, bright 1, outVol
        // -3 and tsXgain 1.5. Building this list allocates, so it stays outside the counted scope.
        set (*host, {{"gain", 1.0f + (float) round},
                     {"mode", (float) (round % 3)},
                     {"bright", (float) (round % 2)},
                     {"outVol", -6.0f + (float) round},
                     {"tsXgain", (float) round * 0.5f}});
        {
            // The scope holds the run alone and ends before push_back, which may allocate; the
            // output buffer already has its size.
            const AllocationCounter::ScopedCounting counting;
            host->runBlock (block.data(), output.data(), blockSize);
        }
        outputs.push_back (output.back());
    }

    EXPECT_EQ (AllocationCounter::get().allocations, 0u);
    EXPECT_NE (outputs.front(), outputs.back()) << "the port changes must be heard";
}

// The plug-in writes its latency to an output port while it runs, so each case sets its ports,
// processes the signal and only then reads the port. The values are whole numbers that a float
// holds exactly, hence the plain equality.
TEST_F (Lv2PortHostTest, TheLatencyPortReportsTheQualitySetThroughThePorts)
{
    struct Case
    {
        PortValues values;
        float freeWheeling;
        float latency;
    };

    // Expected latencies: 0 samples with the defaults, 5 with hq in real time, and 153 with
    // renderHQ while free-wheeling.
    for (const auto& c : {Case{{}, 0.0f, 0.0f}, Case{{{"hq", 1}}, 0.0f, 5.0f}, Case{{{"renderHQ", 1}}, 1.0f, 153.0f}})
    {
        // load() turns free-wheeling on, so the case's own value must replace it before the first
        // block.
        auto host = load();
        ASSERT_TRUE (host->isLoaded());
        *host->controlInput ("freeWheeling") = c.freeWheeling;
        set (*host, c.values);
        host->process (testSignal(), blockSize);
        EXPECT_EQ (host->controlOutput ("latency"), c.latency) << "free-wheeling " << c.freeWheeling;
    }
}
