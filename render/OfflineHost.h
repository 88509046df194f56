#pragma once

#include "processor/PluginProcessor.h"

namespace tevr
{

    /** What a host does to the processor for an offline render, reduced to the calls the renderer,
        the Python module and the preset generator make: the layout, the preparation, and parameter
        values in their own units.
    */
    namespace OfflineHost
    {
        /** Mono (1) or stereo (2) in and out; false when the processor refuses the layout. */
        bool setChannels (TEVRAudioProcessor& processor, int numChannels);

        /** The layout, the offline flag, the rate and block size, then prepareToPlay, as a wrapper
            does before an offline render (or, with offline false, before playback).
        */
        void prepare (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize,
                      bool offline = true);

        /** A host's change through a raw value in the parameter's units, clamped and snapped as
            automation is, listeners notified on the calling thread.
        */
        void setRaw (TEVRAudioProcessor& processor, const char* id, float rawValue);

        float getRaw (const TEVRAudioProcessor& processor, const char* id);
    } // namespace OfflineHost
} // namespace tevr
