/*
 * Turns one input into a finished WAV file. render checks the input and output, converts the
 * automation rows at the input's rate and hands an open reader to toWav. toWav runs renderStream
 * inside an AtomicFile write, so blocks flow from the reader through the processor to the WAV
 * writer, and an exception on the way leaves nothing under the target's name.
 */
#include "render/FileRender.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

namespace tevr
{

    RenderStats FileRender::toWav (AudioFiles::Reader& input, int numChannels, juce::int64 numSamples,
                                   double sampleRate, const RenderSettings& settings, const juce::File& target,
                                   SampleFormat format, bool overwrite, const OutputSink& output,
                                   const std::function<void (juce::int64)>& onProgress, const std::atomic<bool>* cancel,
                                   ParameterTrace* trace)
    {
        RenderStats stats;

        AtomicFile::write (target, overwrite,
                           [&] (AtomicFile::PartialStream& stream)
                           {
                               AudioFiles::WavWriter writer (stream, sampleRate, numChannels, format);

                               // A failed write (a full disk) stops the render at once.
                               const auto write = [&] (const juce::AudioBuffer<float>& block, int start, int count)
                               {
                                   if (!writer.write (block, start, count))
                                       throw ToolError (
                                           displayName (target),
                                           "could not be written (" +
                                               (stream.failed() ? stream.getError() : juce::String ("writer failed")) +
                                               ")");

                                   // The sink gets a block once the writer has accepted it. An
                                   // empty std::function must not be called, hence the test.
                                   if (output)
                                       output (block, start, count);
                               };

                               stats = renderStream (input, numChannels, numSamples, sampleRate, settings, write,
                                                     onProgress, cancel, trace);
                               input.finish();

                               // renderStream last looks at the flag before it renders the tail,
                               // so a cancel that arrives during the tail is caught here, before
                               // the file is completed.
                               if (cancel != nullptr && cancel->load())
                                   throw RenderCancelled();

                               return writer.finish();
                           });

        return stats;
    }

    FileRender::Result FileRender::render (const Request& request, ParameterTrace* trace)
    {
        const auto info = AudioFiles::probe (request.input);

        if (!request.output.hasFileExtension (".wav"))
            throw ToolError (displayName (request.output), "the output must be a .wav file");

        if (fileKey (request.output) == fileKey (info.file))
            throw ToolError (displayName (request.output), "is an input; inputs are never overwritten");

        // Asked before rendering, so that an unusable target is reported without the work of a
        // whole render.
        AtomicFile::checkWritable (request.output, request.overwrite);

        // A copy, as the request is const. Events already in it are replaced by the converted
        // rows, whose conversion needs the probed rate.
        auto settings = RenderSettings{request.settings};
        settings.automation = Automation::toEvents (request.automation, info.sampleRate);

        Result result;
        result.numSamples = info.numSamples;
        result.numChannels = info.numChannels;
        result.sampleRate = info.sampleRate;

        try
        {
            const auto reader = AudioFiles::openReader (info);
            // No cancel flag is passed, so RenderCancelled cannot come out of this call.
            result.latencySamples = toWav (*reader, info.numChannels, info.numSamples, info.sampleRate, settings,
                                           request.output, request.format, request.overwrite, {}, {}, nullptr, trace)
                                        .latencySamples;
        }
        catch (const ToolError&)
        {
            // Such an error already names its file, so it must not be relabelled with the input's
            // name.
            throw;
        }
        catch (const std::exception& error)
        {
            // What the library itself reports (a refused layout), said of the input as tevr-render does.
            throw ToolError (info.shownName, error.what());
        }

        return result;
    }
} // namespace tevr
