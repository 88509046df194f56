/*
 * Checks the link between the editor's controls and the processor's parameters in both directions,
 * then the texts the controls show. Child indices picked by control kind lead through the table
 * row to a parameter ID, so one loop covers every control of that kind. Each test opens the editor
 * first, because the fixture's child and control accessors dereference it. Changes that travel as
 * messages can be read only after dispatchMessages has run the loop.
 */
#include "tests/editor/EditorFixture.h"

#include <thread>

using namespace tevr;

namespace
{
    using Kind = ControlTable::Kind;

    const auto sliderChildren = Child::withKind ({Kind::knob, Kind::slider});
    const auto buttonChildren = Child::withKind ({Kind::textSwitch, Kind::toggle});

    const char* parameterOf (int child) { return Child::rowOf (child).parameterID; }
} // namespace

TEST_F (EditorFixture, MovingAControlSetsItsParameter)
{
    openEditor();

    for (const int index : sliderChildren)
    {
        const auto* id = parameterOf (index);
        auto& slider = control<juce::Slider> (index);
        slider.setValue (slider.getMaximum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (raw (id), parameter (id).getNormalisableRange().end) << id;
    }

    for (const int index : buttonChildren)
    {
        const auto* id = parameterOf (index);
        // triggerClick posts the click as a message, so the parameter keeps its old value until
        // the loop runs.
        control<juce::Button> (index).triggerClick();
        dispatchMessages();
        EXPECT_EQ (raw (id), 1.0f) << id;

        control<juce::Button> (index).triggerClick();
        dispatchMessages();
        EXPECT_EQ (raw (id), 0.0f) << id;
    }

    auto& modeBox = control<juce::ComboBox> (Child::of (ParameterIDs::mode));
    EXPECT_EQ (modeBox.getText(), "NORMAL");
    // Item IDs start at 1 and choice indices at 0, so ID 3 gives the raw value 2.
    modeBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (raw (ParameterIDs::mode), 2.0f);
}

TEST_F (EditorFixture, HostAutomationFromAnotherThreadMovesTheControls)
{
    openEditor();

    // The host's automation thread sets every parameter to the top of its range, mode to "Thick".
    std::thread host (
        [this]
        {
            for (const auto* id : ParameterIDs::all)
                parameter (id).setValueNotifyingHost (juce::String (id) == ParameterIDs::mode ? 0.0f : 1.0f);
        });
    // Joining first means all values are set before the message loop runs and the controls catch
    // up on this thread.
    host.join();
    dispatchMessages (200);

    for (const int index : sliderChildren)
    {
        const auto* id = parameterOf (index);
        EXPECT_DOUBLE_EQ (control<juce::Slider> (index).getValue(), parameter (id).getNormalisableRange().end) << id;
    }

    for (const int index : buttonChildren)
        EXPECT_TRUE (control<juce::Button> (index).getToggleState()) << parameterOf (index);

    EXPECT_EQ (control<juce::ComboBox> (Child::of (ParameterIDs::mode)).getText(), "THICK");
}

TEST_F (EditorFixture, ControlsShowTheirTextsAndTooltips)
{
    openEditor();

    // Starts at 1 because child 0 is the panel: rowOf (0) would read in front of the table.
    for (int index = 1; index < Child::count; ++index)
    {
        const auto& row = Child::rowOf (index);
        SCOPED_TRACE (row.parameterID);

        if (auto* button = dynamic_cast<juce::Button*> (&child (index)))
        {
            EXPECT_EQ (button->getButtonText(), row.caption.text);
        }

        if (row.kind != Kind::selector)
        {
            // Casting to a reference throws if a control has no tooltip support, so the test fails
            // instead of using a null pointer.
            EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (child (index)).getTooltip(), row.tooltip);
        }
    }

    // The selector's items and tooltip come from the parameter's choices and their crossovers.
    auto& modeBox = control<juce::ComboBox> (Child::of (ParameterIDs::mode));
    ASSERT_EQ (modeBox.getNumItems(), 3);
    EXPECT_EQ (modeBox.getItemText (0), "THICK");
    EXPECT_EQ (modeBox.getItemText (1), "NORMAL");
    EXPECT_EQ (modeBox.getItemText (2), "OPEN");
    EXPECT_EQ (modeBox.getTooltip(),
               "Switches multiband crossover point.  Thick = 100Hz | Normal = 250Hz | Open = 400Hz");
}
