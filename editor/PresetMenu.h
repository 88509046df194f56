#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/ParameterTable.h"

#include <array>
#include <functional>

namespace tevr
{
    class TEVRAudioProcessor;

    // The editor's preset menu, for players without a host's preset browser (the Standalone, a
    // pedal host): the factory presets, the player's own preset files, loading and saving one.
    // Choosing sets the parameters as a host does; the host's own presets and state still hold the
    // sound. The menu belongs to the editor and is not one of its children.
    class PresetMenu
    {
    public:
        PresetMenu (TEVRAudioProcessor& processor, juce::Component& owner);
        ~PresetMenu();

        // The menu as it stands now: the factory presets (the one the sound equals ticked), the
        // files of the user's preset folder, then loading, saving and the folder itself.
        juce::PopupMenu build();

        // Shows it without blocking: at the mouse, or at the panel's top left when asked from the
        // keyboard.
        void showAtMouse();
        void showFromKeyboard();

        // What the file items do once a file is chosen; a failure is reported and changes nothing.
        bool load (const juce::File& file);
        bool save (const juce::File& file);

        // How a failure is told: an alert window over the editor unless replaced.
        std::function<void (const juce::String& title, const juce::String& message)> reportProblem;

    private:
        void show (juce::PopupMenu::Options options);
        void chooseFileToLoad();
        void chooseFileToSave();
        std::array<float, ParameterTable::size> currentValues() const;
        juce::String suggestedName();

        TEVRAudioProcessor& processor;
        juce::Component& owner;
        std::unique_ptr<juce::FileChooser> chooser;

        // The user preset last loaded or saved, ticked while the sound is still the one it holds.
        juce::File lastUserPreset;
        std::array<float, ParameterTable::size> lastUserValues{};

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
        JUCE_DECLARE_NON_COPYABLE (PresetMenu)
    };
} // namespace tevr
