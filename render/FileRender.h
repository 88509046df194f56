#pragma once

#include "render/RenderEngine.h"

#include <atomic>

namespace tevr
{

    // An input rendered into a WAV file, block by block: what tevr-render does for each input and
    // what Python's sweeps do for each pair. The file appears under its name only when complete
    // (see AtomicFile); on any failure nothing is left under it.
    namespace FileRender
    {
        // Renders numSamples frames of input into target, read and written a block at a time;
        // output (when given) sees every block of output before it is written, and the reader's
        // finish() is called once every frame was read. Throws ToolError naming the target when it
        // cannot be written, and what the reader throws.
        RenderStats toWav (AudioFiles::Reader& input, int numChannels, juce::int64 numSamples, double sampleRate,
                           const RenderSettings& settings, const juce::File& target, SampleFormat format,
                           bool overwrite, const OutputSink& output = {},
                           const std::function<void (juce::int64)>& onProgress = {},
                           const std::atomic<bool>* cancel = nullptr, ParameterTrace* trace = nullptr);

        struct Request
        {
            juce::String input;                    // a path, as the user gave it
            juce::File output;                     // a .wav file
            RenderSettings settings;               // without automation: it comes as rows
            std::vector<AutomationRow> automation; // made events at the input's rate
            SampleFormat format = SampleFormat::int24;
            bool overwrite = false;
        };

        struct Result
        {
            juce::int64 numSamples = 0;
            int numChannels = 0;
            double sampleRate = 0.0;
            int latencySamples = 0;
        };

        // One input into one file, with the checks tevr-render makes first: the input can be
        // rendered, the output is a .wav, is not the input and is free (or may be replaced). Every
        // problem is a ToolError naming the file, in tevr-render's words.
        Result render (const Request& request, ParameterTrace* trace = nullptr);
    } // namespace FileRender
} // namespace tevr
