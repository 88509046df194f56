#include "render/RenderStream.h"
#include "render/OfflineHost.h"

namespace tevr
{

    RenderStream::RenderStream (int numChannelsToUse, double sampleRateToUse, const RenderSettings& settingsToUse)
        : settings (settingsToUse)
        , processor (std::make_unique<TEVRAudioProcessor>())
        , numChannels (numChannelsToUse)
        , sampleRate (sampleRateToUse)
    {
        applySettings (*processor, settings);

        if (!OfflineHost::setChannels (*processor, numChannels))
            throw std::runtime_error ("the processor refused a " + std::to_string (numChannels) + "-channel layout");

        // Offline, as a host renders: the quality follows renderHQ.
        OfflineHost::prepare (*processor, numChannels, sampleRate, settings.blockSize, true);

        // Known after prepare; read again after the first block for a processor that reports it late.
        latency = processor->getLatencySamples();
        toDrop = settings.compensateLatency ? latency : 0;
        pending.setSize (numChannels, settings.blockSize);

        // The events due at sample 0 were set before prepare.
        nextEvent = settings.automation.begin();

        while (nextEvent != settings.automation.end() && nextEvent->sample <= 0)
            ++nextEvent;
    }

    RenderStream::~RenderStream() = default;

    void RenderStream::push (const juce::AudioBuffer<float>& source, int start, int numSamples,
                             const OutputSink& output)
    {
        const auto blockSize = settings.blockSize;

        for (int position = 0; position < numSamples;)
        {
            const auto count = juce::jmin (blockSize - numPending, numSamples - position);

            for (int channel = 0; channel < numChannels; ++channel)
                pending.copyFrom (channel, numPending, source, channel, start + position, count);

            numPending += count;
            position += count;

            if (numPending == blockSize)
                runBlock (blockSize, output);
        }
    }

    void RenderStream::finish (const OutputSink& output)
    {
        // The output is as long as the input: the input frames, then the latency's worth of silence
        // when it is compensated (the latency as known after the first block).
        const auto numInput = getInputSamples();
        outputLimit = numInput;

        while (blockStart < numInput + (settings.compensateLatency ? latency : 0))
        {
            const auto needed = numInput + (settings.compensateLatency ? latency : 0) - blockStart;
            const auto count = (int) juce::jmin ((juce::int64) settings.blockSize, needed);

            for (int channel = 0; channel < numChannels; ++channel)
                pending.clear (channel, numPending, count - numPending);

            const auto inputInBlock = numPending;
            numPending = count;
            runBlock (inputInBlock, output);
        }

        processor->releaseResources();
    }

    void RenderStream::runBlock (int numInputSamples, const OutputSink& output)
    {
        const auto count = numPending;

        // As a host sets automation: between blocks, what is due by this block's first sample.
        for (; nextEvent != settings.automation.end() && nextEvent->sample <= blockStart; ++nextEvent)
            applyParameterSetting (nextEvent->setting, *processor);

        if (blockListener)
            blockListener (*processor, blockStart, numInputSamples);

        juce::AudioBuffer<float> block (pending.getArrayOfWritePointers(), numChannels, count);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);

        if (blockStart == 0)
        {
            latency = processor->getLatencySamples();
            toDrop = settings.compensateLatency ? latency : 0;
        }

        blockStart += count;
        numPending = 0;

        const auto from = (int) juce::jmin ((juce::int64) count, toDrop);
        toDrop -= from;

        // Past the input's length nothing more is wanted (finish() sets the limit).
        auto to = count;

        if (outputLimit >= 0)
            to = (int) juce::jmin ((juce::int64) count, from + outputLimit - numOutput);

        if (from < to)
        {
            output (block, from, to - from);
            numOutput += to - from;
        }
    }
} // namespace tevr
