/*
 * Renders one buffer through a fresh TEVRAudioProcessor, offline and block by block, and returns
 * audio of the same length as the input. applySettings loads the sound, then renderAudio sets the
 * bus layout, prepares the processor and feeds it the input, followed by silence while delayed
 * samples still have to come out. The processor lives for one call, so nothing carries over
 * between renders.
 */
#include "RenderEngine.h"
#include "ToolError.h"

void applySettings (TEVRAudioProcessor& processor, const RenderSettings& settings)
{
    // The state goes in before the single parameters, so that a parameter setting overrides the
    // value the state holds for it.
    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), (int) settings.state.getSize());

    for (const auto& setting : settings.parameters)
        applyParameterSetting (setting, processor.parameterState);
}

RenderResult renderAudio (const juce::AudioBuffer<float>& input, double sampleRate, const RenderSettings& settings,
                          const std::function<void (juce::int64)>& onProgress, const std::atomic<bool>* cancel)
{
    const auto numChannels = input.getNumChannels();
    const auto numSamples = input.getNumSamples();
    const auto blockSize = settings.blockSize;

    TEVRAudioProcessor processor;
    applySettings (processor, settings);

    const auto channels = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (!processor.setBusesLayout (layout))
        throw std::runtime_error ("the processor refused a " + std::to_string (numChannels) + "-channel layout");

    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    RenderResult result;
    result.output.setSize (numChannels, numSamples);
    result.output.clear();

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    // The latency is known after prepare; a processor that reports it only after a block is
    // covered by reading it again after the first one.
    auto latency = processor.getLatencySamples();
    auto shift = settings.compensateLatency ? latency : 0;
    juce::int64 needed = (juce::int64) numSamples + shift;

    for (juce::int64 position = 0; position < needed;)
    {
        if (cancel != nullptr && cancel->load())
            throw RenderCancelled();

        const auto count = (int) juce::jmin ((juce::int64) blockSize, needed - position);
        block.setSize (numChannels, count, false, false, true);
        // Processing is done in place, so the block still holds the previous output. Clearing it
        // also leaves silence after the end of the input.
        block.clear();

        const auto available =
            (int) juce::jlimit ((juce::int64) 0, (juce::int64) count, (juce::int64) numSamples - position);

        for (int channel = 0; channel < numChannels; ++channel)
            if (available > 0)
                block.copyFrom (channel, 0, input, channel, (int) position, available);

        processor.processBlock (block, midi);

        if (position == 0)
        {
            latency = processor.getLatencySamples();
            shift = settings.compensateLatency ? latency : 0;
            needed = (juce::int64) numSamples + shift;
        }

        // Sample s of this block belongs at output position (position + s - shift).
        const auto firstOut = position - shift;
        const auto from = (int) juce::jmax ((juce::int64) 0, -firstOut);
        const auto to = (int) juce::jmin ((juce::int64) count, (juce::int64) numSamples - firstOut);

        for (int channel = 0; channel < numChannels && from < to; ++channel)
            result.output.copyFrom (channel, (int) (firstOut + from), block, channel, from, to - from);

        position += count;

        // The position runs past the input while the latency is flushed, so the reported value is
        // capped at numSamples.
        if (onProgress)
            onProgress (juce::jmin ((juce::int64) numSamples, position));
    }

    processor.releaseResources();

    result.latencySamples = latency;
    result.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    return result;
}
