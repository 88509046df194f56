#include "render/RenderEngine.h"
#include "render/ToolError.h"
#include "render/OfflineHost.h"

void applySettings (TEVRAudioProcessor& processor, const RenderSettings& settings)
{
    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), (int) settings.state.getSize());

    for (const auto& setting : settings.parameters)
        applyParameterSetting (setting, processor);

    for (const auto& event : settings.automation)
        if (event.sample <= 0)
            applyParameterSetting (event.setting, processor);
}

RenderStats renderStream (AudioFiles::Reader& input, int numChannels, juce::int64 numSamples, double sampleRate,
                          const RenderSettings& settings, const OutputSink& output,
                          const std::function<void (juce::int64)>& onProgress, const std::atomic<bool>* cancel)
{
    const auto blockSize = settings.blockSize;

    TEVRAudioProcessor processor;
    applySettings (processor, settings);

    if (!OfflineHost::setChannels (processor, numChannels))
        throw std::runtime_error ("the processor refused a " + std::to_string (numChannels) + "-channel layout");

    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    // Offline, as a host renders: the quality follows renderHQ.
    OfflineHost::prepare (processor, numChannels, sampleRate, blockSize, true);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    // The latency is known after prepare; a processor that reports it only after a block is
    // covered by reading it again after the first one.
    auto latency = processor.getLatencySamples();
    auto shift = settings.compensateLatency ? latency : 0;
    auto needed = numSamples + shift;

    // The events due at sample 0 were set before prepare.
    auto nextEvent = settings.automation.begin();

    while (nextEvent != settings.automation.end() && nextEvent->sample <= 0)
        ++nextEvent;

    for (juce::int64 position = 0; position < needed;)
    {
        if (cancel != nullptr && cancel->load())
            throw RenderCancelled();

        const auto count = (int) juce::jmin ((juce::int64) blockSize, needed - position);
        block.setSize (numChannels, count, false, false, true);

        const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, numSamples - position);

        if (available > 0)
            input.read (block, available);

        for (int channel = 0; channel < numChannels; ++channel)
            block.clear (channel, available, count - available);

        // As a host sets automation: between blocks, what is due by this block's first sample.
        for (; nextEvent != settings.automation.end() && nextEvent->sample <= position; ++nextEvent)
            applyParameterSetting (nextEvent->setting, processor);

        processor.processBlock (block, midi);

        if (position == 0)
        {
            latency = processor.getLatencySamples();
            shift = settings.compensateLatency ? latency : 0;
            needed = numSamples + shift;
        }

        // Sample s of this block belongs at output position (position + s - shift).
        const auto firstOut = position - shift;
        const auto from = (int) juce::jmax ((juce::int64) 0, -firstOut);
        const auto to = (int) juce::jmin ((juce::int64) count, numSamples - firstOut);

        if (from < to)
            output (block, from, to - from);

        position += count;

        if (onProgress)
            onProgress (juce::jmin (numSamples, position));
    }

    processor.releaseResources();

    RenderStats stats;
    stats.latencySamples = latency;
    stats.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    return stats;
}

RenderResult renderAudio (const juce::AudioBuffer<float>& input, double sampleRate, const RenderSettings& settings)
{
    RenderResult result;
    result.output.setSize (input.getNumChannels(), input.getNumSamples());
    int written = 0;

    const auto reader = AudioFiles::openReader (input);
    const auto stats =
        renderStream (*reader, input.getNumChannels(), input.getNumSamples(), sampleRate, settings,
                      [&] (const juce::AudioBuffer<float>& block, int start, int numSamples)
                      {
                          for (int channel = 0; channel < block.getNumChannels(); ++channel)
                              result.output.copyFrom (channel, written, block, channel, start, numSamples);

                          written += numSamples;
                      });

    result.latencySamples = stats.latencySamples;
    result.renderSeconds = stats.renderSeconds;
    return result;
}
