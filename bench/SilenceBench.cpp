#include "bench/BenchSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tevr;

namespace
{
    // Digital silence must not cost more than signal (a filter state drifting into denormals
    // would). Two instances side by side in one process, timed in alternation; the minimum of
    // several runs of each is the figure least disturbed by the rest of the machine.
    void silenceAgainstSignal (benchmark::State& state)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        constexpr int blocksPerRun = 2 * (int) sampleRate / blockSize;
        constexpr int runs = 9;
        const auto quality = static_cast<Quality> (state.range (0));
        const auto settings = BenchSetup::Settings::defaults;

        const auto guitar = BenchSetup::makeGuitarLikeSignal (sampleRate, 4.0);

        auto playing = BenchSetup::makeProcessor (sampleRate, blockSize, quality, settings);
        auto silent = BenchSetup::makeProcessor (sampleRate, blockSize, quality, settings);
        BenchSetup::BlockFeeder playingFeeder{guitar, blockSize};
        BenchSetup::BlockFeeder silentFeeder{std::vector<float> (guitar.size(), 0.0f), blockSize};

        // The silent instance has played before and rings out: its filter states decay towards
        // the smallest numbers, where a slow path would show.
        {
            BenchSetup::BlockFeeder primer{guitar, blockSize};

            for (int block = 0; block < blocksPerRun; ++block)
                primer.processNextBlock (*silent, settings);
        }

        const auto timeRun = [] (TEVRAudioProcessor& processor, BenchSetup::BlockFeeder& feeder)
        {
            const auto start = std::chrono::steady_clock::now();

            for (int block = 0; block < blocksPerRun; ++block)
                feeder.processNextBlock (processor, BenchSetup::Settings::defaults);

            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        };

        double fastestSilence = 1.0e9, fastestSignal = 1.0e9;

        for (auto _ : state)
        {
            for (int run = 0; run < runs; ++run)
            {
                fastestSignal = std::min (fastestSignal, timeRun (*playing, playingFeeder));
                fastestSilence = std::min (fastestSilence, timeRun (*silent, silentFeeder));
            }
        }

        state.counters["silence_over_signal"] = fastestSilence / fastestSignal;
        state.counters["signal_x_realtime"] = blocksPerRun * blockSize / sampleRate / fastestSignal;
        state.counters["silence_x_realtime"] = blocksPerRun * blockSize / sampleRate / fastestSilence;
    }
} // namespace

BENCHMARK (silenceAgainstSignal)->ArgName ("index")->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMillisecond);
