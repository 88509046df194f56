#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tevr
{

    namespace PanelFonts
    {
        // "Menlo" where installed; elsewhere the closest installed monospaced face, so the maker's
        // name and the version tag keep their fixed-pitch look instead of a proportional fallback.
        juce::String menloTypefaceName();

        juce::Font menlo (float height, int styleFlags, float extraKerning);
        juce::Font caption (float extraKerning);
    } // namespace PanelFonts
} // namespace tevr
