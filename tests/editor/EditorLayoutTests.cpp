/*
 * Checks the size and placement of the editor and its children at the design size, at other
 * scales, under host resizing and after a stored size is restored. Children keep their bounds in
 * design units and a transform scales them, so getBounds is compared with the table and
 * getBoundsInParent with the scaled table. A size set on the processor takes effect at the next
 * openEditor, and resizing the editor stores its new size in the processor. Two tests need no
 * editor: they check the size rules and the control table directly.
 */
#include "tests/editor/EditorFixture.h"
#include "editor/EditorSizeLimits.h"

using namespace tevr;

namespace
{
    constexpr int designWidth = EditorSize::designWidth;
    constexpr int designHeight = EditorSize::designHeight;

    // Whole-number factors keep the result exact, so rectangles can be compared without a rounding
    // tolerance.
    juce::Rectangle<int> scaled (juce::Rectangle<int> r, int factor)
    {
        return {r.getX() * factor, r.getY() * factor, r.getWidth() * factor, r.getHeight() * factor};
    }
} // namespace

TEST_F (EditorFixture, ControlsSitAtTheirDesignBoundsTimesTheScale)
{
    EXPECT_TRUE (processor.hasEditor());
    for (const int factor : {1, 2})
    {
        // Must come before openEditor, which creates the editor at the size the processor holds.
        processor.setEditorSize ({designWidth * factor, designHeight * factor});
        auto& e = openEditor();
        // Stops here on a mismatch, since the loop below dereferences each child by index.
        ASSERT_EQ (e.getNumChildComponents(), Child::count);
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, designWidth * factor, designHeight * factor));

        for (int index = 1; index < Child::count; ++index)
        {
            const auto& row = Child::rowOf (index);
            SCOPED_TRACE (juce::String (row.parameterID) + " at scale " + juce::String (factor));
            EXPECT_EQ (child (index).getBounds(), row.bounds);
            // At factor 2 the gain knob's 150, 327, 75, 75 becomes 300, 654, 150, 150 in the
            // parent, while its own bounds stay the same.
            EXPECT_EQ (child (index).getBoundsInParent(), scaled (row.bounds, factor));
        }

        // One control stated apart from the table, so that a slip in the table shows.
        EXPECT_EQ (child (Child::of (ParameterIDs::gain)).getBoundsInParent(), scaled ({150, 327, 75, 75}, factor));

        // The panel keeps its own size; only the transform makes it fill the window.
        EXPECT_EQ (child (Child::panel).getBounds(), juce::Rectangle<int> (0, 0, designWidth, designHeight));
        EXPECT_EQ (child (Child::panel).getBoundsInParent(), e.getLocalBounds());
    }
}

TEST_F (EditorFixture, ScaleComesFromTheWidthAlone)
{
    auto& e = openEditor();

    // The first and last sizes share the width 1000 but not the height, and both must give the
    // scale 1000 / 775, about 1.29. setSize bypasses the constrainer, so 1000 x 900 is possible
    // although it is off the aspect ratio.
    for (const auto& [width, height] : {std::pair{1000, 645}, std::pair{500, 323}, std::pair{1000, 900}})
    {
        e.setSize (width, height);
        const auto expected = (float) width / (float) designWidth;

        for (int i = 0; i < Child::count; ++i)
            EXPECT_EQ (child (i).getTransform(), juce::AffineTransform::scale (expected)) << width << "x" << height;
    }
}

TEST_F (EditorFixture, HostResizingKeepsTheAspectRatioAboveTheMinimum)
{
    auto& e = openEditor();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (e.isResizable());
    // The window's published limits, stated here on their own so that a slip in the constants shows.
    EXPECT_EQ (constrainer->getMinimumWidth(), 500);
    EXPECT_EQ (constrainer->getMinimumHeight(), 323);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.55);

    // A host dragging the window through the constrainer.
    e.setBoundsConstrained ({0, 0, 200, 100});
    // Both requested sides, 200 and 100, are below the minimum, so each has to be raised.
    EXPECT_GE (e.getWidth(), EditorSizeLimits::minimumWidth);
    EXPECT_GE (e.getHeight(), EditorSizeLimits::minimumHeight);

    // The request has the ratio 1.24, so the constrainer must change a side to get back to 1.55;
    // 1240 x 800 would fit exactly. The tolerance allows for sides being whole pixels.
    e.setBoundsConstrained ({0, 0, 1240, 1000});
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), EditorSizeLimits::aspectRatio, 0.01);
}

TEST (EditorSizeLimits, DamagedSizesFallBackToTheDesignSize)
{
    struct Case
    {
        EditorSize stored;
        EditorSize opened;
    };

    using namespace EditorSizeLimits;
    const EditorSize design;

    // The limits themselves are accepted and one unit beyond them is not. One bad side discards
    // both: minimumWidth - 1 with a good height opens at the design size, not clamped to the
    // minimum width.
    const Case cases[] = {
        {design, design},
        {{minimumWidth, minimumHeight}, {minimumWidth, minimumHeight}}, // the smallest the host can make it
        {{maximumWidth, maximumHeight}, {maximumWidth, maximumHeight}}, // four times the design
        {{900, 600}, {900, 600}}, // off the aspect ratio, still usable: kept as is
        {{1550, 1000}, {1550, 1000}},
        {{minimumWidth - 1, designHeight}, design},
        {{designWidth, minimumHeight - 1}, design},
        {{0, 0}, design},
        {{-designWidth, designHeight}, design},
        {{maximumWidth + 1, maximumHeight}, design},
        {{1550, maximumHeight + 1}, design},
        {{100000, designHeight}, design},
    };

    for (const auto& c : cases)
    {
        const auto opened = EditorSizeLimits::sizeToOpenAt (c.stored);
        EXPECT_EQ (opened.width, c.opened.width) << c.stored.width << "x" << c.stored.height;
        EXPECT_EQ (opened.height, c.opened.height) << c.stored.width << "x" << c.stored.height;
    }
}

TEST_F (EditorFixture, OpensAtAStoredSizeOffTheAspectRatioAndFallsBackFromADamagedOne)
{
    processor.setEditorSize ({900, 600});
    auto& e = openEditor();
    EXPECT_EQ (e.getWidth(), 900);
    EXPECT_EQ (e.getHeight(), 600);

    // The panel, scaled by 900 / 775, ends above the bottom; the strip below is the editor's black.
    const auto panelArea = child (Child::panel).getBoundsInParent();
    EXPECT_EQ (panelArea.getWidth(), 900);
    // 500 * 900 / 775 is about 580.6, so the panel ends near row 581 and row 597, sampled below,
    // lies in the strip.
    EXPECT_LT (panelArea.getBottom(), 600);
    const auto image = snapshot();
    for (const int x : {5, 450, 895})
        EXPECT_EQ (argb (image, x, 597), 0xFF000000u);

    // From here on e refers to a deleted editor; use reopened instead.
    closeEditor();
    processor.setEditorSize ({0, 0});
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (0, 0, designWidth, designHeight));
    // The processor must hold the design size as well, not the 0 x 0 it was given.
    EXPECT_EQ (processor.getEditorSize().width, designWidth);
    EXPECT_EQ (processor.getEditorSize().height, designHeight);
}

TEST_F (EditorFixture, StoredSizeSurvivesResizeReopenAndSavedState)
{
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 775, 500))
        << "a new instance opens at the design size";

    // 1240 x 800 keeps the 1.55 ratio and gives a scale of 1.6.
    editor->setSize (1240, 800);
    EXPECT_EQ (processor.getEditorSize().width, 1240);
    EXPECT_EQ (processor.getEditorSize().height, 800);

    closeEditor();
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 1240, 800));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    closeEditor();

    // A second instance shares nothing with the first, so the size can reach it only through the
    // saved state.
    ProcessorWithEditor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> reloadedEditor (reloaded.createEditorIfNeeded());
    EXPECT_EQ (reloadedEditor->getBounds(), juce::Rectangle<int> (0, 0, 1240, 800));
    // mat00 is the horizontal scale factor of the transform.
    EXPECT_FLOAT_EQ (reloadedEditor->getChildComponent (Child::of (ParameterIDs::gain))->getTransform().mat00,
                     1240.0f / (float) designWidth);
    // The processor must be told before the editor is destroyed at the end of the scope; the
    // fixture does this only for its own editor.
    reloaded.editorBeingDeleted (reloadedEditor.get());
}

TEST (ControlTable, EveryParameterHasOneControlAndEveryKnobItsCaptionRightAboveIt)
{
    // Counting instead of searching catches both a parameter without a control (0) and one with
    // two controls (2).
    for (const auto* id : ParameterIDs::all)
        EXPECT_EQ (std::count_if (std::begin (ControlTable::controls), std::end (ControlTable::controls),
                                  [id] (const auto& row) { return juce::String (row.parameterID) == id; }),
                   1)
            << id;

    // The panel's caption boxes are not centred on the knobs exactly, but never more than 4 units off.
    for (const auto& row : ControlTable::controls)
    {
        if (row.kind != ControlTable::Kind::knob)
            continue;

        // In float, because integer centres drop the half: a knob at x 150 with width 75 has its
        // centre at 187.5, not 187.
        const auto knob = row.bounds.toFloat();
        const auto box = row.caption.panelBox;
        EXPECT_EQ (box.getBottom(), knob.getY()) << row.parameterID;
        EXPECT_LE (std::abs (box.getCentreX() - knob.getCentreX()), 4.0f) << row.parameterID;
    }
}
