#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Background.h"
#include "CustomLookAndFeel.h"

class TEVRAudioProcessor;

// The plug-in window: the painted panel with its thirteen controls, laid out in 775 by 500
// design coordinates and scaled as one picture with the window width.
class TEVRAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TEVRAudioProcessorEditor (TEVRAudioProcessor&);
    ~TEVRAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int designWidth = 775;
    static constexpr int designHeight = 500;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setUpKnob (juce::Slider& knob);
    void setUpTextButton (juce::TextButton& button, const juce::String& text);
    void attachControls();

    // Destruction runs upwards: the look-and-feel outlives every control that draws with it,
    // and each attachment goes before the control it drives.
    CustomLookAndFeel lookAndFeel;

    juce::Slider tsXgainKnob;
    std::unique_ptr<SliderAttachment> tsXgainAttachment;
    juce::Slider gainKnob;
    std::unique_ptr<SliderAttachment> gainAttachment;
    juce::ComboBox modeBox;
    std::unique_ptr<ComboBoxAttachment> modeAttachment;
    juce::Slider bassKnob;
    std::unique_ptr<SliderAttachment> bassAttachment;
    juce::Slider midKnob;
    std::unique_ptr<SliderAttachment> midAttachment;
    juce::Slider trebleKnob;
    std::unique_ptr<SliderAttachment> trebleAttachment;
    juce::Slider presenceKnob;
    std::unique_ptr<SliderAttachment> presenceAttachment;
    juce::TextButton brightButton;
    std::unique_ptr<ButtonAttachment> brightAttachment;
    juce::Slider masterKnob;
    std::unique_ptr<SliderAttachment> masterAttachment;
    juce::Slider outVolSlider;
    std::unique_ptr<SliderAttachment> outVolAttachment;
    juce::TextButton hqButton;
    std::unique_ptr<ButtonAttachment> hqAttachment;
    juce::TextButton renderHQButton;
    std::unique_ptr<ButtonAttachment> renderHQAttachment;
    juce::ToggleButton legacyToneToggle;
    std::unique_ptr<ButtonAttachment> legacyToneAttachment;

    Background background;
    juce::TooltipWindow tooltipWindow{nullptr};

    TEVRAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEVRAudioProcessorEditor)
};
