// A DAW's scan of the standard plug-in folders, through JUCE's hosting: once the Debian package is
// installed, the scan finds the VST3 in /usr/lib/vst3 and the LV2 (with its presets) in
// /usr/lib/lv2, and both load. The package test runs this with TEVR_TEST_INSTALLED=1 and a
// throwaway HOME; elsewhere the system folders hold whatever the machine's owner installed, so
// the test is skipped.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/hosts/PluginLoading.h"

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    class SystemFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("TEVR_TEST_INSTALLED", {}) != "1")
                GTEST_SKIP() << "runs in the package test, with the package installed";
        }

        // Every parameter, and a wrapper's own bypass switch at most.
        static void expectThePlugin (juce::AudioPluginInstance& plugin)
        {
            EXPECT_EQ (plugin.getName(), "TEV-R v1.1");
            int ours = 0;

            for (auto* p : plugin.getParameters())
                if (p->getName (100) != "Bypass")
                    ++ours;

            EXPECT_EQ (ours, (int) FactoryPresets::numParameters);
        }

        juce::ScopedJuceInitialiser_GUI juceRuntime;
    };
} // namespace

TEST_F (SystemFolderTest, Vst3ScanFindsAndLoadsThePlugInInUsrLibVst3)
{
    juce::VST3PluginFormat format;
    const auto found = format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);
    const auto expected = juce::File ("/usr/lib/vst3").getChildFile (juce::File (TEVR_VST3_BUNDLE).getFileName());

    ASSERT_TRUE (found.contains (expected.getFullPathName())) << found.joinIntoString (", ");

    auto plugin = instantiatePlugin (format, expected.getFullPathName(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    expectThePlugin (*plugin);
}

TEST_F (SystemFolderTest, Lv2ScanFindsTheUriAndLoadsThePlugInWithItsPresets)
{
    juce::LV2PluginFormat format;
    const auto found = format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false);

    ASSERT_TRUE (found.contains (TEVR_LV2_URI)) << found.joinIntoString (", ");

    auto plugin = instantiatePlugin (format, TEVR_LV2_URI, sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    expectThePlugin (*plugin);
    EXPECT_EQ (plugin->getNumPrograms(), (int) std::size (FactoryPresets::all)) << "the presets travel in the bundle";
}
