// Processes a fixed number of blocks and exits: run under callgrind (or qemu's execution log on
// aarch64) twice with different block counts, the difference of the two instruction totals is the
// steady-state cost of processing.
//
// usage: tevr-bench-ir <quality> <x-stage 0|1> <blocks> [signal|silence|tail]
//        tevr-bench-ir --qualities      prints the quality names, one a line
// The input: the guitar-like signal (default); digital silence into an instance that never
// played; or silence after a second of signal, so that the counted blocks are its decaying tail.
#include "bench/BenchSetup.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

using namespace tevr;

int main (int argc, char* argv[])
{
    if (argc == 2 && std::string_view (argv[1]) == "--qualities")
    {
        for (auto quality : allQualities)
            std::cout << nameOf (quality) << "\n";

        return 0;
    }

    if (argc != 4 && argc != 5)
    {
        std::cerr << "usage: tevr-bench-ir <quality> <x stage 0|1> <blocks> [signal|silence|tail], or "
                     "tevr-bench-ir --qualities\n";
        return 2;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto quality = qualityNamed (argv[1]);
    const auto settings = std::atoi (argv[2]) != 0 ? BenchSetup::Settings::xStageOn : BenchSetup::Settings::defaults;
    const auto blocks = std::atoi (argv[3]);
    const std::string_view input = argc == 5 ? argv[4] : "signal";

    if (!quality.has_value() || blocks < 0 || (input != "signal" && input != "silence" && input != "tail"))
    {
        std::cerr << "tevr-bench-ir: unknown quality (see --qualities) or input, or negative block count\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    auto processor = BenchSetup::makeProcessor (sampleRate, blockSize, *quality, settings);
    const auto guitar = BenchSetup::makeGuitarLikeSignal (sampleRate, 4.0);

    if (input == "tail")
    {
        BenchSetup::BlockFeeder primer{guitar, blockSize};

        for (int block = 0; block < (int) sampleRate / blockSize; ++block)
            primer.processNextBlock (*processor, settings);
    }

    BenchSetup::BlockFeeder feeder{input == "signal" ? guitar : std::vector<float> (guitar.size(), 0.0f), blockSize};

    for (int block = 0; block < blocks; ++block)
        feeder.processNextBlock (*processor, settings);

    return 0;
}
