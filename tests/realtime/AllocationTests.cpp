#include "tests/realtime/AllocationCounter.h"
#include "tests/realtime/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace tevr;

namespace
{
    // Stands in for the host's wrapper, which listens to the processor. The latency report at the
    // end of a block reaches it through setLatencySamples whenever the value changes: that
    // notification is the framework's, and this listener does no work of its own, so anything
    // counted during a block is the chain's doing or the notification's.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyNotifications;
        }

        std::atomic<int> latencyNotifications{0};
    };

    // Automation and state restores from another thread, as a host's UI or automation thread does.
    class BackgroundAutomation
    {
    public:
        BackgroundAutomation (TEVRAudioProcessor& p, const std::vector<juce::MemoryBlock>& s)
            : processor (p)
            , states (s)
            , thread ([this] { run(); })
        {
        }

        ~BackgroundAutomation()
        {
            stop = true;
            thread.join();
        }

    private:
        void run()
        {
            juce::Random random{11};

            for (int round = 0; !stop; ++round)
            {
                ProcessorDriver::changeEveryParameter (processor, random);

                if (round % 8 == 0)
                {
                    const auto& state = states[(size_t) round / 8 % states.size()];
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                }

                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        }

        TEVRAudioProcessor& processor;
        const std::vector<juce::MemoryBlock>& states;
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    constexpr int preparedBlockSize = 256;

    // Shorter and longer blocks than prepared: the longer ones run in chunks.
    constexpr int blockSizes[] = {preparedBlockSize, 64, 4 * preparedBlockSize, 1, 255};
} // namespace

TEST (RealtimeSafety, ProcessBlockNeverAllocatesWhileEveryParameterChanges)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto states = ProcessorDriver::makeStates();

    const struct
    {
        int channels;
        bool offline;
    } cases[] = {
        {1, false},
        {2, false},
        {1, true},
        {2, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channel(s), " + (c.offline ? "offline" : "real time"));

        TEVRAudioProcessor processor;
        HostListener host;
        processor.addListener (&host);

        ProcessorHarness::setNormalised (processor, ParameterIDs::renderHQ, 1.0f);
        ProcessorHarness::prepare (processor, c.channels, 48000.0, preparedBlockSize, c.offline);

        juce::AudioBuffer<float> storage (c.channels, 4 * preparedBlockSize);
        juce::MidiBuffer midi;
        juce::Random random{3};
        std::set<int> indicesSeen;

        AllocationCounter::clear();

        {
            BackgroundAutomation automation{processor, states};

            for (int block = 0; block < 1500; ++block)
            {
                // Between blocks, on the processing thread (host automation often arrives here).
                const auto* id = ParameterIDs::all[(size_t) block % std::size (ParameterIDs::all)];
                // The switches walk through all four combinations.
                const auto value = id == ParameterIDs::hq         ? (float) (block / 13 % 2)
                                   : id == ParameterIDs::renderHQ ? (float) (block / 26 % 2)
                                                                  : random.nextFloat();
                ProcessorHarness::setNormalised (processor, id, value);

                const auto numSamples = blockSizes[(size_t) block % std::size (blockSizes)];
                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), c.channels, numSamples);
                ProcessorDriver::fillWithNoise (buffer, random, 0.5f);

                {
                    AllocationCounter::ScopedCounting counting;
                    processor.processBlock (buffer, midi);
                }

                indicesSeen.insert ((int) processor.getQuality());
            }
        }

        processor.removeListener (&host);

        const auto counts = AllocationCounter::get();
        EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.releases, 0u);

        // The run must really have switched quality inside processBlock, latency report included.
        const auto expectedIndices = c.offline ? std::set<int>{0, 1, 2} : std::set<int>{0, 1};
        EXPECT_EQ (indicesSeen, expectedIndices);
        EXPECT_GT (host.latencyNotifications.load(), 0);
    }
}

TEST (RealtimeSafety, AutomationOnTheProcessingThreadNeverAllocates)
{
    // Hosts often deliver automation on the audio thread between blocks, so the listener
    // callback runs there too, quality and tone changes included.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TEVRAudioProcessor processor;
    ProcessorHarness::prepare (processor, 2, 44100.0, 128, false);

    juce::Random random{5};
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    AllocationCounter::clear();

    for (int round = 0; round < 50; ++round)
    {
        {
            AllocationCounter::ScopedCounting counting;

            for (auto* id : ParameterIDs::all)
                ProcessorHarness::setNormalised (processor, id, random.nextFloat());
        }

        ProcessorDriver::fillWithNoise (buffer, random, 0.5f);
        processor.processBlock (buffer, midi);
    }

    const auto counts = AllocationCounter::get();
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.releases, 0u);
}

TEST (RealtimeSafety, CounterSeesEveryKindOfAllocationOnItsOwnThreadOnly)
{
    // The proofs above are only as good as the counter: operator new, JUCE's malloc-based heap
    // blocks and releases must all register, and another thread's allocations must not.
    AllocationCounter::clear();

    {
        AllocationCounter::ScopedCounting counting;
        auto vector = std::make_unique<std::vector<double>> (64);
        juce::AudioBuffer<float> buffer (2, 64);
    }

    // The vector object and its storage through operator new, the buffer through malloc.
    const auto counts = AllocationCounter::get();
    EXPECT_EQ (counts.allocations, 3u);
    EXPECT_EQ (counts.releases, 3u);

    AllocationCounter::clear();
    std::thread ([] { std::vector<int> elsewhere (100); }).join();
    EXPECT_EQ (AllocationCounter::get().allocations, 0u);
}
