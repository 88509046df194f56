/*
 * Paints the static panel behind the controls, in fixed design coordinates. The constructor
 * fetches the two images and sets the size; painting then layers back to front: black fill, two
 * boxes, knob captions from the control table, maker's name, logo, version tag, wordmark. Later
 * items cover earlier ones, so the order matters.
 */
#include "editor/Background.h"
#include "editor/ControlTable.h"
#include "editor/PanelFonts.h"
#include "processor/EditorSize.h"
#include "resources/EmbeddedArtwork.h"

namespace tevr
{

    namespace
    {
        const juce::Colour boxOutline (0xFF4E6F4E);
        const juce::Colour versionTagColour (0x88FFFFFF);

        // The version as the panel shows it: major and minor only.
        juce::String versionTag()
        {
            // Major sits in bits 16 to 23 and minor in bits 8 to 15: 0x010203 gives "v1.2".
            return "v" + juce::String ((JucePlugin_VersionCode >> 16) & 0xff) + "." +
                   juce::String ((JucePlugin_VersionCode >> 8) & 0xff);
        }

        void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> box)
        {
            // Fill before outline: the 3-pixel stroke is centred on the edge, so a later fill
            // would cover its inner half.
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (box, 20.5f);
            g.setColour (boxOutline);
            g.drawRoundedRectangle (box, 20.5f, 3.0f);
        }
    } // namespace

    Background::Background()
    {
        logoImage = juce::ImageCache::getFromMemory (EmbeddedArtwork::logoPng, EmbeddedArtwork::logoPngSize);
        wordmarkImage =
            juce::ImageCache::getFromMemory (EmbeddedArtwork::wordmarkPng, EmbeddedArtwork::wordmarkPngSize);
        setSize (EditorSize::designWidth, EditorSize::designHeight);
    }

    Background::~Background() = default;

    void Background::paint (juce::Graphics& g)
    {
        // Integer division: a width of 775 gives 387, so the upper box spans x 67 to 707.
        const int halfWidth = getWidth() / 2;

        g.fillAll (juce::Colours::black);

        drawPanelBox (g, juce::Rectangle<int> (halfWidth - 320, 55, 640, 112).toFloat());
        drawPanelBox (g, juce::Rectangle<int> (halfWidth - 370, 172, 740, 270).toFloat());

        g.setColour (juce::Colours::white);

        for (const auto& control : ControlTable::controls)
        {
            // Switches and toggles carry captions too, but have no panel box to paint them in.
            if (control.kind != ControlTable::Kind::knob)
                continue;

            g.setFont (PanelFonts::caption (control.caption.extraKerning));
            g.drawText (control.caption.text, control.caption.panelBox, juce::Justification::centred, true);
        }

        g.setFont (PanelFonts::menlo (18.9f, juce::Font::bold, 0.105f));
        g.drawText (JucePlugin_Manufacturer, juce::Rectangle<float> (70.0f, 3.0f, 194.0f, 45.0f),
                    juce::Justification::centred, true);

        g.setColour (juce::Colours::black);

        // Centred placement keeps the logo's proportions within its rectangle.
        if (logoImage.isValid())
            g.drawImage (logoImage, juce::Rectangle<float> (8.0f, 0.0f, 53.0f, 56.0f),
                         juce::RectanglePlacement::centred);

        g.setColour (versionTagColour);
        g.setFont (PanelFonts::menlo (11.5f, juce::Font::plain, 0.0f));
        g.drawText (versionTag(), juce::Rectangle<float> (735.0f, 0.0f, 41.0f, 23.0f), juce::Justification::centred,
                    true);

        // Images take their opacity from the current colour; without this opaque one the wordmark
        // would inherit the version tag's 0x88 alpha.
        g.setColour (juce::Colours::black);

        // The whole image is stretched to 704 by 372, whatever its own proportions.
        if (wordmarkImage.isValid())
            g.drawImage (wordmarkImage, halfWidth - 352, 60, 704, 372, 0, 0, wordmarkImage.getWidth(),
                         wordmarkImage.getHeight());
    }

    void Background::resized() {}
} // namespace tevr
