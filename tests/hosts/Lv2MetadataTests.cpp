// The built LV2 bundle's Turtle files as LV2 hosts read them, through the system's lilv: every
// parameter's range and scale points against the processor's own parameters, and the presets
// against the factory preset table.
#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

namespace
{
    const juce::String pluginUri (TEVR_LV2_URI);

    struct Node
    {
        explicit Node (LilvNode* n)
            : node (n)
        {
        }
        Node (const Node&) = delete;
        ~Node() { lilv_node_free (node); }
        operator const LilvNode*() const { return node; }
        LilvNode* node;
    };

    class Lv2MetadataTest : public ::testing::Test
    {
    protected:
        Lv2MetadataTest()
        {
            const auto bundleUri = juce::File (TEVR_LV2_BUNDLE).getFullPathName() + "/";
            Node bundle (lilv_new_file_uri (world, nullptr, bundleUri.toRawUTF8()));
            lilv_world_load_bundle (world, bundle);

            // The parameters are described in dsp.ttl, which lilv reads only when asked.
            Node plugin (uri (pluginUri));
            lilv_world_load_resource (world, plugin);
        }

        ~Lv2MetadataTest() override { lilv_world_free (world); }

        LilvNode* uri (const juce::String& text) const { return lilv_new_uri (world, text.toRawUTF8()); }

        const LilvPlugin* plugin() const
        {
            Node id (uri (pluginUri));
            return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), id);
        }

        float number (const LilvNode* subject, const char* predicate) const
        {
            Node p (uri (predicate));
            Node value (lilv_world_get (world, subject, p, nullptr));
            const auto isNumber = value.node != nullptr && (lilv_node_is_float (value) || lilv_node_is_int (value));
            EXPECT_TRUE (isNumber) << predicate;
            return isNumber ? lilv_node_as_float (value) : NAN;
        }

        juce::String text (const LilvNode* subject, const char* predicate) const
        {
            Node p (uri (predicate));
            Node value (lilv_world_get (world, subject, p, nullptr));
            return value.node == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (value));
        }

        LilvWorld* world = lilv_world_new();
        juce::ScopedJuceInitialiser_GUI juceRuntime;
    };
} // namespace

TEST_F (Lv2MetadataTest, ScalePointsAreRawValuesInTheRangeNamingTheirChoice)
{
    ASSERT_NE (plugin(), nullptr);
    TEVRAudioProcessor processor;

    for (auto* id : ParameterIDs::all)
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.parameterState.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        Node subject (uri (pluginUri + ":" + id));

        EXPECT_EQ (text (subject, LILV_NS_RDFS "label"), parameter->getName (1024));
        const auto minimum = number (subject, LILV_NS_LV2 "minimum");
        const auto maximum = number (subject, LILV_NS_LV2 "maximum");
        EXPECT_EQ (minimum, range.start);
        EXPECT_EQ (maximum, range.end);

        Node scalePoint (uri (LILV_NS_LV2 "scalePoint"));
        auto* points = lilv_world_find_nodes (world, subject, scalePoint, nullptr);
        juce::StringArray labels;

        LILV_FOREACH (nodes, i, points)
        {
            const auto* point = lilv_nodes_get (points, i);
            const auto label = text (point, LILV_NS_RDFS "label");
            const auto value = number (point, LILV_NS_RDF "value");
            labels.add (label);

            EXPECT_GE (value, minimum) << label;
            EXPECT_LE (value, maximum) << label;

            // The plug-in reads the value as the choice the label names, and names it so.
            EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (value), 1024), label) << value;
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (label)), value) << label;
        }

        lilv_nodes_free (points);

        // Every choice of a choice or switch has its point; continuous parameters have none.
        if (parameter->isDiscrete())
        {
            EXPECT_EQ (labels.size(), parameter->getNumSteps());
            labels.removeDuplicates (false);
            EXPECT_EQ (labels.size(), parameter->getNumSteps());
        }
        else
        {
            EXPECT_TRUE (labels.isEmpty()) << labels.joinIntoString (", ");
        }
    }
}

TEST_F (Lv2MetadataTest, PresetsAreTheFactoryPresetsEachHoldingEveryValue)
{
    ASSERT_NE (plugin(), nullptr);
    Node presetClass (uri ("http://lv2plug.in/ns/ext/presets#Preset"));
    Node statePredicate (uri ("http://lv2plug.in/ns/ext/state#state"));
    Node stateKey (uri (pluginUri + ":StateString"));

    auto* presets = lilv_plugin_get_related (plugin(), presetClass);
    juce::StringArray labels;

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* presetNode = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, presetNode);
        const auto label = text (presetNode, LILV_NS_RDFS "label");
        labels.add (label);
        SCOPED_TRACE (label);

        const auto* preset = FactoryPresets::find (label);
        ASSERT_NE (preset, nullptr);

        // The state is the plug-in's own blob, which sets all thirteen parameters on load.
        Node state (lilv_world_get (world, presetNode, statePredicate, nullptr));
        ASSERT_NE (state.node, nullptr);
        Node encoded (lilv_world_get (world, state, stateKey, nullptr));
        ASSERT_NE (encoded.node, nullptr);

        juce::MemoryBlock blob;
        ASSERT_TRUE (blob.fromBase64Encoding (lilv_node_as_string (encoded)));

        TEVRAudioProcessor processor;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        for (size_t p = 0; p < FactoryPresets::numParameters; ++p)
        {
            const auto* id = ParameterIDs::all[p];
            EXPECT_EQ (processor.parameterState.getRawParameterValue (id)->load(), preset->values[p]) << id;
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_EQ (saved, blob) << "the preset holds exactly what the plug-in saves";
    }

    lilv_nodes_free (presets);

    juce::StringArray expected;
    for (const auto& preset : FactoryPresets::all)
        expected.add (preset.name);

    labels.sort (true);
    expected.sort (true);
    EXPECT_EQ (labels, expected) << "and no other preset, such as a nameless one for the single program";
}

TEST_F (Lv2MetadataTest, Lv2infoListsThePresets)
{
    const auto folder = juce::File::createTempFile ("lv2");
    ASSERT_TRUE (folder.createDirectory());
    const juce::File bundle (TEVR_LV2_BUNDLE);
    ASSERT_TRUE (bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true));

    juce::ChildProcess lv2info;
    ASSERT_TRUE (
        lv2info.start (juce::StringArray{"env", "LV2_PATH=" + folder.getFullPathName(), "lv2info", pluginUri}));
    const auto output = lv2info.readAllProcessOutput();
    folder.deleteRecursively (false);

    const auto presetsSection = output.fromFirstOccurrenceOf ("Presets:", false, false);
    ASSERT_TRUE (presetsSection.isNotEmpty()) << output;

    for (const auto& preset : FactoryPresets::all)
        EXPECT_TRUE (presetsSection.contains (preset.name)) << preset.name;
}
