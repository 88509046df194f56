// Hosts switch between real-time and offline rendering without preparing the plug-in again: a
// VST3 host through the process mode of each process call, an LV2 host through the
// free-wheeling port. The shipped bundles, loaded through JUCE's hosting, must then run the
// render quality with its latency while offline, and the real-time quality with its own after.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/hosts/HostTestSignal.h"
#include "tests/hosts/PluginLoading.h"

using namespace tevr;

namespace
{
    using namespace HostTestSignal;

    class OfflineSwitchTest : public ::testing::TestWithParam<int>
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::String fileOrId;
        juce::File lv2SearchDir;

        void SetUp() override
        {
            if (GetParam() == 0)
            {
                format = std::make_unique<juce::VST3PluginFormat>();
                fileOrId = vst3BundleUnderTest();
                return;
            }

            // JUCE's LV2 host finds bundles by URI: show it only the bundle under test.
            lv2SearchDir = juce::File::createTempFile ("lv2");
            ASSERT_TRUE (lv2SearchDir.createDirectory());
            const auto bundle = lv2BundleUnderTest();
            ASSERT_TRUE (bundle.createSymbolicLink (lv2SearchDir.getChildFile (bundle.getFileName()), true));
            format = std::make_unique<juce::LV2PluginFormat>();
            format->searchPathsForPlugins (juce::FileSearchPath (lv2SearchDir.getFullPathName()), true, false);
            fileOrId = TEVR_LV2_URI;
        }

        void TearDown() override
        {
            if (lv2SearchDir.exists())
                lv2SearchDir.deleteRecursively (false);
        }

        // A prepared instance with HQ and Render HQ on (both switches: 1 is on in every format).
        std::unique_ptr<juce::AudioPluginInstance> prepared (bool nonRealtime)
        {
            auto plugin = instantiatePlugin (*format, fileOrId, sampleRate, blockSize);

            if (plugin == nullptr)
                return {};

            plugin->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
            plugin->setNonRealtime (nonRealtime);
            plugin->prepareToPlay (sampleRate, blockSize);

            // After the prepare, as in a DAW (JUCE's LV2 host makes a new instance in it).
            for (auto* parameter : plugin->getParameters())
                if (parameter->getName (100) == "HQ" || parameter->getName (100) == "Render HQ" ||
                    parameter->getName (100) == "Gain")
                    parameter->setValueNotifyingHost (1.0f);

            return plugin;
        }
    };

    // Blocks [first, first + count) of the test input through the plug-in, the output appended;
    // a negative first runs silence instead.
    void runBlocks (juce::AudioPluginInstance& plugin, int first, int count, std::vector<float>& left)
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, first < 0 ? 0.0f : input (c, ((first + b) % numBlocks) * blockSize + i));

            plugin.processBlock (block, midi);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }
    }

    // A VST3 host learns a new latency through a restart request on the message thread.
    int latencyOf (juce::AudioPluginInstance& plugin)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        return plugin.getLatencySamples();
    }

    void expectIdentical (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ (actual.size(), expected.size()) << what;
        int mismatches = 0;
        for (size_t i = 0; i < actual.size(); ++i)
            if (actual[i] != expected[i] && mismatches++ < 3)
                ADD_FAILURE() << what << ": sample " << i << " is " << actual[i] << ", expected " << expected[i];
        EXPECT_EQ (mismatches, 0) << what;
    }
} // namespace

// Real time, then offline and back without a prepare in between, silence around each switch as
// around a DAW's export: each stretch sounds and reports its latency exactly like an instance
// prepared in that mode that has run on the same silence.
TEST_P (OfflineSwitchTest, RenderQualityFollowsTheSwitchWithoutAPrepare)
{
    constexpr int stretch = 12, silence = -1;
    auto switching = prepared (false);
    auto realtime = prepared (false);
    auto offline = prepared (true);
    ASSERT_TRUE (switching != nullptr && realtime != nullptr && offline != nullptr);

    std::vector<float> expectedRealtime, expectedOffline, unused;
    runBlocks (*realtime, silence, stretch, unused);
    runBlocks (*realtime, 0, stretch, expectedRealtime);
    runBlocks (*offline, silence, stretch, unused);
    runBlocks (*offline, 0, stretch, expectedOffline);
    const auto realtimeLatency = latencyOf (*realtime);
    const auto renderLatency = latencyOf (*offline);
    ASSERT_GT (renderLatency, realtimeLatency) << "the two qualities must be told apart by their latency";

    std::vector<float> during, after;
    runBlocks (*switching, silence, stretch, unused);
    EXPECT_EQ (latencyOf (*switching), realtimeLatency);

    switching->setNonRealtime (true);
    runBlocks (*switching, 0, stretch, during);
    expectIdentical (during, expectedOffline, "offline");
    EXPECT_EQ (latencyOf (*switching), renderLatency);

    switching->setNonRealtime (false);
    runBlocks (*switching, silence, stretch, unused);
    EXPECT_EQ (latencyOf (*switching), realtimeLatency) << "real time after the render";
    runBlocks (*switching, 0, stretch, after);
    expectIdentical (after, expectedRealtime, "real time after the render");
}

// The host repeats the mode in force with every process call: that must not disturb anything.
TEST_P (OfflineSwitchTest, RepeatingTheModeInForceChangesNothing)
{
    for (const auto nonRealtime : {false, true})
    {
        SCOPED_TRACE (nonRealtime ? "offline" : "real time");
        auto steady = prepared (nonRealtime);
        auto repeated = prepared (nonRealtime);
        ASSERT_TRUE (steady != nullptr && repeated != nullptr);

        std::vector<float> expected, actual;
        runBlocks (*steady, 0, 24, expected);

        for (int b = 0; b < 24; ++b)
        {
            repeated->setNonRealtime (nonRealtime);
            runBlocks (*repeated, b, 1, actual);
        }

        expectIdentical (actual, expected, "repeated mode");
        EXPECT_EQ (repeated->getLatencySamples(), steady->getLatencySamples());
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, OfflineSwitchTest, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 0 ? "Vst3ProcessMode" : "Lv2FreeWheeling"; });
