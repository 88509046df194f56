// Damaged input through the shipped VST3 and LV2 bundles, hosted by JUCE as a host would: a state
// whose values are not numbers, a state nested deeply enough to overflow a parser's stack, and
// non-finite audio. The host must survive each, and the instance must keep its settings and play
// finite sound again once the input is finite.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/hosts/HostTestSignal.h"

#include <limits>
#include <map>
#include "tests/support/StateBlob.h"
#include "tests/hosts/PluginLoading.h"

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numChannels = 2;

    struct Bundle
    {
        const char* name;
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::String fileOrId;

        std::unique_ptr<juce::AudioPluginInstance> instantiate() const
        {
            return instantiatePlugin (*format, fileOrId, sampleRate, blockSize);
        }

        // The host's own state around a plug-in blob, as each format's host stores it.
        juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& blob) const
        {
            juce::MemoryBlock current;
            plugin.getStateInformation (current);

            if (juce::String (name) == "VST3")
            {
                // JUCE's VST3 host keeps the component's state, base64-encoded, in XML of its own.
                auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int) current.getSize());
                if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
                {
                    ADD_FAILURE() << "unexpected VST3 host state";
                    return current;
                }
                auto* component = xml->getChildByName ("IComponent");
                component->deleteAllChildElements();
                component->addTextElement (blob.toBase64Encoding());
                xml->removeChildElement (xml->getChildByName ("IEditController"), true);

                juce::MemoryBlock result;
                juce::AudioProcessor::copyXmlToBinary (*xml, result);
                return result;
            }

            // JUCE's LV2 host keeps an LV2 state in Turtle; the plug-in's blob is the base64 string of
            // its "StateString" property.
            auto text = current.toString();
            const auto property = text.indexOf ("StateString");
            const auto open = text.indexOfChar (property, '"');
            const auto close = text.indexOfChar (open + 1, '"');
            if (property < 0 || open < 0 || close < 0)
            {
                ADD_FAILURE() << "unexpected LV2 host state: " << text;
                return current;
            }
            text = text.substring (0, open + 1) + blob.toBase64Encoding() + text.substring (close);
            return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    };

    std::map<juce::String, float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        std::map<juce::String, float> values;
        for (auto* p : plugin.getParameters())
            values[p->getName (100)] = p->getValue();
        return values;
    }

    // LV2 carries plain values, so a value may come back a rounding step away from where it was.
    void expectSameValues (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [name, value] : expected)
            EXPECT_NEAR (actual.at (name), value, 1.0e-5f) << name;
    }

    using Settings = std::initializer_list<std::pair<const char*, float>>;

    void set (juce::AudioPluginInstance& plugin, Settings settings)
    {
        for (const auto& [name, value] : settings)
            if (auto* p = findPluginParameter (plugin, name))
                p->setValueNotifyingHost (value);
    }

    enum class Input
    {
        tone,
        nonFinite
    };

    // Runs blocks through the instance; returns whether every output sample was finite, and the peak.
    std::pair<bool, float> play (juce::AudioPluginInstance& plugin, Input input, int numBlocks)
    {
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        bool finite = true;
        float peak = 0.0f;
        const float nonFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(), 1.0f, -1.0f};

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i,
                                     input == Input::tone ? HostTestSignal::input (c, b * blockSize + i)
                                                          : nonFinite[(size_t) (b + i + c) % std::size (nonFinite)]);

            plugin.processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    finite = finite && std::isfinite (block.getSample (c, i));
                    peak = std::max (peak, std::abs (block.getSample (c, i)));
                }
        }

        return {finite, peak};
    }

    class DamagedInputHostTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            if (lv2SearchDir.exists())
                lv2SearchDir.deleteRecursively (false);
        }

        std::vector<Bundle> bundles()
        {
            // JUCE's LV2 host finds bundles by URI in the folders it searches: one that holds only the
            // bundle under test.
            lv2SearchDir = juce::File::createTempFile ("lv2");
            lv2SearchDir.createDirectory();
            const auto bundle = lv2BundleUnderTest();
            bundle.createSymbolicLink (lv2SearchDir.getChildFile (bundle.getFileName()), true);

            auto lv2 = std::make_unique<juce::LV2PluginFormat>();
            lv2->searchPathsForPlugins (juce::FileSearchPath (lv2SearchDir.getFullPathName()), true, false);

            std::vector<Bundle> result;
            result.push_back ({"VST3", std::make_unique<juce::VST3PluginFormat>(), vst3BundleUnderTest()});
            result.push_back ({"LV2", std::move (lv2), TEVR_LV2_URI});
            return result;
        }

        juce::ScopedJuceInitialiser_GUI juceRuntime;
        juce::File lv2SearchDir;
    };
} // namespace

TEST_F (DamagedInputHostTest, DamagedStatesChangeNothingAndTheInstancePlaysOn)
{
    juce::String deep;
    for (int i = 0; i < 30000; ++i)
        deep << "<a>";

    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } damaged[] = {
        {"values that are not numbers",
         TestStateBlob::fromXml ("<Parameters><PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"master\" value=\"inf\"/>"
                                 "<PARAM id=\"outVol\" value=\"-inf\"/><PARAM id=\"bass\" value=\"\"/></Parameters>")},
        {"30000 levels of nesting", TestStateBlob::fromXml ("<Parameters>" + deep + "</Parameters>")},
    };

    for (const auto& bundle : bundles())
    {
        SCOPED_TRACE (bundle.name);
        auto plugin = bundle.instantiate();
        ASSERT_NE (plugin, nullptr);

        plugin->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);

        set (*plugin, {{"Gain", 0.7f}, {"Master", 0.4f}, {"Output Volume", 0.5f}});

        play (*plugin, Input::tone, 8);

        // The values as the plug-in holds them (a host's own may not be snapped yet): its own state,
        // restored, brings them back to the host.
        juce::MemoryBlock own;
        plugin->getStateInformation (own);
        plugin->setStateInformation (own.getData(), (int) own.getSize());
        play (*plugin, Input::tone, 2);
        const auto before = parameterValues (*plugin);

        for (const auto& d : damaged)
        {
            SCOPED_TRACE (d.what);
            const auto state = bundle.hostState (*plugin, d.blob);
            plugin->setStateInformation (state.getData(), (int) state.getSize());

            expectSameValues (parameterValues (*plugin), before);
            const auto [finite, peak] = play (*plugin, Input::tone, 40);
            EXPECT_TRUE (finite);
            EXPECT_GT (peak, 0.001f) << "the instance must still play";
        }

        // What it saves now restores into a new instance with the same settings.
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        auto other = bundle.instantiate();
        ASSERT_NE (other, nullptr);
        other->setStateInformation (saved.getData(), (int) saved.getSize());
        // An LV2 instance takes its restored port values when it next runs.
        other->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        other->prepareToPlay (sampleRate, blockSize);
        play (*other, Input::tone, 2);
        expectSameValues (parameterValues (*other), before);
        other->releaseResources();

        plugin->releaseResources();
    }
}

TEST_F (DamagedInputHostTest, NonFiniteAudioLeavesNoTrace)
{
    for (const auto& bundle : bundles())
    {
        SCOPED_TRACE (bundle.name);
        auto plugin = bundle.instantiate();
        ASSERT_NE (plugin, nullptr);

        // Oversampled too, so that its filters see the damage as well.
        set (*plugin, {{"Gain", 0.9f}, {"HQ", 1.0f}});

        plugin->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
        play (*plugin, Input::tone, 8);

        juce::MemoryBlock stateBefore;
        plugin->getStateInformation (stateBefore);
        const auto before = parameterValues (*plugin);

        // Output during the damage is not judged; after it, finite input must give finite sound again,
        // without a restart.
        play (*plugin, Input::nonFinite, 20);
        const auto [finite, peak] = play (*plugin, Input::tone, 40);
        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 0.001f);

        expectSameValues (parameterValues (*plugin), before);
        juce::MemoryBlock stateAfter;
        plugin->getStateInformation (stateAfter);
        EXPECT_EQ (stateAfter, stateBefore) << "the state is untouched by the audio";

        // And a restart is clean as well.
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        const auto [finiteAfterRestart, peakAfterRestart] = play (*plugin, Input::tone, 20);
        EXPECT_TRUE (finiteAfterRestart);
        EXPECT_GT (peakAfterRestart, 0.001f);
        plugin->releaseResources();
    }
}
