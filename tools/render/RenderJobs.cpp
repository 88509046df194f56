/*
 * Turns the parsed options into a RenderPlan, a list of jobs whose targets have been checked
 * before any audio is rendered. planRenders either hands over to planDemo, which builds jobs
 * around a synthesised phrase, or probes the inputs and builds one job for each. Both paths pass
 * their targets through an OutputRegister, which refuses inputs, duplicates and files that may not
 * be written. Problems found here are thrown as ToolError, so a bad argument stops the run while
 * the disk is still untouched.
 */
#include "tools/render/RenderJobs.h"
#include "render/AtomicFile.h"
#include "tools/render/DemoPhrase.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include <set>

namespace tevr
{

    namespace
    {
        // A folder when it is one, ends with a separator, or is a new name without an extension.
        bool namesFolder (const juce::String& path)
        {
            // So "out/" and a new name "takes" count as folders, while "take.wav" counts as a file
            // unless a folder of that name exists. An existing file without an extension stays a
            // file.
            const auto file = resolvePath (path);

            return path.endsWithChar ('/') || path.endsWithChar (juce::File::getSeparatorChar()) ||
                   file.isDirectory() || (!file.exists() && file.getFileExtension().isEmpty());
        }

        void checkFolder (const juce::String& argument, const juce::File& folder)
        {
            if (folder.existsAsFile())
                throw ToolError (argument, "is a file, but a folder is needed here");

            if (const auto problem = AtomicFile::findFolderProblem (folder); problem.isNotEmpty())
                throw ToolError (argument, problem);
        }

        // Where one input's file goes: into the folder under the input's name, or the file named.
        juce::File targetFor (const juce::String& argument, const juce::String& path, bool asFolder,
                              const juce::String& stem, const juce::String& extension)
        {
            // In folder mode the name is built from the stem, so "guitar.aiff" rendered into "out"
            // becomes "out/guitar.wav". In file mode the stem is ignored and the path must already
            // carry the extension.
            if (asFolder)
            {
                const auto folder = resolvePath (path);
                checkFolder (argument, folder);
                return folder.getChildFile (stem + extension);
            }

            const auto file = resolvePath (path);

            if (!file.hasFileExtension (extension))
                throw ToolError (argument, "the output must be a " + extension + " file (or a folder)");

            return file;
        }

        // Collects the targets of one plan and throws on the first that can't be used. One
        // instance must see all jobs, since a clash can lie between two jobs or between two kinds
        // of output.
        class OutputRegister
        {
        public:
            OutputRegister (std::set<juce::String> inputsToKeep, bool overwriteAllowed)
                : inputs (std::move (inputsToKeep))
                , overwrite (overwriteAllowed)
            {
            }

            // Compared as files, not names: an output that is a link to an input, or the input under
            // another name, is still the input.
            void add (const juce::File& target)
            {
                const auto key = fileKey (target);

                if (inputs.count (key) > 0)
                    throw ToolError (displayName (target), "is an input; inputs are never overwritten");

                // insert reports false for a key already present. Inputs "a/take.wav" and
                // "b/take.wav" going into one folder both give "take.wav", and the second one ends
                // here.
                if (!outputs.insert (key).second)
                    throw ToolError (displayName (target), "would be written twice (two inputs with the same name?)");

                AtomicFile::checkWritable (target, overwrite);
            }

        private:
            const std::set<juce::String> inputs;
            const bool overwrite;
            std::set<juce::String> outputs;
        };

        // Plans the demo: the dry phrase plus a WAV and a plot for each setting. The jobs are
        // pushed in the order of plan.demoSettings, and printDemoGuide relies on that by reading
        // both lists with the same index.
        RenderPlan planDemo (const RenderOptions& options, const RenderSettings& userSettings,
                             const std::vector<AutomationRow>& automation,
                             juce::AudioProcessorValueTreeState& parameters)
        {
            const auto folderArgument = options.output.isNotEmpty() ? options.output : juce::String (defaultDemoFolder);
            const auto folder = resolvePath (folderArgument);
            checkFolder ("-o " + folderArgument, folder);

            RenderPlan plan;
            // There are no input files to protect here, so the set of inputs is empty.
            OutputRegister outputs ({}, options.overwrite);

            // The phrase is synthesised once and shared as const by the plan and its jobs, so more
            // settings don't mean more copies of the audio.
            const auto phrase = std::make_shared<const juce::AudioBuffer<float>> (DemoPhrase::synthesise());
            plan.dryAudio = phrase;
            plan.dryOutput = folder.getChildFile ("demo-dry.wav");
            outputs.add (*plan.dryOutput);

            // A sound given on the command line is auditioned on its own; otherwise the named ones.
            const auto userSound =
                userSettings.state.getSize() > 0 || !userSettings.parameters.empty() || !automation.empty();

            // The custom entry carries no parameters of its own, because the user's sound already
            // reaches the job through the copy of userSettings. It gives a single job, writing
            // "demo-custom.wav" and "demo-custom.png".
            if (userSound)
                plan.demoSettings.push_back ({"custom", "the sound given with --state and --set", {}});
            else
                plan.demoSettings = getDemoSettings();

            for (const auto& demo : plan.demoSettings)
            {
                RenderJob job;
                job.name = "demo phrase (" + demo.name + ")";
                job.audio = phrase;
                job.sampleRate = DemoPhrase::sampleRate;
                job.numSamples = phrase->getNumSamples();
                job.settings = RenderSettings{userSettings}; // see planRenders

                // The named settings are used only when the user gave no parameters, so this list
                // starts out empty and ends up holding just the demo's own.
                for (const auto& text : demo.parameters)
                    job.settings.parameters.push_back (parseParameterSetting (text, parameters));

                job.settings.automation = Automation::toEvents (automation, job.sampleRate);

                job.output = folder.getChildFile ("demo-" + demo.name + ".wav");
                job.plot = folder.getChildFile ("demo-" + demo.name + ".png");
                outputs.add (job.output);
                outputs.add (*job.plot);
                plan.jobs.push_back (std::move (job));
            }

            return plan;
        }
    } // namespace

    RenderPlan planRenders (const RenderOptions& options, const RenderSettings& userSettings,
                            const std::vector<AutomationRow>& automation,
                            juce::AudioProcessorValueTreeState& parameters)
    {
        // Tested before the demo branch, which would otherwise take a run without inputs and
        // ignore the trace path.
        if (options.tracePath.isNotEmpty() && options.inputs.isEmpty())
            throw ToolError ("--trace " + options.tracePath, "traces the render of input files; give them");

        if (options.rendersDemo())
            return planDemo (options, userSettings, automation, parameters);

        RenderPlan plan;

        // Reached when the tool was asked only to list parameters or save the state. The empty
        // plan lets the caller do that and finish without rendering.
        if (options.inputs.isEmpty())
            return plan;

        std::vector<AudioFiles::InputInfo> inputs;
        // The keys of all inputs are gathered before the first target is checked, so the output of
        // one job can't replace the input of a later one.
        std::set<juce::String> inputPaths;

        for (const auto& path : options.inputs)
        {
            inputs.push_back (AudioFiles::probe (path));
            inputPaths.insert (fileKey (inputs.back().file));
        }

        // Several inputs can't share one file, so they force folder mode for the audio, plot and
        // trace paths, whatever the path looks like. A path that is already a file is then
        // refused, with a message that gives this reason.
        const auto several = inputs.size() > 1;
        const auto outputArgument = "-o " + options.output;
        const auto outputAsFolder = several || namesFolder (options.output);

        if (several && resolvePath (options.output).existsAsFile())
            throw ToolError (outputArgument, "is a file; several inputs render into a folder");

        const auto plotArgument = "--plot " + options.plotPath;
        const auto plotAsFolder = several || (options.plotPath.isNotEmpty() && namesFolder (options.plotPath));

        if (several && options.plotPath.isNotEmpty() && resolvePath (options.plotPath).existsAsFile())
            throw ToolError (plotArgument, "is a file; with several inputs --plot names a folder");

        const auto traceArgument = "--trace " + options.tracePath;
        const auto traceAsFolder = several || (options.tracePath.isNotEmpty() && namesFolder (options.tracePath));

        if (several && options.tracePath.isNotEmpty() && resolvePath (options.tracePath).existsAsFile())
            throw ToolError (traceArgument, "is a file; with several inputs --trace names a folder");

        // A trace may have either of two extensions, which targetFor can't express, so a single
        // trace file is checked here and its path is used directly below.
        if (options.tracePath.isNotEmpty() && !traceAsFolder)
        {
            const auto file = resolvePath (options.tracePath);

            if (!file.hasFileExtension (".csv") && !file.hasFileExtension (".wav"))
                throw ToolError (traceArgument, "the trace must be a .csv or .wav file (or a folder)");
        }

        OutputRegister outputs (inputPaths, options.overwrite);

        for (auto& input : inputs)
        {
            RenderJob job;
            job.name = input.shownName;
            job.sampleRate = input.sampleRate;
            job.numSamples = input.numSamples;
            // Copied by construction, not assignment: JUCE's MemoryBlock assignment hands memcpy null
            // pointers when the blob is empty, which the sanitizer run reports as undefined behaviour.
            job.settings = RenderSettings{userSettings};
            // The rows are converted for each job separately, because inputs in one run may differ
            // in sample rate.
            job.settings.automation = Automation::toEvents (automation, job.sampleRate);

            const auto stem = input.file.getFileNameWithoutExtension();
            job.output = targetFor (outputArgument, options.output, outputAsFolder, stem, ".wav");
            outputs.add (job.output);

            if (options.plotPath.isNotEmpty())
            {
                job.plot = targetFor (plotArgument, options.plotPath, plotAsFolder, stem, ".png");
                outputs.add (*job.plot);
            }

            if (options.tracePath.isNotEmpty())
            {
                // In a folder the trace is a CSV with a double ending: "guitar.wav" gives
                // "guitar.trace.csv".
                job.trace = traceAsFolder ? targetFor (traceArgument, options.tracePath, true, stem + ".trace", ".csv")
                                          : resolvePath (options.tracePath);
                outputs.add (*job.trace);
            }

            // The input is moved last, since the name, rate, length and stem above are read from
            // it.
            job.input = std::move (input);
            plan.jobs.push_back (std::move (job));
        }

        return plan;
    }
} // namespace tevr
