#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tevr
{

    // The capitals of the product name as our own outlines (no font involved, so the artwork comes
    // out the same on every machine). Each letter spans [left, right] across and top to bottom down.
    namespace Letters
    {
        struct Frame
        {
            float left, right, top, bottom;
        };

        juce::Path t (Frame);
        juce::Path e (Frame);
        juce::Path v (Frame);
        juce::Path r (Frame);

        // The hyphen: a bar with a small valve standing on it.
        juce::Path hyphenBar (Frame bar);
        juce::Path hyphenFigure (juce::Point<float> standingPoint, float height);
    } // namespace Letters
} // namespace tevr
