#include "tools/artwork/Artwork.h"

namespace tevr
{

    namespace Artwork
    {
        juce::Image drawEmblem()
        {
            juce::Image image (juce::Image::ARGB, 70, 70, true);
            juce::Graphics g (image);

            // Nearly black at the top, mint green at the bottom: on the black panel the sign rises out
            // of the dark.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF030504), 0.0f, 3.0f, juce::Colour (0xFF7EC497),
                                                     0.0f, 67.0f, false));

            const juce::PathStrokeType line (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            const juce::Point<float> centre (35.0f, 35.0f);

            juce::Path ring;
            ring.addEllipse (centre.x - 29.0f, centre.y - 29.0f, 58.0f, 58.0f);

            // Ticks at top and bottom, as on a dial.
            ring.startNewSubPath (35.0f, 3.5f);
            ring.lineTo (35.0f, 8.5f);
            ring.startNewSubPath (35.0f, 61.5f);
            ring.lineTo (35.0f, 66.5f);
            g.strokePath (ring, line);

            // The sign: a crescent (the shade) from whose inner edge one cycle of a wave runs out.
            juce::Path crescent;
            crescent.addCentredArc (centre.x, centre.y, 19.0f, 19.0f, 0.0f, juce::degreesToRadians (200.0f),
                                    juce::degreesToRadians (340.0f), true);
            crescent.cubicTo (23.0f, 26.0f, 23.0f, 44.0f, centre.x - 6.5f, centre.y + 17.85f);
            g.strokePath (crescent, line);

            juce::Path wave;
            wave.startNewSubPath (24.0f, 35.0f);
            wave.cubicTo (29.5f, 20.0f, 34.5f, 20.0f, 40.0f, 35.0f);
            wave.cubicTo (45.5f, 50.0f, 50.5f, 50.0f, 58.0f, 35.0f);
            g.strokePath (wave, line);

            g.fillEllipse (38.2f, 33.2f, 3.6f, 3.6f);

            return image;
        }
    } // namespace Artwork
} // namespace tevr
