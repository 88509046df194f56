/*
 * Supplies repeatable test material from seeded generators: parameter moves, the saved states of
 * six differently set processors, and noise to process.
 */
#include "tests/realtime/ProcessorDriver.h"

namespace tevr
{

    namespace ProcessorDriver
    {
        void changeEveryParameter (TEVRAudioProcessor& processor, juce::Random& random)
        {
            for (auto* id : ParameterIDs::all)
                ProcessorHarness::setNormalised (processor, id, random.nextFloat());
        }

        std::vector<juce::MemoryBlock> makeStates()
        {
            std::vector<juce::MemoryBlock> states;
            juce::Random random{7};

            for (int i = 0; i < 6; ++i)
            {
                // A new donor for each state carries nothing over from the one before.
                TEVRAudioProcessor donor;
                changeEveryParameter (donor, random);

                // Both quality switches flip between consecutive states.
                ProcessorHarness::setNormalised (donor, ParameterIDs::hq, (float) (i % 2));
                // Over the six states hq runs 0, 1, 0, 1, 0, 1 and renderHQ runs 0, 0, 1, 1, 0, 0.
                ProcessorHarness::setNormalised (donor, ParameterIDs::renderHQ, (float) ((i / 2) % 2));

                states.emplace_back();
                donor.getStateInformation (states.back());
            }

            return states;
        }

        void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
        {
            // nextFloat lies in [0, 1), so samples lie in [-level, level): at level 0.5 a draw of
            // 0.75 gives 0.25.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));
        }
    } // namespace ProcessorDriver
} // namespace tevr
