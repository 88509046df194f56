#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tevr
{

    // A stroke whose width swells from thin ends to a thicker middle, built as a filled outline
    // so it can follow any curve given as a function of t in [0, 1].
    namespace TaperedStroke
    {
        juce::Path alongCurve (const std::function<juce::Point<float> (float)>& curve, float endWidth,
                               float middleWidth, int steps = 240);

        juce::Path cubic (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3,
                          float endWidth, float middleWidth);

        juce::Path line (juce::Point<float> from, juce::Point<float> to, float endWidth, float middleWidth);
    } // namespace TaperedStroke
} // namespace tevr
