#include "EditorFixture.h"
#include "editor/StoredEditorSize.h"

namespace
{
    juce::Rectangle<int> scaled (juce::Rectangle<int> r, int factor)
    {
        return {r.getX() * factor, r.getY() * factor, r.getWidth() * factor, r.getHeight() * factor};
    }
} // namespace

TEST_F (EditorFixture, ControlsSitAtTheirDesignBoundsTimesTheScale)
{
    for (const int factor : {1, 2})
    {
        processor.setEditorSize ({775 * factor, 500 * factor});
        auto& e = openEditor();
        ASSERT_EQ (e.getNumChildComponents(), Child::count);
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 775 * factor, 500 * factor));

        for (const auto& c : controlCases)
        {
            SCOPED_TRACE (juce::String (c.parameterID) + " at scale " + juce::String (factor));
            EXPECT_EQ (child (c.child).getBounds(), c.designBounds);
            EXPECT_EQ (child (c.child).getBoundsInParent(), scaled (c.designBounds, factor));
        }

        // The panel keeps its own size; only the transform makes it fill the window.
        EXPECT_EQ (child (Child::panel).getBounds(), juce::Rectangle<int> (0, 0, 775, 500));
        EXPECT_EQ (child (Child::panel).getBoundsInParent(), e.getLocalBounds());
    }
}

TEST_F (EditorFixture, ScaleComesFromTheWidthAlone)
{
    auto& e = openEditor();

    for (const auto& [width, height] : {std::pair{1000, 645}, std::pair{500, 323}, std::pair{1000, 900}})
    {
        e.setSize (width, height);
        const auto expected = (float) width / 775.0f;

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
    EXPECT_EQ (constrainer->getMinimumWidth(), 500);
    EXPECT_EQ (constrainer->getMinimumHeight(), 323);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.55);

    // A host dragging the window through the constrainer.
    e.setBoundsConstrained ({0, 0, 200, 100});
    EXPECT_GE (e.getWidth(), 500);
    EXPECT_GE (e.getHeight(), 323);

    e.setBoundsConstrained ({0, 0, 1240, 1000});
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1.55, 0.01);
}

TEST (StoredEditorSize, DamagedSizesFallBackToTheDesignSize)
{
    struct Case
    {
        EditorSize stored;
        EditorSize opened;
    };

    const Case cases[] = {
        {{775, 500}, {775, 500}},     {{500, 323}, {500, 323}}, // the smallest the host can make it
        {{3100, 2000}, {3100, 2000}},                           // four times the design
        {{900, 600}, {900, 600}},                               // off the aspect ratio, still usable: kept as is
        {{1550, 1000}, {1550, 1000}}, {{499, 500}, {775, 500}},    {{775, 322}, {775, 500}},
        {{0, 0}, {775, 500}},         {{-775, 500}, {775, 500}},   {{3101, 2000}, {775, 500}},
        {{1550, 2001}, {775, 500}},   {{100000, 500}, {775, 500}},
    };

    for (const auto& c : cases)
    {
        const auto opened = StoredEditorSize::sizeToOpenAt (c.stored);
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
    EXPECT_LT (panelArea.getBottom(), 600);
    const auto image = snapshot();
    for (const int x : {5, 450, 895})
        EXPECT_EQ (argb (image, x, 597), 0xFF000000u);

    closeEditor();
    processor.setEditorSize ({0, 0});
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getBounds(), juce::Rectangle<int> (0, 0, 775, 500));
    EXPECT_EQ (processor.getEditorSize().width, 775);
    EXPECT_EQ (processor.getEditorSize().height, 500);
}

TEST_F (EditorFixture, StoredSizeSurvivesResizeReopenAndSavedState)
{
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 775, 500));

    editor->setSize (1240, 800);
    EXPECT_EQ (processor.getEditorSize().width, 1240);
    EXPECT_EQ (processor.getEditorSize().height, 800);

    closeEditor();
    EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 1240, 800));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    closeEditor();

    TEVRAudioProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> reloadedEditor (reloaded.createEditorIfNeeded());
    EXPECT_EQ (reloadedEditor->getBounds(), juce::Rectangle<int> (0, 0, 1240, 800));
    EXPECT_FLOAT_EQ (reloadedEditor->getChildComponent (Child::gain)->getTransform().mat00, 1240.0f / 775.0f);
    reloaded.editorBeingDeleted (reloadedEditor.get());
}
