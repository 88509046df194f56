#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSignal.h"

namespace HostTestSignal
{
    // Prepares the processor (plug-in or hosted instance alike) and runs the whole test input
    // through it in host-sized blocks, as a host would.
    inline juce::AudioBuffer<float> run (juce::AudioProcessor& processor)
    {
        processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, input (c, b * blockSize + i));

            processor.processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
        }

        processor.releaseResources();
        return output;
    }
} // namespace HostTestSignal
