#include "tools/presets/Lv2Metadata.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The keys under which JUCE's LV2 wrapper keeps its program presets and its state string.
    const juce::String programPresetPrefix = pluginUri + ":preset";
    const juce::String stateStringKey = pluginUri + ":StateString";

    [[noreturn]] void fail (const juce::String& what) { throw std::runtime_error (what.toStdString()); }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // The shortest decimal that reads back as the same float, with a point: a float literal to
    // LV2 tools, where a bare integer is an integer.
    juce::String floatLiteral (float value)
    {
        for (int precision = 6;; ++precision)
        {
            std::ostringstream text;
            text.imbue (std::locale::classic());
            text << std::setprecision (precision) << value;

            std::istringstream back (text.str());
            back.imbue (std::locale::classic());
            float read = 0.0f;
            back >> read;

            if (read == value || precision >= 9)
            {
                const juce::String result (text.str());
                return result.containsAnyOf (".e") ? result : result + ".0";
            }
        }
    }

    // What each port is for, and its unit where it has one, by port symbol: JUCE's ports and one
    // per parameter, whose symbol is the parameter's ID.
    struct Port
    {
        const char* symbol;
        const char* comment;
        const char* unit = nullptr; // an LV2 units: name
    };

    // clang-format off
    const Port ports[] = {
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
} // namespace

namespace Lv2Metadata
{
    juce::String getProjectUri() { return pluginUri + "#project"; }

    juce::String withPluginFacts (const juce::String& dspTtl)
    {
        auto text = dspTtl;

        if (text.contains (pluginClass))
            return text;

        // The plug-in's own block is the one that calls it an lv2:Plugin.
        const juce::String plainClass = "\ta lv2:Plugin ;\n";

        if (text.indexOf (plainClass) < 0 || text.indexOf (plainClass) != text.lastIndexOf (plainClass))
            fail ("dsp.ttl does not describe the plug-in as one lv2:Plugin");

        // A doap:Project too, as LV2's validator wants of what has a maintainer and releases.
        juce::String facts;
        facts << "\ta lv2:Plugin , <" << pluginClass << "> , doap:Project ;\n"
              << "\tdoap:license <" << licence << "> ;\n"
              << "\tdoap:shortdesc " << quoted (shortDescription) << " ;\n"
              << "\tlv2:project <" << getProjectUri() << "> ;\n";
        text = text.replace (plainClass, facts);

        // Each port's symbol line gets the port's comment, and its unit, after it.
        std::set<juce::String> described;
        const juce::String symbolStart = "\t\tlv2:symbol \"";
        int position = 0;

        for (auto at = text.indexOf (symbolStart); at >= 0; at = text.indexOf (position, symbolStart))
        {
            const auto symbolEnd = text.indexOf (at + symbolStart.length(), "\" ;\n");

            if (symbolEnd < 0)
                fail ("dsp.ttl: a port symbol without an end");

            const auto symbol = text.substring (at + symbolStart.length(), symbolEnd);
            const auto* port =
                std::find_if (std::begin (ports), std::end (ports), [&] (const Port& p) { return symbol == p.symbol; });

            if (port == std::end (ports))
                fail ("the port " + symbol + " has no comment in the LV2 metadata table");

            position = symbolEnd + 4;
            described.insert (symbol);

            juce::String lines;
            lines << "\t\trdfs:comment " << quoted (port->comment) << " ;\n";

            if (port->unit != nullptr)
                lines << "\t\tunits:unit units:" << port->unit << " ;\n";

            text = text.replaceSection (position, 0, lines);
            position += lines.length();
        }

        for (const auto& port : ports)
            if (described.count (port.symbol) == 0)
                fail (juce::String ("the LV2 metadata table describes the port ") + port.symbol +
                      ", which dsp.ttl lacks");

        text << (text.endsWith ("\n\n") ? "" : "\n") << "<" << getProjectUri() << ">\n"
             << "\ta doap:Project ;\n"
             << "\tdoap:name " << quoted (JucePlugin_Name) << " ;\n"
             << "\tdoap:shortdesc " << quoted (shortDescription) << " ;\n"
             << "\tdoap:homepage <" << JucePlugin_ManufacturerWebsite << "> ;\n"
             << "\tdoap:license <" << licence << "> .\n";

        return text;
    }

    juce::String withFactoryPresets (const juce::String& manifestTtl)
    {
        auto text = manifestTtl;

        // JUCE writes "<URI:presetN>" blocks, one per program, each ending in " .\n\n".
        for (auto start = text.indexOf ("<" + programPresetPrefix); start >= 0;
             start = text.indexOf ("<" + programPresetPrefix))
        {
            const auto end = text.indexOf (start, " .\n");

            if (end < 0)
                fail ("manifest.ttl: a program preset without an end");

            auto next = end + 3;
            while (next < text.length() && text[next] == '\n')
                ++next;

            text = text.replaceSection (start, next - start, {});
        }

        if (text.contains ("<presets.ttl>"))
            return text;

        if (!text.endsWith ("\n\n"))
            text << (text.endsWith ("\n") ? "\n" : "\n\n");

        for (const auto& preset : FactoryPresets::all)
            text << "<" << getPresetUri (preset) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:seeAlso <presets.ttl> .\n\n";

        return text;
    }

    juce::String createPresetsTtl (const std::vector<PresetState>& presets)
    {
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
            text << "<" << getPresetUri (entry.preset) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (entry.preset.name) << " ;\n"
                 << "\trdfs:comment " << quoted (entry.preset.description) << " ;\n"
                 << "\tlv2:port ";

            for (size_t p = 0; p < FactoryPresets::numParameters; ++p)
                text << (p == 0 ? "[\n" : " , [\n") << "\t\tlv2:symbol " << quoted (ParameterIDs::all[p]) << " ;\n"
                     << "\t\tpset:value " << floatLiteral (entry.preset.values[p]) << "\n"
                     << "\t]";

            text << " ;\n"
                 << "\tstate:state [\n"
                 << "\t\t<" << stateStringKey << "> " << quoted (entry.state.toBase64Encoding()) << "\n"
                 << "\t] .\n\n";
        }

        return text;
    }

    juce::String getPresetUri (const FactoryPresets::Preset& preset) { return pluginUri + "/presets/" + preset.slug; }
} // namespace Lv2Metadata
