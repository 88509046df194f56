#include "PluginEditor.h"
#include "StoredEditorSize.h"
#include "../processor/PluginProcessor.h"

namespace
{
    const juce::String
        modeTooltip ("Switches multiband crossover point.  Thick = 100Hz | Normal = 250Hz | Open = 400Hz");
    const juce::String hqTooltip ("Enables 4x oversampling with minimal latency");
    const juce::String renderHQTooltip (
        "Enables 4x oversampling during rendering, using higher quality filters with fully linear phase");
} // namespace

TEVRAudioProcessorEditor::TEVRAudioProcessorEditor (TEVRAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
{
    tooltipWindow.setMillisecondsBeforeTipAppears (1000);

    addAndMakeVisible (background);

    setUpKnob (gainKnob);
    setUpKnob (tsXgainKnob);

    modeBox.addItemList ({"THICK", "NORMAL", "OPEN"}, 1);
    modeBox.setLookAndFeel (&lookAndFeel);
    modeBox.setJustificationType (juce::Justification::centred);
    modeBox.setTooltip (modeTooltip);
    addAndMakeVisible (modeBox);

    setUpKnob (bassKnob);
    setUpKnob (midKnob);
    setUpKnob (trebleKnob);
    setUpKnob (presenceKnob);

    setUpTextButton (brightButton, "BRIGHT");

    setUpKnob (masterKnob);

    addAndMakeVisible (outVolSlider);
    outVolSlider.setSliderStyle (juce::Slider::LinearVertical);
    outVolSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 80, 20);
    outVolSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF394C57));
    outVolSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    outVolSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF78AB78));
    outVolSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    setUpTextButton (hqButton, "HQ");
    hqButton.setTooltip (hqTooltip);

    setUpTextButton (renderHQButton, "HQ Rendering");
    renderHQButton.setTooltip (renderHQTooltip);

    legacyToneToggle.setButtonText ("Use v1.0 tone controls");
    legacyToneToggle.setClickingTogglesState (true);
    legacyToneToggle.setRepaintsOnMouseActivity (true);
    addAndMakeVisible (legacyToneToggle);

    attachControls();

    setResizable (true, false);
    getConstrainer()->setMinimumSize (StoredEditorSize::minimumWidth, StoredEditorSize::minimumHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    const auto size = StoredEditorSize::sizeToOpenAt (audioProcessor.getEditorSize());
    setSize (size.width, size.height);
}

TEVRAudioProcessorEditor::~TEVRAudioProcessorEditor() = default;

void TEVRAudioProcessorEditor::setUpKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setPopupDisplayEnabled (true, true, this, 2000);
    addAndMakeVisible (knob);
}

void TEVRAudioProcessorEditor::setUpTextButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    button.setRepaintsOnMouseActivity (true);
    button.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (button);
}

void TEVRAudioProcessorEditor::attachControls()
{
    auto& state = audioProcessor.parameterState;

    gainAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::gain, gainKnob);
    tsXgainAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::tsXgain, tsXgainKnob);
    modeAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIDs::mode, modeBox);
    bassAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::bass, bassKnob);
    midAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::mid, midKnob);
    trebleAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::treble, trebleKnob);
    presenceAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::presence, presenceKnob);
    brightAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::bright, brightButton);
    masterAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::master, masterKnob);
    outVolAttachment = std::make_unique<SliderAttachment> (state, ParameterIDs::outVol, outVolSlider);
    hqAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::hq, hqButton);
    renderHQAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::renderHQ, renderHQButton);
    legacyToneAttachment = std::make_unique<ButtonAttachment> (state, ParameterIDs::legacyTone, legacyToneToggle);
}

void TEVRAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Shows wherever the scaled panel leaves a strip, as with a size off the aspect ratio.
    g.fillAll (juce::Colours::black);
}

void TEVRAudioProcessorEditor::resized()
{
    const auto children = getChildren();

    tsXgainKnob.setBounds (50, 327, 75, 75);
    gainKnob.setBounds (150, 327, 75, 75);
    bassKnob.setBounds (250, 327, 75, 75);
    midKnob.setBounds (350, 327, 75, 75);
    trebleKnob.setBounds (450, 327, 75, 75);
    presenceKnob.setBounds (550, 327, 75, 75);
    masterKnob.setBounds (650, 327, 75, 75);
    modeBox.setBounds (350, 260, 100, 25);
    brightButton.setBounds (600, 260, 62, 24);
    outVolSlider.setBounds (718, 28, 46, 125);
    hqButton.setBounds (20, 460, 48, 32);
    renderHQButton.setBounds (100, 460, 104, 32);
    legacyToneToggle.setBounds (625, 450, 120, 50);

    // One uniform scale from the width alone: the whole panel stays one picture.
    const auto scale = (float) getWidth() / (float) designWidth;

    for (auto* child : children)
        child->setTransform (juce::AffineTransform::scale (scale));

    audioProcessor.setEditorSize ({getWidth(), getHeight()});
}
