#pragma once

#include "processor/FactoryPresets.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tevr
{

    // The named sounds the demo renders its phrase at: three of the factory presets, each as the --set
    // options a user would type.
    struct DemoSetting
    {
        juce::String name; // also the file name: demo-<name>.wav
        juce::String description;
        juce::StringArray parameters;
    };

    inline std::vector<DemoSetting> getDemoSettings()
    {
        const auto fromPreset = [] (const char* name, const char* preset)
        {
            const auto* found = FactoryPresets::find (preset);
            jassert (found != nullptr);
            return DemoSetting{name, found->description, FactoryPresets::getSettings (*found)};
        };

        return {fromPreset ("clean-ish", "edge-of-break-up"), fromPreset ("crunch", "crunch"),
                fromPreset ("high-gain-hq", "high-gain-hq")};
    }
} // namespace tevr
