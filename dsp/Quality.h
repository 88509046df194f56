#pragma once

#include <optional>
#include <string_view>

namespace tevr
{

    /** How the chain runs: at the host rate, or oversampled with minimal-latency IIR filters (HQ)
        or with linear-phase FIR filters (render HQ, only while the host renders offline).
    */
    enum class Quality
    {
        none,
        hq,
        renderHQ
    };

    inline constexpr Quality allQualities[] = {Quality::none, Quality::hq, Quality::renderHQ};

    /** The one rule that picks the quality from the two switches and the host's offline flag. */
    constexpr Quality selectQuality (bool hq, bool renderHQ, bool offline) noexcept
    {
        if (renderHQ && offline)
            return Quality::renderHQ;

        return hq ? Quality::hq : Quality::none;
    }

    /** The switches and offline flag under which selectQuality picks a quality: for tools that
        ask for one quality by name.
    */
    struct QualitySwitches
    {
        bool hq, renderHQ, offline;
    };

    constexpr QualitySwitches switchesFor (Quality quality) noexcept
    {
        return {quality == Quality::hq, quality == Quality::renderHQ, quality == Quality::renderHQ};
    }

    /** Names for tools and scripts: "none", "hq", "renderHQ". */
    constexpr const char* nameOf (Quality quality) noexcept
    {
        switch (quality)
        {
            case Quality::hq:
                return "hq";
            case Quality::renderHQ:
                return "renderHQ";
            case Quality::none:
                break;
        }

        return "none";
    }

    inline std::optional<Quality> qualityNamed (std::string_view name) noexcept
    {
        for (auto quality : allQualities)
            if (name == nameOf (quality))
                return quality;

        return std::nullopt;
    }
} // namespace tevr
