#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The named sounds the demo renders its phrase at, each as the --set options a user would type.
struct DemoSetting
{
    juce::String name; // also the file name: demo-<name>.wav
    juce::String description;
    juce::StringArray parameters;
};

inline std::vector<DemoSetting> getDemoSettings()
{
    return {
        {"clean-ish",
         "lowest gain and master, Open mode, bright on: the edge of break-up",
         {"gain=1", "mode=Open", "bass=4.5", "mid=5", "treble=6", "presence=5", "bright=on", "tsXgain=0", "master=1.5",
          "outVol=0"}},
        {"crunch",
         "medium gain, Normal mode, a touch of X boost: classic rhythm crunch",
         {"gain=5", "mode=Normal", "bass=5.5", "mid=6", "treble=6", "presence=5.5", "bright=off", "tsXgain=2",
          "master=5", "outVol=-3"}},
        {"high-gain-hq",
         "high gain with X boost, Thick mode, oversampled with the linear-phase render quality",
         {"gain=9", "mode=Thick", "bass=6", "mid=4", "treble=6.5", "presence=6", "bright=off", "tsXgain=6", "master=6",
          "outVol=-6", "hq=on", "renderHQ=on"}},
    };
}
