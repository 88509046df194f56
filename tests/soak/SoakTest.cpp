// A long, fast run of everything a host may do, at once: automation of every parameter, quality and
// offline switches, every block size, prepare and release cycles across sample rates, saves and
// restores from another thread, damaged states, and bursts of non-finite and full-scale input.
// Checked all along: finite, bounded output; zero allocations on the processing thread; every
// restore gives back exactly what was saved; a damaged state changes nothing; no growth of the
// resident memory once every rate has been through.
//
// SOAK_SECONDS sets the wall time (default 50); the run prints its length in audio hours.
#include "tests/realtime/AllocationCounter.h"
#include "tests/realtime/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>
#include <unistd.h>
#include "tests/support/StateBlob.h"

using namespace tevr;

namespace
{
    constexpr double sampleRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    constexpr int preparedSizes[] = {32, 256, 512, 1024};

    double soakSeconds()
    {
        if (const auto* text = std::getenv ("SOAK_SECONDS"))
            return std::max (1.0, std::atof (text));
        return 50.0;
    }

    // The largest output the tests allow: the power stage's bound, the ringing of the down-sampling
    // filters on clipped noise (BlockProcessingTests), at the highest output volume.
    const float outputLimit = 2.5f * (float) PowerStage::outputBound * (float) std::pow (10.0, 12.0 / 20.0);

    long residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * sysconf (_SC_PAGESIZE);
    }

    std::vector<juce::MemoryBlock> damagedStates()
    {
        juce::String deep;
        for (int i = 0; i < 5000; ++i)
            deep << "<a>";

        auto truncated = TestStateBlob::fromXml ("<Parameters><PARAM id=\"gain\" value=\"9\"/></Parameters>");
        truncated.setSize (truncated.getSize() / 2);

        return {TestStateBlob::fromXml ("<Parameters>" + deep + "</Parameters>"), truncated,
                TestStateBlob::fromXml ("<Parameters a=\"&#x"), juce::MemoryBlock ("VC2!", 4)};
    }

    juce::MemoryBlock save (TEVRAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    std::vector<float> rawValues (TEVRAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* id : ParameterIDs::all)
            values.push_back (processor.parameterState.getRawParameterValue (id)->load());
        return values;
    }

    // The host's other thread: saves and restores, each checked while automation holds still.
    // Automation happens on the processing thread between blocks; a check asks it to pause there
    // and waits until it has, so nothing moves a parameter between the restore and the save.
    class StateThread
    {
    public:
        explicit StateThread (TEVRAudioProcessor& p)
            : processor (p)
            , thread ([this] { run(); })
        {
        }

        ~StateThread()
        {
            stop = true;
            thread.join();
        }

        // Called by the processing thread at every block boundary: false while a check runs.
        bool mayAutomate()
        {
            const auto request = pauseRequest.load();

            if (request == 0)
                return true;

            pauseAcknowledged = request;
            return false;
        }

        std::atomic<int> restores{0}, mismatches{0}, damagedChanges{0};

    private:
        void run()
        {
            const auto states = ProcessorDriver::makeStates();
            const auto damaged = damagedStates();
            juce::Random random{17};

            for (int round = 1; !stop; ++round)
            {
                // A save in the middle of automation, restored later in the round.
                const auto saved = save (processor);

                if (!pauseProcessingAutomation (round))
                    return;

                // Back to the earlier save, then to a state of another instance: each saves as restored.
                for (const auto* state : {&saved, &states[(size_t) round % states.size()]})
                {
                    processor.setStateInformation (state->getData(), (int) state->getSize());
                    ++restores;

                    if (save (processor) != *state)
                        ++mismatches;
                }

                // Damaged states change nothing; a NaN value leaves its parameter as it is.
                const auto before = save (processor);
                const auto& bad = damaged[(size_t) round % damaged.size()];
                processor.setStateInformation (bad.getData(), (int) bad.getSize());

                if (save (processor) != before)
                    ++damagedChanges;

                const auto values = rawValues (processor);
                const auto nanState = TestStateBlob::fromXml ("<Parameters><PARAM id=\"" +
                                                              juce::String (ParameterIDs::all[(size_t) round % 13]) +
                                                              "\" value=\"nan\"/></Parameters>");
                processor.setStateInformation (nanState.getData(), (int) nanState.getSize());

                if (rawValues (processor) != values)
                    ++damagedChanges;

                pauseRequest = 0;
                std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (3000)));
            }
        }

        bool pauseProcessingAutomation (int round)
        {
            pauseRequest = round;

            while (pauseAcknowledged.load() != round)
            {
                if (stop)
                    return false;
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }

            return true;
        }

        TEVRAudioProcessor& processor;
        std::atomic<int> pauseRequest{0}, pauseAcknowledged{0};
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    enum class Input
    {
        music,
        fullScale,
        nonFinite
    };

    void fillInput (juce::AudioBuffer<float>& buffer, Input kind, juce::Random& random)
    {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        constexpr float inf = std::numeric_limits<float>::infinity();

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto noise = 2.0f * random.nextFloat() - 1.0f;

                switch (kind)
                {
                    case Input::music:
                        samples[i] = 0.3f * noise;
                        break;
                    case Input::fullScale:
                        samples[i] = noise < 0.0f ? -1.0f : 1.0f;
                        break;
                    case Input::nonFinite:
                    {
                        const float choices[] = {nan, inf, -inf, -nan, noise};
                        samples[i] = choices[random.nextInt (5)];
                        break;
                    }
                }
            }
        }
    }
} // namespace

TEST (Soak, EverythingAHostDoesAtOnceForAsLongAsAsked)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TEVRAudioProcessor processor;
    juce::Random random{2024};
    juce::MidiBuffer midi;

    const auto wallSeconds = soakSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };

    double audioSeconds = 0.0;
    long blocks = 0, badBlocks = 0, nonFiniteBursts = 0;
    float peak = 0.0f;
    long residentAfterFirstSweep = 0, residentPeakLater = 0;
    AllocationCounter::clear();

    {
        StateThread stateThread{processor};

        for (int cycle = 0; elapsed() < wallSeconds || cycle < (int) std::size (sampleRates); ++cycle)
        {
            const auto rate = sampleRates[(size_t) cycle % std::size (sampleRates)];
            const auto channels = 1 + random.nextInt (2);
            const auto prepared = preparedSizes[random.nextInt ((int) std::size (preparedSizes))];

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                ProcessorHarness::prepare (processor, channels, rate, prepared, random.nextBool());
            }

            // Storage for the longest block, made before the counting starts.
            juce::AudioBuffer<float> storage (channels, 3 * prepared + 7);
            const auto cycleEnd = elapsed() + 0.4;
            auto burstLeft = 0;

            while (elapsed() < cycleEnd)
            {
                const int sizes[] = {1, 1 + 2 * random.nextInt (prepared / 2), prepared, 3 * prepared + 7};
                const auto numSamples = sizes[random.nextInt (4)];
                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), channels, numSamples);

                if (burstLeft == 0 && random.nextInt (200) == 0)
                {
                    burstLeft = 1 + random.nextInt (4);
                    ++nonFiniteBursts;
                }

                const auto kind = burstLeft > 0              ? (--burstLeft, Input::nonFinite)
                                  : random.nextInt (50) == 0 ? Input::fullScale
                                                             : Input::music;
                fillInput (buffer, kind, random);

                {
                    AllocationCounter::ScopedCounting counting;

                    // Host automation between blocks: a few parameters, now and then the switches.
                    if (stateThread.mayAutomate())
                        for (int n = random.nextInt (4); --n >= 0;)
                            ProcessorHarness::setNormalised (processor, ParameterIDs::all[random.nextInt (13)],
                                                             random.nextFloat());

                    if (random.nextInt (500) == 0)
                        processor.setNonRealtime (!processor.isNonRealtime());

                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }

                bool bad = false;
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < numSamples; ++i)
                    {
                        const auto sample = buffer.getSample (c, i);
                        bad = bad || !std::isfinite (sample) || std::abs (sample) > outputLimit;
                        peak = std::max (peak, std::abs (sample));
                    }

                badBlocks += bad ? 1 : 0;
                audioSeconds += numSamples / rate;
                ++blocks;
            }

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.releaseResources();
            }

            // Resident memory: measured once every rate has been prepared, then watched.
            if (cycle == (int) std::size (sampleRates) - 1)
                residentAfterFirstSweep = residentBytes();
            else if (cycle >= (int) std::size (sampleRates))
                residentPeakLater = std::max (residentPeakLater, residentBytes());
        }

        EXPECT_GT (stateThread.restores.load(), 0);
        EXPECT_EQ (stateThread.mismatches.load(), 0) << "restored states that did not save as they were saved";
        EXPECT_EQ (stateThread.damagedChanges.load(), 0) << "damaged states that changed something";

        std::cout << "soak: " << elapsed() << " s wall, " << audioSeconds / 3600.0 << " audio hours, " << blocks
                  << " blocks, " << nonFiniteBursts << " non-finite bursts, " << stateThread.restores.load()
                  << " checked restores, peak " << peak << " (limit " << outputLimit << "), resident "
                  << residentAfterFirstSweep / 1024 << " KiB after the first sweep, at most "
                  << residentPeakLater / 1024 << " KiB later\n";
    }

    const auto counts = AllocationCounter::get();
    EXPECT_EQ (counts.allocations, 0u) << "allocations on the processing thread";
    EXPECT_EQ (counts.releases, 0u);
    EXPECT_EQ (badBlocks, 0) << "blocks with a non-finite or out-of-bounds sample";

    // Every allocation the chain makes is in prepare, and prepare at a rate already seen reuses the
    // same sizes: the resident set may not creep once every rate has been through.
    if (residentPeakLater > 0)
        EXPECT_LT (residentPeakLater - residentAfterFirstSweep, 8L << 20);
}
