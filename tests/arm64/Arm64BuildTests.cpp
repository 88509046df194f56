// The aarch64 build (make arm64) under qemu against this x86-64 build: both VST3s and both LV2s
// loaded through JUCE's hosting (the aarch64 ones by tests/arm64/host, an aarch64 program), the
// same report written on each side, and compared here.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/hosts/HostReport.h"

using namespace tevr;

namespace
{
    juce::String readText (const juce::File& file)
    {
        return file.existsAsFile() ? file.loadFileAsString() : "(missing)";
    }

    juce::MemoryBlock readData (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // One plug-in format as each side loads it: the x86-64 build's here, the aarch64 build's by
    // the aarch64 host's arguments.
    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
        juce::String nativeFileOrId;
        juce::StringArray arm64Arguments; // before the report folders
        const HostReport::Layouts& layouts;
    };

    std::vector<Format> formats()
    {
        return {
            {"vst3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TEVR_VST3_BUNDLE,
             juce::StringArray{"vst3", TEVR_ARM64_VST3}, HostReport::layouts},
            {"lv2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TEVR_LV2_URI,
             juce::StringArray{"lv2", TEVR_ARM64_LV2, TEVR_LV2_URI}, HostReport::stereoOnly},
        };
    }

    class Arm64BuildTest : public ::testing::Test
    {
    protected:
        // Both reports of each format, made once per test process: the x86-64 one here, the aarch64
        // one under qemu (restoring the x86-64 state), then the aarch64 state restored here.
        static void SetUpTestSuite()
        {
            juce::ScopedJuceInitialiser_GUI juceRuntime;
            folder = juce::File::createTempFile ("arm64-build");

            if (!juce::File (TEVR_ARM64_HOST).existsAsFile() || !juce::File (TEVR_ARM64_VST3).exists() ||
                !juce::File (TEVR_ARM64_LV2).exists())
            {
                setUpError = "the aarch64 build is missing (run: make arm64)";
                return;
            }
            if (!juce::File (TEVR_QEMU_AARCH64).existsAsFile())
            {
                setUpError = TEVR_QEMU_AARCH64 " is missing: install the Debian package qemu-user (run: make arm64)";
                return;
            }

            for (const auto& format : formats())
            {
                setUpError = report (format);
                if (setUpError.isNotEmpty())
                    return;
            }
        }

        static juce::String report (const Format& format)
        {
            const auto native = nativeFolder (format.name);
            const auto emulated = arm64Folder (format.name);
            auto pluginFormat = format.create();

            // JUCE's LV2 host finds a bundle by URI among the folders it has searched.
            if (juce::String (format.name) == "lv2")
                pluginFormat->searchPathsForPlugins (
                    juce::FileSearchPath (juce::File (TEVR_LV2_BUNDLE).getParentDirectory().getFullPathName()), true,
                    false);

            juce::OwnedArray<juce::PluginDescription> types;
            pluginFormat->findAllTypesForFile (types, format.nativeFileOrId);
            if (types.isEmpty())
                return "no plug-in in " + format.nativeFileOrId;

            const HostReport::Instantiate fresh = [&]
            {
                juce::String error;
                return pluginFormat->createInstanceFromDescription (*types[0], HostTestSignal::sampleRate,
                                                                    HostTestSignal::blockSize, error);
            };

            const auto input = HostReport::makeInput();
            auto error = HostReport::write (*types[0], fresh, input, native, format.layouts);
            if (error.isNotEmpty())
                return error;
            if (!native.getChildFile ("input.raw").replaceWithData (input.data(), input.size() * sizeof (float)))
                return "cannot write the test input";

            juce::StringArray command{TEVR_QEMU_AARCH64, "-L", "/", TEVR_ARM64_HOST};
            command.addArray (format.arm64Arguments);
            command.add (emulated.getFullPathName());
            command.add (native.getFullPathName());

            juce::ChildProcess qemu;
            if (!qemu.start (command))
                return "cannot start " TEVR_QEMU_AARCH64;

            const auto output = qemu.readAllProcessOutput();
            if (!qemu.waitForProcessToFinish (600000) || qemu.getExitCode() != 0)
                return juce::String ("the aarch64 host failed under qemu (") + format.name + "): " + output;

            return HostReport::restore (fresh, emulated.getChildFile ("state.bin"), native);
        }

        static void TearDownTestSuite() { folder.deleteRecursively(); }

        void SetUp() override { ASSERT_TRUE (setUpError.isEmpty()) << setUpError; }

        static juce::File nativeFolder (const char* format)
        {
            return folder.getChildFile ("x86_64-" + juce::String (format));
        }
        static juce::File arm64Folder (const char* format)
        {
            return folder.getChildFile ("aarch64-" + juce::String (format));
        }

        static void expectSameText (const char* format, const char* name)
        {
            const auto native = juce::StringArray::fromLines (readText (nativeFolder (format).getChildFile (name)));
            const auto emulated = juce::StringArray::fromLines (readText (arm64Folder (format).getChildFile (name)));
            EXPECT_EQ (emulated.size(), native.size()) << format << " " << name;

            int differences = 0;
            for (int i = 0; i < juce::jmax (native.size(), emulated.size()); ++i)
                if (native[i] != emulated[i] && differences++ < 5)
                    ADD_FAILURE() << format << " " << name << " line " << i + 1 << "\n  x86-64:  " << native[i]
                                  << "\n  aarch64: " << emulated[i];
            EXPECT_EQ (differences, 0) << format << " " << name;
        }

        juce::ScopedJuceInitialiser_GUI juceRuntime;
        static inline juce::File folder;
        static inline juce::String setUpError;
    };
} // namespace

TEST_F (Arm64BuildTest, IdentityAndParametersAreTheX86Builds)
{
    const auto vst3Report = readText (nativeFolder ("vst3").getChildFile ("report.txt"));
    EXPECT_TRUE (vst3Report.contains ("version: 1.1.0\n")) << vst3Report;
    EXPECT_TRUE (vst3Report.contains ("] id 3165055 name \"Gain\"")) << "the hashed VST3 ID of gain";

    for (const auto& format : formats())
    {
        const auto report = readText (nativeFolder (format.name).getChildFile ("report.txt"));
        EXPECT_TRUE (report.contains ("name: TEV-R v1.1\n")) << report;
        EXPECT_TRUE (report.contains ("maker: OMBRIVEL [audio]\n")) << report;
        EXPECT_TRUE (report.contains ("name \"Use Legacy Tone Controls\"")) << report;
        expectSameText (format.name, "report.txt");
    }
}

TEST_F (Arm64BuildTest, LatencyIsTheX86Builds)
{
    for (const auto& format : formats())
    {
        // JUCE's LV2 host does not take up the latency port's new value after a quality change made
        // through the ports (it reports 0), so the values are held for the VST3; the LV2's own latency
        // port is checked by the lilv host (Lv2PortHostTest), and both builds must agree here.
        if (juce::String (format.name) == "vst3")
        {
            const auto latencies = readText (nativeFolder (format.name).getChildFile ("latency.txt"));
            for (const auto* expected : {"standard stereo: 0\n", "hq stereo: 5\n", "render-hq stereo: 153\n"})
                EXPECT_TRUE (latencies.contains (expected)) << format.name << ": " << expected << "in\n" << latencies;
        }
        expectSameText (format.name, "latency.txt");
    }
}

// The same code with the same flags (no fused multiply-add, NEON forms lane for lane as SSE2's)
// on the same input samples, and the maths functions computed alike: the same bits.
TEST_F (Arm64BuildTest, SoundIsTheX86BuildsAtEveryQuality)
{
    for (const auto& format : formats())
    {
        for (const auto& quality : HostReport::qualities)
        {
            for (const auto& layout : format.layouts)
            {
                const auto name = juce::String (quality.name) + "-" + HostReport::layoutName (layout) + ".raw";
                SCOPED_TRACE (format.name + juce::String (" ") + name);
                const auto native = readData (nativeFolder (format.name).getChildFile (name));
                const auto emulated = readData (arm64Folder (format.name).getChildFile (name));
                const auto expectedSize = sizeof (float) * (size_t) (HostTestSignal::numSamples * layout.size());
                ASSERT_EQ (native.getSize(), expectedSize);
                ASSERT_EQ (emulated.getSize(), expectedSize);

                const auto* a = static_cast<const float*> (native.getData());
                const auto* b = static_cast<const float*> (emulated.getData());
                const auto count = expectedSize / sizeof (float);
                double maxDifference = 0.0, peak = 0.0;
                size_t differing = 0;

                for (size_t i = 0; i < count; ++i)
                {
                    ASSERT_TRUE (std::isfinite (b[i])) << "sample " << i;
                    maxDifference = std::max (maxDifference, std::abs ((double) a[i] - (double) b[i]));
                    peak = std::max (peak, std::abs ((double) a[i]));
                    differing += a[i] != b[i] ? 1 : 0;
                }

                std::printf ("%-4s %-20s %6zu of %6zu samples differ, max abs difference %.3g (peak %.3f)\n",
                             format.name, name.toRawUTF8(), differing, count, maxDifference, peak);
                EXPECT_EQ (differing, 0u) << "max abs difference " << maxDifference;
                EXPECT_GT (peak, 0.001) << "the test must hear something";
            }
        }
    }
}

TEST_F (Arm64BuildTest, StateTravelsByteForByteBothWays)
{
    // JUCE's LV2 host learns parameter values from the plug-in's messages while it runs, not from
    // a restored state: the VST3's texts show the settings arrived.
    const auto restored = readText (arm64Folder ("vst3").getChildFile ("restored.txt"));
    EXPECT_TRUE (restored.contains ("Gain: 6.9\n")) << restored;

    for (const auto& format : formats())
    {
        SCOPED_TRACE (format.name);
        const auto native = nativeFolder (format.name);
        const auto emulated = arm64Folder (format.name);
        const auto nativeState = readData (native.getChildFile ("state.bin"));
        const auto arm64State = readData (emulated.getChildFile ("state.bin"));
        ASSERT_GT (nativeState.getSize(), 0u);
        EXPECT_EQ (arm64State, nativeState) << "the same settings save the same bytes on both";
        EXPECT_EQ (readData (emulated.getChildFile ("restored.bin")), nativeState)
            << "x86-64 state restored and saved on aarch64";
        EXPECT_EQ (readData (native.getChildFile ("restored.bin")), arm64State)
            << "aarch64 state restored and saved on x86-64";

        expectSameText (format.name, "restored.txt");
    }
}
