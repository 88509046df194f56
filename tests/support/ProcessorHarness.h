#pragma once

#include "render/OfflineHost.h"

namespace tevr
{

    /** What a host does to the processor, reduced to the calls that tests, benchmarks and the
        measuring tools make: the renderer's offline host calls, and playback, a quality by name and
        normalised changes besides.
    */
    namespace ProcessorHarness
    {
        using OfflineHost::getRaw;
        using OfflineHost::prepare;
        using OfflineHost::setChannels;
        using OfflineHost::setRaw;

        /** Sets the switches and the offline flag under which the processor selects the quality,
            then prepares.
        */
        void prepareAt (TEVRAudioProcessor& processor, Quality quality, int numChannels, double sampleRate,
                        int blockSize);

        /** A host's change through the normalised value, listeners notified on the calling thread. */
        void setNormalised (TEVRAudioProcessor& processor, const char* id, float normalisedValue);
    } // namespace ProcessorHarness
} // namespace tevr
