#include "../processor/PluginProcessor.h"

void TEVRAudioProcessor::configureOversamplers()
{
    // Both quality settings: two 2x half-band stages with the same transition widths and
    // stop-band attenuation; only the filter structure differs.
    const auto addStages = [] (juce::dsp::Oversampling<float>& oversampler,
                               juce::dsp::Oversampling<float>::FilterType type)
    {
        oversampler.clearOversamplingStages();

        for (int stage = 0; stage < 2; ++stage)
            oversampler.addOversamplingStage (type, 0.02f, -90.0f, 0.05f, -90.0f);
    };

    addStages (oversamplers[1], juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR);
    hqOversampler.design (0.02f, -90.0f, 0.05f, -90.0f);
    addStages (oversamplers[2], juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple);
}

void TEVRAudioProcessor::selectOversampling()
{
    auto index = 0;

    if (renderHQValue->load() == 1.0f && isNonRealtime())
        index = 2;
    else if (hqValue->load() == 1.0f)
        index = 1;

    oversamplingIndex.store (index, std::memory_order_relaxed);
    workingSampleRate.store (index == 0 ? hostSampleRate : hostSampleRate * 4.0, std::memory_order_relaxed);
}
