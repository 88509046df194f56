// The C++ side of python/bench/overhead.py: the same engine calls tevr.Amp.process makes, timed
// without Python, on the same signal sizes. Prints one line per case: name, microseconds per call.
#include "python/AmpEngine.h"

#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>

using namespace tevr;

namespace
{
    // The same signal on each run, because the random seed is fixed. The sine advances 0.0144
    // radians per sample, about 110 Hz at 48 kHz, and the noise stays within 0.005 either side.
    // The generator runs on across channels, so their noise differs.
    juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        juce::Random random (1);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i,
                                  0.3f * std::sin ((float) i * 0.0144f) + 0.01f * (random.nextFloat() - 0.5f));

        return buffer;
    }

    // Counts the processor time of all the process's threads and leaves out time spent waiting. 2
    // s and 500000 ns give 2000500.
    double cpuMicroseconds()
    {
        timespec now{};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1.0e6 + (double) now.tv_nsec * 1.0e-3;
    }

    // CPU time, the best of several rounds: other work on the machine only ever adds time.
    template<typename Call> double microsecondsPerCall (int repeats, Call&& call)
    {
        call(); // warm up
        // Starts at the largest double so that the first round replaces it. With 20000 repeats,
        // call runs 140001 times, warm-up included.
        auto best = std::numeric_limits<double>::max();

        for (int round = 0; round < 7; ++round)
        {
            const auto start = cpuMicroseconds();

            for (int i = 0; i < repeats; ++i)
                call();

            best = std::min (best, (cpuMicroseconds() - start) / repeats);
        }

        return best;
    }
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double rate = 48000.0;

    for (const char* quality : {"none", "renderHQ"})
    {
        AmpEngine engine (rate);

        // Wrapped in a juce::String because == on two C strings would compare pointers.
        if (juce::String (quality) == "renderHQ")
            engine.set (engine.parse ("renderHQ", "true"));

        const auto small = makeSignal (2, 256);
        const auto tenSeconds = makeSignal (2, (int) (10 * rate));

        std::cout << quality << " stream-256 "
                  << microsecondsPerCall (20000, [&] { engine.processChunk (small, rate, true); }) << "\n";
        // Drops the stream that the processChunk calls used before the whole-signal cases start.
        engine.resetStream();

        std::cout << quality << " whole-256 "
                  << microsecondsPerCall (300,
                                          [&]
                                          {
                                              // processWhole changes its buffer, so each call gets
                                              // a new copy. The time for copying is part of the
                                              // result.
                                              auto copy = small;
                                              engine.processWhole (copy, rate, true);
                                          })
                  << "\n";

        std::cout << quality << " whole-10s "
                  << microsecondsPerCall (2,
                                          [&]
                                          {
                                              auto copy = tenSeconds;
                                              engine.processWhole (copy, rate, true);
                                          })
                  << "\n";
    }

    return 0;
}
