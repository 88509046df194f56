#pragma once

#include "tests/support/ProcessorHarness.h"

#include <vector>

namespace tevr
{

    // Moves and states for the real-time tests, on top of the shared harness.
    namespace ProcessorDriver
    {
        // Moves every parameter to a new value drawn from the generator.
        void changeEveryParameter (TEVRAudioProcessor& processor, juce::Random& random);

        // Saved states of differently set instances (quality switches included), for restores.
        std::vector<juce::MemoryBlock> makeStates();

        void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level);
    } // namespace ProcessorDriver
} // namespace tevr
