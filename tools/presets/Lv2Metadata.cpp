#include "Lv2Metadata.h"

#include <cstring>
#include <stdexcept>

namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // The keys under which JUCE's LV2 wrapper keeps its program presets and its state string.
    const juce::String programPresetPrefix = pluginUri + ":preset";
    const juce::String stateStringKey = pluginUri + ":StateString";

    [[noreturn]] void fail (const juce::String& what) { throw std::runtime_error (what.toStdString()); }

    // A number as JUCE's helper writes the rest of the file.
    juce::String formatNumber (float value)
    {
        juce::MemoryOutputStream text;
        text << value;
        return text.toString();
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }
} // namespace

namespace Lv2Metadata
{
    juce::String withRawScalePoints (const juce::String& dspTtl, juce::AudioProcessor& processor)
    {
        auto text = dspTtl;

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto numSteps = parameter->getNumSteps();

            // The parameters JUCE writes scale points for.
            if (ranged == nullptr || !parameter->isDiscrete() || numSteps < 2 || numSteps >= 1000)
                continue;

            const auto header = "plug:" + ranged->getParameterID() + "\n";
            const auto start = text.indexOf (header);
            const auto end = start < 0 ? -1 : text.indexOf (start, " .\n\n");

            if (start < 0 || end < 0)
                fail ("dsp.ttl does not describe the parameter " + ranged->getParameterID());

            const auto block = text.substring (start, end);
            juce::String mended;
            int position = 0;

            for (int step = 0; step < numSteps; ++step)
            {
                const auto normalised = (float) step / (float) (numSteps - 1);
                const auto label = "rdfs:label " + quoted (parameter->getText (normalised, 1024)) + " ;";
                const auto labelAt = block.indexOf (position, label);
                const auto valueAt = labelAt < 0 ? -1 : block.indexOf (labelAt, "rdf:value ");
                const auto valueEnd = valueAt < 0 ? -1 : block.indexOf (valueAt, " ;");

                if (valueEnd < 0)
                    fail ("dsp.ttl lacks the scale point " + label + " of " + ranged->getParameterID());

                const auto valueStart = valueAt + (int) std::strlen ("rdf:value ");
                mended << block.substring (position, valueStart) << formatNumber (ranged->convertFrom0to1 (normalised));
                position = valueEnd;
            }

            mended << block.substring (position);
            text = text.replaceSection (start, block.length(), mended);
        }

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
             << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
             << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

        for (const auto& entry : presets)
            text << "<" << getPresetUri (entry.preset) << ">\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << quoted (entry.preset.name) << " ;\n"
                 << "\trdfs:comment " << quoted (entry.preset.description) << " ;\n"
                 << "\tstate:state [\n"
                 << "\t\t<" << stateStringKey << "> " << quoted (entry.state.toBase64Encoding()) << "\n"
                 << "\t] .\n\n";

        return text;
    }

    juce::String getPresetUri (const FactoryPresets::Preset& preset) { return pluginUri + "/presets/" + preset.slug; }
} // namespace Lv2Metadata
