// Processes a fixed number of blocks and exits: run under callgrind twice with different block
// counts, the difference of the two instruction totals is the steady-state cost of processing.
//
// usage: tevr-bench-ir <index 0|1|2> <x-stage 0|1> <blocks>
#include "BenchSetup.h"

#include <cstdlib>
#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: tevr-bench-ir <oversampling index 0|1|2> <x stage 0|1> <blocks>\n";
        return 2;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    const auto index = std::atoi (argv[1]);
    const auto settings = std::atoi (argv[2]) != 0 ? BenchSetup::Settings::xStageOn : BenchSetup::Settings::defaults;
    const auto blocks = std::atoi (argv[3]);

    if (index < 0 || index > 2 || blocks < 0)
    {
        std::cerr << "tevr-bench-ir: index must be 0, 1 or 2 and blocks not negative\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    auto processor = BenchSetup::makeProcessor (sampleRate, blockSize, index, settings);
    BenchSetup::BlockFeeder feeder{BenchSetup::makeGuitarLikeSignal (sampleRate, 4.0), blockSize};

    for (int block = 0; block < blocks; ++block)
        feeder.processNextBlock (*processor, settings);

    return 0;
}
