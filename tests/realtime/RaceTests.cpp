#include "tests/realtime/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tevr;

// Three threads as in a host: the audio thread processes blocks; an automation thread moves every
// parameter (quality switches included) and restores and saves states; the message thread runs
// the parameter tree's timer and, like a wrapper switching to an offline render, re-prepares the
// processor under the callback lock. Built with ThreadSanitizer this proves the hand-over to the
// audio thread race-free; in a normal build it is a stress test that must keep the output finite.
TEST (RealtimeSafety, AutomationStateRestoresAndProcessingRunConcurrently)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto states = ProcessorDriver::makeStates();

    for (const auto channels : {1, 2})
    {
        SCOPED_TRACE (juce::String (channels) + " channel(s)");

        constexpr int blockSize = 128;
        TEVRAudioProcessor processor;
        ProcessorHarness::prepare (processor, channels, 48000.0, blockSize, false);

        std::atomic<bool> stop{false};
        std::atomic<bool> outputFinite{true};
        std::atomic<int> blocksProcessed{0};

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (channels, 2 * blockSize);
                juce::MidiBuffer midi;
                juce::Random random{1};

                for (int block = 0; !stop; ++block)
                {
                    // Now and then a block longer than prepared, as some hosts send.
                    buffer.setSize (channels, block % 7 == 0 ? 2 * blockSize : blockSize, false, false, true);
                    ProcessorDriver::fillWithNoise (buffer, random, 1.0f);

                    {
                        const juce::ScopedLock lock (processor.getCallbackLock());
                        processor.processBlock (buffer, midi);
                    }

                    for (int channel = 0; channel < channels; ++channel)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            if (!std::isfinite (buffer.getSample (channel, i)))
                                outputFinite = false;

                    ++blocksProcessed;
                }
            });

        std::thread automation (
            [&]
            {
                juce::Random random{2};
                juce::MemoryBlock saved;

                for (int round = 0; !stop; ++round)
                {
                    ProcessorDriver::changeEveryParameter (processor, random);

                    for (auto* id : {ParameterIDs::hq, ParameterIDs::renderHQ})
                        ProcessorHarness::setNormalised (processor, id, (float) (round % 2));

                    if (round % 5 == 0)
                    {
                        const auto& state = states[(size_t) round % states.size()];
                        processor.setStateInformation (state.getData(), (int) state.getSize());
                        processor.getStateInformation (saved);
                    }

                    std::this_thread::sleep_for (std::chrono::microseconds (500));
                }
            });

        // The message thread: timers run inside the dispatch loop; every so often the "host"
        // switches between real-time and offline processing and prepares again.
        const auto end = juce::Time::getMillisecondCounter() + 1500;

        for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            if (round % 4 == 3)
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.setNonRealtime (!processor.isNonRealtime());
                processor.prepareToPlay (48000.0, blockSize);
            }
        }

        stop = true;
        audio.join();
        automation.join();

        EXPECT_TRUE (outputFinite.load());
        EXPECT_GT (blocksProcessed.load(), 100);
    }
}
