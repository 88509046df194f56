// Loads the shipped VST3 and LV2 bundles through JUCE's own plug-in hosting, as a host would,
// and checks what a host sees and hears against the processor run directly.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/hosts/RunTestSignal.h"
#include "tests/hosts/PluginLoading.h"

using namespace tevr;

namespace
{
    using HostTestSignal::parameterNames;

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::String& fileOrId)
    {
        return instantiatePlugin (format, fileOrId, HostTestSignal::sampleRate, HostTestSignal::blockSize);
    }

    enum class Normalisation
    {
        pluginsOwn,
        linearOverPlainRange
    };

    // The settings arrive once the host has prepared the plug-in, as in a DAW's playback. (JUCE's
    // LV2 host creates the instance again in prepareToPlay, from a state holding its control
    // ports as they were before: a port value set in between would be lost.)
    juce::AudioBuffer<float> runHosted (juce::AudioPluginInstance& plugin, const HostTestSignal::Settings& settings,
                                        Normalisation normalisation)
    {
        using namespace HostTestSignal;

        return run (plugin,
                    [&]
                    {
                        for (size_t index = 0; index < std::size (parameterNames); ++index)
                        {
                            const auto plain = settings.plain[index];
                            auto* p = findPluginParameter (plugin, parameterNames[index]);

                            if (std::isnan (plain) || p == nullptr)
                                continue;

                            const auto [low, high] = plainRanges[index];
                            p->setValueNotifyingHost (normalisation == Normalisation::pluginsOwn
                                                          ? p->getValueForText (asText (index, plain))
                                                          : (plain - low) / (high - low));
                        }
                    });
    }

    juce::AudioBuffer<float> runDirect (const HostTestSignal::Settings& settings)
    {
        using namespace HostTestSignal;
        const auto file = juce::File::createTempFile (".raw");
        juce::ChildProcess child;
        juce::AudioBuffer<float> output (numChannels, numSamples);
        output.clear();

        if (!child.start (juce::StringArray{TEVR_DIRECT_REFERENCE, settings.name, file.getFullPathName()}))
        {
            ADD_FAILURE() << "could not start " << TEVR_DIRECT_REFERENCE;
            return output;
        }

        child.waitForProcessToFinish (60000);
        EXPECT_EQ (child.getExitCode(), 0u);

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.deleteFile();
        EXPECT_EQ (data.getSize(), sizeof (float) * (size_t) (numSamples * numChannels));

        if (data.getSize() == sizeof (float) * (size_t) (numSamples * numChannels))
            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, 0, static_cast<const float*> (data.getData()) + c * numSamples, numSamples);

        return output;
    }

    void expectIdentical (const juce::AudioBuffer<float>& hosted, const juce::AudioBuffer<float>& direct)
    {
        for (int c = 0; c < hosted.getNumChannels(); ++c)
        {
            int mismatches = 0;
            for (int i = 0; i < hosted.getNumSamples(); ++i)
                if (hosted.getSample (c, i) != direct.getSample (c, i) && mismatches++ < 3)
                    ADD_FAILURE() << "channel " << c << " sample " << i << ": hosted " << hosted.getSample (c, i)
                                  << ", direct " << direct.getSample (c, i);
            EXPECT_EQ (mismatches, 0) << "channel " << c;
        }

        EXPECT_GT (direct.getMagnitude (0, 0, direct.getNumSamples()), 0.001f) << "the test must hear something";
    }

    void checkWhatAHostSees (juce::AudioPluginInstance& plugin)
    {
        EXPECT_EQ (plugin.getName(), "TEV-R v1.1");
        EXPECT_FALSE (plugin.acceptsMidi());
        EXPECT_FALSE (plugin.producesMidi());

        juce::StringArray seen;
        for (auto* p : plugin.getParameters())
            seen.add (p->getName (100));

        // Besides the thirteen, a wrapper may add only its own bypass switch.
        seen.removeString ("Bypass");
        ASSERT_EQ (seen.size(), (int) std::size (parameterNames)) << seen.joinIntoString (", ");

        // In host order.
        for (size_t index = 0; index < std::size (parameterNames); ++index)
            EXPECT_EQ (seen[(int) index], parameterNames[index]) << "index " << index;

        juce::AudioProcessor::BusesLayout monoToStereo;
        monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
        monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (plugin.checkBusesLayoutSupported (monoToStereo));
    }

    class HostTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juceRuntime;
    };
} // namespace

TEST_F (HostTest, Vst3BundleLoadsAndSoundsLikeTheProcessor)
{
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, vst3BundleUnderTest());
    ASSERT_NE (plugin, nullptr);

    checkWhatAHostSees (*plugin);
    // The VST3 parameter ID is the hash of the ID string, the same in every build.
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->getParameters()[0])->getParameterID(),
               "3165055");

    for (const auto& settings : HostTestSignal::settings)
    {
        SCOPED_TRACE (settings.name);
        auto fresh = instantiate (format, vst3BundleUnderTest());
        ASSERT_NE (fresh, nullptr);
        expectIdentical (runHosted (*fresh, settings, Normalisation::pluginsOwn), runDirect (settings));
    }
}

TEST_F (HostTest, Lv2BundleLoadsByItsUriAndSoundsLikeTheProcessor)
{
    // LV2 ports carry plain values; JUCE's LV2 host normalises them linearly over the port range.
    // JUCE's LV2 host finds bundles by URI in the folders it searches: give it one that holds
    // only the bundle under test, so another copy cannot stand in for it.
    const auto searchDir = juce::File::createTempFile ("lv2");
    ASSERT_TRUE (searchDir.createDirectory());
    const auto bundle = lv2BundleUnderTest();
    ASSERT_TRUE (bundle.createSymbolicLink (searchDir.getChildFile (bundle.getFileName()), true));

    juce::LV2PluginFormat format;
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (searchDir.getFullPathName()), true, false);
    EXPECT_TRUE (found.contains (TEVR_LV2_URI)) << found.joinIntoString (", ");

    // The parameters are control ports, in host order.
    auto plugin = instantiate (format, TEVR_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    checkWhatAHostSees (*plugin);

    for (const auto& settings : HostTestSignal::settings)
    {
        SCOPED_TRACE (settings.name);
        auto fresh = instantiate (format, TEVR_LV2_URI);
        ASSERT_NE (fresh, nullptr);
        expectIdentical (runHosted (*fresh, settings, Normalisation::linearOverPlainRange), runDirect (settings));
    }

    plugin.reset();
    searchDir.deleteRecursively (false);
}

TEST_F (HostTest, StateBlobTravelsThroughTheVst3Wrapper)
{
    juce::VST3PluginFormat format;
    auto first = instantiate (format, vst3BundleUnderTest());
    auto second = instantiate (format, vst3BundleUnderTest());
    ASSERT_TRUE (first != nullptr && second != nullptr);

    first->getParameters()[0]->setValueNotifyingHost (0.75f);
    first->getParameters()[12]->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (second->getParameters()[0]->getCurrentValueAsText(), "7.4");
    EXPECT_EQ (second->getParameters()[12]->getCurrentValueAsText(), "On");
}
