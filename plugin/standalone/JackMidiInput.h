#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tevr
{

    // A JACK MIDI input port for the Standalone while it plays through JACK: JUCE's MIDI inputs on
    // Linux are ALSA's, and a JACK graph routes its MIDI itself. The port is a client of its own
    // (JUCE's audio client is private to its device), named after the Standalone with " MIDI".
    // libjack is loaded at run time, as JUCE's JACK device does, so nothing needs JACK installed.
    class JackMidiInput
    {
    public:
        // Called on JACK's process thread with each program change's number: must be real-time safe.
        using ProgramCallback = std::function<void (int program)>;

        explicit JackMidiInput (ProgramCallback callback);
        ~JackMidiInput();

        // Opens the client on the running server (never starts one); false when there is none.
        bool open (const juce::String& clientName);
        void close();
        bool isOpen() const noexcept { return client != nullptr; }

    private:
        static int process (unsigned int numFrames, void* self);

        ProgramCallback onProgram;
        void* client = nullptr;
        void* port = nullptr;

        JUCE_DECLARE_NON_COPYABLE (JackMidiInput)
    };
} // namespace tevr
