#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/Background.h"
#include "editor/ControlTable.h"
#include "editor/CustomLookAndFeel.h"
#include "editor/PresetMenu.h"

namespace tevr
{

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

        // The preset menu: a right-click on the panel (not on a control), or Shift+F10 once the panel
        // has the keyboard focus, which a click on it gives.
        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;

        tevr::PresetMenu& getPresetMenu() noexcept { return presetMenu; }

    private:
        // One row of the control table with the control built for it. The attachment is declared
        // after the control, so it goes first; only the one that fits the control's kind is used.
        struct BoundControl
        {
            BoundControl (const ControlTable::Control& tableRow, std::unique_ptr<juce::Component> control)
                : row (tableRow)
                , component (std::move (control))
            {
            }

            const ControlTable::Control& row;
            std::unique_ptr<juce::Component> component;
            std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
            std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboBoxAttachment;
            std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
        };

        std::unique_ptr<juce::Component> createControl (const ControlTable::Control& row);
        juce::StringArray choicesOf (const ControlTable::Control& row) const;
        juce::String tooltipOf (const ControlTable::Control& row) const;
        void attach (BoundControl& bound);

        // Destruction runs upwards: the look-and-feel outlives every control that draws with it.
        CustomLookAndFeel lookAndFeel;

        std::vector<BoundControl> controls;

        Background background;
        juce::TooltipWindow tooltipWindow{nullptr};

        TEVRAudioProcessor& audioProcessor;

        tevr::PresetMenu presetMenu{audioProcessor, *this};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEVRAudioProcessorEditor)
    };
} // namespace tevr
