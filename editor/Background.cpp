#include "Background.h"
#include "PanelFonts.h"
#include "../resources/EmbeddedArtwork.h"

namespace
{
    const juce::Colour boxOutline (0xFF4E6F4E);
    const juce::Colour versionTagColour (0x88FFFFFF);

    struct Caption
    {
        const char* text;
        juce::Rectangle<float> box;
        float extraKerning;
    };

    const Caption captions[] = {
        {"TREBLE", {449.0f, 302.0f, 75.0f, 25.0f}, 0.105f},    {"MASTER", {647.0f, 302.0f, 75.0f, 25.0f}, 0.14f},
        {"MID", {350.0f, 302.0f, 75.0f, 25.0f}, 0.22f},        {"BASS", {252.0f, 302.0f, 75.0f, 25.0f}, 0.21f},
        {"GAIN", {153.0f, 302.0f, 75.0f, 25.0f}, 0.21f},       {"X", {53.0f, 302.0f, 75.0f, 25.0f}, 0.21f},
        {"PRESENCE", {538.0f, 302.0f, 91.0f, 25.0f}, -0.035f},
    };

    void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> box)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (box, 20.5f);
        g.setColour (boxOutline);
        g.drawRoundedRectangle (box, 20.5f, 3.0f);
    }
} // namespace

Background::Background()
{
    logoImage = juce::ImageCache::getFromMemory (EmbeddedArtwork::logoPng, EmbeddedArtwork::logoPngSize);
    wordmarkImage = juce::ImageCache::getFromMemory (EmbeddedArtwork::wordmarkPng, EmbeddedArtwork::wordmarkPngSize);
    setSize (775, 500);
}

Background::~Background() = default;

void Background::paint (juce::Graphics& g)
{
    const int halfWidth = getWidth() / 2;

    g.fillAll (juce::Colours::black);

    drawPanelBox (g, juce::Rectangle<int> (halfWidth - 320, 55, 640, 112).toFloat());
    drawPanelBox (g, juce::Rectangle<int> (halfWidth - 370, 172, 740, 270).toFloat());

    g.setColour (juce::Colours::white);

    for (const auto& caption : captions)
    {
        g.setFont (PanelFonts::caption (caption.extraKerning));
        g.drawText (caption.text, caption.box, juce::Justification::centred, true);
    }

    g.setFont (PanelFonts::menlo (18.9f, juce::Font::bold, 0.105f));
    g.drawText ("OMBRIVEL [audio]", juce::Rectangle<float> (70.0f, 3.0f, 194.0f, 45.0f), juce::Justification::centred,
                true);

    g.setColour (juce::Colours::black);

    if (logoImage.isValid())
        g.drawImage (logoImage, juce::Rectangle<float> (8.0f, 0.0f, 53.0f, 56.0f), juce::RectanglePlacement::centred);

    g.setColour (versionTagColour);
    g.setFont (PanelFonts::menlo (11.5f, juce::Font::plain, 0.0f));
    g.drawText ("v1.1", juce::Rectangle<float> (735.0f, 0.0f, 41.0f, 23.0f), juce::Justification::centred, true);

    g.setColour (juce::Colours::black);

    if (wordmarkImage.isValid())
        g.drawImage (wordmarkImage, halfWidth - 352, 60, 704, 372, 0, 0, wordmarkImage.getWidth(),
                     wordmarkImage.getHeight());
}

void Background::resized() {}
