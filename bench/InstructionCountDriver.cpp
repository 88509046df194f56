// Processes a fixed number of blocks and exits: run under callgrind twice with different block
// counts, the difference of the two instruction totals is the steady-state cost of processing.
//
// usage: tevr-bench-ir <quality> <x-stage 0|1> <blocks>
//        tevr-bench-ir --qualities      prints the quality names, one a line
#include "BenchSetup.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

int main (int argc, char* argv[])
{
    if (argc == 2 && std::string_view (argv[1]) == "--qualities")
    {
        for (auto quality : allQualities)
            std::cout << nameOf (quality) << "\n";

        return 0;
    }

    if (argc != 4)
    {
        std::cerr << "usage: tevr-bench-ir <quality> <x stage 0|1> <blocks>, or tevr-bench-ir --qualities\n";
        return 2;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto quality = qualityNamed (argv[1]);
    const auto settings = std::atoi (argv[2]) != 0 ? BenchSetup::Settings::xStageOn : BenchSetup::Settings::defaults;
    const auto blocks = std::atoi (argv[3]);

    if (!quality.has_value() || blocks < 0)
    {
        std::cerr << "tevr-bench-ir: unknown quality (see --qualities) or negative block count\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    auto processor = BenchSetup::makeProcessor (sampleRate, blockSize, *quality, settings);
    BenchSetup::BlockFeeder feeder{BenchSetup::makeGuitarLikeSignal (sampleRate, 4.0), blockSize};

    for (int block = 0; block < blocks; ++block)
        feeder.processNextBlock (*processor, settings);

    return 0;
}
