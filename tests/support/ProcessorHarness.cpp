#include "tests/support/ProcessorHarness.h"

namespace tevr
{

    namespace ProcessorHarness
    {
        void prepareAt (TEVRAudioProcessor& processor, Quality quality, int numChannels, double sampleRate,
                        int blockSize)
        {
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
    } // namespace ProcessorHarness
} // namespace tevr
