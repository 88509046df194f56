/*
 * Plays the host's part for a processor. prepareAt sets the quality switches through setRaw and
 * then goes through prepare, which settles the layout and the offline flag before prepareToPlay
 * runs.
 */
#include "ProcessorHarness.h"

namespace ProcessorHarness
{
    bool setChannels (TEVRAudioProcessor& processor, int numChannels)
    {
        // Any count other than 1 asks for stereo.
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return processor.setBusesLayout (layout);
    }

    void prepare (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline)
    {
        setChannels (processor, numChannels);
        processor.setNonRealtime (offline);
        // Stores the values that getSampleRate and getBlockSize return; calling prepareToPlay
        // alone would leave them unset.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void prepareAt (TEVRAudioProcessor& processor, Quality quality, int numChannels, double sampleRate, int blockSize)
    {
        // The switches are set before preparing, so that the wanted quality is in force from the
        // start; the assertion below confirms it in debug builds.
        const auto switches = switchesFor (quality);
        setRaw (processor, ParameterIDs::hq, switches.hq ? 1.0f : 0.0f);
        setRaw (processor, ParameterIDs::renderHQ, switches.renderHQ ? 1.0f : 0.0f);
        prepare (processor, numChannels, sampleRate, blockSize, switches.offline);
        jassert (processor.getQuality() == quality);
    }

    void setNormalised (TEVRAudioProcessor& processor, const char* id, float normalisedValue)
    {
        auto* parameter = processor.parameterState.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (normalisedValue);
    }

    void setRaw (TEVRAudioProcessor& processor, const char* id, float rawValue)
    {
        auto* parameter = processor.parameterState.getParameter (id);
        jassert (parameter != nullptr);
        // For example, a raw outVol of 0 on its range of -20 to 12 is sent as 20/32, or 0.625.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }

    float getRaw (const TEVRAudioProcessor& processor, const char* id)
    {
        // The value is in the parameter's units, or an index for a choice: mode reads 1.0 for
        // "Normal". The ID must exist, since the pointer is null for an unknown one.
        return processor.parameterState.getRawParameterValue (id)->load();
    }
} // namespace ProcessorHarness
