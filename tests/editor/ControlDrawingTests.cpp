/*
 * Paints controls with the custom look and feel into off-screen images and compares single pixels
 * with its colours, so that no window is needed. Images are drawn at four times the size, while
 * test points are given in the control's own coordinates and scaled when a pixel is read. The
 * panel font is checked apart from this, by its name and text widths.
 */
#include "editor/CustomLookAndFeel.h"
#include "editor/PanelFonts.h"

#include <gtest/gtest.h>

using namespace tevr;

namespace
{
    constexpr int zoom = 4;

    juce::Image paintZoomed (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, (float) zoom);
    }

    // Scales by the same zoom that paintZoomed draws with: the point (4.5, 37.5) reads pixel (18,
    // 150).
    juce::uint32 argbAt (const juce::Image& image, juce::Point<float> designPoint)
    {
        return image.getPixelAt ((int) (designPoint.x * zoom), (int) (designPoint.y * zoom)).getARGB();
    }

    struct Drawing : public ::testing::Test
    {
        // Declared first so that JUCE is running before the look and feel is built and until after
        // it is destroyed.
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        CustomLookAndFeel lookAndFeel;
    };
} // namespace

TEST_F (Drawing, KnobPointerFollowsTheValueClockwiseFromSevenOClock)
{
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 75, 75);

    // Outer ends of the pointer's centre line for a 75 by 75 knob: radius 33 about (37.5, 37.5).
    const juce::Point<float> centre (37.5f, 37.5f);
    const juce::Point<float> atMinimum (18.1f, 64.2f), atMiddle (37.5f, 4.5f), atMaximum (56.9f, 64.2f);
    // Samples three quarters of the way out, clear of both the centre and the rim: for the middle
    // position y is 37.5 - 33 * 0.75 = 12.75.
    const auto onPointer = [&] (juce::Point<float> outerEnd) { return centre + (outerEnd - centre) * 0.75f; };

    struct Case
    {
        double value;
        juce::Point<float> pointerEnd;
    };

    for (const auto& c : {Case{0.0, atMinimum}, Case{0.5, atMiddle}, Case{1.0, atMaximum}})
    {
        knob.setValue (c.value);
        const auto image = paintZoomed (knob);
        SCOPED_TRACE ("value " + juce::String (c.value));

        // All three positions are read for each value, so a pointer drawn in a wrong place fails
        // as surely as a missing one.
        for (const auto end : {atMinimum, atMiddle, atMaximum})
            EXPECT_EQ (argbAt (image, onPointer (end)),
                       end == c.pointerEnd ? CustomLookAndFeel::rimColour : CustomLookAndFeel::knobFace);

        EXPECT_EQ (argbAt (image, centre), CustomLookAndFeel::knobFace);
        EXPECT_EQ (argbAt (image, {4.5f, 37.5f}), CustomLookAndFeel::rimColour); // on the rim
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);                       // outside the circle
    }

    knob.setLookAndFeel (nullptr);
}

TEST_F (Drawing, TextButtonIsLitOnlyWhenOnAndSelectorDrawsNoBody)
{
    juce::TextButton button ("HQ");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 48, 32);
    // Near the corner, away from the centred label, so the colour read is the button's body and
    // not its text.
    const juce::Point<float> besideText (5.0f, 5.0f);

    EXPECT_EQ (juce::Colour (argbAt (paintZoomed (button), besideText)).getAlpha(), 0);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (argbAt (paintZoomed (button), besideText), CustomLookAndFeel::litColour);

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setBounds (0, 0, 100, 25);
    const auto image = paintZoomed (box);
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (drawn, 0);

    box.setLookAndFeel (nullptr);
    button.setLookAndFeel (nullptr);
}

TEST_F (Drawing, PanelTextFallsBackToAMonospacedFaceWithoutMenlo)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto name = PanelFonts::menloTypefaceName();

    // The expected name depends on the fonts of the machine, so the fallback only has to be one
    // that is installed.
    if (installed.contains ("Menlo"))
        EXPECT_EQ (name, "Menlo");
    else
        EXPECT_TRUE (installed.contains (name)) << name;

    // Fixed pitch: a narrow and a wide letter take the same advance.
    const auto font = PanelFonts::menlo (18.9f, juce::Font::bold, 0.0f);
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("iiii"), font.getStringWidthFloat ("WWWW"));
}
