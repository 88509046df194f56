#include "tests/editor/EditorFixture.h"

using namespace tevr;

namespace
{
    constexpr juce::uint32 black = 0xFF000000;
    constexpr juce::uint32 white = 0xFFFFFFFF;
    constexpr juce::uint32 green = 0xFF4E6F4E;

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += matches (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    }
} // namespace

TEST_F (EditorFixture, PaintedEditorShowsKnobsBoxesAndBlackPanelAtEveryScale)
{
    for (const int f : {1, 2})
    {
        SCOPED_TRACE ("scale " + juce::String (f));
        processor.setEditorSize ({EditorSize::designWidth * f, EditorSize::designHeight * f});
        openEditor();
        const auto image = snapshot();
        ASSERT_EQ (image.getWidth(), EditorSize::designWidth * f);

        // Knob faces: the centre of each knob, below the pointer's inner end.
        for (const int index : Child::withKind ({ControlTable::Kind::knob}))
        {
            const auto knob = Child::rowOf (index).bounds;
            EXPECT_EQ (argb (image, (knob.getX() + 37) * f, (knob.getY() + 37) * f), white)
                << "knob at " << knob.getX();
        }

        // Outline of the upper box on its left edge, of the lower box on its bottom edge.
        EXPECT_EQ (argb (image, 67 * f, 111 * f), green);
        EXPECT_EQ (argb (image, 387 * f, 441 * f), green);

        // Black panel: inside the lower box under the knobs, and at the top between name and tag.
        EXPECT_EQ (argb (image, 300 * f, 420 * f), black);
        EXPECT_EQ (argb (image, 450 * f, 30 * f), black);

        // The images are there: white letters in the upper box, the green emblem at the top left.
        const auto isWhite = [] (juce::Colour c) { return c.getARGB() == white; };
        const auto isMint = [] (juce::Colour c) { return c.getGreen() > 120 && c.getGreen() > c.getRed() + 40; };
        EXPECT_GT (countPixels (image, juce::Rectangle<int> (80, 62, 600, 100) * f, isWhite), 800 * f);
        EXPECT_GT (countPixels (image, juce::Rectangle<int> (8, 1, 53, 53) * f, isMint), 20 * f);
    }
}

TEST_F (EditorFixture, HqButtonLightsUpWhenHqIsSwitchedOn)
{
    openEditor();
    const auto inside = [] (const char* id)
    { return Child::rowOf (Child::of (id)).bounds.getPosition() + juce::Point<int> (6, 6); };
    const auto insideHqButton = inside (ParameterIDs::hq);
    const auto insideRenderHQButton = inside (ParameterIDs::renderHQ);
    EXPECT_EQ (argb (snapshot(), insideHqButton.x, insideHqButton.y), black);

    parameter (ParameterIDs::hq).setValueNotifyingHost (1.0f);
    EXPECT_EQ (argb (snapshot(), insideHqButton.x, insideHqButton.y), green);

    // The HQ Rendering button beside it stays dark.
    EXPECT_EQ (argb (snapshot(), insideRenderHQButton.x, insideRenderHQButton.y), black);
}
