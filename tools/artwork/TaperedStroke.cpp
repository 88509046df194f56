/*
 * Builds a tapered stroke by sampling a centre curve at even steps of t, pushing each sample out
 * to both sides along the local normal and joining the two sides into one closed path to be
 * filled. The cubic and straight strokes only supply the curve function; the width, the normals
 * and the outline come from the shared sampler.
 */
#include "tools/artwork/TaperedStroke.h"

namespace tevr
{

    namespace TaperedStroke
    {
        juce::Path alongCurve (const std::function<juce::Point<float> (float)>& curve, float endWidth,
                               float middleWidth, int steps)
        {
            juce::Array<juce::Point<float>> left, right;

            // Both ends are included, so there are steps + 1 samples; steps must be at least 1
            // because it is a divisor.
            for (int i = 0; i <= steps; ++i)
            {
                const auto t = (float) i / (float) steps;
                const auto dt = 1.0f / (float) steps;
                // Clamping keeps the curve inside [0, 1]; at the tips the difference becomes
                // one-sided.
                const auto ahead = curve (juce::jmin (1.0f, t + dt));
                const auto behind = curve (juce::jmax (0.0f, t - dt));
                const auto tangent = ahead - behind;
                // The floor avoids dividing by zero where the neighbouring samples coincide.
                const auto length = juce::jmax (1.0e-6f, tangent.getDistanceFromOrigin());
                const juce::Point<float> normal (-tangent.y / length, tangent.x / length);

                // sin^0.7 keeps the body full and pinches only the last stretch towards the tips.
                const auto swell = std::pow (juce::jmax (0.0f, std::sin (juce::MathConstants<float>::pi * t)), 0.7f);
                // With widths 1.0 and 4.8 this gives 0.5 at the tips and 2.4 at t = 0.5.
                const auto halfWidth = 0.5f * (endWidth + (middleWidth - endWidth) * swell);
                const auto centre = curve (t);

                left.add (centre + normal * halfWidth);
                right.add (centre - normal * halfWidth);
            }

            juce::Path outline;
            outline.startNewSubPath (left.getFirst());

            for (int i = 1; i < left.size(); ++i)
                outline.lineTo (left[i]);

            // Going back along the other side makes one loop instead of a crossed shape.
            for (int i = right.size(); --i >= 0;)
                outline.lineTo (right[i]);

            outline.closeSubPath();
            return outline;
        }

        juce::Path cubic (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3,
                          float endWidth, float middleWidth)
        {
            return alongCurve (
                [=] (float t)
                {
                    const auto u = 1.0f - t;
                    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
                },
                endWidth, middleWidth);
        }

        juce::Path line (juce::Point<float> from, juce::Point<float> to, float endWidth, float middleWidth)
        {
            return alongCurve ([=] (float t) { return from + (to - from) * t; }, endWidth, middleWidth, 40);
        }
    } // namespace TaperedStroke
} // namespace tevr
