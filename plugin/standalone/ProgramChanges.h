#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>

namespace tevr
{

    class TEVRAudioProcessor;

    // A foot controller's program changes pick the sound: program n is factory preset n + 1, and past
    // the factory presets the player's own preset files in name order. The processor takes no MIDI;
    // the Standalone sets the parameters as a host would, on the message thread, so the change is
    // smoothed like a knob move. Programs arrive from two threads, each with a queue of its own:
    // JUCE's MIDI input thread and JACK's process thread.
    class ProgramChanges : public juce::MidiInputCallback, private juce::Timer
    {
    public:
        explicit ProgramChanges (TEVRAudioProcessor& processorToControl);
        ~ProgramChanges() override;

        // From JACK's process thread: real-time safe, no lock, no allocation.
        void jackProgramChanged (int program) noexcept { fromJack.push (program); }

        // Selects the sound now (message thread); false when no preset has that number.
        bool select (int program);

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    private:
        void timerCallback() override;

        // One writer thread, the message thread reading; a full queue drops the newest.
        struct Queue
        {
            void push (int program) noexcept;
            template<typename Fn> void drain (Fn&& use);

            juce::AbstractFifo fifo{32};
            std::array<int, 32> programs{};
        };

        TEVRAudioProcessor& processor;
        Queue fromMidiInput, fromJack;
    };
} // namespace tevr
