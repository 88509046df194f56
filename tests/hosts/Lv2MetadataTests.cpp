// The built LV2 bundle's Turtle files as LV2 hosts read them, through the system's lilv: every
// parameter's control port against the processor's own parameters, the plug-in's and its ports'
// descriptions, and the presets against the factory preset table.
#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <map>
#include <string>

using namespace tevr;

namespace
{
    // The URI that the bundle declares for the plug-in, and the subject of most queries below.
    const juce::String pluginUri (TEVR_LV2_URI);

    // Owns one lilv node and frees it at the end of the scope, also when an ASSERT leaves the test
    // early. It may hold null, lilv's answer for "no such statement", so tests look at the node
    // member before reading a value. Wrap only nodes the caller must free: those borrowed from a
    // collection, a port or a scale point belong to their owner.
    struct Node
    {
        explicit Node (LilvNode* n)
            : node (n)
        {
        }
        // A copy would free the same node a second time.
        Node (const Node&) = delete;
        ~Node() { lilv_node_free (node); }
        // Lets a Node stand wherever lilv takes a const node; ownership stays here.
        operator const LilvNode*() const { return node; }
        LilvNode* node;
    };

    // Gives each test its own lilv world that has loaded just the bundle under test, so an
    // installed copy cannot answer in its place. The Nodes in a test are locals of its body, so
    // they are gone before the destructor frees the world they came from.
    class Lv2MetadataTest : public ::testing::Test
    {
    protected:
        Lv2MetadataTest()
        {
            // lilv wants a bundle URI to end in a slash, since the file names inside the bundle
            // are resolved against it.
            const auto bundleUri = juce::File (TEVR_LV2_BUNDLE).getFullPathName() + "/";
            Node bundle (lilv_new_file_uri (world, nullptr, bundleUri.toRawUTF8()));
            lilv_world_load_bundle (world, bundle);

            // The parameters are described in dsp.ttl, which lilv reads only when asked.
            Node plugin (uri (pluginUri));
            lilv_world_load_resource (world, plugin);
        }

        ~Lv2MetadataTest() override { lilv_world_free (world); }

        // The caller owns the result, hence the Node around each call.
        LilvNode* uri (const juce::String& text) const { return lilv_new_uri (world, text.toRawUTF8()); }

        // Null if the bundle does not declare the URI, so each test that uses it asserts on it
        // first. The plug-in belongs to the world and must not be freed.
        const LilvPlugin* plugin() const
        {
            Node id (uri (pluginUri));
            return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), id);
        }

        // Gives one object of the statement, or an empty string if there is none. The text is
        // copied into the juce::String before the Node frees its source.
        juce::String text (const LilvNode* subject, const char* predicate) const
        {
            Node p (uri (predicate));
            Node value (lilv_world_get (world, subject, p, nullptr));
            return value.node == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (value));
        }

        // Member initialisers run before the constructor body, so the world exists by the time the
        // body loads the bundle.
        LilvWorld* world = lilv_world_new();
        juce::ScopedJuceInitialiser_GUI juceRuntime;

        // The IDs handed out so far; they must stay the same for as long as the map below is in
        // use.
        std::map<std::string, LV2_URID> uris;
        // The URI-to-number service that lilv needs to restore a state. The first URI gets 1, the
        // next 2, because LV2 reserves 0 for "no ID"; for a known URI emplace inserts nothing and
        // returns the earlier number. The lambda has to be a plain C function, so the table
        // reaches it through the handle.
        LV2_URID_Map map{&uris, [] (LV2_URID_Map_Handle handle, const char* u)
                         {
                             auto& known = *static_cast<std::map<std::string, LV2_URID>*> (handle);
                             return known.emplace (u, (LV2_URID) known.size() + 1).first->second;
                         }};
    };
} // namespace

TEST_F (Lv2MetadataTest, EveryParameterIsAControlPortWithItsRangeDefaultAndChoices)
{
    ASSERT_NE (plugin(), nullptr);
    TEVRAudioProcessor processor;
    Node controlPort (uri (LILV_NS_LV2 "ControlPort"));
    Node inputPort (uri (LILV_NS_LV2 "InputPort"));
    Node toggled (uri (LILV_NS_LV2 "toggled"));
    Node integer (uri (LILV_NS_LV2 "integer"));
    Node enumeration (uri (LILV_NS_LV2 "enumeration"));
    Node unitPredicate (uri ("http://lv2plug.in/ns/extensions/units#unit"));
    uint32_t previousIndex = 0;

    for (auto* id : ParameterIDs::all)
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.parameterState.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // The port's symbol must equal the parameter ID, which is how port and parameter are
        // paired.
        Node symbol (lilv_new_string (world, id));
        const auto* port = lilv_plugin_get_port_by_symbol (plugin(), symbol);
        ASSERT_NE (port, nullptr);

        EXPECT_TRUE (lilv_port_is_a (plugin(), port, controlPort));
        EXPECT_TRUE (lilv_port_is_a (plugin(), port, inputPort));
        Node name (lilv_port_get_name (plugin(), port));
        EXPECT_STREQ (lilv_node_as_string (name), parameter->getName (1024).toRawUTF8());

        // In host order, one after the other.
        const auto index = lilv_port_get_index (plugin(), port);
        // Comparing pointers is enough, as id was copied from this same array. The first parameter
        // may sit at whatever index the ports before it leave; if that is 5, the second must be 6.
        if (id != ParameterIDs::all[0])
            EXPECT_EQ (index, previousIndex + 1);
        previousIndex = index;

        // Float literals: a bare integer would be an xsd:integer.
        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin(), port, &defaultValue, &minimum, &maximum);
        // Wrapped before the assertion, so that the nodes found are freed even if one of the three
        // is missing and the test returns.
        Node d (defaultValue), lo (minimum), hi (maximum);
        ASSERT_TRUE (defaultValue && minimum && maximum);
        EXPECT_TRUE (lilv_node_is_float (d) && lilv_node_is_float (lo) && lilv_node_is_float (hi));
        // Exact comparison: the decimal text in the Turtle file must read back as the very same
        // float.
        EXPECT_EQ (lilv_node_as_float (lo), range.start);
        EXPECT_EQ (lilv_node_as_float (hi), range.end);
        // getDefaultValue() is normalised to 0..1, so the port's plain default is converted before
        // comparing.
        EXPECT_EQ (parameter->convertTo0to1 (lilv_node_as_float (d)), parameter->getDefaultValue())
            << "a host writing the default sets exactly the parameter's default";

        const auto isSwitch = dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        const auto isChoice = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        EXPECT_EQ (lilv_port_has_property (plugin(), port, toggled), isSwitch);
        EXPECT_EQ (lilv_port_has_property (plugin(), port, integer), isChoice);
        EXPECT_EQ (lilv_port_has_property (plugin(), port, enumeration), isChoice);

        Node unit (lilv_port_get (plugin(), port, unitPredicate));
        EXPECT_EQ (unit.node == nullptr ? juce::String() : juce::String (lilv_node_as_uri (unit)),
                   juce::String (id) == ParameterIDs::outVol ? "http://lv2plug.in/ns/extensions/units#db" : "");

        // Each choice a scale point at its raw value, named as the plug-in names it.
        auto* points = lilv_port_get_scale_points (plugin(), port);
        juce::StringArray labels;

        LILV_FOREACH (scale_points, i, points)
        {
            // The point, its label and its value belong to the collection, so they go into no Node
            // and are read before it is freed.
            const auto* point = lilv_scale_points_get (points, i);
            const auto label = juce::String::fromUTF8 (lilv_node_as_string (lilv_scale_point_get_label (point)));
            const auto value = lilv_node_as_float (lilv_scale_point_get_value (point));
            labels.add (label);

            EXPECT_EQ (value, std::round (value)) << label;
            // Checked both ways, value to text and text to value. For Mode, raw 1 in the range 0
            // to 2 normalises to 0.5, which reads "Normal" and must lead back to 1.
            EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (value), 1024), label) << value;
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (label)), value) << label;
        }

        lilv_scale_points_free (points);
        // The loop only tests points that exist; the count catches a missing one, and one on a
        // continuous parameter.
        EXPECT_EQ (labels.size(), isSwitch || isChoice ? parameter->getNumSteps() : 0) << labels.joinIntoString (", ");
    }

    // The parameters are ports only: no second, patch-message control of each.
    Node writable (uri ("http://lv2plug.in/ns/ext/patch#writable"));
    Node self (uri (pluginUri));
    EXPECT_EQ (lilv_world_get (world, self, writable, nullptr), nullptr);
}

TEST_F (Lv2MetadataTest, ThePluginAndEveryPortAreDescribed)
{
    ASSERT_NE (plugin(), nullptr);
    Node self (uri (pluginUri));

    Node type (uri (LILV_NS_RDF "type"));
    Node distortion (uri (LILV_NS_LV2 "DistortionPlugin"));
    // Asks for this exact statement, because a plug-in has several types and text() would return
    // just one of them.
    EXPECT_TRUE (lilv_world_ask (world, self, type, distortion));
    EXPECT_EQ (text (self, "http://usefulinc.com/ns/doap#license"), "http://spdx.org/licenses/GPL-3.0-or-later");
    EXPECT_TRUE (text (self, "http://usefulinc.com/ns/doap#shortdesc").isNotEmpty());

    Node maintainerName (lilv_plugin_get_author_name (plugin()));
    Node maintainerHomepage (lilv_plugin_get_author_homepage (plugin()));
    ASSERT_TRUE (maintainerName.node && maintainerHomepage.node);
    EXPECT_STREQ (lilv_node_as_string (maintainerName), "OMBRIVEL [audio]");
    EXPECT_STREQ (lilv_node_as_uri (maintainerHomepage), "https://ombrivel.audio");

    Node projectPredicate (uri (LILV_NS_LV2 "project"));
    // The project is a node of its own, so its name takes a second query with the project as
    // subject.
    Node project (lilv_world_get (world, self, projectPredicate, nullptr));
    ASSERT_NE (project.node, nullptr);
    EXPECT_EQ (text (project, "http://usefulinc.com/ns/doap#name"), JucePlugin_Name);

    // Version 1.1.0: LV2 knows its minor and micro numbers.
    const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");
    // "1.1.0" splits into 1, 1 and 0; the entries at 1 and 2 are compared as text.
    EXPECT_EQ (text (self, LILV_NS_LV2 "minorVersion"), version[1]);
    EXPECT_EQ (text (self, LILV_NS_LV2 "microVersion"), version[2]);

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin()); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin(), i);
        SCOPED_TRACE (lilv_node_as_string (lilv_port_get_symbol (plugin(), port)));
        Node comment (uri (LILV_NS_RDFS "comment"));
        auto* comments = lilv_port_get_value (plugin(), port, comment);
        // Exactly one, so both a missing and a doubled description fail.
        EXPECT_EQ (lilv_nodes_size (comments), 1u);
        lilv_nodes_free (comments);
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
        // Reads the preset's own file; the label and state queries below depend on it.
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
        // This is JUCE's own Base64 form, which starts with the size, so a general decoder would
        // not do.
        ASSERT_TRUE (blob.fromBase64Encoding (lilv_node_as_string (encoded)));

        // New for each preset, so no value can linger from the one before.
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

        // The same values as port values, for hosts that load presets through the ports.
        auto* presetState = lilv_state_new_from_world (world, &map, presetNode);
        ASSERT_NE (presetState, nullptr);
        std::map<juce::String, float> portValues;
        lilv_state_emit_port_values (
            presetState,
            [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
            {
                // Only values as large as a float are kept; one skipped here leaves the map short
                // and fails the count below.
                if (size == sizeof (float))
                    (*static_cast<std::map<juce::String, float>*> (data))[symbol] = *static_cast<const float*> (value);
            },
            &portValues);
        lilv_state_free (presetState);

        // Must come before the loop, since portValues[id] inserts a zero for a missing symbol and
        // would make up the count.
        EXPECT_EQ (portValues.size(), FactoryPresets::numParameters);
        for (auto* id : ParameterIDs::all)
        {
            auto* parameter = processor.parameterState.getParameter (id);
            EXPECT_EQ (parameter->convertTo0to1 (portValues[id]), parameter->getValue()) << id;
        }
    }

    lilv_nodes_free (presets);

    juce::StringArray expected;
    for (const auto& preset : FactoryPresets::all)
        expected.add (preset.name);

    // lilv's order need not be the table's, so both lists are sorted; comparing them whole then
    // catches missing, extra and repeated names.
    labels.sort (true);
    expected.sort (true);
    EXPECT_EQ (labels, expected) << "and no other preset, such as a nameless one for the single program";
}

TEST_F (Lv2MetadataTest, Lv2infoListsThePresets)
{
    // createTempFile only picks an unused name. LV2_PATH lists folders that contain bundles, so
    // the bundle is linked into this one.
    const auto folder = juce::File::createTempFile ("lv2");
    ASSERT_TRUE (folder.createDirectory());
    const juce::File bundle (TEVR_LV2_BUNDLE);
    ASSERT_TRUE (bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true));

    juce::ChildProcess lv2info;
    // env sets the variable for lv2info alone and leaves the test's own environment as it was.
    ASSERT_TRUE (
        lv2info.start (juce::StringArray{"env", "LV2_PATH=" + folder.getFullPathName(), "lv2info", pluginUri}));
    // Returns once the tool has closed its output, so the folder can then go.
    const auto output = lv2info.readAllProcessOutput();
    // False means symbolic links are not followed: the link is removed and the built bundle stays.
    folder.deleteRecursively (false);

    // Empty if the heading is absent. Searching only after it keeps a name printed earlier from
    // counting as a preset.
    const auto presetsSection = output.fromFirstOccurrenceOf ("Presets:", false, false);
    ASSERT_TRUE (presetsSection.isNotEmpty()) << output;

    for (const auto& preset : FactoryPresets::all)
        EXPECT_TRUE (presetsSection.contains (preset.name)) << preset.name;
}
