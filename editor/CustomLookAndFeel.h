#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tevr
{

    // The flat style of the panel's own controls: white knobs with a dark rim and pointer, text
    // buttons that light up green when on, and a selector box that shows only its text.
    class CustomLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        CustomLookAndFeel() = default;
        ~CustomLookAndFeel() override = default;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

        static constexpr juce::uint32 knobFace = 0xFFFFFFFF;
        static constexpr juce::uint32 rimColour = 0xFF374037;
        static constexpr juce::uint32 litColour = 0xFF4E6F4E;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
    };
} // namespace tevr
