#pragma once

#include "tests/support/ProcessorHarness.h"

#include <memory>
#include <vector>

namespace tevr
{

    namespace BenchSetup
    {
        enum class Settings
        {
            defaults, // every parameter at its default: the X stage off
            xStageOn, // defaults with the X stage engaged
            automated // every parameter but the quality switches moved before every block
        };

        // The framework must be up (a juce::ScopedJuceInitialiser_GUI alive) before the first call.
        // Mono, prepared for the host rate and block size at the quality (render HQ offline, as a
        // host's offline render does).
        std::unique_ptr<TEVRAudioProcessor> makeProcessor (double sampleRate, int blockSize, Quality quality,
                                                           Settings settings);

        // A deterministic stand-in for a played guitar: plucked notes with decaying partials.
        std::vector<float> makeGuitarLikeSignal (double sampleRate, double seconds);

        // Feeds a host that plays a looping source in fixed-size mono blocks.
        class BlockFeeder
        {
        public:
            BlockFeeder (std::vector<float> source, int blockSize);

            // Processes the next block of the source; automates every parameter first when asked.
            void processNextBlock (TEVRAudioProcessor& processor, Settings settings);

            int getBlockSize() const noexcept { return buffer.getNumSamples(); }

        private:
            std::vector<float> source;
            size_t position = 0;
            int blockCount = 0;
            juce::AudioBuffer<float> buffer;
            juce::MidiBuffer midi;
        };
    } // namespace BenchSetup
} // namespace tevr
