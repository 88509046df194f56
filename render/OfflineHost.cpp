/*
 * Drives the processor as a host would: prepare sets the layout, offline flag, rate and block size
 * and then calls prepareToPlay, while setRaw and getRaw handle parameter values in their own
 * units.
 */
#include "render/OfflineHost.h"

namespace tevr
{

    namespace OfflineHost
    {
        bool setChannels (TEVRAudioProcessor& processor, int numChannels)
        {
            const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            return processor.setBusesLayout (layout);
        }

        void prepare (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize, bool offline)
        {
            setChannels (processor, numChannels);
            // The flag has to be in place before prepareToPlay, or renderHQ would not take effect
            // in this preparation.
            processor.setNonRealtime (offline);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void setRaw (TEVRAudioProcessor& processor, const char* id, float rawValue)
        {
            auto* parameter = processor.parameterState.getParameter (id);
            // The ID must exist: the assertion is active in debug builds alone, and the pointer is
            // used right after it.
            jassert (parameter != nullptr);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
        }

        float getRaw (const TEVRAudioProcessor& processor, const char* id)
        {
            return processor.parameterState.getRawParameterValue (id)->load();
        }
    } // namespace OfflineHost
} // namespace tevr
