#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

namespace tevr
{

    // What the tests load: the bundles this build made, or installed copies that the environment
    // names (TEVR_TEST_VST3_BUNDLE, TEVR_TEST_LV2_BUNDLE, TEVR_TEST_VST3_PRESETS_DIR), so that the
    // package test runs the same checks on what a user gets from the system folders.
    inline juce::String builtOrNamedInEnvironment (const char* variable, const char* builtPath)
    {
        const auto named = juce::SystemStats::getEnvironmentVariable (variable, {});
        return named.isNotEmpty() ? named : juce::String (builtPath);
    }

    inline juce::String vst3BundleUnderTest()
    {
        return builtOrNamedInEnvironment ("TEVR_TEST_VST3_BUNDLE", TEVR_VST3_BUNDLE);
    }

    inline juce::File lv2BundleUnderTest()
    {
        return juce::File (builtOrNamedInEnvironment ("TEVR_TEST_LV2_BUNDLE", TEVR_LV2_BUNDLE));
    }

    // The first plug-in in a bundle (or under an LV2 URI), loaded through JUCE's hosting as a DAW's
    // scan and instantiation would; a test failure, and null, when there is none.
    inline std::unique_ptr<juce::AudioPluginInstance>
    instantiatePlugin (juce::AudioPluginFormat& format, const juce::String& fileOrId, double sampleRate, int blockSize)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrId);

        if (types.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in " << fileOrId;
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Hosts may list the parameters in their own order: go by name.
    inline juce::AudioProcessorParameter* findPluginParameter (juce::AudioPluginInstance& plugin,
                                                               const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        ADD_FAILURE() << "no parameter named " << name;
        return nullptr;
    }
} // namespace tevr
