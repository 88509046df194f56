#pragma once

#include "PluginProcessor.h"

/** What a host does to the processor, reduced to the calls that tests, benchmarks and tools
    make: one way to set the layout, prepare and set a parameter, shared by all of them.
*/
namespace ProcessorHarness
{
    /** Mono (1) or stereo (2) in and out; false when the processor refuses the layout. */
    bool setChannels (TEVRAudioProcessor& processor, int numChannels);

    /** The layout, the offline flag, the rate and block size, then prepareToPlay, as a wrapper
        does before playback or an offline render.
    */
    void prepare (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline);

    /** Sets the switches and the offline flag under which the processor selects the quality,
        then prepares.
    */
    void prepareAt (TEVRAudioProcessor& processor, Quality quality, int numChannels, double sampleRate, int blockSize);

    /** A host's change through the normalised value, listeners notified on the calling thread. */
    void setNormalised (TEVRAudioProcessor& processor, const char* id, float normalisedValue);

    /** The same with a raw value in the parameter's units, clamped and snapped as automation is. */
    void setRaw (TEVRAudioProcessor& processor, const char* id, float rawValue);

    float getRaw (const TEVRAudioProcessor& processor, const char* id);
} // namespace ProcessorHarness
