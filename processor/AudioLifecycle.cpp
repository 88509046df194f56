// The audio side of the processor: preparation, release, the hand-over of parameter changes
// to the audio thread, and block processing around the chain.
#include "processor/PluginProcessor.h"

namespace tevr
{

    void TEVRAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
    {
        hostBlockSize = maximumExpectedSamplesPerBlock;

        // Everything is designed below; requests recorded until now are covered by it.
        qualityUpdatePending = false;
        toneUpdatePending = false;

        chain.prepare (sampleRate, (size_t) juce::jmax (0, hostBlockSize),
                       chainParameters.readQuality (isNonRealtime()), chainParameters.readTone());
        publishQuality();

        // Hosts read the latency before playback or an offline render starts.
        reportLatency();
    }

    void TEVRAudioProcessor::releaseResources() { chain.reset(); }

    void TEVRAudioProcessor::parameterChanged (const juce::String& parameterID, float)
    {
        // Any thread, possibly while a block runs: only record the request; the next block
        // applies it as a whole before its first sample.
        for (const auto& row : ParameterTable::all)
            if (row.role == ParameterTable::Role::quality && parameterID == row.id)
                qualityUpdatePending = true;

        toneUpdatePending = true;
    }

    void TEVRAudioProcessor::setNonRealtime (bool shouldBeNonRealtime) noexcept
    {
        // Wrappers repeat the mode with every block: only a change counts.
        if (shouldBeNonRealtime == isNonRealtime())
            return;

        juce::AudioProcessor::setNonRealtime (shouldBeNonRealtime);
        qualityUpdatePending = true;
    }

    void TEVRAudioProcessor::applyPendingUpdates() noexcept
    {
        if (!chain.isPrepared())
            return;

        if (qualityUpdatePending.exchange (false))
        {
            chain.setQuality (chainParameters.readQuality (isNonRealtime()));
            publishQuality();
            toneUpdatePending = true;
        }

        if (toneUpdatePending.exchange (false))
            chain.setTone (chainParameters.readTone());
    }

    void TEVRAudioProcessor::publishQuality() noexcept
    {
        quality.store (chain.getQuality(), std::memory_order_relaxed);
    }

    void TEVRAudioProcessor::reportLatency() noexcept { setLatencySamples (chain.getLatency()); }

    void TEVRAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        juce::ScopedNoDenormals noDenormals;

        const auto numSamples = buffer.getNumSamples();

        for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
            buffer.clear (channel, 0, numSamples);

        applyPendingUpdates();
        const auto values = chainParameters.readValues();

        if (chain.isPrepared() && buffer.getNumChannels() > 0)
        {
            // The chain holds blocks of up to hostBlockSize: a longer block runs as consecutive
            // chunks, exactly as if the host had sent them one by one.
            auto* left = buffer.getWritePointer (0);

            for (int start = 0; start < numSamples; start += hostBlockSize)
                chain.process (left + start, (size_t) juce::jmin (hostBlockSize, numSamples - start), values);

            // The chain runs on the left channel; every output carries its result.
            for (int channel = 1; channel < buffer.getNumChannels(); ++channel)
                buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        }
        else
        {
            // Before the first prepare nothing is designed: the block passes with the output level.
            buffer.applyGain (AmpChain::outputGain (values.outVol));
        }

        reportLatency();
    }
} // namespace tevr
