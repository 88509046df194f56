#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tevr
{

    /** A plain LV2 host on lilv, as the small hosts of pedals and boards are: it drives the plug-in
        only through its ports (no patch messages; the atom input an empty sequence), with the
        features JUCE's wrapper requires. It loads one bundle and nothing else from the system.
    */
    class Lv2PortHost
    {
    public:
        Lv2PortHost (const std::string& bundlePath, const std::string& pluginUri, double sampleRate, int maxBlockSize);
        ~Lv2PortHost();

        bool isLoaded() const noexcept { return instance != nullptr; }
        LilvWorld* getWorld() const noexcept { return world; }
        const LilvPlugin* getPlugin() const noexcept { return plugin; }
        LilvInstance* getInstance() const noexcept { return instance; }
        LV2_URID_Map* getMap() noexcept { return &map; }

        /** The value a control input port holds (its default until set); null for no such port. */
        float* controlInput (const std::string& symbol);
        float controlOutput (const std::string& symbol) const;

        /** Connects (or, with false, disconnects: null) every control input the plug-in's parameters
            have, that is every one but JUCE's free-wheeling and enabled ports.
        */
        void connectParameterPorts (bool connected);

        /** Runs the plug-in over a mono input in blocks: the left input gets the signal, the right
            silence. Returns the left output.
        */
        std::vector<float> process (const std::vector<float>& input, int blockSize);

        /** One block of at most the maximum block size, without allocating. */
        void runBlock (const float* input, float* output, int numSamples);

    private:
        LV2_URID mapUri (const char* uri);

        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        LilvInstance* instance = nullptr;
        int maxBlockSize;

        std::map<std::string, LV2_URID> uris;
        LV2_URID_Map map{this, [] (LV2_URID_Map_Handle handle, const char* uri)
                         { return static_cast<Lv2PortHost*> (handle)->mapUri (uri); }};

        struct ControlPort
        {
            uint32_t index;
            bool isInput;
            bool isParameter;
            float value;
        };

        std::map<std::string, ControlPort> controls;
        std::vector<uint32_t> audioInputs, audioOutputs;
        std::vector<std::vector<float>> audioBuffers;
        uint32_t atomInput = UINT32_MAX, atomOutput = UINT32_MAX;
        std::vector<uint64_t> atomInputBuffer, atomOutputBuffer;
        LV2_URID sequenceType = 0, chunkType = 0;
    };
} // namespace tevr
