// Prints the aliasing figure (aliased-to-harmonic energy in dB) at each oversampling setting.
#include "tools/aliasing/AliasingMeasurement.h"

#include <juce_events/juce_events.h>

#include <cstdio>

using namespace tevr;

// Measures each setting in turn and prints its row at once. The tone and rate in the heading
// follow the measurement's constants, but gain and master are fixed text that must be edited along
// with the levels set in the measurement.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    std::printf ("Aliasing: %.0f Hz sine at %.1f into the left input, %.0f Hz host rate, gain 10, master 10\n",
                 AliasingMeasurement::toneFrequency, (double) AliasingMeasurement::toneAmplitude,
                 AliasingMeasurement::sampleRate);
    std::printf ("%-10s %s\n", "quality", "aliased/harmonic");

    for (auto quality : allQualities)
    {
        const auto result = AliasingMeasurement::measure (quality);
        std::printf ("%-10s %7.1f dB\n", nameOf (quality), result.aliasedToHarmonicDecibels());
    }

    return 0;
}
