#include "../processor/PluginProcessor.h"

juce::dsp::ProcessSpec TEVRAudioProcessor::workingSpec() const
{
    return { workingSampleRate, (juce::uint32) hostBlockSize, (juce::uint32) getTotalNumInputChannels() };
}

void TEVRAudioProcessor::prepareChain (const juce::dsp::ProcessSpec&)
{
}

void TEVRAudioProcessor::updateToneStack()
{
}
