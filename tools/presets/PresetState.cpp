#include "tools/presets/PresetState.h"
#include "render/OfflineHost.h"

#include <cmath>
#include <stdexcept>

namespace tevr
{

    void applyFactoryPreset (const FactoryPresets::Preset& preset, TEVRAudioProcessor& processor)
    {
        for (size_t i = 0; i < FactoryPresets::numParameters; ++i)
        {
            const auto* id = ParameterIDs::all[i];
            const auto wanted = preset.values[i];
            OfflineHost::setRaw (processor, id, wanted);

            const auto held = processor.parameterState.getRawParameterValue (id)->load();

            if (std::abs (held - wanted) > 1.0e-4f)
                throw std::runtime_error (
                    std::string ("preset \"") + preset.name + "\": " + id + " " + juce::String (wanted).toStdString() +
                    " is not a value it can take (it holds " + juce::String (held).toStdString() + ")");
        }
    }

    juce::MemoryBlock createPresetState (const FactoryPresets::Preset& preset)
    {
        TEVRAudioProcessor processor;
        applyFactoryPreset (preset, processor);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
} // namespace tevr
