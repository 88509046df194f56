#pragma once

// The parameter IDs. Saved sessions and host automation refer to these strings: never rename one.
namespace ParameterIDs
{
    inline constexpr const char* gain = "gain";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* bass = "bass";
    inline constexpr const char* mid = "mid";
    inline constexpr const char* treble = "treble";
    inline constexpr const char* presence = "presence";
    inline constexpr const char* bright = "bright";
    inline constexpr const char* tsXgain = "tsXgain";
    inline constexpr const char* master = "master";
    inline constexpr const char* outVol = "outVol";
    inline constexpr const char* hq = "hq";
    inline constexpr const char* renderHQ = "renderHQ";
    inline constexpr const char* legacyTone = "legacyTone";

    // Host order: the index in this list is the host's parameter index.
    inline constexpr const char* all[] = {gain,    mode,   bass,   mid, treble,   presence,  bright,
                                          tsXgain, master, outVol, hq,  renderHQ, legacyTone};

    // The version hint JUCE asks for; every parameter has existed since the first release.
    inline constexpr int versionHint = 1;
} // namespace ParameterIDs
