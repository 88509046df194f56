/*
 * Connects a plug-in's audio, control and atom ports to memory the host owns and runs it block by
 * block. The constructor does all the wiring and the activation; a failure on the way leaves the
 * instance null, so callers must check for that before running or reconnecting anything. Control
 * values travel by shared memory: the plug-in works on the very floats that the lookups by symbol
 * reach. Audio is copied through buffers whose size is fixed at construction.
 */
#include "tests/hosts/Lv2PortHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>

namespace tevr
{

    Lv2PortHost::Lv2PortHost (const std::string& bundlePath, const std::string& pluginUri, double sampleRate,
                              int maxBlock)
        : maxBlockSize (maxBlock)
    {
        // lilv expects a bundle's URI to end in a slash.
        auto* bundle = lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        if (plugin == nullptr)
            return;

        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        auto* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* designation = lilv_new_uri (world, LV2_CORE__designation);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // NaN marks a port without a default; its value then starts at 0.
        std::vector<float> defaults (numPorts, NAN);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const auto isInput = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
                (isInput ? audioInputs : audioOutputs).push_back (i);
            else if (lilv_port_is_a (plugin, port, atomClass))
                (isInput ? atomInput : atomOutput) = i;
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                // JUCE's own control inputs carry a designation (free-wheeling, enabled).
                auto* designated = lilv_port_get (plugin, port, designation);
                // The symbol node is the plug-in's and is not freed here; the designation is ours,
                // and freeing it when null is harmless.
                const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
                controls[symbol] = {i, isInput, isInput && designated == nullptr,
                                    std::isnan (defaults[i]) ? 0.0f : defaults[i]};
                lilv_node_free (designated);
            }
        }

        for (auto* node : {audioClass, controlClass, inputClass, atomClass, designation})
            lilv_node_free (node);

        sequenceType = mapUri (LV2_ATOM__Sequence);
        chunkType = mapUri (LV2_ATOM__Chunk);

        const int32_t blockLength = maxBlockSize;
        // The zeroed entry ends the list. The block length is passed by address, so it must live
        // until instantiation is over.
        LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, mapUri (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), mapUri (LV2_ATOM__Int),
             &blockLength},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        const LV2_Feature mapFeature{LV2_URID__map, &map};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
        const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* features[] = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (instance == nullptr)
            return;

        // Inputs come first, then outputs: with two of each, buffers 0 and 1 are the inputs, 2 and
        // 3 the outputs. No buffer may be resized once connected, as the plug-in holds its
        // address.
        audioBuffers.assign (audioInputs.size() + audioOutputs.size(), std::vector<float> ((size_t) maxBlockSize));

        for (size_t i = 0; i < audioInputs.size(); ++i)
            lilv_instance_connect_port (instance, audioInputs[i], audioBuffers[i].data());

        for (size_t i = 0; i < audioOutputs.size(); ++i)
            lilv_instance_connect_port (instance, audioOutputs[i], audioBuffers[audioInputs.size() + i].data());

        // A std::map never moves its elements, so these addresses hold as long as the host does.
        for (auto& [symbol, control] : controls)
            lilv_instance_connect_port (instance, control.index, &control.value);

        // An empty input sequence; the output sequence's capacity in its size, as hosts give it.
        atomInputBuffer.assign (8, 0);
        // 8192 words of 8 bytes, 65536 bytes in all; the 64-bit elements give the alignment atoms
        // need.
        atomOutputBuffer.assign (8192, 0);

        if (atomInput != UINT32_MAX)
            lilv_instance_connect_port (instance, atomInput, atomInputBuffer.data());

        if (atomOutput != UINT32_MAX)
            lilv_instance_connect_port (instance, atomOutput, atomOutputBuffer.data());

        lilv_instance_activate (instance);
    }

    Lv2PortHost::~Lv2PortHost()
    {
        if (instance != nullptr)
        {
            // The instance goes before the world, which owns the plug-in's description.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        lilv_world_free (world);
    }

    LV2_URID Lv2PortHost::mapUri (const char* uri)
    {
        // Numbers count from 1, since 0 means "no URID" in LV2: the constructor's first URI gets
        // 1, its second 2. A URI seen before is not inserted again and keeps its number.
        return uris.emplace (uri, (LV2_URID) uris.size() + 1).first->second;
    }

    float* Lv2PortHost::controlInput (const std::string& symbol)
    {
        const auto found = controls.find (symbol);
        return found != controls.end() && found->second.isInput ? &found->second.value : nullptr;
    }

    float Lv2PortHost::controlOutput (const std::string& symbol) const
    {
        // NaN, for an unknown symbol or an input, equals nothing, so a comparison with it fails.
        const auto found = controls.find (symbol);
        return found != controls.end() && !found->second.isInput ? found->second.value : NAN;
    }

    void Lv2PortHost::connectParameterPorts (bool connected)
    {
        // The values stay stored while disconnected and apply again on reconnection.
        for (auto& [symbol, control] : controls)
            if (control.isParameter)
                lilv_instance_connect_port (instance, control.index, connected ? &control.value : nullptr);
    }

    std::vector<float> Lv2PortHost::process (const std::vector<float>& input, int blockSize)
    {
        std::vector<float> output (input.size());

        // The last block may be shorter: 24000 samples in blocks of 256 make 93 full blocks and
        // one of 192. The block size must be at least 1 and at most the maximum given at
        // construction.
        for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
            runBlock (input.data() + start, output.data() + start,
                      (int) std::min ((size_t) blockSize, input.size() - start));

        return output;
    }

    void Lv2PortHost::runBlock (const float* input, float* output, int numSamples)
    {
        std::copy (input, input + numSamples, audioBuffers[0].begin());

        for (size_t i = 1; i < audioInputs.size(); ++i)
            std::fill (audioBuffers[i].begin(), audioBuffers[i].end(), 0.0f);

        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomInputBuffer.data());
        in->atom = {sizeof (LV2_Atom_Sequence_Body), sequenceType};
        in->body = {0, 0};

        // The plug-in replaces this header with that of the sequence it writes, so the capacity is
        // set anew before each run: 65536 bytes less the 8 of the atom header, 65528.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOutputBuffer.data());
        out->atom = {(uint32_t) (atomOutputBuffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), chunkType};

        lilv_instance_run (instance, (uint32_t) numSamples);

        const auto& left = audioBuffers[audioInputs.size()];
        std::copy (left.begin(), left.begin() + numSamples, output);
    }
} // namespace tevr
