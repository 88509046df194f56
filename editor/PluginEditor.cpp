/*
 * Builds the plug-in window from the rows of the control table and ties each control to its
 * parameter. The constructor creates the controls, then attaches them, and sets the size last,
 * which runs resized() for the first layout. From then on the attachments carry values both ways
 * between controls and parameters, while resized() scales the children and hands the window size
 * to the processor. Mouse and key events on the panel itself lead to the preset menu.
 */
#include "editor/PluginEditor.h"
#include "editor/EditorSizeLimits.h"
#include "dsp/Preamp.h"
#include "processor/PluginProcessor.h"

namespace tevr
{

    TEVRAudioProcessorEditor::TEVRAudioProcessorEditor (TEVRAudioProcessor& p)
        : juce::AudioProcessorEditor (p)
        , audioProcessor (p)
    {
        tooltipWindow.setMillisecondsBeforeTipAppears (1000);

        addAndMakeVisible (background);
        // Clicks on the panel land on the background, not on the editor, so the editor listens
        // there for mouseDown(). The false leaves out events from any children of the background.
        background.addMouseListener (this, false);

        // Only so that Shift+F10 reaches the menu: the editor handles no other key.
        setWantsKeyboardFocus (true);

        // The table's order is the z-order: panel at the back, then the controls row by row.
        controls.reserve (std::size (ControlTable::controls));

        for (const auto& row : ControlTable::controls)
        {
            auto control = createControl (row);
            addAndMakeVisible (*control);

            // Not every component can carry a tooltip, so the cast decides.
            if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (control.get()))
                tooltipClient->setTooltip (tooltipOf (row));

            controls.emplace_back (row, std::move (control));
        }

        // An attachment sets its control to the parameter's current value as soon as it is made,
        // so a selector must already have its items by now.
        for (auto& bound : controls)
            attach (bound);

        setResizable (true, false);
        getConstrainer()->setMinimumSize (EditorSizeLimits::minimumWidth, EditorSizeLimits::minimumHeight);
        getConstrainer()->setFixedAspectRatio (EditorSizeLimits::aspectRatio);

        // This must stay last: setSize() calls resized(), which places the controls built above. A
        // stored 400 by 300 is below the minimum width of 500, so the window opens at the design
        // size, and resized() then writes that size back over the stored one.
        const auto size = EditorSizeLimits::sizeToOpenAt (audioProcessor.getEditorSize());
        setSize (size.width, size.height);
    }

    TEVRAudioProcessorEditor::~TEVRAudioProcessorEditor() { background.removeMouseListener (this); }

    // Builds the bare control for a row according to its kind. Position, tooltip and parameter are
    // added later by the constructor, resized() and attach().
    std::unique_ptr<juce::Component> TEVRAudioProcessorEditor::createControl (const ControlTable::Control& row)
    {
        using Kind = ControlTable::Kind;

        switch (row.kind)
        {
            case Kind::knob:
            {
                auto knob = std::make_unique<juce::Slider>();
                knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                knob->setLookAndFeel (&lookAndFeel);
                knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
                // With no text box, the value shows in a bubble while dragging and for up to 2000
                // ms while hovering. The editor is the bubble's parent, so no separate desktop
                // window is opened for it.
                knob->setPopupDisplayEnabled (true, true, this, 2000);
                return knob;
            }

            case Kind::selector:
            {
                // Item ids run from 1 because ComboBox keeps 0 for "nothing selected": the first
                // choice gets id 1, the third id 3.
                auto box = std::make_unique<juce::ComboBox>();

                // The items are the parameter's choices in capitals; the attachment binds by position.
                for (const auto& choice : choicesOf (row))
                    box->addItem (choice.toUpperCase(), box->getNumItems() + 1);

                box->setLookAndFeel (&lookAndFeel);
                box->setJustificationType (juce::Justification::centred);
                return box;
            }

            case Kind::textSwitch:
            {
                auto button = std::make_unique<juce::TextButton>();
                button->setButtonText (row.caption.text);
                button->setClickingTogglesState (true);
                // The hover fill in drawButtonBackground() depends on the mouse position, so the
                // button has to repaint when the mouse enters or leaves.
                button->setRepaintsOnMouseActivity (true);
                button->setLookAndFeel (&lookAndFeel);
                return button;
            }

            case Kind::toggle:
            {
                // This kind and the linear slider below are not given the custom look-and-feel, so
                // they draw with the one they inherit from the editor.
                auto toggle = std::make_unique<juce::ToggleButton>();
                toggle->setButtonText (row.caption.text);
                toggle->setClickingTogglesState (true);
                toggle->setRepaintsOnMouseActivity (true);
                return toggle;
            }

            case Kind::slider:
            {
                auto slider = std::make_unique<juce::Slider>();
                slider->setSliderStyle (juce::Slider::LinearVertical);
                // The false keeps the box editable, so a value can also be typed.
                slider->setTextBoxStyle (juce::Slider::TextBoxAbove, false, 80, 20);
                slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF394C57));
                slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
                slider->setColour (juce::Slider::trackColourId, juce::Colour (0xFF78AB78));
                slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
                return slider;
            }
        }

        // Reached only by a kind without a case above. A new kind needs its own case, since the
        // constructor dereferences the result.
        jassertfalse;
        return nullptr;
    }

    juce::StringArray TEVRAudioProcessorEditor::choicesOf (const ControlTable::Control& row) const
    {
        // Callers may pass only rows whose parameter is a choice parameter. The assertion checks
        // this in debug builds alone.
        auto* choice =
            dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.parameterState.getParameter (row.parameterID));
        jassert (choice != nullptr);
        return choice->choices;
    }

    juce::String TEVRAudioProcessorEditor::tooltipOf (const ControlTable::Control& row) const
    {
        if (row.kind != ControlTable::Kind::selector)
            return row.tooltip;

        // A selector's tooltip also lists the crossover frequency of each choice. The choice's
        // index is cast to PreampMode, so the parameter's choices must stay in the order of that
        // enum. A choice X at 699.6 Hz would read "X = 700Hz".
        juce::StringArray crossovers;
        const auto choices = choicesOf (row);

        for (int index = 0; index < choices.size(); ++index)
            crossovers.add (choices[index] + " = " +
                            juce::String (juce::roundToInt (Preamp::crossoverFrequencyForMode ((PreampMode) index))) +
                            "Hz");

        return juce::String (row.tooltip) + "  " + crossovers.joinIntoString (" | ");
    }

    // The component's type picks the attachment, and the other two pointers stay null. The Button
    // branch serves both text switches and toggles.
    void TEVRAudioProcessorEditor::attach (BoundControl& bound)
    {
        auto& state = audioProcessor.parameterState;
        const auto* id = bound.row.parameterID;

        if (auto* slider = dynamic_cast<juce::Slider*> (bound.component.get()))
            bound.sliderAttachment =
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, *slider);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (bound.component.get()))
            bound.comboBoxAttachment =
                std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id, *box);
        else if (auto* button = dynamic_cast<juce::Button*> (bound.component.get()))
            bound.buttonAttachment =
                std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id, *button);
    }

    void TEVRAudioProcessorEditor::paint (juce::Graphics& g)
    {
        // Shows wherever the scaled panel leaves a strip, as with a size off the aspect ratio.
        g.fillAll (juce::Colours::black);
    }

    void TEVRAudioProcessorEditor::resized()
    {
        const auto children = getChildren();

        // Bounds stay in design coordinates at every window size, and only the transform below
        // enlarges them. At a width of 1550 the scale is 2, so a control at x = 100 appears at x =
        // 200.
        for (auto& bound : controls)
            bound.component->setBounds (bound.row.bounds);

        // One uniform scale from the width alone: the whole panel stays one picture.
        const auto scale = (float) getWidth() / (float) EditorSize::designWidth;

        for (auto* child : children)
            child->setTransform (juce::AffineTransform::scale (scale));

        // Remembered in the processor because the editor is destroyed when its window closes, and
        // the next one opens at this size.
        audioProcessor.setEditorSize ({getWidth(), getHeight()});
    }

    void TEVRAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
    {
        // Background clicks arrive through the listener set up in the constructor. The editor
        // itself is hit only where the panel does not cover it.
        if (e.mods.isPopupMenu() && (e.eventComponent == this || e.eventComponent == &background))
            presetMenu.showAtMouse();
    }

    bool TEVRAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        {
            presetMenu.showFromKeyboard();
            return true;
        }

        // False lets the key travel on to the parent components and the host.
        return false;
    }
} // namespace tevr
