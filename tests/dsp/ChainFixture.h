/*
 * Lets a test drive the processor without a plug-in host, feed it repeatable signals and compare
 * outputs exactly. Raw parameter values go in first, then prepare, then blocks through process,
 * which overwrites the buffer it is given. The tone generators take a running sample offset, so
 * that successive blocks join into one continuous signal.
 */
#pragma once

#include <cstring>
#include <random>

#include "tests/support/ProcessorHarness.h"

namespace tevr
{

    // A processor with the JUCE runtime it needs, and the few moves every chain test makes.
    struct ChainFixture
    {
        // Must stay ahead of the processor: members are built in declaration order and destroyed
        // in reverse, so JUCE is up for the processor's whole life.
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        TEVRAudioProcessor processor;

        void setRaw (const char* id, float value) { ProcessorHarness::setRaw (processor, id, value); }
        float raw (const char* id) const { return ProcessorHarness::getRaw (processor, id); }

        // Keeps the offline flag the test set.
        void prepare (double rate, int blockSize, int channels = 2)
        {
            ProcessorHarness::prepare (processor, channels, rate, blockSize, processor.isNonRealtime());
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
    };

    // Deterministic test signals.
    namespace Signals
    {
        // A decaying, slightly detuned chord with noise: guitar-like, reaches every band.
        inline void guitarLike (juce::AudioBuffer<float>& buffer, double rate, int offset = 0, float level = 0.5f)
        {
            // Seeding from the offset makes a block repeatable on its own. The + 1 keeps offsets 0
            // and 1 apart, since this engine turns a seed of 0 into 1.
            std::minstd_rand random ((unsigned) (offset + 1));
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (double) (offset + i) / rate;
                const auto envelope = std::exp (-3.0 * std::fmod (t, 0.7));
                const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * 82.4 * t) +
                                  0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 123.5 * t) +
                                  0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 164.9 * t + 0.3);
                // The three partials sum to at most 1 + 0.6 + 0.4 = 2, so halving keeps the tone
                // within level; noise adds up to 0.01.
                const auto value = (float) (level * envelope * tone / 2.0) + 0.01f * noise (random);

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, channel == 0 ? value : -0.3f * value);
            }
        }

        inline void noise (juce::AudioBuffer<float>& buffer, unsigned seed, float amplitude = 1.0f)
        {
            std::minstd_rand random (seed);
            std::uniform_real_distribution<float> dist (-amplitude, amplitude);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, dist (random));
        }

        inline void sine (juce::AudioBuffer<float>& buffer, double hz, double rate, float amplitude, int offset = 0)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i,
                                      (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz *
                                                                     (offset + i) / rate)));
        }
    } // namespace Signals

    // Bit-for-bit comparison of two buffers; returns the first differing position or -1.
    inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        // Comparing bytes tells -0.0f from 0.0f and accepts identical NaNs, where == would do the
        // opposite. The length comes from a, so b must be at least as long.
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return i;

        return -1;
    }
} // namespace tevr
