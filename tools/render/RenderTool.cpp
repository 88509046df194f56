/*
 * Runs the whole command, from the argument list to the exit code. runRenderTool answers the
 * purely informational flags first, then loads the user's sound into a reference processor, plans
 * the jobs and checks the targets, and only then writes files. The order matters: the parameters
 * must exist before settings and automation can be parsed against them, and the plan must stand
 * before the state or the dry phrase is written. Results go to the out stream, errors to err, and
 * a ToolError becomes one line and exit code 1.
 */
#include "tools/render/RenderTool.h"
#include "tools/render/ArgumentParser.h"
#include "render/AtomicFile.h"
#include "render/AudioFiles.h"
#include "tools/render/BatchRenderer.h"
#include "tools/render/DemoPhrase.h"
#include "render/FilePaths.h"
#include "tools/render/RenderJobs.h"
#include "render/StateFile.h"
#include "render/ToolError.h"

namespace tevr
{

    namespace
    {
        // Gathers the sound and the engine options from the command line. The parameters are only
        // used to parse the settings; nothing is applied to a processor until applySettings runs.
        RenderSettings readUserSettings (const RenderOptions& options, juce::AudioProcessorValueTreeState& parameters)
        {
            RenderSettings settings;
            settings.blockSize = options.blockSize;
            settings.compensateLatency = options.compensateLatency;

            if (options.stateFile.isNotEmpty())
                settings.state = StateFile::load (options.stateFile);

            for (const auto& text : options.parameterSettings)
                settings.parameters.push_back (parseParameterSetting (text, parameters));

            return settings;
        }

        void printDemoGuide (const RenderPlan& plan, std::ostream& out)
        {
            out << "\nThe demo: a synthetic dry guitar phrase ("
                << juce::String (plan.dryAudio->getNumSamples() / DemoPhrase::sampleRate, 1)
                << " s, 48 kHz, mono) rendered through TEV-R v1.1.\n"
                << "  " << displayName (*plan.dryOutput) << "  the dry phrase, as it goes in\n";

            // Jobs and settings are matched by index, as planDemo pushes one job for each setting
            // in the same order.
            for (size_t i = 0; i < plan.demoSettings.size(); ++i)
            {
                const auto& setting = plan.demoSettings[i];
                const auto& job = plan.jobs[i];
                out << "  " << displayName (job.output) << " (+ .png)  " << setting.name << ": " << setting.description
                    << "\n";

                if (!setting.parameters.isEmpty())
                    out << "      --set " << setting.parameters.joinIntoString (" --set ") << "\n";
            }

            out << "Files are in " << displayName (plan.dryOutput->getParentDirectory()) << "/\n";
        }
    } // namespace

    int runRenderTool (const juce::StringArray& arguments, ToolStreams streams, const std::atomic<bool>* cancel)
    {
        try
        {
            const auto options = parseArguments (arguments);

            // These flags return before a processor is built or a file is looked at, so they work
            // even beside a missing input. When several are given, the first one tested here wins.
            if (options.showHelp)
            {
                streams.out << getUsageText();
                return 0;
            }

            if (options.showVersion)
            {
                streams.out << getVersionText();
                return 0;
            }

            if (options.listPresets)
            {
                streams.out << getPresetListText();
                return 0;
            }

            if (options.listFormats)
            {
                streams.out << AudioFiles::describeReadableFormats();
                return 0;
            }

            // A processor holding the user's sound: it checks the --set options against the real
            // parameters, lists them, and writes --save-state.
            TEVRAudioProcessor reference;
            const auto settings = readUserSettings (options, reference.parameterState);
            // renderAudio applies settings with the same function, so the listed values and the
            // saved state start from the sound the renders use.
            applySettings (reference, settings);

            std::optional<juce::File> stateTarget;

            // Resolved and checked now, though written much later, so that an unwritable path is
            // reported before any rendering starts.
            if (options.saveStateFile.isNotEmpty())
            {
                stateTarget = resolvePath (options.saveStateFile);
                AtomicFile::checkWritable (*stateTarget, options.overwrite);
            }

            const auto automation = options.automationFile.isNotEmpty()
                                        ? Automation::load (options.automationFile, reference.parameterState)
                                        : std::vector<AutomationRow>{};
            const auto plan = planRenders (options, settings, automation, reference.parameterState);

            if (stateTarget.has_value())
            {
                // The state file isn't part of the plan, so planRenders can't compare it with the
                // jobs. File keys are used, as in OutputRegister, because one file can be reached
                // by different paths.
                const auto stateKey = fileKey (*stateTarget);

                for (const auto& job : plan.jobs)
                {
                    if (job.input.has_value() && fileKey (job.input->file) == stateKey)
                        throw ToolError (options.saveStateFile, "is an input; inputs are never overwritten");

                    if (fileKey (job.output) == stateKey || (job.plot.has_value() && fileKey (*job.plot) == stateKey))
                        throw ToolError (options.saveStateFile, "is also a render output");
                }
            }

            // Everything is checked: from here on files are written.
            if (options.listParameters)
                streams.out << describeParameters (reference.parameterState);

            if (stateTarget.has_value())
            {
                // Taken after applySettings, so the blob holds the loaded state file with the
                // --set values on top of it.
                juce::MemoryBlock blob;
                reference.getStateInformation (blob);
                AtomicFile::writeData (*stateTarget, options.overwrite, blob);
                streams.out << "Saved the state to " << displayName (*stateTarget) << "\n";
            }

            // Only planDemo fills dryOutput, so this is skipped when input files are rendered.
            if (plan.dryOutput.has_value())
                AudioFiles::writeWav (*plan.dryOutput, *plan.dryAudio, DemoPhrase::sampleRate, options.format,
                                      options.overwrite);

            // A run that only listed parameters or saved the state ends here, successfully.
            if (plan.jobs.empty())
                return 0;

            BatchOptions batch;
            batch.format = options.format;
            batch.overwrite = options.overwrite;
            batch.threads = options.jobs;
            batch.showProgress = streams.errIsTerminal;

            const auto result = runBatch (plan.jobs, batch, streams.err, cancel);

            // Summaries are printed before the outcome is judged, so a batch that failed in part
            // still shows the summaries it returned.
            for (const auto& summary : result.summaries)
                streams.out << formatSummary (summary) << "\n";

            for (const auto& error : result.errors)
                streams.err << error << "\n";

            // Tested before the errors, so an interrupted run returns 130 even if some jobs had
            // failed. By shell convention that is 128 plus 2, the number of SIGINT.
            if (result.cancelled)
            {
                streams.err << "tevr-render: interrupted; unfinished files were removed\n";
                return 130;
            }

            if (!result.errors.isEmpty())
                return 1;

            // The guide describes finished files, so it is printed only when the batch was neither
            // cancelled nor had errors.
            if (plan.dryOutput.has_value())
                printDemoGuide (plan, streams.out);

            return 0;
        }
        catch (const ToolError& error)
        {
            streams.err << error.getLine() << "\n";
            return 1;
        }
    }
} // namespace tevr
