// Prints the aliasing figure (aliased-to-harmonic energy in dB) at each oversampling setting.
#include "AliasingMeasurement.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main()
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const char* names[] = {"none", "HQ", "render HQ (offline)"};

    std::printf ("Aliasing: %.0f Hz sine at %.1f into the left input, %.0f Hz host rate, gain 10, master 10\n",
                 AliasingMeasurement::toneFrequency, (double) AliasingMeasurement::toneAmplitude,
                 AliasingMeasurement::sampleRate);
    std::printf ("%-6s %-22s %s\n", "index", "oversampling", "aliased/harmonic");

    for (int index = 0; index < 3; ++index)
    {
        const auto result = AliasingMeasurement::measure (index);
        std::printf ("%-6d %-22s %7.1f dB\n", index, names[index], result.aliasedToHarmonicDecibels());
    }

    return 0;
}
