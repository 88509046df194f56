#include "../processor/PluginProcessor.h"

void TEVRAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    hostSampleRate = sampleRate;
    hostBlockSize = maximumExpectedSamplesPerBlock;

    // Everything is designed below; requests recorded until now are covered by it.
    qualityUpdatePending = false;
    toneUpdatePending = false;

    selectOversampling();

    for (auto& oversampler : oversamplers)
        oversampler.initProcessing ((size_t) hostBlockSize);

    for (auto& oversampler : oversamplers)
        oversampler.reset();

    prepareChain (workingSpec());
    updateToneStack();

    // Hosts read the latency before playback or an offline render starts.
    setLatencySamples ((int) oversamplers[(size_t) oversamplingIndex].getLatencyInSamples());
}

void TEVRAudioProcessor::releaseResources()
{
    for (auto& oversampler : oversamplers)
        oversampler.reset();
}

void TEVRAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ParameterIDs::hq || parameterID == ParameterIDs::renderHQ)
        qualityUpdatePending = true;

    toneUpdatePending = true;
}

void TEVRAudioProcessor::applyPendingUpdates()
{
    if (hostSampleRate <= 0.0)
        return;

    if (qualityUpdatePending.exchange (false))
    {
        selectOversampling();
        prepareChain (workingSpec());
        toneUpdatePending = true;
    }

    if (toneUpdatePending.exchange (false))
        updateToneStack();
}

void TEVRAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    applyPendingUpdates();

    // The oversamplers are sized for hostBlockSize: a longer block runs as consecutive chunks.
    const auto chunkSize = hostBlockSize > 0 ? hostBlockSize : buffer.getNumSamples();

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (buffer, start, juce::jmin (chunkSize, buffer.getNumSamples() - start));

    setLatencySamples ((int) oversamplers[(size_t) oversamplingIndex].getLatencyInSamples());
}

void TEVRAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto outGain = std::pow (10.0, (double) (outVolValue->load() / 20.0f));

    juce::dsp::AudioBlock<float> hostBlock (buffer);
    hostBlock = hostBlock.getSubBlock ((size_t) startSample, (size_t) numSamples);

    auto& oversampler = oversamplers[(size_t) oversamplingIndex];
    auto workingBlock = oversampler.processSamplesUp (hostBlock);

    if (workingBlock.getNumChannels() >= 2)
    {
        preamp.crossoverLow.setCutoffFrequency (250.0);

        auto* left = workingBlock.getChannelPointer (0);
        auto* right = workingBlock.getChannelPointer (1);

        for (size_t i = 0; i < workingBlock.getNumSamples(); ++i)
        {
            auto u = left[i];
            const auto xGain = tsXgainValue->load();

            if (xGain > 0.0f)
                u = xStage.process (u, xGain);

            const auto y = (float) preamp.process (u, gainValue->load());
            const auto out = powerStage.process (y, masterValue->load());
            left[i] = out;
            right[i] = out;
        }
    }

    oversampler.processSamplesDown (hostBlock);
    hostBlock.multiplyBy ((float) outGain);
}
