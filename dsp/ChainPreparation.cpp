#include "../processor/PluginProcessor.h"

juce::dsp::ProcessSpec TEVRAudioProcessor::workingSpec() const
{
    return {workingSampleRate.load (std::memory_order_relaxed), (juce::uint32) hostBlockSize,
            (juce::uint32) getTotalNumInputChannels()};
}

void TEVRAudioProcessor::prepareChain (const juce::dsp::ProcessSpec& spec)
{
    // The chain runs on channel 0 only, so its filters keep one channel of state whatever
    // the layout; designs are made in place and never allocate.
    const auto rate = spec.sampleRate;

    xStage.prepare (rate);
    preamp.prepare (rate);
    powerStage.prepare (rate);
    voicing.prepare (rate);
    toneStack.prepareBright (rate);
    toneStack.reset();
}

void TEVRAudioProcessor::updateToneStack()
{
    const auto gains = ToneGains::fromKnobs (bassValue.read(), midValue.read(), trebleValue.read(),
                                             presenceValue.read(), legacyToneValue.read() != 0.0f);

    toneStack.design (gains, workingSampleRate.load (std::memory_order_relaxed));
}
