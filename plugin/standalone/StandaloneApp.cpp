// The Standalone's application: JUCE's window and player, with what a player expects of it. The
// audio setup in use is remembered even when none was chosen by hand, quitting by any route (the
// window, a session manager's SIGTERM, Ctrl-C) saves the setup and the sound, and a foot
// controller's program changes pick the sound, from an ALSA MIDI input chosen in the settings or
// from a JACK MIDI port while the audio runs through JACK.
#include "plugin/standalone/JackMidiInput.h"
#include "plugin/standalone/ProgramChanges.h"

#include "processor/PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <csignal>
#include <iostream>

using namespace tevr;

namespace
{
    volatile std::sig_atomic_t quitSignalled = 0;

    extern "C" void onQuitSignal (int) { quitSignalled = 1; }

    juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName)
    {
        // The settings file JUCE's own Standalone uses, so a player's setup carries over.
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        return options;
    }

    // JUCE's audio settings with the inputs listed one by one rather than in stereo pairs: a guitar
    // on an interface's second input is chosen alone (the processor takes a single input to both
    // of its channels and plays the first).
    class SettingsPanel : public juce::Component
    {
    public:
        explicit SettingsPanel (juce::StandalonePluginHolder& holder)
            : selector (holder.deviceManager, 0, 2, 0, 2, true, false, false, false)
        {
            setOpaque (true);
            muteButton.setClickingTogglesState (true);
            muteButton.getToggleStateValue().referTo (holder.getMuteInputValue());
            muteLabel.attachToComponent (&muteButton, true);
            addAndMakeVisible (muteButton);
            addAndMakeVisible (selector);
            setSize (500, 550);
            fitSelector();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        }

        void resized() override
        {
            const juce::ScopedValueSetter<bool> scope (resizing, true);
            auto area = getLocalBounds();
            const auto row = area.removeFromTop (topHeight());
            muteButton.setBounds (row.proportionOfWidth (0.35f), row.getHeight() / 3, row.proportionOfWidth (0.6f),
                                  selector.getItemHeight());
            selector.setBounds (area);
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (!resizing && child == &selector)
                setSize (getWidth(), selector.getHeight() + topHeight());
        }

        static void show (juce::StandalonePluginHolder& holder)
        {
            juce::DialogWindow::LaunchOptions options;
            options.content.setOwned (new SettingsPanel (holder));
            options.dialogTitle = "Audio/MIDI Settings";
            options.dialogBackgroundColour =
                options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            options.escapeKeyTriggersCloseButton = true;
            options.useNativeTitleBar = true;
            options.resizable = false;
            options.launchAsync();
        }

    private:
        int topHeight() const { return selector.getItemHeight() * 3 / 2; }
        void fitSelector() { setSize (getWidth(), selector.getHeight() + topHeight()); }

        juce::AudioDeviceSelectorComponent selector;
        juce::ToggleButton muteButton{"Mute audio input"};
        juce::Label muteLabel{{}, "Feedback Loop:"};
        bool resizing = false;
    };

    // JUCE's window, its two ways to the audio settings leading to ours: the Options menu's first
    // item, and the button of the muted-input notice (JUCE's own is hidden under ours).
    class StandaloneWindow : public juce::StandaloneFilterWindow, private juce::ComponentListener
    {
    public:
        StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
            : juce::StandaloneFilterWindow (
                  title,
                  juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                  settings, false)
        {
            if (auto* content = getContentComponent())
                if ((notificationButton = findSettingsButton (*content)) != nullptr)
                {
                    notificationButton->setVisible (false);
                    notificationButton->addComponentListener (this);
                    settingsButton.onClick = [this] { SettingsPanel::show (*pluginHolder); };
                    notificationButton->getParentComponent()->addAndMakeVisible (settingsButton);
                    settingsButton.setBounds (notificationButton->getBounds());
                }
        }

        ~StandaloneWindow() override
        {
            if (notificationButton != nullptr)
                notificationButton->removeComponentListener (this);
        }

    private:
        static juce::Button* findSettingsButton (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child);
                    button != nullptr && button->getButtonText() == "Settings...")
                    return button;

                if (auto* found = findSettingsButton (*child))
                    return found;
            }

            return nullptr;
        }

        void componentMovedOrResized (juce::Component& component, bool, bool) override
        {
            settingsButton.setBounds (component.getBounds());
        }

        // The Options menu: JUCE's, with our settings.
        void buttonClicked (juce::Button*) override
        {
            juce::PopupMenu menu;
            menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
            menu.addSeparator();
            menu.addItem (2, TRANS ("Save current state..."));
            menu.addItem (3, TRANS ("Load a saved state..."));
            menu.addSeparator();
            menu.addItem (4, TRANS ("Reset to default state"));

            menu.showMenuAsync (juce::PopupMenu::Options(),
                                [safe = juce::Component::SafePointer<StandaloneWindow> (this)] (int result)
                                {
                                    if (safe == nullptr || result == 0)
                                        return;

                                    if (result == 1)
                                        SettingsPanel::show (*safe->pluginHolder);
                                    else
                                        safe->handleMenuResult (result);
                                });
        }

        juce::Button* notificationButton = nullptr;
        juce::TextButton settingsButton{"Settings..."};
    };

    class StandaloneApp : public juce::JUCEApplication, private juce::ChangeListener, private juce::Timer
    {
    public:
        StandaloneApp() { settings.setStorageParameters (settingsOptions (getApplicationName())); }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            window = std::make_unique<StandaloneWindow> (getApplicationName(), settings.getUserSettings());

            auto& devices = window->getDeviceManager();
            rememberSetupInUse (devices);

            if (auto* processor = dynamic_cast<TEVRAudioProcessor*> (window->getAudioProcessor()))
            {
                programChanges = std::make_unique<ProgramChanges> (*processor);
                jackMidi = std::make_unique<JackMidiInput> ([this] (int program)
                                                            { programChanges->jackProgramChanged (program); });
                devices.addMidiInputDeviceCallback ({}, programChanges.get());
            }

            devices.addChangeListener (this);
            followDeviceType();
            reportJackMissing();

            window->setVisible (true);

            // A session manager ends a program with SIGTERM, a terminal with SIGINT: both quit as the
            // window's close button does. The handler only raises a flag; the message thread acts.
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
            struct sigaction action
            {
            };
            action.sa_handler = onQuitSignal;
            sigemptyset (&action.sa_mask);
            sigaction (SIGTERM, &action, nullptr);
            sigaction (SIGINT, &action, nullptr);
#else
            std::signal (SIGTERM, onQuitSignal);
            std::signal (SIGINT, onQuitSignal);
#endif
            startTimer (100);
        }

        void shutdown() override
        {
            stopTimer();

            if (window != nullptr)
            {
                auto& devices = window->getDeviceManager();
                devices.removeChangeListener (this);

                if (programChanges != nullptr)
                    devices.removeMidiInputDeviceCallback ({}, programChanges.get());

                jackMidi = nullptr;
                window->pluginHolder->savePluginState();
                const auto setupInUse = devices.getAudioDeviceSetup();
                auto* device = devices.getCurrentAudioDevice();
                const auto playing = device != nullptr && device->isPlaying();
                // The window saves its position and the device setup as it goes.
                window = nullptr;

                if (playing)
                    keepChannelsInUse (*settings.getUserSettings(), setupInUse);
            }

            programChanges = nullptr;
            settings.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100,
                                             []
                                             {
                                                 if (auto* app = JUCEApplicationBase::getInstance())
                                                     app->systemRequestedQuit();
                                             });
                return;
            }

            quit();
        }

    private:
        // JUCE saves a device setup only once the player has chosen one; until then every start
        // picks the default again, which need not be the device that played. Make the setup in use
        // the chosen one, so that it is the one saved. A saved setup that failed to open this time
        // (a JACK server not running yet) stays the saved one.
        static void rememberSetupInUse (juce::AudioDeviceManager& devices)
        {
            if (devices.createStateXml() != nullptr || devices.getCurrentAudioDevice() == nullptr)
                return;

            auto setup = devices.getAudioDeviceSetup();
            setup.useDefaultInputChannels = false;
            setup.useDefaultOutputChannels = false;
            devices.setAudioDeviceSetup (setup, true);
        }

        // JUCE's JACK device counts a channel as enabled once JACK reports its port connected,
        // which JACK does a cycle after the connection: the setup JUCE records while opening can
        // miss the channels connected last. Save the channels in use at the end instead.
        static void keepChannelsInUse (juce::PropertySet& properties,
                                       const juce::AudioDeviceManager::AudioDeviceSetup& setup)
        {
            auto saved = properties.getXmlValue ("audioSetup");

            if (saved == nullptr)
                return;

            if (saved->hasAttribute ("audioDeviceInChans") && !setup.inputChannels.isZero())
                saved->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));

            if (saved->hasAttribute ("audioDeviceOutChans") && !setup.outputChannels.isZero())
                saved->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));

            properties.setValue ("audioSetup", saved.get());
        }

        // The JACK MIDI port follows the audio: open while the audio plays through JACK.
        void followDeviceType()
        {
            if (jackMidi == nullptr)
                return;

            auto& devices = window->getDeviceManager();
            auto* device = devices.getCurrentAudioDevice();
            const auto onJack =
                devices.getCurrentAudioDeviceType() == "JACK" && device != nullptr && device->isPlaying();

            if (onJack && !jackMidi->isOpen())
                jackMidi->open (getApplicationName() + " MIDI");
            else if (!onJack && jackMidi->isOpen())
                jackMidi->close();
        }

        // What keeps the Standalone silent, in a sentence, or nothing: JACK chosen with no server
        // running, or the device stopping under it (a JACK server that went away).
        juce::String findDeviceProblem()
        {
            auto& devices = window->getDeviceManager();
            const auto type = devices.getCurrentAudioDeviceType();

            if (auto* device = devices.getCurrentAudioDevice())
                return device->isPlaying() ? juce::String()
                                           : "The audio device stopped (" + type + ", " + device->getName() +
                                                 "). Choose one in Options, Audio/MIDI Settings.";

            if (type == "JACK")
                return "No JACK server is running. Start one, or choose ALSA in Options, Audio/MIDI Settings.";

            return {};
        }

        void reportDeviceProblem()
        {
            const auto problem = findDeviceProblem();

            if (problem == reportedProblem)
                return;

            reportedProblem = problem;

            if (problem.isNotEmpty())
            {
                std::cerr << problem << std::endl;
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio device", problem);
            }
        }

        // A setup saved on JACK that JUCE replaced at this start: the server is not running.
        void reportJackMissing()
        {
            const auto saved = settings.getUserSettings()->getXmlValue ("audioSetup");
            const auto type = window->getDeviceManager().getCurrentAudioDeviceType();

            if (saved != nullptr && saved->getStringAttribute ("deviceType") == "JACK" && type != "JACK")
            {
                reportedProblem = "No JACK server is running: playing through " + (type.isEmpty() ? "nothing" : type) +
                                  " for now. Start JACK, then choose it in Options, Audio/MIDI Settings.";
                std::cerr << reportedProblem << std::endl;
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio device",
                                                        reportedProblem);
            }
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            followDeviceType();
            reportDeviceProblem();
        }

        void timerCallback() override
        {
            followDeviceType();
            reportDeviceProblem();

            if (quitSignalled != 0)
            {
                quitSignalled = 0;
                systemRequestedQuit();
            }
        }

        juce::ApplicationProperties settings;
        std::unique_ptr<StandaloneWindow> window;
        std::unique_ptr<ProgramChanges> programChanges;
        std::unique_ptr<JackMidiInput> jackMidi;
        juce::String reportedProblem;
    };
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
