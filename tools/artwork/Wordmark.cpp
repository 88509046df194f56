#include "tools/artwork/Artwork.h"
#include "tools/artwork/Letters.h"
#include "tools/artwork/TaperedStroke.h"

namespace tevr
{

    namespace Artwork
    {
        namespace
        {
            const juce::Colour letterColour (0xFFFFFFFF);
            const juce::Colour arcColour (0xFFF1F1F2);

            constexpr float letterTop = 2.0f;
            constexpr float letterBottom = 114.0f;

            void drawName (juce::Graphics& g)
            {
                const juce::PathStrokeType outline (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::square);

                juce::Path name;
                name.addPath (Letters::t ({47.0f, 153.0f, letterTop, letterBottom}));
                name.addPath (Letters::e ({167.0f, 255.0f, letterTop, letterBottom}));
                name.addPath (Letters::v ({266.0f, 404.0f, letterTop, letterBottom}));
                name.addPath (Letters::hyphenBar ({416.0f, 568.0f, 88.0f, 107.0f}));
                name.addPath (Letters::r ({580.0f, 704.0f, letterTop, letterBottom}));

                g.setColour (letterColour);
                g.strokePath (name, outline);

                // The valve stands on the bar, its feet touching the bar's top edge.
                g.strokePath (Letters::hyphenFigure ({492.0f, 88.0f}, 84.0f),
                              juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }

            void drawArcs (juce::Graphics& g)
            {
                g.setColour (arcColour);

                // Two swooping lines under the name, crossing in the middle; each leaves the name almost
                // level and runs out towards the opposite lower corner.
                g.fillPath (TaperedStroke::cubic ({90.0f, 124.0f}, {250.0f, 118.0f}, {420.0f, 160.0f}, {561.0f, 262.0f},
                                                  1.0f, 4.8f));
                g.fillPath (TaperedStroke::cubic ({653.0f, 124.0f}, {500.0f, 118.0f}, {340.0f, 160.0f},
                                                  {212.0f, 262.0f}, 1.0f, 4.8f));

                // The runs continue as dashes that grow shorter and fainter towards the corners.
                g.fillPath (TaperedStroke::line ({142.0f, 307.0f}, {100.0f, 336.0f}, 0.8f, 3.6f));
                g.fillPath (TaperedStroke::line ({48.0f, 373.0f}, {1.0f, 410.0f}, 0.6f, 2.6f));
                g.fillPath (TaperedStroke::line ({638.0f, 310.0f}, {672.0f, 335.0f}, 0.8f, 3.6f));
                g.fillPath (TaperedStroke::line ({724.0f, 372.0f}, {771.0f, 409.0f}, 0.6f, 2.6f));
            }
        } // namespace

        juce::Image drawWordmark()
        {
            juce::Image image (juce::Image::ARGB, 773, 412, true);
            juce::Graphics g (image);

            drawArcs (g);
            drawName (g);

            return image;
        }
    } // namespace Artwork
} // namespace tevr
