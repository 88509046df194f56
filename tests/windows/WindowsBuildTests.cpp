// The Windows build (make windows) under wine against this Linux build: both VST3s loaded
// through JUCE's hosting (the Windows one by tests/windows/host, a Windows program), the same
// report written on each side, and compared here.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/hosts/HostReport.h"

using namespace tevr;

namespace
{
    // wine shows the Linux root as drive Z:.
    juce::String windowsPath (const juce::File& file) { return "Z:" + file.getFullPathName().replace ("/", "\\"); }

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

    class WindowsBuildTest : public ::testing::Test
    {
    protected:
        // Both reports, made once per test process: the Linux VST3's here, the Windows VST3's under
        // wine (restoring the Linux state), then the Windows state restored here.
        static void SetUpTestSuite()
        {
            juce::ScopedJuceInitialiser_GUI juceRuntime;
            folder = juce::File::createTempFile ("windows-build");
            const auto onLinux = folder.getChildFile ("linux");

            if (!juce::File (TEVR_WINDOWS_HOST).existsAsFile() || !juce::File (TEVR_WINDOWS_VST3).existsAsFile())
            {
                setUpError = "the Windows build is missing (run: make windows)";
                return;
            }

            juce::VST3PluginFormat format;
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, TEVR_VST3_BUNDLE);
            if (types.isEmpty())
            {
                setUpError = "no plug-in in " TEVR_VST3_BUNDLE;
                return;
            }

            const HostReport::Instantiate fresh = [&]
            {
                juce::String error;
                return format.createInstanceFromDescription (*types[0], HostTestSignal::sampleRate,
                                                             HostTestSignal::blockSize, error);
            };

            const auto input = HostReport::makeInput();
            setUpError = HostReport::write (*types[0], fresh, input, onLinux);
            if (setUpError.isNotEmpty())
                return;
            if (!onLinux.getChildFile ("input.raw").replaceWithData (input.data(), input.size() * sizeof (float)))
            {
                setUpError = "cannot write the test input";
                return;
            }

            juce::ChildProcess wine;
            const juce::StringArray command{TEVR_WINE_RUN,
                                            TEVR_WINE_PREFIX,
                                            TEVR_WINDOWS_HOST,
                                            "report",
                                            windowsPath (juce::File (TEVR_WINDOWS_VST3)),
                                            windowsPath (folder.getChildFile ("windows")),
                                            windowsPath (onLinux)};

            if (!wine.start (command))
            {
                setUpError = "cannot start " TEVR_WINE_RUN;
                return;
            }

            // A new wine prefix takes a while to set up on the first run.
            const auto output = wine.readAllProcessOutput();
            if (!wine.waitForProcessToFinish (600000) || wine.getExitCode() != 0)
            {
                setUpError = "the Windows host failed under wine: " + output;
                return;
            }

            setUpError = HostReport::restore (fresh, folder.getChildFile ("windows/state.bin"), onLinux);
        }

        static void TearDownTestSuite() { folder.deleteRecursively(); }

        void SetUp() override { ASSERT_TRUE (setUpError.isEmpty()) << setUpError; }

        static juce::File linuxFile (const char* name) { return folder.getChildFile ("linux").getChildFile (name); }
        static juce::File windowsFile (const char* name) { return folder.getChildFile ("windows").getChildFile (name); }

        static void expectSameText (const char* name)
        {
            const auto onLinux = juce::StringArray::fromLines (readText (linuxFile (name)));
            const auto onWindows = juce::StringArray::fromLines (readText (windowsFile (name)));
            EXPECT_EQ (onWindows.size(), onLinux.size()) << name;

            int differences = 0;
            for (int i = 0; i < juce::jmax (onLinux.size(), onWindows.size()); ++i)
                if (onLinux[i] != onWindows[i] && differences++ < 5)
                    ADD_FAILURE() << name << " line " << i + 1 << "\n  Linux:   " << onLinux[i]
                                  << "\n  Windows: " << onWindows[i];
            EXPECT_EQ (differences, 0) << name;
        }

        juce::ScopedJuceInitialiser_GUI juceRuntime;
        static inline juce::File folder;
        static inline juce::String setUpError;
    };
} // namespace

TEST_F (WindowsBuildTest, IdentityAndParametersAreTheLinuxBuilds)
{
    const auto report = readText (linuxFile ("report.txt"));
    EXPECT_TRUE (report.contains ("name: TEV-R v1.1\n")) << report;
    EXPECT_TRUE (report.contains ("maker: OMBRIVEL [audio]\n")) << report;
    EXPECT_TRUE (report.contains ("version: 1.1.0\n")) << report;
    EXPECT_TRUE (report.contains ("] id 3165055 name \"Gain\"")) << "the hashed VST3 ID of gain";
    expectSameText ("report.txt");
}

TEST_F (WindowsBuildTest, LatencyIsTheLinuxBuilds)
{
    const auto latencies = readText (linuxFile ("latency.txt"));
    for (const auto* expected : {"standard stereo: 0\n", "hq stereo: 5\n", "render-hq stereo: 153\n"})
        EXPECT_TRUE (latencies.contains (expected)) << expected << "in\n" << latencies;
    expectSameText ("latency.txt");
}

// The chain is the same code with the same flags on both, on the same input samples, and the
// maths functions it calls compute as glibc's on both (tevr_libm in the Windows build): the output
// must be the same, bit for bit. With the C runtime's functions, the last-bit differences of its
// atanf and tanhf came out amplified by the gain stages, up to 2.6e-6.
TEST_F (WindowsBuildTest, SoundIsTheLinuxBuildsAtEveryQuality)
{
    for (const auto& quality : HostReport::qualities)
    {
        for (const auto& layout : HostReport::layouts)
        {
            const auto name = juce::String (quality.name) + "-" + HostReport::layoutName (layout) + ".raw";
            SCOPED_TRACE (name);
            const auto onLinux = readData (linuxFile (name.toRawUTF8()));
            const auto onWindows = readData (windowsFile (name.toRawUTF8()));
            const auto expectedSize = sizeof (float) * (size_t) (HostTestSignal::numSamples * layout.size());
            ASSERT_EQ (onLinux.getSize(), expectedSize);
            ASSERT_EQ (onWindows.getSize(), expectedSize);

            const auto* a = static_cast<const float*> (onLinux.getData());
            const auto* b = static_cast<const float*> (onWindows.getData());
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

            std::printf ("%-20s %6zu of %6zu samples differ, max abs difference %.3g (peak %.3f)\n", name.toRawUTF8(),
                         differing, count, maxDifference, peak);
            EXPECT_EQ (differing, 0u) << "max abs difference " << maxDifference;
            EXPECT_GT (peak, 0.001) << "the test must hear something";
        }
    }
}

TEST_F (WindowsBuildTest, StateTravelsByteForByteBothWays)
{
    const auto linuxState = readData (linuxFile ("state.bin"));
    const auto windowsState = readData (windowsFile ("state.bin"));
    ASSERT_GT (linuxState.getSize(), 0u);
    EXPECT_EQ (windowsState, linuxState) << "the same settings save the same bytes on both";
    EXPECT_EQ (readData (windowsFile ("restored.bin")), linuxState) << "Linux state restored and saved on Windows";
    EXPECT_EQ (readData (linuxFile ("restored.bin")), windowsState) << "Windows state restored and saved on Linux";

    const auto restored = readText (windowsFile ("restored.txt"));
    EXPECT_TRUE (restored.contains ("Gain: 6.9\n")) << restored;
    expectSameText ("restored.txt");
}
