#include "tools/render/ArgumentParser.h"
#include "processor/FactoryPresets.h"
#include "render/ToolError.h"

namespace tevr
{

    namespace
    {
        constexpr int maxBlockSize = 65536;

        int parseCount (const juce::String& option, const juce::String& text, int minimum, int maximum)
        {
            const auto trimmed = text.trim();

            if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
                throw ToolError (option + " " + text, "expected a whole number");

            const auto value = trimmed.getLargeIntValue();

            if (trimmed.length() > 9 || value < minimum || value > maximum)
                throw ToolError (option + " " + text,
                                 "must be between " + juce::String (minimum) + " and " + juce::String (maximum));

            return (int) value;
        }

        SampleFormat parseFormat (const juce::String& text)
        {
            if (text.equalsIgnoreCase ("int24") || text == "24")
                return SampleFormat::int24;

            if (text.equalsIgnoreCase ("float32") || text.equalsIgnoreCase ("float"))
                return SampleFormat::float32;

            throw ToolError ("--format " + text, "expected int24 or float32");
        }

        bool takesValue (const juce::String& option)
        {
            return juce::StringArray{"-o",       "--output", "--set",  "--state",  "--save-state", "--plot",
                                     "--format", "--block",  "--jobs", "--preset", "--automation", "--trace"}
                .contains (option);
        }
    } // namespace

    RenderOptions parseArguments (const juce::StringArray& arguments)
    {
        RenderOptions options;
        bool optionsEnded = false;

        for (int i = 0; i < arguments.size(); ++i)
        {
            auto argument = arguments[i];

            if (optionsEnded || !argument.startsWith ("-") || argument == "-")
            {
                options.inputs.add (argument);
                continue;
            }

            if (argument == "--")
            {
                optionsEnded = true;
                continue;
            }

            juce::String value;
            bool hasValue = false;

            if (argument.startsWith ("--") && argument.containsChar ('='))
            {
                value = argument.fromFirstOccurrenceOf ("=", false, false);
                argument = argument.upToFirstOccurrenceOf ("=", false, false);
                hasValue = true;
            }

            if (takesValue (argument))
            {
                if (!hasValue)
                {
                    if (i + 1 >= arguments.size())
                        throw ToolError (argument, "needs a value");

                    value = arguments[++i];
                }

                if (value.isEmpty())
                    throw ToolError (argument, "needs a value");
            }
            else if (hasValue)
            {
                throw ToolError (argument, "takes no value");
            }

            if (argument == "-o" || argument == "--output")
            {
                if (options.output.isNotEmpty())
                    throw ToolError (argument + " " + value, "only one output can be given");

                options.output = value;
            }
            else if (argument == "--set")
                options.parameterSettings.add (value);
            else if (argument == "--preset")
            {
                const auto* preset = FactoryPresets::find (value);

                if (preset == nullptr)
                    throw ToolError (argument + " " + value, "unknown preset (see tevr-render --list-presets)");

                // A preset is all of its --set options, in place: later --set options change it.
                options.parameterSettings.addArray (FactoryPresets::getSettings (*preset));
            }
            else if (argument == "--list-presets")
                options.listPresets = true;
            else if (argument == "--list-formats")
                options.listFormats = true;
            else if (argument == "--state")
                options.stateFile = value;
            else if (argument == "--automation")
            {
                if (options.automationFile.isNotEmpty())
                    throw ToolError (argument + " " + value, "only one automation file can be given");

                options.automationFile = value;
            }
            else if (argument == "--save-state")
                options.saveStateFile = value;
            else if (argument == "--plot")
                options.plotPath = value;
            else if (argument == "--trace")
                options.tracePath = value;
            else if (argument == "--format")
                options.format = parseFormat (value);
            else if (argument == "--block")
                options.blockSize = parseCount (argument, value, 1, maxBlockSize);
            else if (argument == "--jobs")
                options.jobs = parseCount (argument, value, 1, 256);
            else if (argument == "--no-latency-compensation")
                options.compensateLatency = false;
            else if (argument == "--overwrite")
                options.overwrite = true;
            else if (argument == "--list-params")
                options.listParameters = true;
            else if (argument == "-h" || argument == "--help")
                options.showHelp = true;
            else if (argument == "--version")
                options.showVersion = true;
            else
                throw ToolError (argument, "unknown option (see tevr-render --help)");
        }

        if (options.inputs.size() > 0 && options.output.isEmpty())
            throw ToolError ("-o", "no output given: add -o OUT.wav for one file, or -o FOLDER");

        return options;
    }

    juce::String getUsageText()
    {
        return R"(Usage:
  tevr-render IN... -o OUT [options]   render audio files through TEV-R v1.1
  tevr-render [-o FOLDER] [options]    no input: render the built-in demo phrase (into ./out)
  tevr-render --list-params [--state FILE] [--preset NAME] [--set ID=VALUE]...
  tevr-render --list-presets
  tevr-render --list-formats
  tevr-render --state FILE --set ID=VALUE... --save-state FILE

Inputs are WAV, AIFF, FLAC, W64, RF64, CAF, Ogg Vorbis, Opus or MP3 (see --list-formats), mono
or stereo, 22050 to 192000 Hz, recognised by their content. One input renders to the
file OUT (a .wav name) or into OUT when it is a folder (or a new name without extension);
several inputs render into the folder OUT, each as <name>.wav. Missing folders are created.
Outputs keep the input's sample rate and channel count.

Options:
  -o, --output PATH          output file or folder
  --set ID=VALUE             set a parameter (IDs: see --list-params); numbers are raw values,
                             mode also takes Thick/Normal/Open, switches on/off, true/false, yes/no
  --preset NAME              set every parameter as the factory preset NAME does (see
                             --list-presets); --set options after it change it
  --state FILE               load a saved plug-in state first (--set applies after it)
  --save-state FILE          write the resulting state (the plug-in's own format), to reuse with --state
  --automation FILE          move parameters during the render: a CSV of seconds,parameter,value
                             rows; a row is set before the first block that starts at or after
                             its time (rows at 0 s before the render starts)
  --format int24|float32     output sample format (default int24)
  --block N                  host block size in samples (default 512)
  --no-latency-compensation  keep the oversamplers' delay in the output
  --plot PATH                draw waveforms and spectra to PATH.png (a folder for several inputs)
  --trace PATH               write the parameter trace: per input frame, the value each automated
                             parameter (every parameter without --automation) had in the block
                             that frame was processed in; PATH.csv (a frame column, then one per
                             parameter) or PATH.wav (float32, a channel per parameter in the
                             column order of --list-params), or a folder for several inputs
                             (<name>.trace.csv)
  --jobs N                   files rendered at once (default: one per core)
  --overwrite                replace existing outputs
  --list-params              print the parameters with ranges, defaults and current values
  --list-presets             print the factory presets
  --list-formats             print the input formats this build reads
  -h, --help                 this text
  --version                  print the version
)";
    }

    juce::String getVersionText()
    {
        // GNU style: the program, the product it belongs to, and its version.
        return juce::String ("tevr-render (") + JucePlugin_Name + ") " + JucePlugin_VersionString + "\n";
    }

    juce::String getPresetListText()
    {
        juce::String text;
        text << juce::String ("--preset").paddedRight (' ', 18) << juce::String ("Name").paddedRight (' ', 18)
             << "Sound\n";

        for (const auto& preset : FactoryPresets::all)
            text << juce::String (preset.slug).paddedRight (' ', 18) << juce::String (preset.name).paddedRight (' ', 18)
                 << preset.description << "\n";

        return text;
    }
} // namespace tevr
