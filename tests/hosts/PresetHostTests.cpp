// The factory presets as hosts load them: the .vstpreset files through JUCE's VST3 hosting, the
// LV2 presets of the bundle through JUCE's LV2 hosting. Each must leave the plug-in holding
// exactly the preset's thirteen values, whatever sound it held before.
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "processor/FactoryPresets.h"
#include "tests/hosts/PluginLoading.h"

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::String& fileOrId)
    {
        return instantiatePlugin (format, fileOrId, sampleRate, blockSize);
    }

    // The raw values of the plug-in's own state blob, by parameter ID.
    std::map<juce::String, double> valuesInBlob (const juce::MemoryBlock& blob)
    {
        std::map<juce::String, double> values;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (xml == nullptr)
        {
            ADD_FAILURE() << "not a state blob of the plug-in";
            return values;
        }

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

        return values;
    }

    void expectHolds (const std::map<juce::String, double>& values, const FactoryPresets::Preset& preset)
    {
        for (size_t i = 0; i < FactoryPresets::numParameters; ++i)
        {
            const auto* id = ParameterIDs::all[i];
            const auto found = values.find (id);

            if (found == values.end())
                ADD_FAILURE() << preset.name << ": " << id << " missing";
            else
                EXPECT_NEAR (found->second, preset.values[i], 1.0e-5) << preset.name << ": " << id;
        }
    }

    // One chunk of a .vstpreset file: header "VST3", version, class ID, offset of the chunk list;
    // the list "List", count, then id, offset and size of each chunk (little-endian).
    juce::MemoryBlock vst3Chunk (const juce::MemoryBlock& file, const char* id)
    {
        juce::MemoryInputStream in (file, false);

        if (file.getSize() < 48 || std::memcmp (file.getData(), "VST3", 4) != 0)
        {
            ADD_FAILURE() << "not a VST3 preset file";
            return {};
        }

        in.setPosition (40);
        in.setPosition (in.readInt64());
        char listId[4] = {};
        in.read (listId, 4);
        EXPECT_EQ (std::string (listId, 4), "List");

        for (auto count = in.readInt(); count > 0; --count)
        {
            char chunkId[4] = {};
            in.read (chunkId, 4);
            const auto offset = in.readInt64();
            const auto size = in.readInt64();

            if (std::string (chunkId, 4) == id && offset >= 0 && size >= 0 &&
                (size_t) (offset + size) <= file.getSize())
                return {static_cast<const char*> (file.getData()) + offset, (size_t) size};
        }

        ADD_FAILURE() << "no " << id << " chunk";
        return {};
    }

    // A VST3 host's preset-file calls, through JUCE's hosting.
    juce::MemoryBlock presetOf (juce::AudioPluginInstance& plugin)
    {
        struct Reader : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } reader;

        plugin.getExtensions (reader);
        return reader.preset;
    }

    bool loadPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
    {
        struct Loader : juce::ExtensionsVisitor
        {
            explicit Loader (const juce::MemoryBlock& f)
                : file (f)
            {
            }
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }
            const juce::MemoryBlock& file;
            bool loaded = false;
        } loader (file);

        plugin.getExtensions (loader);
        return loader.loaded;
    }

    // The plug-in's blob inside the Turtle state that JUCE's LV2 host saves: a string literal
    // under the wrapper's state key, in JUCE's own base64.
    juce::MemoryBlock blobInLv2State (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        const auto text = state.toString();
        const auto key = juce::String (TEVR_LV2_URI) + ":StateString>";
        const auto at = text.indexOf (key);

        if (at < 0)
        {
            ADD_FAILURE() << "no state string in " << text;
            return {};
        }

        const auto open = text.indexOfChar (at, '"');
        auto literal = text.substring (open).trimCharactersAtStart ("\"");
        literal = literal.upToFirstOccurrenceOf ("\"", false, false);

        juce::MemoryBlock blob;
        EXPECT_TRUE (blob.fromBase64Encoding (literal));
        return blob;
    }

    // Runs one block so that the host hands the plug-in its pending parameter changes.
    // The host's changes made in afterPrepare arrive as in a DAW's playback (JUCE's LV2 host makes
    // a new instance in prepareToPlay).
    template<typename AfterPrepare> void runOneBlock (juce::AudioPluginInstance& plugin, AfterPrepare&& afterPrepare)
    {
        plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
        afterPrepare();
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (block, midi);
        plugin.releaseResources();
    }

    // A folder holding only the LV2 bundle under test, so another copy cannot stand in.
    struct Lv2SearchFolder
    {
        Lv2SearchFolder()
        {
            folder.createDirectory();
            const auto bundle = lv2BundleUnderTest();
            bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true);
            format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
        }

        ~Lv2SearchFolder() { folder.deleteRecursively (false); }

        const juce::File folder = juce::File::createTempFile ("lv2");
        juce::LV2PluginFormat format;
    };

    class PresetHostTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI juceRuntime;
    };
} // namespace

TEST_F (PresetHostTest, EachVst3PresetFileRestoresExactlyItsSetting)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, vst3BundleUnderTest());
    ASSERT_FALSE (types.isEmpty());

    // Laid out as VST3 hosts look for them: <maker>/<plug-in>/, named as the plug-in names itself.
    const auto folder = juce::File (builtOrNamedInEnvironment ("TEVR_TEST_VST3_PRESETS_DIR", TEVR_VST3_PRESETS_DIR))
                            .getChildFile (types[0]->manufacturerName)
                            .getChildFile (types[0]->name);
    juce::StringArray expectedFiles, foundFiles;

    for (const auto& preset : FactoryPresets::all)
        expectedFiles.add (juce::String (preset.name) + ".vstpreset");

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        foundFiles.add (file.getFileName());

    expectedFiles.sort (true);
    foundFiles.sort (true);
    EXPECT_EQ (foundFiles, expectedFiles);

    // One instance loads them all in turn: a value a preset failed to set would keep the last one.
    auto plugin = instantiate (format, vst3BundleUnderTest());
    ASSERT_NE (plugin, nullptr);

    for (const auto& preset : FactoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        juce::MemoryBlock file;
        ASSERT_TRUE (folder.getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (file));

        // Loading checks the class ID the file names against the component's.
        ASSERT_TRUE (loadPreset (*plugin, file));

        const auto blobInFile = vst3Chunk (file, "Comp");
        expectHolds (valuesInBlob (blobInFile), preset);

        // The component now saves the very blob the file holds (followed by the wrapper's own data).
        const auto saved = vst3Chunk (presetOf (*plugin), "Comp");
        ASSERT_GE (saved.getSize(), blobInFile.getSize());
        EXPECT_EQ (juce::MemoryBlock (saved.getData(), blobInFile.getSize()), blobInFile);
    }
}

TEST_F (PresetHostTest, EachLv2PresetRestoresExactlyItsSetting)
{
    Lv2SearchFolder search;
    auto plugin = instantiate (search.format, TEVR_LV2_URI);
    ASSERT_NE (plugin, nullptr);

    // JUCE's LV2 host offers the bundle's presets as programs: exactly the factory presets.
    juce::StringArray expectedNames, listedNames;

    for (const auto& preset : FactoryPresets::all)
        expectedNames.add (preset.name);

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listedNames.add (plugin->getProgramName (i));

    expectedNames.sort (true);
    listedNames.sort (true);
    ASSERT_EQ (listedNames, expectedNames);

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
    {
        const auto* preset = FactoryPresets::find (plugin->getProgramName (i));
        ASSERT_NE (preset, nullptr);
        SCOPED_TRACE (preset->name);

        plugin->setCurrentProgram (i);
        expectHolds (valuesInBlob (blobInLv2State (*plugin)), *preset);
    }
}

TEST_F (PresetHostTest, Lv2HostSendingAChoicesRawValueSelectsThatChoice)
{
    // The bundle's scale points give mode's choices as 0, 1, 2 and the switches' as 0, 1 (checked
    // against the Turtle files by tevr_lv2_metadata_tests); JUCE's LV2 host maps a parameter's
    // declared range linearly, as generic LV2 hosts do.
    const struct
    {
        const char* name;
        float rawValue, rangeEnd;
        const char* id;
    } cases[] = {
        {"Mode", 0.0f, 2.0f, ParameterIDs::mode}, {"Mode", 1.0f, 2.0f, ParameterIDs::mode},
        {"Mode", 2.0f, 2.0f, ParameterIDs::mode}, {"Bright", 1.0f, 1.0f, ParameterIDs::bright},
        {"HQ", 1.0f, 1.0f, ParameterIDs::hq},
    };

    Lv2SearchFolder search;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.rawValue));
        auto plugin = instantiate (search.format, TEVR_LV2_URI);
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessorParameter* parameter = nullptr;
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == c.name)
                parameter = p;

        ASSERT_NE (parameter, nullptr);
        runOneBlock (*plugin, [&] { parameter->setValueNotifyingHost (c.rawValue / c.rangeEnd); });

        const auto values = valuesInBlob (blobInLv2State (*plugin));
        ASSERT_EQ (values.count (c.id), 1u);
        EXPECT_EQ (values.at (c.id), c.rawValue);
    }
}
