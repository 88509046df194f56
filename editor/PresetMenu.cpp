/*
 * Builds the preset menu afresh each time it is shown and carries out what the player picks.
 * Factory entries go straight to the processor, while file entries and the two file dialogs end in
 * load() or save(). Both of those return success as a bool, pass any problem text to
 * reportProblem, and on success remember the file together with the parameter values. That
 * remembered pair decides which user preset is ticked and helps suggest a name for the next save.
 */
#include "PresetMenu.h"
#include "../processor/FactoryPresets.h"
#include "../processor/PluginProcessor.h"
#include "../processor/PresetFiles.h"

namespace tevr
{
    PresetMenu::PresetMenu (TEVRAudioProcessor& processorToUse, juce::Component& ownerToUse)
        : processor (processorToUse)
        , owner (ownerToUse)
    {
        // Set here as a default that callers may replace. The alert is asynchronous, so load() and
        // save() return before the player has dismissed it.
        reportProblem = [this] (const juce::String& title, const juce::String& message)
        {
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (title)
                                              .withMessage (message)
                                              .withButton ("OK")
                                              .withAssociatedComponent (&owner),
                                          nullptr);
        };
    }

    PresetMenu::~PresetMenu() = default;

    juce::PopupMenu PresetMenu::build()
    {
        // The items act through a weak reference: the editor may close while the menu is open.
        const juce::WeakReference<PresetMenu> self{this};
        // Wraps an action so that it runs only if this object still exists when the item is
        // chosen. The weak reference is copied into each item, and the action receives the live
        // menu as its argument instead of capturing it.
        const auto act = [self] (auto&& action)
        {
            return [self, action]
            {
                if (self != nullptr)
                    action (*self);
            };
        };

        juce::PopupMenu menu;
        menu.addSectionHeader ("Factory presets");
        // Negative when the sound equals no factory preset, and then no factory item is ticked.
        const auto current = findFactoryPreset (processor);

        for (int index = 0; index < (int) std::size (FactoryPresets::all); ++index)
            menu.addItem (FactoryPresets::all[index].name, true, index == current,
                          act ([index] (PresetMenu& m) { applyFactoryPreset (m.processor, index); }));

        menu.addSectionHeader ("Your presets");
        const auto files = userPresetFiles();
        // Read once, so all the files are compared with the same values.
        const auto values = currentValues();

        // The tick needs both the same file and exactly equal values. Turning a knob clears it at
        // the next opening, and returning the knob to precisely its old value brings it back.
        for (const auto& file : files)
            menu.addItem (file.getFileNameWithoutExtension(), true, file == lastUserPreset && values == lastUserValues,
                          act ([file] (PresetMenu& m) { m.load (file); }));

        // A disabled line, so the section is not left as a bare header.
        if (files.isEmpty())
            menu.addItem ("(none saved yet)", false, false, nullptr);

        menu.addSeparator();
        menu.addItem ("Load preset...", act ([] (PresetMenu& m) { m.chooseFileToLoad(); }));
        menu.addItem ("Save preset...", act ([] (PresetMenu& m) { m.chooseFileToSave(); }));
        // Uses nothing from this object, so it needs no weak reference. The folder is created
        // first because it may not exist before the first save.
        menu.addItem ("Show presets folder",
                      []
                      {
                          const auto folder = userPresetFolder();
                          folder.createDirectory();
                          folder.startAsProcess();
                      });
        return menu;
    }

    void PresetMenu::showAtMouse()
    {
        show (juce::PopupMenu::Options().withTargetComponent (owner).withMousePosition());
    }

    void PresetMenu::showFromKeyboard()
    {
        // The menu needs an area to open from, so a single pixel at the owner's top left stands in
        // for the mouse position.
        const auto corner = owner.getScreenPosition();
        show (juce::PopupMenu::Options().withTargetComponent (owner).withTargetScreenArea ({corner.x, corner.y, 1, 1}));
    }

    // Returns at once. The choice is handled later by the action stored in the chosen item.
    void PresetMenu::show (juce::PopupMenu::Options options) { build().showMenuAsync (options); }

    bool PresetMenu::load (const juce::File& file)
    {
        // The result is the problem text, and an empty string means success. On failure the
        // remembered preset stays as it was, so its tick is not lost.
        if (const auto problem = loadPresetFile (processor, file); problem.isNotEmpty())
        {
            reportProblem ("Preset not loaded", problem);
            return false;
        }

        lastUserPreset = file;
        // Read back from the parameters rather than from the file, so the later comparison uses
        // the values the parameters really took.
        lastUserValues = currentValues();
        return true;
    }

    bool PresetMenu::save (const juce::File& file)
    {
        if (const auto problem = savePresetFile (processor, file); problem.isNotEmpty())
        {
            reportProblem ("Preset not saved", problem);
            return false;
        }

        lastUserPreset = file;
        lastUserValues = currentValues();
        return true;
    }

    void PresetMenu::chooseFileToLoad()
    {
        const auto folder = userPresetFolder();
        // The chooser is a member because it must outlive this call while the dialog is open. It
        // also goes when the menu goes, dropping its callback, which is why capturing this is
        // enough here.
        chooser = std::make_unique<juce::FileChooser> (
            "Load a preset",
            folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory),
            juce::String ("*") + presetFileExtension);

        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chosen)
                              {
                                  // A cancelled dialog yields an empty File.
                                  if (const auto file = chosen.getResult(); file != juce::File())
                                      load (file);
                              });
    }

    void PresetMenu::chooseFileToSave()
    {
        // The user's folder is where the menu lists presets from: offered first, so made now.
        const auto folder = userPresetFolder();
        folder.createDirectory();

        chooser = std::make_unique<juce::FileChooser> ("Save the sound as a preset",
                                                       folder.getChildFile (suggestedName() + presetFileExtension),
                                                       juce::String ("*") + presetFileExtension);

        chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                  juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chosen)
                              {
                                  auto file = chosen.getResult();

                                  if (file == juce::File())
                                      return;

                                  // A name typed without an extension gets the preset one, while a
                                  // name that already has an extension is kept as typed.
                                  if (file.getFileExtension().isEmpty())
                                      file = file.withFileExtension (presetFileExtension);

                                  save (file);
                              });
    }

    std::array<float, ParameterTable::size> PresetMenu::currentValues() const
    {
        std::array<float, ParameterTable::size> values{};

        // Values are the normalised 0 to 1 ones, in the order of ParameterIDs::all, which must
        // hold an existing parameter for every index up to ParameterTable::size.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.parameterState.getParameter (ParameterIDs::all[i])->getValue();

        return values;
    }

    juce::String PresetMenu::suggestedName()
    {
        // An exact factory match comes first, so a preset named X suggests "My X". Otherwise the
        // last loaded or saved file's name is offered, even if the sound has changed since.
        if (const auto index = findFactoryPreset (processor); index >= 0)
            return juce::String ("My ") + FactoryPresets::all[index].name;

        if (lastUserPreset != juce::File())
            return lastUserPreset.getFileNameWithoutExtension();

        return "My Sound";
    }
} // namespace tevr
