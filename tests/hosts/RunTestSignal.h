#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/HostTestSignal.h"

namespace tevr
{

    namespace HostTestSignal
    {
        // Runs numSamples of input (sampleAt (channel, index)) through a prepared processor in
        // host-sized blocks, as a host would.
        template<typename SampleAt>
        juce::AudioBuffer<float> processInBlocks (juce::AudioProcessor& processor, int channels, SampleAt sampleAt)
        {
            juce::AudioBuffer<float> output (channels, numSamples);
            juce::AudioBuffer<float> block (channels, blockSize);
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, sampleAt (c, b * blockSize + i));

                processor.processBlock (block, midi);

                for (int c = 0; c < channels; ++c)
                    output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
            }

            return output;
        }

        // Prepares the processor (plug-in or hosted instance alike), calls afterPrepare (where a
        // host's parameter changes arrive, as in a DAW's playback) and runs the whole test input
        // through it.
        template<typename AfterPrepare>
        juce::AudioBuffer<float> run (juce::AudioProcessor& processor, AfterPrepare&& afterPrepare)
        {
            processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            afterPrepare();
            auto output = processInBlocks (processor, numChannels, input);
            processor.releaseResources();
            return output;
        }

        inline juce::AudioBuffer<float> run (juce::AudioProcessor& processor)
        {
            return run (processor, [] {});
        }
    } // namespace HostTestSignal
} // namespace tevr
