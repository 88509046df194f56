/*
 * Measures how much faster than real time the processor runs, for three parameter settings across
 * host rates, block sizes and qualities. Each case builds its own processor and feeder, warms them
 * up untimed, then times one block per iteration.
 */
#include "bench/BenchSetup.h"

#include <benchmark/benchmark.h>

using namespace tevr;

namespace
{
    // Counter "x_realtime": seconds of audio processed per second of one core's time.
    void processAtRealtime (benchmark::State& state, BenchSetup::Settings settings)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);
        // The cast is unchecked, so the index list in applyCases must hold valid Quality values.
        const auto quality = static_cast<Quality> (state.range (2));

        auto processor = BenchSetup::makeProcessor (sampleRate, blockSize, quality, settings);
        BenchSetup::BlockFeeder feeder{BenchSetup::makeGuitarLikeSignal (sampleRate, 4.0), blockSize};

        // Past the fade-in after construction, into the steady state a session runs in.
        for (int block = 0; block < (int) (sampleRate / blockSize); ++block)
            feeder.processNextBlock (*processor, settings);

        for (auto _ : state)
            feeder.processNextBlock (*processor, settings);

        // The rate flag divides by elapsed time: 1000 blocks of 256 at 48000 Hz are 5.33 s of
        // audio, so 0.1 s of work reports about 53.
        state.counters["x_realtime"] =
            benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
    }

    void applyCases (benchmark::internal::Benchmark* bench)
    {
        // The order of the lists must match the state.range indices; their product is 27 cases per
        // setting.
        bench->ArgNames ({"rate", "block", "index"})->ArgsProduct ({{44100, 48000, 96000}, {64, 256, 512}, {0, 1, 2}});
    }
} // namespace

BENCHMARK_CAPTURE (processAtRealtime, defaults, BenchSetup::Settings::defaults)->Apply (applyCases);
BENCHMARK_CAPTURE (processAtRealtime, xStageOn, BenchSetup::Settings::xStageOn)->Apply (applyCases);
BENCHMARK_CAPTURE (processAtRealtime, automated, BenchSetup::Settings::automated)->Apply (applyCases);
