#include "tools/render/BatchRenderer.h"
#include "render/FileRender.h"
#include "render/ParameterTrace.h"
#include "render/FilePaths.h"
#include "tools/render/Plot.h"
#include "render/ToolError.h"

#include <thread>

namespace tevr
{

    namespace
    {
        struct JobOutcome
        {
            std::optional<FileSummary> summary;
            std::optional<Plot::Analysis> analysis;
            juce::String error;
            bool cancelled = false;
        };

        // Measures the input as it is read, before the processor works on it in place.
        class MeasuredReader : public AudioFiles::Reader
        {
        public:
            MeasuredReader (AudioFiles::Reader& readerToUse, Plot::SignalAnalyser* plotToFeed)
                : reader (readerToUse)
                , plot (plotToFeed)
            {
            }

            void read (juce::AudioBuffer<float>& block, int numSamples) override
            {
                reader.read (block, numSamples);
                levels.add (block, 0, numSamples);

                if (plot != nullptr)
                    plot->add (block.getReadPointer (0), numSamples);
            }

            void finish() override { reader.finish(); }

            LevelMeter levels;

        private:
            AudioFiles::Reader& reader;
            Plot::SignalAnalyser* const plot;
        };

        JobOutcome runJob (const RenderJob& job, const BatchOptions& options, std::atomic<juce::int64>& progress,
                           const std::atomic<bool>* cancel)
        {
            JobOutcome outcome;

            try
            {
                const auto reader =
                    job.audio != nullptr ? AudioFiles::openReader (*job.audio) : AudioFiles::openReader (*job.input);
                const auto numChannels = job.audio != nullptr ? job.audio->getNumChannels() : job.input->numChannels;

                std::unique_ptr<Plot::SignalAnalyser> inputPlot, outputPlot;

                if (job.plot.has_value())
                {
                    inputPlot = std::make_unique<Plot::SignalAnalyser> (job.numSamples);
                    outputPlot = std::make_unique<Plot::SignalAnalyser> (job.numSamples);
                }

                MeasuredReader input (*reader, inputPlot.get());
                LevelMeter outputLevels;

                const auto measure = [&] (const juce::AudioBuffer<float>& block, int start, int count)
                {
                    outputLevels.add (block, start, count);

                    if (outputPlot != nullptr)
                        outputPlot->add (block.getReadPointer (0, start), count);
                };

                // The automated parameters, or every one when nothing moves.
                std::optional<ParameterTrace> trace;

                if (job.trace.has_value())
                {
                    auto ids = ParameterTrace::automatedParameters (job.settings.automation);
                    trace.emplace (ids.empty() ? ParameterTrace::allParameters() : ids);
                }

                const auto stats = FileRender::toWav (
                    input, numChannels, job.numSamples, job.sampleRate, job.settings, job.output, options.format,
                    options.overwrite, measure, [&progress] (juce::int64 done) { progress = done; }, cancel,
                    trace.has_value() ? &*trace : nullptr);

                if (trace.has_value())
                    trace->write (*job.trace, job.sampleRate, options.overwrite);

                FileSummary summary;
                summary.inputName = job.name;
                summary.outputName = displayName (job.output);
                summary.sampleRate = job.sampleRate;
                summary.numChannels = numChannels;
                summary.numSamples = job.numSamples;
                summary.input = input.levels.getLevels();
                summary.output = outputLevels.getLevels();
                summary.latencySamples = stats.latencySamples;
                summary.latencyCompensated = job.settings.compensateLatency;
                summary.renderSeconds = stats.renderSeconds;
                summary.clippedInFormat = options.format == SampleFormat::int24 && summary.output.peak > 1.0f;

                if (inputPlot != nullptr)
                {
                    Plot::Analysis analysis;
                    analysis.title = "TEV-R v1.1: " + job.name;
                    analysis.sampleRate = job.sampleRate;
                    analysis.seconds = (double) job.numSamples / job.sampleRate;
                    inputPlot->finish (analysis.inputMin, analysis.inputMax, analysis.inputSpectrum);
                    outputPlot->finish (analysis.outputMin, analysis.outputMax, analysis.outputSpectrum);
                    outcome.analysis = std::move (analysis);
                }

                outcome.summary = summary;
            }
            catch (const ToolError& error)
            {
                outcome.error = error.getLine();
            }
            catch (const RenderCancelled&)
            {
                outcome.cancelled = true;
            }
            catch (const std::exception& error)
            {
                outcome.error = "tevr-render: " + job.name + ": " + error.what();
            }

            return outcome;
        }
    } // namespace

    BatchResult runBatch (const std::vector<RenderJob>& jobs, const BatchOptions& options, std::ostream& progressStream,
                          const std::atomic<bool>* cancel)
    {
        const auto numJobs = jobs.size();
        std::vector<JobOutcome> outcomes (numJobs);
        std::vector<std::atomic<juce::int64>> progress (numJobs);
        std::atomic<size_t> nextJob{0};
        std::atomic<int> jobsDone{0};

        for (auto& done : progress)
            done = 0;

        juce::int64 totalWork = 0;

        for (const auto& job : jobs)
            totalWork += job.numSamples;

        const auto cores = (int) juce::jmax (1u, std::thread::hardware_concurrency());
        const auto numThreads =
            (size_t) juce::jlimit (1, juce::jmax (1, (int) numJobs), options.threads > 0 ? options.threads : cores);

        std::vector<std::thread> workers;

        for (size_t t = 0; t < numThreads; ++t)
        {
            workers.emplace_back (
                [&]
                {
                    for (auto index = nextJob++; index < numJobs; index = nextJob++)
                    {
                        outcomes[index] = runJob (jobs[index], options, progress[index], cancel);
                        ++jobsDone;
                    }
                });
        }

        ProgressBar bar (progressStream, totalWork, options.showProgress);

        while (jobsDone.load() < (int) numJobs)
        {
            juce::int64 workDone = 0;

            for (const auto& done : progress)
                workDone += done.load();

            bar.show (workDone, jobsDone.load(), (int) numJobs);
            juce::Thread::sleep (100);
        }

        for (auto& worker : workers)
            worker.join();

        bar.clear();

        BatchResult result;

        for (size_t i = 0; i < numJobs; ++i)
        {
            auto& outcome = outcomes[i];
            result.cancelled = result.cancelled || outcome.cancelled;

            if (outcome.error.isNotEmpty())
                result.errors.add (outcome.error);

            if (!outcome.summary.has_value())
                continue;

            // Drawing needs fonts, so it happens here on the main thread rather than in the workers.
            if (outcome.analysis.has_value() && !result.cancelled)
            {
                try
                {
                    Plot::writePng (Plot::draw (*outcome.analysis), *jobs[i].plot, options.overwrite);
                }
                catch (const ToolError& error)
                {
                    result.errors.add (error.getLine());
                }
            }

            result.summaries.push_back (*outcome.summary);
        }

        return result;
    }
} // namespace tevr
