/*
 * Streams audio through a processor, from the first block to the latency tail. renderStream builds
 * a RenderStream from the settings, attaches the trace before any block, then alternates reading
 * and pushing until the input is used up, and finish ends the output. renderAudio runs the same
 * loop over a buffer in memory and gathers the blocks, while applySettings puts a processor into
 * its starting state.
 */
#include "render/RenderEngine.h"
#include "render/ParameterTrace.h"
#include "render/RenderStream.h"
#include "render/ToolError.h"

namespace tevr
{

    void applySettings (TEVRAudioProcessor& processor, const RenderSettings& settings)
    {
        // The state goes first, because restoring it later could overwrite the values set below.
        if (settings.state.getSize() > 0)
            processor.setStateInformation (settings.state.getData(), (int) settings.state.getSize());

        for (const auto& setting : settings.parameters)
            applyParameterSetting (setting, processor);

        // These come last, so automation due at the start wins over a --set value for the same
        // parameter. Where several such events move one parameter, the last in the list stays.
        for (const auto& event : settings.automation)
            if (event.sample <= 0)
                applyParameterSetting (event.setting, processor);
    }

    RenderStats renderStream (AudioFiles::Reader& input, int numChannels, juce::int64 numSamples, double sampleRate,
                              const RenderSettings& settings, const OutputSink& output,
                              const std::function<void (juce::int64)>& onProgress, const std::atomic<bool>* cancel,
                              ParameterTrace* trace)
    {
        // Taken before the stream is built, so renderSeconds includes setup, reading and the time
        // spent in the output callback.
        const auto startTime = juce::Time::getMillisecondCounterHiRes();
        RenderStream stream (numChannels, sampleRate, settings);

        if (trace != nullptr)
            trace->listenTo (stream, numSamples);

        // Read a block at a time, so that memory stays the same whatever the length.
        juce::AudioBuffer<float> block (numChannels, settings.blockSize);

        for (juce::int64 position = 0; position < numSamples;)
        {
            if (cancel != nullptr && cancel->load())
                throw RenderCancelled();

            // 1200 samples in blocks of 512 are pushed as 512, 512 and 176.
            const auto count = (int) juce::jmin ((juce::int64) settings.blockSize, numSamples - position);
            input.read (block, count);
            stream.push (block, 0, count, output);
            position += count;

            if (onProgress)
                onProgress (position);
        }

        // The loop does not look at the flag after its last block, so this spares a cancelled
        // render the tail.
        if (cancel != nullptr && cancel->load())
            throw RenderCancelled();

        stream.finish (output);

        RenderStats stats;
        stats.latencySamples = stream.getLatency();
        stats.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
        return stats;
    }

    RenderResult renderAudio (const juce::AudioBuffer<float>& input, double sampleRate, const RenderSettings& settings,
                              ParameterTrace* trace)
    {
        RenderResult result;
        result.output.setSize (input.getNumChannels(), input.getNumSamples());
        // Running offset into the result, kept between calls of the sink. Blocks arrive in order,
        // so a block is copied to where the one before it ended.
        int written = 0;

        const auto reader = AudioFiles::openReader (input);
        const auto stats = renderStream (
            *reader, input.getNumChannels(), input.getNumSamples(), sampleRate, settings,
            [&] (const juce::AudioBuffer<float>& block, int start, int numSamples)
            {
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    result.output.copyFrom (channel, written, block, channel, start, numSamples);

                written += numSamples;
            },
            {}, nullptr, trace);

        result.latencySamples = stats.latencySamples;
        result.renderSeconds = stats.renderSeconds;
        return result;
    }
} // namespace tevr
