// Runs the processor directly on the fixed test input and writes its output (channel after
// channel, 32-bit floats) for the host tests to compare with.
#include "processor/PluginProcessor.h"
#include "tests/hosts/RunTestSignal.h"

using namespace tevr;

// Looks up the settings named by the first argument, applies them to a processor created here,
// runs the test signal through it and writes the samples to the second argument's path. Wrong
// usage or an unknown settings name returns 2 without touching the output file.
int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: tevr_direct_reference SETTINGS OUTPUT\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TEVRAudioProcessor processor;
    const juce::String settingsName (argv[1]);

    for (const auto& settings : HostTestSignal::settings)
    {
        if (settingsName != settings.name)
            continue;

        // The plain values are matched to parameters by index, so both must keep the same order; a
        // NaN leaves that parameter at its default.
        const auto& parameters = processor.getParameters();
        for (int index = 0; index < parameters.size(); ++index)
            if (!std::isnan (settings.plain[(size_t) index]))
                parameters[index]->setValueNotifyingHost (parameters[index]->getValueForText (
                    HostTestSignal::asText ((size_t) index, settings.plain[(size_t) index])));

        using namespace HostTestSignal;
        const auto output = run (processor);

        juce::FileOutputStream out{juce::File (argv[2])};
        // JUCE opens an existing file at its end, so without these two calls the output would be
        // appended to an earlier run's.
        out.setPosition (0);
        out.truncate();
        for (int c = 0; c < numChannels; ++c)
            out.write (output.getReadPointer (c), sizeof (float) * (size_t) numSamples);
        return out.getStatus().wasOk() ? 0 : 1;
    }

    std::fprintf (stderr, "tevr_direct_reference: unknown settings %s\n", argv[1]);
    return 2;
}
