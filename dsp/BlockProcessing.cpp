#include "../processor/PluginProcessor.h"

void TEVRAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    hostSampleRate = sampleRate;
    hostBlockSize = maximumExpectedSamplesPerBlock;

    // Everything is designed below; requests recorded until now are covered by it.
    qualityUpdatePending = false;
    toneUpdatePending = false;

    selectOversampling();

    // Scratch for the largest working block, whichever quality a later switch selects.
    const auto maxWorkingSamples = (size_t) hostBlockSize * 4;
    preamp.allocate (maxWorkingSamples);
    powerStage.allocate (maxWorkingSamples);

    for (auto& oversampler : oversamplers)
        oversampler.initProcessing ((size_t) hostBlockSize);

    hqOversampler.allocate ((size_t) hostBlockSize);

    for (auto& oversampler : oversamplers)
        oversampler.reset();

    hqOversampler.reset();

    prepareChain (workingSpec());
    updateToneStack();

    // Hosts read the latency before playback or an offline render starts.
    reportLatency();
}

void TEVRAudioProcessor::releaseResources()
{
    // Clears all state; the stages also put a smoothed value that went non-finite back.
    for (auto& oversampler : oversamplers)
        oversampler.reset();

    hqOversampler.reset();

    xStage.reset();
    preamp.reset();
    powerStage.reset();
    voicing.reset();
    toneStack.reset();
}

void TEVRAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Any thread, possibly while a block runs: only record the request; the next block
    // applies it as a whole before its first sample.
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

void TEVRAudioProcessor::reportLatency()
{
    setLatencySamples (
        (int) oversamplers[(size_t) oversamplingIndex.load (std::memory_order_relaxed)].getLatencyInSamples());
}

void TEVRAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    applyPendingUpdates();

    // The oversamplers are sized for hostBlockSize: a longer block runs as consecutive chunks,
    // exactly as if the host had sent them one by one.
    const auto chunkSize = hostBlockSize > 0 ? hostBlockSize : buffer.getNumSamples();
    const auto values = readBlockValues();

    for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
        processChunk (buffer, start, juce::jmin (chunkSize, buffer.getNumSamples() - start), values);

    reportLatency();
}

TEVRAudioProcessor::BlockValues TEVRAudioProcessor::readBlockValues() noexcept
{
    return {outVolValue.read(), gainValue.read(),    modeValue.read(),
            masterValue.read(), tsXgainValue.read(), brightValue.read()};
}

void TEVRAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                       const BlockValues& values)
{
    const auto outGain = std::pow (10.0, (double) (values.outVol / 20.0f));

    juce::dsp::AudioBlock<float> hostBlock (buffer);
    hostBlock = hostBlock.getSubBlock ((size_t) startSample, (size_t) numSamples);

    // Before the first prepare nothing is designed: the block passes with the output level only.
    if (hostBlockSize > 0)
    {
        auto left = hostBlock.getSingleChannelBlock (0);
        tevr::silenceNonFinite (left.getChannelPointer (0), left.getNumSamples());
        const auto index = (size_t) oversamplingIndex.load (std::memory_order_relaxed);

        preamp.setMode (values.mode);

        if (index == 0)
        {
            runChain (left.getChannelPointer (0), left.getNumSamples(), values);
        }
        else if (index == 1)
        {
            auto* working = hqOversampler.processUp (left.getChannelPointer (0), left.getNumSamples());
            runChain (working, left.getNumSamples() * 4, values);
            hqOversampler.processDown (left.getChannelPointer (0), left.getNumSamples());
        }
        else
        {
            auto& oversampler = oversamplers[index];
            auto workingBlock = oversampler.processSamplesUp (left);
            runChain (workingBlock.getChannelPointer (0), workingBlock.getNumSamples(), values);
            oversampler.processSamplesDown (left);
        }

        left.multiplyBy ((float) outGain);

        for (size_t channel = 1; channel < hostBlock.getNumChannels(); ++channel)
            hostBlock.getSingleChannelBlock (channel).copyFrom (left);
    }
    else
    {
        hostBlock.multiplyBy ((float) outGain);
    }
}

void TEVRAudioProcessor::runChain (float* samples, size_t numSamples, const BlockValues& values)
{
    // Stage by stage over the block, each sample computed exactly as in a sample-by-sample
    // loop: the stages share no state, so only the order of independent work changes.
    xStage.processBlock (samples, numSamples, values.tsXgain);
    const auto* sums = preamp.shapeBlock (samples, numSamples, values.gain);

    // The rest of the preamp, the voicing filters and the tone stack run inside the power
    // stage's first pass, on local copies that the stores of that pass cannot touch.
    auto preampOut = preamp.getSumFilters();
    auto post = voicing;
    auto tone = toneStack;
    const auto rawBright = values.bright;

    powerStage.processBlock ([&] (size_t i)
                             { return tone.process (post.process (preampOut.process (sums[i])), rawBright); },
                             samples, numSamples, values.master);

    preamp.setSumFilters (preampOut);
    voicing = post;
    toneStack = tone;
}
