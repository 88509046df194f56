/* Sends one MIDI Program Change from a JACK client of its own to a JACK MIDI input port, as a foot
   controller bridged into JACK would, then exits.
   Usage: send-program-change DESTINATION-PORT PROGRAM [CHANNEL] */
#include <jack/jack.h>
#include <jack/midiport.h>

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static jack_port_t* port;
static unsigned char message[2];
static atomic_int state; /* 0 waiting, 1 to send, 2 sent */

static int process (jack_nframes_t frames, void* arg)
{
    (void) arg;
    void* buffer = jack_port_get_buffer (port, frames);
    jack_midi_clear_buffer (buffer);

    if (atomic_load (&state) == 1)
    {
        jack_midi_event_write (buffer, 0, message, sizeof message);
        atomic_store (&state, 2);
    }

    return 0;
}

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        fprintf (stderr, "usage: send-program-change DESTINATION-PORT PROGRAM [CHANNEL]\n");
        return 2;
    }

    const int program = atoi (argv[2]);
    const int channel = argc > 3 ? atoi (argv[3]) : 1;

    if (program < 0 || program > 127 || channel < 1 || channel > 16)
    {
        fprintf (stderr, "send-program-change: a program is 0 to 127, a channel 1 to 16\n");
        return 2;
    }

    message[0] = (unsigned char) (0xc0 | (channel - 1));
    message[1] = (unsigned char) program;

    jack_client_t* client = jack_client_open ("send-program-change", JackNoStartServer, NULL);

    if (client == NULL)
    {
        fprintf (stderr, "send-program-change: no JACK server\n");
        return 1;
    }

    port = jack_port_register (client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback (client, process, NULL);

    if (port == NULL || jack_activate (client) != 0
        || jack_connect (client, jack_port_name (port), argv[1]) != 0)
    {
        fprintf (stderr, "send-program-change: cannot connect to %s\n", argv[1]);
        jack_client_close (client);
        return 1;
    }

    atomic_store (&state, 1);

    for (int i = 0; i < 500 && atomic_load (&state) != 2; ++i)
        usleep (10000);

    /* Let the cycle that carries the message reach the destination before disconnecting. */
    usleep (100000);
    const int sent = atomic_load (&state) == 2;
    jack_client_close (client);
    return sent ? 0 : 1;
}
