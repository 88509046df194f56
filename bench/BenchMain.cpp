#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

// Google Benchmark's own main, with the framework up for the whole run: the parameter tree of
// every instance runs a timer.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
