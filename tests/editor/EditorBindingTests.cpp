#include "EditorFixture.h"

#include <thread>

namespace
{
    const int sliderChildren[] = {Child::tsXgain, Child::gain,     Child::bass,   Child::mid,
                                  Child::treble,  Child::presence, Child::master, Child::outVol};
    const int buttonChildren[] = {Child::bright, Child::hq, Child::renderHQ, Child::legacyTone};

    const char* parameterOf (int child)
    {
        for (const auto& c : controlCases)
            if (c.child == child)
                return c.parameterID;
        return nullptr;
    }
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
        control<juce::Button> (index).triggerClick();
        dispatchMessages();
        EXPECT_EQ (raw (id), 1.0f) << id;

        control<juce::Button> (index).triggerClick();
        dispatchMessages();
        EXPECT_EQ (raw (id), 0.0f) << id;
    }

    auto& modeBox = control<juce::ComboBox> (Child::mode);
    EXPECT_EQ (modeBox.getText(), "NORMAL");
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
    host.join();
    dispatchMessages (200);

    for (const int index : sliderChildren)
    {
        const auto* id = parameterOf (index);
        EXPECT_DOUBLE_EQ (control<juce::Slider> (index).getValue(), parameter (id).getNormalisableRange().end) << id;
    }

    for (const int index : buttonChildren)
        EXPECT_TRUE (control<juce::Button> (index).getToggleState()) << parameterOf (index);

    EXPECT_EQ (control<juce::ComboBox> (Child::mode).getText(), "THICK");
}

TEST_F (EditorFixture, ControlsShowTheirTextsAndTooltips)
{
    openEditor();

    EXPECT_EQ (control<juce::Button> (Child::bright).getButtonText(), "BRIGHT");
    EXPECT_EQ (control<juce::Button> (Child::hq).getButtonText(), "HQ");
    EXPECT_EQ (control<juce::Button> (Child::renderHQ).getButtonText(), "HQ Rendering");
    EXPECT_EQ (control<juce::Button> (Child::legacyTone).getButtonText(), "Use v1.0 tone controls");

    EXPECT_EQ (control<juce::ComboBox> (Child::mode).getTooltip(),
               "Switches multiband crossover point.  Thick = 100Hz | Normal = 250Hz | Open = 400Hz");
    EXPECT_EQ (control<juce::Button> (Child::hq).getTooltip(), "Enables 4x oversampling with minimal latency");
    EXPECT_EQ (control<juce::Button> (Child::renderHQ).getTooltip(),
               "Enables 4x oversampling during rendering, using higher quality filters with fully linear phase");

    for (const int index : {Child::gain, Child::tsXgain, Child::bass, Child::mid, Child::treble, Child::presence,
                            Child::master, Child::outVol, Child::bright, Child::legacyTone})
        EXPECT_TRUE (dynamic_cast<juce::SettableTooltipClient&> (child (index)).getTooltip().isEmpty()) << index;
}
