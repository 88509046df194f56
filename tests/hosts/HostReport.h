#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/RunTestSignal.h"

namespace tevr
{

    // What a host sees, hears and saves of a loaded plug-in, written to files: the Linux build
    // (through the host tests) and the Windows build (through tests/windows/host under wine) write
    // the same report, and the Linux side compares the two.
    namespace HostReport
    {
        using namespace HostTestSignal;

        // The three qualities: the real-time one, HQ, and the render quality that an offline render
        // with Render HQ on selects.
        struct Quality
        {
            const char* name;
            const char* settings;
            bool renderHQ;
            bool offline;
        };

        inline const Quality qualities[] = {
            {"standard", "dialled", false, false},
            {"hq", "hq", false, false},
            {"render-hq", "hq", true, true},
        };

        using Layouts = std::vector<juce::AudioChannelSet>;
        inline const Layouts layouts = {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()};
        // An LV2 host cannot change the bundle's fixed ports: stereo only.
        inline const Layouts stereoOnly = {juce::AudioChannelSet::stereo()};

        inline juce::String layoutName (const juce::AudioChannelSet& set)
        {
            return set.size() == 1 ? "mono" : "stereo";
        }

        inline const Settings& settingsNamed (const char* name)
        {
            for (const auto& s : settings)
                if (juce::String (s.name) == name)
                    return s;
            return settings[0];
        }

        inline juce::String describeValue (double value) { return juce::String::formatted ("%.9g", value); }

        // Identity and every parameter as a host sees it: ID (the hashed one for VST3), name, label,
        // steps, flags, default, and the text at eleven points of the range with its way back.
        inline juce::String describe (const juce::PluginDescription& description, juce::AudioPluginInstance& plugin)
        {
            juce::StringArray lines;
            lines.add ("name: " + description.name);
            lines.add ("maker: " + description.manufacturerName);
            lines.add ("version: " + description.version);
            lines.add ("category: " + description.category);
            lines.add ("format: " + description.pluginFormatName);
            // The class ID's hash as hosts match it across platforms; the raw one (deprecatedUid) hashes
            // the ID's bytes, which the VST3 SDK lays out COM-style on Windows only.
            lines.add ("uid: " + juce::String (description.uniqueId));
            lines.add ("channels: " + juce::String (description.numInputChannels) + " in, " +
                       juce::String (description.numOutputChannels) + " out");
            lines.add ("instance name: " + plugin.getName());
            lines.add (juce::String ("midi: ") + (plugin.acceptsMidi() ? "in" : "-") + " " +
                       (plugin.producesMidi() ? "out" : "-"));

            const auto& parameters = plugin.getParameters();
            lines.add ("parameters: " + juce::String (parameters.size()));

            for (auto* p : parameters)
            {
                auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
                lines.add ("[" + juce::String (p->getParameterIndex()) + "] id " +
                           (hosted != nullptr ? hosted->getParameterID() : juce::String ("?")) + " name \"" +
                           p->getName (100) + "\" label \"" + p->getLabel() + "\" steps " +
                           juce::String (p->getNumSteps()) + " discrete " + juce::String ((int) p->isDiscrete()) +
                           " boolean " + juce::String ((int) p->isBoolean()) + " automatable " +
                           juce::String ((int) p->isAutomatable()) + " default " +
                           describeValue (p->getDefaultValue()));

                juce::StringArray texts;
                for (int i = 0; i <= 10; ++i)
                {
                    const auto text = p->getText ((float) i / 10.0f, 100);
                    texts.add (text + " -> " + describeValue (p->getValueForText (text)));
                }
                lines.add ("    " + texts.joinIntoString (" | "));
            }

            return lines.joinIntoString ("\n") + "\n";
        }

        inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin,
                                                              const juce::String& name)
        {
            for (auto* p : plugin.getParameters())
                if (p->getName (100) == name)
                    return p;
            return nullptr;
        }

        // The settings through the plug-in's own text conversion, as the host tests set them.
        inline bool apply (juce::AudioPluginInstance& plugin, const Settings& s, bool renderHQ)
        {
            for (size_t index = 0; index < std::size (parameterNames); ++index)
            {
                auto* p = parameterNamed (plugin, parameterNames[index]);
                if (p == nullptr)
                    return false;

                auto plain = s.plain[index];
                if (index == 11 && renderHQ)
                    plain = 1.0f;
                if (!std::isnan (plain))
                    p->setValueNotifyingHost (p->getValueForText (asText (index, plain)));
            }

            return true;
        }

        // A VST3 host learns a new latency through a restart request on the message thread.
        inline int latencyOf (juce::AudioPluginInstance& plugin)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            return plugin.getLatencySamples();
        }

        // The test input (its guitar channel alone in mono) in host-sized blocks; the output channel
        // after channel, and the latency the plug-in reported once prepared.
        struct Rendered
        {
            std::vector<float> samples;
            int latency = -1;
        };

        // The test input as the Linux build computes it, channel after channel: the Windows host reads
        // these very samples rather than computing its own.
        using Input = std::vector<float>;

        inline Input makeInput()
        {
            Input samples;
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    samples.push_back (input (c, i));
            return samples;
        }

        // The settings are applied once the plug-in is prepared, as a DAW does: JUCE's LV2 host makes
        // a new instance when preparing, from a state that holds the ports' old values.
        inline Rendered render (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& layoutSet,
                                const Input& samples, const std::function<bool()>& applySettings)
        {
            Rendered result;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (layoutSet);
            layout.outputBuses.add (layoutSet);

            if (!plugin.setBusesLayout (layout))
                return result;

            const auto channels = layoutSet.size();
            plugin.prepareToPlay (sampleRate, blockSize);
            if (!applySettings())
                return result;

            const auto output = processInBlocks (plugin, channels,
                                                 [&] (int c, int i) { return samples[(size_t) (c * numSamples + i)]; });
            // Read while playing: an LV2 plug-in reports its latency through a port that only a run sets.
            result.latency = latencyOf (plugin);
            plugin.releaseResources();

            for (int c = 0; c < channels; ++c)
                result.samples.insert (result.samples.end(), output.getReadPointer (c),
                                       output.getReadPointer (c) + numSamples);
            return result;
        }

        using Instantiate = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

        inline bool writeFile (const juce::File& file, const void* data, size_t size)
        {
            return file.replaceWithData (data, size);
        }

        // The report into a folder: report.txt (identity and parameters), latency.txt, one raw file of
        // 32-bit floats per quality and layout, and state.bin (the dialled settings as saved).
        // Returns an error, or an empty string.
        inline juce::String write (const juce::PluginDescription& description, const Instantiate& instantiate,
                                   const Input& samples, const juce::File& folder,
                                   const Layouts& layoutsToRender = layouts)
        {
            if (samples.size() != (size_t) (numChannels * numSamples))
                return "the test input has the wrong length";

            if (!folder.createDirectory())
                return "cannot create " + folder.getFullPathName();

            auto plugin = instantiate();
            if (plugin == nullptr)
                return "cannot instantiate the plug-in";

            const auto text = describe (description, *plugin);
            plugin.reset();
            juce::String latencies;

            for (const auto& quality : qualities)
            {
                for (const auto& layout : layoutsToRender)
                {
                    auto fresh = instantiate();
                    if (fresh == nullptr)
                        return juce::String ("cannot set up ") + quality.name;

                    fresh->setNonRealtime (quality.offline);
                    const auto rendered =
                        render (*fresh, layout, samples,
                                [&] { return apply (*fresh, settingsNamed (quality.settings), quality.renderHQ); });
                    if (rendered.samples.empty())
                        return juce::String ("cannot set up ") + quality.name + " in the layout " + layoutName (layout);

                    latencies << quality.name << " " << layoutName (layout) << ": " << rendered.latency << "\n";
                    const auto file =
                        folder.getChildFile (juce::String (quality.name) + "-" + layoutName (layout) + ".raw");
                    if (!writeFile (file, rendered.samples.data(), rendered.samples.size() * sizeof (float)))
                        return "cannot write " + file.getFullPathName();
                }
            }

            auto saving = instantiate();
            if (saving == nullptr || !apply (*saving, settingsNamed ("dialled"), false))
                return "cannot set up the state to save";
            juce::MemoryBlock state;
            saving->getStateInformation (state);

            if (!writeFile (folder.getChildFile ("state.bin"), state.getData(), state.getSize()) ||
                !folder.getChildFile ("report.txt").replaceWithText (text, false, false, "\n") ||
                !folder.getChildFile ("latency.txt").replaceWithText (latencies, false, false, "\n"))
                return "cannot write into " + folder.getFullPathName();
            return {};
        }

        // A state saved elsewhere, loaded into a fresh instance and saved again: restored.bin, and the
        // parameters' texts it left in restored.txt.
        inline juce::String restore (const Instantiate& instantiate, const juce::File& saved, const juce::File& folder)
        {
            juce::MemoryBlock state, restored;
            if (!saved.loadFileAsData (state))
                return "cannot read " + saved.getFullPathName();

            auto plugin = instantiate();
            if (plugin == nullptr)
                return "cannot instantiate the plug-in to restore a state";

            plugin->setStateInformation (state.getData(), (int) state.getSize());
            plugin->getStateInformation (restored);

            juce::StringArray texts;
            for (auto* p : plugin->getParameters())
                texts.add (p->getName (100) + ": " + p->getCurrentValueAsText());

            if (!writeFile (folder.getChildFile ("restored.bin"), restored.getData(), restored.getSize()) ||
                !folder.getChildFile ("restored.txt")
                     .replaceWithText (texts.joinIntoString ("\n") + "\n", false, false, "\n"))
                return "cannot write into " + folder.getFullPathName();
            return {};
        }
    } // namespace HostReport
} // namespace tevr
