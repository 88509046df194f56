#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

// What a host does to the processor, reduced to the calls the real-time tests need.
namespace ProcessorDriver
{
    // Sets the bus layout (1 or 2 channels), the offline flag and prepares.
    void prepare (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline);

    // A host-side parameter change: normalised value, listeners notified on the calling thread.
    void setParameter (TEVRAudioProcessor& processor, const char* id, float normalisedValue);

    // Moves every parameter to a new value drawn from the generator.
    void changeEveryParameter (TEVRAudioProcessor& processor, juce::Random& random);

    // Saved states of differently set instances (quality switches included), for restores.
    std::vector<juce::MemoryBlock> makeStates();

    void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level);
} // namespace ProcessorDriver
