/*
 * Passes the program changes that reach a JACK MIDI port on to a callback. The libjack functions
 * are looked up at run time into one shared table, and open() uses it to create a client, register
 * the port and activate the client. From then on JACK calls process() on its own thread, which
 * reads each cycle's events and calls onProgram, until close() or the destructor ends the client.
 * On platforms without JACK the same class is built from stubs whose open() reports failure.
 */
#include "plugin/standalone/JackMidiInput.h"

#if JUCE_LINUX || JUCE_BSD

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>

namespace tevr
{

    namespace
    {
        // The few libjack functions the port needs, looked up once.
        struct Jack
        {
            // decltype takes the exact signature from JACK's header without referring to the
            // symbol, so the binary gets no link dependency on libjack.
            decltype (&jack_client_open) clientOpen = nullptr;
            decltype (&jack_client_close) clientClose = nullptr;
            decltype (&jack_port_register) portRegister = nullptr;
            decltype (&jack_set_process_callback) setProcessCallback = nullptr;
            decltype (&jack_activate) activate = nullptr;
            decltype (&jack_deactivate) deactivate = nullptr;
            decltype (&jack_port_get_buffer) portGetBuffer = nullptr;
            decltype (&jack_midi_get_event_count) midiGetEventCount = nullptr;
            decltype (&jack_midi_event_get) midiEventGet = nullptr;

            // All or nothing: a library lacking even one function counts as absent, so the code
            // past this check calls the pointers without testing them.
            bool loaded() const noexcept
            {
                return clientOpen != nullptr && clientClose != nullptr && portRegister != nullptr &&
                       setProcessCallback != nullptr && activate != nullptr && deactivate != nullptr &&
                       portGetBuffer != nullptr && midiGetEventCount != nullptr && midiEventGet != nullptr;
            }
        };

        const Jack& jack()
        {
            // Filled on the first call, which open() makes before any callback exists, so
            // process() never runs dlopen on JACK's thread.
            static const Jack functions = []
            {
                Jack f;
                // The handle is not closed, because the pointers in the table are valid only while
                // the library stays loaded.
                auto* library = dlopen ("libjack.so.0", RTLD_LAZY);

                if (library == nullptr)
                    return f;

                const auto find = [library] (auto& function, const char* name)
                { function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name)); };

                find (f.clientOpen, "jack_client_open");
                find (f.clientClose, "jack_client_close");
                find (f.portRegister, "jack_port_register");
                find (f.setProcessCallback, "jack_set_process_callback");
                find (f.activate, "jack_activate");
                find (f.deactivate, "jack_deactivate");
                find (f.portGetBuffer, "jack_port_get_buffer");
                find (f.midiGetEventCount, "jack_midi_get_event_count");
                find (f.midiEventGet, "jack_midi_event_get");
                return f;
            }();

            return functions;
        }
    } // namespace

    JackMidiInput::JackMidiInput (ProgramCallback callback)
        : onProgram (std::move (callback))
    {
    }

    JackMidiInput::~JackMidiInput() { close(); }

    bool JackMidiInput::open (const juce::String& clientName)
    {
        close();

        const auto& f = jack();

        if (!f.loaded())
            return false;

        jack_status_t status{};
        auto* newClient = f.clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);

        if (newClient == nullptr)
            return false;

        auto* newPort = f.portRegister (newClient, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

        // The callback has to be set before the client is activated. On failure the client is
        // closed directly, since the members are not set yet and close() would do nothing.
        if (newPort == nullptr || f.setProcessCallback (newClient, process, this) != 0)
        {
            f.clientClose (newClient);
            return false;
        }

        // Set before activation, because process() may run at once and reads port; it also lets
        // close() clean up if activation fails.
        client = newClient;
        port = newPort;

        if (f.activate (newClient) != 0)
        {
            close();
            return false;
        }

        return true;
    }

    void JackMidiInput::close()
    {
        if (client == nullptr)
            return;

        const auto& f = jack();
        auto* c = static_cast<jack_client_t*> (client);
        // Deactivating first stops the calls to process() before the client and its port go away.
        f.deactivate (c);
        f.clientClose (c);
        client = nullptr;
        port = nullptr;
    }

    int JackMidiInput::process (unsigned int numFrames, void* self)
    {
        const auto& f = jack();
        auto& input = *static_cast<JackMidiInput*> (self);
        auto* buffer = f.portGetBuffer (static_cast<jack_port_t*> (input.port), numFrames);
        const auto numEvents = f.midiGetEventCount (buffer);

        for (uint32_t i = 0; i < numEvents; ++i)
        {
            jack_midi_event_t event;

            // The upper four bits 0xC mark a program change and the lower four are the channel,
            // which is ignored: bytes C3 05 select program 5. The size test comes before the data
            // byte is read.
            if (f.midiEventGet (&event, buffer, i) == 0 && event.size >= 2 && (event.buffer[0] & 0xf0) == 0xc0)
                input.onProgram (event.buffer[1] & 0x7f);
        }

        return 0;
    }
} // namespace tevr

#else

namespace tevr
{
    // Without JACK's MIDI (Windows, macOS) a foot controller arrives through the platform's MIDI inputs.
    JackMidiInput::JackMidiInput (ProgramCallback callback)
        : onProgram (std::move (callback))
    {
    }
    JackMidiInput::~JackMidiInput() = default;
    bool JackMidiInput::open (const juce::String&) { return false; }
    void JackMidiInput::close() {}
    int JackMidiInput::process (unsigned int, void*) { return 0; }
} // namespace tevr

#endif
