/*
 * Generates the Turtle texts of an LV2 bundle in memory and returns them with their file names;
 * nothing is written to disk here. The port description is built from the live processor and the
 * parameter table together, and a disagreement between them, or between the ports and the table of
 * notes, throws instead of yielding a bundle. The texts refer to each other by file name and by
 * URIs derived from the plug-in's URI, so those have to stay the same in all of them. Much of the
 * text is assembled from fragments that leave a bracket or list open for the next fragment, so the
 * order of the appends is part of the syntax.
 */
#include "tools/presets/Lv2Metadata.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>

namespace tevr
{

    namespace
    {
        // The two strings below are built from this one during static initialisation, which
        // follows the order of definition within a source file, so it has to stay first.
        const juce::String pluginUri (JucePlugin_LV2URI);

        // The URIs JUCE's LV2 wrapper goes by: its editor's, and the key of its state string.
        const juce::String uiUri = pluginUri + ":UI";
        // Used twice in presets.ttl: as the subject that describes the property and as the key
        // that holds each preset's state.
        const juce::String stateStringKey = pluginUri + ":StateString";

        // What the plug-in is, for hosts and the catalogues of LV2 plug-ins.
        constexpr const char* pluginClass = "http://lv2plug.in/ns/lv2core#DistortionPlugin";
        constexpr const char* licence = "http://spdx.org/licenses/GPL-3.0-or-later";
        // Written for both the plug-in and its project in dsp.ttl, so the two descriptions agree.
        constexpr const char* shortDescription = "Guitar-amplifier distortion and tone shaping";

        // Nothing here catches the exception, so it leaves through createBundle and the text built
        // so far is dropped. Callers rely on it not returning: they dereference the checked
        // pointer or iterator right after the test.
        [[noreturn]] void fail (const juce::String& what) { throw std::runtime_error (what.toStdString()); }

        // Makes a short Turtle string. Backslashes are doubled before the quotes are escaped; in
        // the other order the backslash added for a quote would be doubled too and the quote would
        // end the string. For example, a"b\c becomes "a\"b\\c". Line breaks are not escaped, so
        // the text has to be a single line.
        juce::String quoted (const juce::String& text)
        {
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
        }

        // What each port is for, and its unit where it has one, by port symbol: JUCE's ports and one
        // per parameter, whose symbol is the parameter's ID.
        struct PortNote
        {
            // Compared with the port's name by content, case included.
            const char* symbol;
            const char* comment;
            // Null leaves the unit line out; "db" is written as units:db.
            const char* unit = nullptr; // an LV2 units: name
        };

        // clang-format off
    const PortNote portNotes[] = {
        {"audio_in_1",            "Guitar input (left); the amp processes this channel"},
        {"audio_in_2",            "Right input, not processed: the amp is mono"},
        {"audio_out_1",           "Amp output, left"},
        {"audio_out_2",           "Amp output, right: the same signal as the left"},
        {"in",                    "Host messages: transport position and state"},
        {"out",                   "Plug-in messages: state changes"},
        {"latency",               "Latency of the oversampling, in samples at the host rate"},
        {"freeWheeling",          "On while the host renders faster than real time (selects the render quality)"},
        {"enabled",               "Off bypasses the amp"},
        {ParameterIDs::gain,       "Preamp drive"},
        {ParameterIDs::mode,       "Preamp voicing: the crossover of its two bands at 100 Hz (Thick), 250 Hz (Normal) or 400 Hz (Open)"},
        {ParameterIDs::bass,       "Tone stack: low frequencies"},
        {ParameterIDs::mid,        "Tone stack: middle frequencies"},
        {ParameterIDs::treble,     "Tone stack: high frequencies"},
        {ParameterIDs::presence,   "Tone stack: upper treble"},
        {ParameterIDs::bright,     "Bright shelf after the tone stack"},
        {ParameterIDs::tsXgain,    "Drive of the X boost ahead of the preamp; 0 takes it out"},
        {ParameterIDs::master,     "Power-stage drive"},
        {ParameterIDs::outVol,     "Output level", "db"},
        {ParameterIDs::hq,         "4x oversampling with minimal latency"},
        {ParameterIDs::renderHQ,   "4x oversampling with linear-phase filters while the host renders offline"},
        {ParameterIDs::legacyTone, "Tone-control curves of version 1.0"},
    };
        // clang-format on

        // The port's symbol line, then its comment and unit. Every port written must have a note, and
        // every note a port (checked when the file is complete).
        class PortWriter
        {
        public:
            // Returns the lines to paste into an open port node and, as a side effect, marks the
            // note as used. It is called in the middle of the stream expressions below, so a port
            // cannot get its symbol line without its note being looked up.
            juce::String symbol (const juce::String& name)
            {
                const auto* note = std::find_if (std::begin (portNotes), std::end (portNotes),
                                                 [&] (const PortNote& n) { return name == n.symbol; });

                if (note == std::end (portNotes))
                    fail ("the port " + name + " has no comment in the LV2 metadata table");

                // Recorded only after the lookup succeeded, so the set holds nothing but names
                // that have a note.
                described.insert (name);

                juce::String lines;
                lines << "\t\tlv2:symbol " << quoted (name) << " ;\n"
                      << "\t\trdfs:comment " << quoted (note->comment) << " ;\n";

                // The unit is optional, so the line before it already ends with a semicolon and
                // the node stays valid either way.
                if (note->unit != nullptr)
                    lines << "\t\tunits:unit units:" << note->unit << " ;\n";

                return lines;
            }

            // The reverse of the lookup in symbol: it finds notes left over after a port was
            // renamed or removed. Call it after the last port, since a note whose port is still to
            // come counts as unused.
            void checkEveryNoteUsed() const
            {
                for (const auto& note : portNotes)
                    if (described.count (note.symbol) == 0)
                        fail (juce::String ("the LV2 metadata table describes the port ") + note.symbol +
                              ", which the plug-in lacks");
            }

        private:
            // The names this writer has described so far. One writer has to serve the whole port
            // list, or the final check would miss the ports described by another.
            std::set<juce::String> described;
        };

        // A port symbol is a C identifier, and a parameter's port is named by its ID.
        bool isPortSymbol (const juce::String& text)
        {
            // The test for empty text comes first because containsOnly accepts an empty string. So
            // "a1" passes, while "", "1a" and "a-b" do not.
            return text.isNotEmpty() && !juce::CharacterFunctions::isDigit (text[0]) &&
                   text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
        }

        // Builds the index a host reads first: it names the plug-in, the editor and the presets,
        // and points with rdfs:seeAlso to the file that describes each. Those file names have to
        // match the ones createBundle gives its entries.
        juce::String createManifestTtl (const juce::String& binaryName)
        {
            // The name goes between angle brackets as a relative URI, where a space is not
            // allowed: "a b.so" becomes "a%20b.so".
            const auto binary = juce::URL::addEscapeChars (binaryName, false);

            juce::String text;
            text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                 << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                 << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                 << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                 << "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                 << "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n"
                 << "<" << pluginUri << ">\n"
                 << "\ta lv2:Plugin ;\n"
                 << "\tlv2:binary <" << binary << "> ;\n"
                 << "\trdfs:seeAlso <dsp.ttl> .\n\n"
                 << "<" << uiUri << ">\n"
                 << "\ta ui:X11UI ;\n"
                 << "\tlv2:binary <" << binary << "> ;\n"
                 << "\trdfs:seeAlso <ui.ttl> .\n\n";

            // The factory presets, described in presets.ttl. The processor's single program is none:
            // it loads nothing.
            for (const auto& preset : FactoryPresets::all)
                text << "<" << Lv2Metadata::getPresetUri (preset) << ">\n"
                     << "\ta pset:Preset ;\n"
                     << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                     << "\trdfs:seeAlso <presets.ttl> .\n\n";

            // The presets listed above come from FactoryPresets::all, while createPresetsTtl
            // describes the ones handed to createBundle. The caller has to pass the same set, or
            // the manifest and presets.ttl would name different presets.
            return text;
        }

        // Run before any of dsp.ttl is built. The audio ports there are written as two fixed
        // channels each way, so any other bus layout would leave the port list out of step with
        // the processor. It looks at the default state as well as the layout currently set.
        void checkBuses (const juce::AudioProcessor& processor)
        {
            for (const auto isInput : {true, false})
            {
                // May be null when there is no such bus, so the condition below tests it before
                // reading the bus.
                const auto* bus = processor.getBus (isInput, 0);

                if (processor.getBusCount (isInput) != 1 || bus == nullptr || !bus->isEnabledByDefault() ||
                    bus->getCurrentLayout() != juce::AudioChannelSet::stereo())
                    fail (juce::String ("the processor's ") + (isInput ? "input" : "output") +
                          " is not the one stereo bus dsp.ttl describes");
            }
        }

        // Values in a port's units: a parameter's raw value. The switches' and choices' values are
        // their indices, each named as the processor names it.
        juce::String createParameterPort (PortWriter& writer, const ParameterTable::Parameter& row, int index,
                                          const juce::RangedAudioParameter& parameter)
        {
            // Table and processor are paired by position, and the port index follows from that
            // position. Without this check, two parameters in swapped order would get each other's
            // name, range and default.
            if (parameter.getParameterID() != row.id)
                fail ("the processor has the parameter " + parameter.getParameterID() + " where the table has " +
                      row.id);

            if (!isPortSymbol (row.id))
                fail (juce::String ("the parameter ID ") + row.id + " is not a port symbol (a C identifier)");

            // The wrapper takes the port's default as the value its port holds before the host writes
            // one: the parameter's default read back through its range.
            const auto& range = parameter.getNormalisableRange();

            // The comparison is exact: a default that comes back even one rounding step away, or
            // that lies between two legal steps of the range, is refused, since the file would
            // then state another value than the port holds.
            if (range.snapToLegalValue (parameter.convertFrom0to1 (parameter.getDefaultValue())) != row.defaultValue)
                fail (juce::String ("the default of ") + row.id + " does not read back through its range as itself");

            // A fragment, not a full statement: it begins with the comma that separates it from
            // the port before and ends with its closing bracket, leaving the list open for the
            // next parameter. It can therefore only follow a finished port.
            juce::String text;
            text << " , [\n"
                 << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                 << "\t\tlv2:index " << index << " ;\n"
                 << writer.symbol (row.id) << "\t\tlv2:name " << quoted (row.name) << " ;\n"
                 << "\t\tlv2:default " << Lv2Metadata::floatLiteral (row.defaultValue) << " ;\n"
                 << "\t\tlv2:minimum " << Lv2Metadata::floatLiteral (row.range.start) << " ;\n"
                 << "\t\tlv2:maximum " << Lv2Metadata::floatLiteral (row.range.end) << " ;\n";

            // Plain numbers have just their limits. Toggles and choices also get a property that
            // tells a host to show a switch or a list, and a label for each value.
            if (row.kind != ParameterTable::Kind::number)
            {
                text << (row.kind == ParameterTable::Kind::toggle
                             ? "\t\tlv2:portProperty lv2:toggled ;\n"
                             : "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n")
                     << "\t\tlv2:scalePoint ";

                // The values are taken to count up from 0, so the end of the range is the last
                // index: a range of 0 to 2 gives the three scale points 0, 1 and 2.
                const auto last = (int) row.range.end;

                // getText expects the normalised value, hence the conversion of the index first;
                // 1024 is the longest label it may return. The comma goes before each point but
                // the first, so the list has no trailing separator.
                for (int value = 0; value <= last; ++value)
                    text << (value != 0 ? " , " : "") << "[\n"
                         << "\t\t\trdfs:label "
                         << quoted (parameter.getText (parameter.convertTo0to1 ((float) value), 1024)) << " ;\n"
                         << "\t\t\trdf:value " << Lv2Metadata::floatLiteral ((float) value) << "\n"
                         << "\t\t]";

                // Ends the list of scale points; the bracket of the port itself is closed by the
                // return below.
                text << " ;\n";
            }

            return text + "\t]";
        }

        // Checks the buses, writes the port groups, then opens the plug-in's statement and keeps
        // it open through all the ports. The parameters are checked against the table as their
        // ports are reached, and the project's own statement comes last. The given processor is
        // only read.
        juce::String createDspTtl (const juce::AudioProcessor& processor)
        {
            checkBuses (processor);

            // The wrapper's port order: the audio inputs and outputs, then its own ports, then one per
            // parameter in host order.
            constexpr int numAudioPorts = 4;
            // Counted on from the audio ports 0 to 3: in is 4, out 5, latency 6, freeWheeling 7
            // and enabled 8. Inserting a port here shifts all that follow.
            constexpr int inPort = numAudioPorts, outPort = inPort + 1, latencyPort = outPort + 1,
                          freeWheelingPort = latencyPort + 1, enabledPort = freeWheelingPort + 1;
            // With the ports above this is 9, so the parameter at position p in the table has the
            // port 9 + p.
            constexpr int firstParameterPort = enabledPort + 1;

            // Room for a patch message per parameter and more, as JUCE's wrapper sizes its atom ports.
            const auto atomPortMinSize = (int) ParameterTable::size * 72 + 8192;

            // For "1.2.3" the tokens 1 and 2 are the minor version 2 and the micro version 3. A
            // part that is absent reads as an empty string and so becomes 0: "1.2" gives micro 0.
            const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", "");

            juce::String text;
            // The plug: prefix is the plug-in's URI followed by a colon, so plug:input_group_1
            // names a node below the plug-in's own URI.
            text << "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                 << "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                 << "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                 << "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                 << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                 << "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                 << "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                 << "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                 << "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
                 << "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                 << "@prefix plug:  <" << pluginUri << ":> .\n"
                 << "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                 << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                 << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                 << "@prefix rsz:   <http://lv2plug.in/ns/ext/resize-port#> .\n"
                 << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                 << "@prefix time:  <http://lv2plug.in/ns/ext/time#> .\n"
                 << "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                 << "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                 << "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                 << "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

            // The bus pointers can be used without a test because checkBuses has already refused a
            // processor that lacks one. The group names written here are used again by
            // pg:mainInput, pg:mainOutput and each audio port, so they have to be changed
            // together.
            for (const auto isInput : {true, false})
                text << "plug:" << (isInput ? "input" : "output") << "_group_1\n"
                     << "\ta pg:" << (isInput ? "InputGroup" : "OutputGroup") << " ;\n"
                     << "\tlv2:name " << quoted (processor.getBus (isInput, 0)->getName()) << " ;\n"
                     << "\tlv2:symbol \"" << (isInput ? "input" : "output") << "_group_1\" .\n\n";

            // Each line ends with a semicolon to continue the same subject; the full stop that
            // ends this statement comes only after the last parameter port.
            text << "<" << pluginUri << ">\n"
                 << "\tui:ui <" << uiUri << "> ;\n"
                 << "\ta lv2:Plugin , <" << pluginClass << "> , doap:Project ;\n"
                 << "\tdoap:license <" << licence << "> ;\n"
                 << "\tdoap:shortdesc " << quoted (shortDescription) << " ;\n"
                 << "\tlv2:project <" << Lv2Metadata::getProjectUri() << "> ;\n"
                 << "\tdoap:name " << quoted (JucePlugin_Name) << " ;\n"
                 << "\tdoap:description " << quoted (JucePlugin_Desc) << " ;\n"
                 << "\tlv2:minorVersion " << version[1].getIntValue() << " ;\n"
                 << "\tlv2:microVersion " << version[2].getIntValue() << " ;\n"
                 << "\tdoap:maintainer [\n"
                 << "\t\ta foaf:Person ;\n"
                 << "\t\tfoaf:name " << quoted (JucePlugin_Manufacturer) << " ;\n"
                 << "\t\tfoaf:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n";

            // An empty address would be read as the file's own URI.
            if (juce::StringRef (JucePlugin_ManufacturerEmail).isNotEmpty())
                text << "\t\tfoaf:mbox <mailto:" << JucePlugin_ManufacturerEmail << "> ;\n";

            // Closes the maintainer's node, which ends correctly with or without the mail line.
            // The last line opens the bracket of the first port, which is why the audio loop below
            // does not open one itself.
            text << "\t] ;\n"
                 << "\tdoap:release [\n"
                 << "\t\ta doap:Version ;\n"
                 << "\t\tdoap:revision " << quoted (JucePlugin_VersionString) << " ;\n"
                 << "\t] ;\n"
                 << "\tlv2:optionalFeature\n"
                 << "\t\tlv2:hardRTCapable ;\n"
                 << "\tlv2:extensionData\n"
                 << "\t\tstate:interface ;\n"
                 << "\tlv2:requiredFeature\n"
                 << "\t\turid:map ,\n"
                 << "\t\topts:options ,\n"
                 << "\t\tbufs:boundedBlockLength ;\n"
                 << "\tpg:mainInput plug:input_group_1 ;\n"
                 << "\tpg:mainOutput plug:output_group_1 ;\n"
                 << "\tlv2:port [\n";

            // Shared by the audio, wrapper and parameter ports, so that the check at the end sees
            // them all.
            PortWriter writer;
            // Counts the audio ports only; the later ones take their numbers from the constants
            // above. The loop therefore has to write exactly numAudioPorts ports.
            int index = 0;

            // Inputs come before outputs and left before right: audio_in_1 is 0, audio_in_2 is 1,
            // audio_out_1 is 2 and audio_out_2 is 3. Each pass closes its port and opens the next
            // one, so after the last pass the bracket for the "in" port is already open.
            for (const auto isInput : {true, false})
                for (const auto* channel : {"1", "2"})
                    text << "\t\ta lv2:" << (isInput ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
                         << "\t\tlv2:index " << index++ << " ;\n"
                         << writer.symbol ((isInput ? "audio_in_" : "audio_out_") + juce::String (channel))
                         << "\t\tlv2:name \"" << (isInput ? "Audio In " : "Audio Out ") << channel << "\" ;\n"
                         << "\t\tpg:group plug:" << (isInput ? "input" : "output") << "_group_1 ;\n"
                         << "\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#"
                         << (juce::String (channel) == "1" ? "left" : "right") << "> ;\n"
                         << "\t] , [\n";

            // The wrapper's own five ports. The first continues the bracket left open by the audio
            // loop, and the last ends without a comma, because each parameter port brings its own
            // separator.
            text
                << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
                << "\t\trsz:minimumSize " << atomPortMinSize << " ;\n"
                << "\t\tatom:bufferType atom:Sequence ;\n"
                << "\t\tatom:supports\n"
                << "\t\t\tpatch:Message ,\n"
                << "\t\t\ttime:Position ;\n"
                << "\t\tlv2:designation lv2:control ;\n"
                << "\t\tlv2:index " << inPort << " ;\n"
                << writer.symbol ("in") << "\t\tlv2:name \"In\" ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:OutputPort , atom:AtomPort ;\n"
                << "\t\trsz:minimumSize " << atomPortMinSize << " ;\n"
                << "\t\tatom:bufferType atom:Sequence ;\n"
                << "\t\tatom:supports\n"
                << "\t\t\tpatch:Message ;\n"
                << "\t\tlv2:designation lv2:control ;\n"
                << "\t\tlv2:index " << outPort << " ;\n"
                << writer.symbol ("out") << "\t\tlv2:name \"Out\" ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:latency ;\n"
                << writer.symbol ("latency") << "\t\tlv2:name \"Latency\" ;\n"
                << "\t\tlv2:index " << latencyPort << " ;\n"
                << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t\tunits:unit units:frame ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:freeWheeling ;\n"
                << writer.symbol ("freeWheeling") << "\t\tlv2:name \"Free Wheeling\" ;\n"
                << "\t\tlv2:default 0.0 ;\n"
                << "\t\tlv2:minimum 0.0 ;\n"
                << "\t\tlv2:maximum 1.0 ;\n"
                << "\t\tlv2:index " << freeWheelingPort << " ;\n"
                << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t] , [\n"
                << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:designation lv2:enabled ;\n"
                << writer.symbol ("enabled") << "\t\tlv2:name \"Enabled\" ;\n"
                << "\t\tlv2:default 1.0 ;\n"
                << "\t\tlv2:minimum 0.0 ;\n"
                << "\t\tlv2:maximum 1.0 ;\n"
                << "\t\tlv2:index " << enabledPort << " ;\n"
                << "\t\tlv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
                << "\t]";

            // The list is in host order, which has to be the order of the table.
            const auto& parameters = processor.getParameters();

            // Compared before the loop, which runs over the table's length: a surplus parameter in
            // the processor would otherwise get no port and go unnoticed.
            if ((size_t) parameters.size() != ParameterTable::size)
                fail ("the processor has " + juce::String (parameters.size()) + " parameters, the table " +
                      juce::String (ParameterTable::size));

            for (size_t p = 0; p < ParameterTable::size; ++p)
            {
                // The base class that getParameters returns has no range or ID to read; a
                // parameter of another kind gives null and is refused below.
                const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (parameters[(int) p]);

                if (parameter == nullptr)
                    fail (juce::String ("the processor's parameter ") + ParameterTable::all[p].id + " has no range");

                text << createParameterPort (writer, ParameterTable::all[p], firstParameterPort + (int) p, *parameter);
            }

            // This is the first point at which every port has been written, so a note still unused
            // here belongs to no port.
            writer.checkEveryNoteUsed();

            // The first semicolon ends the port list and the full stop after bufs:maxBlockLength
            // ends the plug-in's statement. The project that lv2:project refers to then follows as
            // a subject of its own, under the same URI.
            text << " ;\n"
                 << "\topts:supportedOption\n"
                 << "\t\tbufs:maxBlockLength .\n\n"
                 << "<" << Lv2Metadata::getProjectUri() << ">\n"
                 << "\ta doap:Project ;\n"
                 << "\tdoap:name " << quoted (JucePlugin_Name) << " ;\n"
                 << "\tdoap:shortdesc " << quoted (shortDescription) << " ;\n"
                 << "\tdoap:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n"
                 << "\tdoap:license <" << licence << "> .\n";

            return text;
        }

        // The editor, as JUCE's wrapper offers it on Linux: resizable by the host.
        juce::String createUiTtl()
        {
            juce::String text;
            // Fixed text apart from the editor's URI, which also links it to ui:ui in dsp.ttl and
            // to the editor's entry in the manifest. The instance-access feature is written as a
            // full URI because no prefix is declared for it.
            text << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                 << "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                 << "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                 << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n"
                 << "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n"
                 << "<" << uiUri << ">\n"
                 << "\tlv2:extensionData\n"
                 << "\t\tui:idleInterface ,\n"
                 << "\t\topts:interface ,\n"
                 << "\t\tui:resize ;\n\n"
                 << "\tlv2:requiredFeature\n"
                 << "\t\tui:idleInterface ,\n"
                 << "\t\turid:map ,\n"
                 << "\t\tui:parent ,\n"
                 << "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n\n"
                 << "\tlv2:optionalFeature\n"
                 << "\t\tui:resize ,\n"
                 << "\t\topts:options ;\n\n"
                 << "\topts:supportedOption\n"
                 << "\t\tui:scaleFactor ,\n"
                 << "\t\tparam:sampleRate .\n";
            return text;
        }

        // Each preset's state blob, stored as JUCE's LV2 wrapper stores and reads it, and its values
        // as port values, for hosts that load presets through the control ports.
        juce::String createPresetsTtl (const std::vector<Lv2Metadata::PresetState>& presets)
        {
            // The state property is described once, ahead of the presets that use it as a key.
            juce::String text;
            text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                 << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                 << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                 << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                 << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                 << "<" << stateStringKey << ">\n"
                 << "\ta rdf:Property ;\n"
                 << "\trdfs:label \"state\" ;\n"
                 << "\trdfs:comment \"Every parameter's value, as the plug-in saves its state (base64)\" .\n\n";

            for (const auto& entry : presets)
            {
                // getPresetUri gives the same address here as in the manifest, which is how a host
                // finds this description for a preset listed there.
                text << "<" << Lv2Metadata::getPresetUri (entry.preset) << ">\n"
                     << "\ta pset:Preset ;\n"
                     << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                     << "\trdfs:label " << quoted (entry.preset.name) << " ;\n"
                     << "\trdfs:comment " << quoted (entry.preset.description) << " ;\n"
                     << "\tlv2:port ";

                // IDs and values are matched by position, so ParameterIDs::all and the preset's
                // values have to be in the same order. The symbols are the parameter IDs that
                // dsp.ttl uses for its ports. The first entry opens the list and the later ones
                // add a comma.
                for (size_t p = 0; p < FactoryPresets::numParameters; ++p)
                    text << (p == 0 ? "[\n" : " , [\n") << "\t\tlv2:symbol " << quoted (ParameterIDs::all[p]) << " ;\n"
                         << "\t\tpset:value " << Lv2Metadata::floatLiteral (entry.preset.values[p]) << "\n"
                         << "\t]";

                // JUCE's own encoding puts the byte count and a dot ahead of the data and uses its
                // own alphabet, so it has to be read back with JUCE's fromBase64Encoding and not
                // with a standard base64 decoder. Values and state are both written as given; they
                // are not compared with each other here.
                text << " ;\n"
                     << "\tstate:state [\n"
                     << "\t\t<" << stateStringKey << "> " << quoted (entry.state.toBase64Encoding()) << "\n"
                     << "\t] .\n\n";
            }

            return text;
        }
    } // namespace

    namespace Lv2Metadata
    {
        // The entries of the braced list are evaluated in order, so dsp.ttl with its checks comes
        // first and a failure there ends the call before the other texts are built. The file names
        // have to match the rdfs:seeAlso links in the manifest.
        std::vector<TurtleFile> createBundle (const juce::String& binaryName, const juce::AudioProcessor& processor,
                                              const std::vector<PresetState>& presets)
        {
            return {{"dsp.ttl", createDspTtl (processor)},
                    {"ui.ttl", createUiTtl()},
                    {"presets.ttl", createPresetsTtl (presets)},
                    {"manifest.ttl", createManifestTtl (binaryName)}};
        }

        // Finds the shortest text, from 6 significant digits up, that reads back as the same
        // float. 0.1f is done at once as "0.1", while 16777216 fails at 6 and 7 digits and
        // succeeds at 8.
        juce::String floatLiteral (float value)
        {
            for (int precision = 6;; ++precision)
            {
                std::ostringstream text;
                // The global locale could write a decimal comma or group the digits, either of
                // which would break the Turtle number.
                text.imbue (std::locale::classic());
                text << std::setprecision (precision) << value;

                std::istringstream back (text.str());
                // Read with the same rules as it was written, so the comparison tests the digits
                // and not the locale.
                back.imbue (std::locale::classic());
                float read = 0.0f;
                back >> read;

                // Nine significant digits are enough to tell any two floats apart, so the search
                // can stop there. The bound also ends the loop for a NaN, which is not equal even
                // to itself.
                if (read == value || precision >= 9)
                {
                    const juce::String result (text.str());
                    // Without a point or an exponent Turtle would read the number as an integer,
                    // so 5 becomes "5.0"; "1e+10" is already a floating-point literal and stays as
                    // it is.
                    return result.containsAnyOf (".e") ? result : result + ".0";
                }
            }
        }

        // The one place that forms a preset's address, shared by the manifest and presets.ttl. The
        // slug is inserted unescaped, so it may hold only characters that are allowed in a URI:
        // "lead" gives the plug-in's URI followed by /presets/lead.
        juce::String getPresetUri (const FactoryPresets::Preset& preset)
        {
            return pluginUri + "/presets/" + preset.slug;
        }

        // A fragment of the plug-in's URI, which keeps the project a separate subject from the
        // plug-in itself.
        juce::String getProjectUri() { return pluginUri + "#project"; }
    } // namespace Lv2Metadata
} // namespace tevr
