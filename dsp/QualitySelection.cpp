/*
 * Builds the two 4x oversamplers and picks which path runs. Configuration fills slots 1 (IIR) and
 * 2 (FIR) from shared filter figures; selection then publishes a matching slot index and working
 * rate, index 0 meaning the host rate.
 */
#include "../processor/PluginProcessor.h"

void TEVRAudioProcessor::configureOversamplers()
{
    // Both quality settings: two 2x half-band stages with the same transition widths and
    // stop-band attenuation; only the filter structure differs.
    constexpr auto widthUp = 0.02f, stopbandUp = -90.0f, widthDown = 0.05f, stopbandDown = -90.0f;

    const auto addStages =
        [&] (juce::dsp::Oversampling<float>& oversampler, juce::dsp::Oversampling<float>::FilterType type)
    {
        // Without this, a repeated call would append two more stages and raise the factor beyond
        // 4.
        oversampler.clearOversamplingStages();

        for (int stage = 0; stage < 2; ++stage)
            oversampler.addOversamplingStage (type, widthUp, stopbandUp, widthDown, stopbandDown);
    };

    addStages (oversamplers[1], juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR);
    hqOversampler.design (widthUp, stopbandUp, widthDown, stopbandDown);
    addStages (oversamplers[2], juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple);
}

void TEVRAudioProcessor::selectOversampling()
{
    auto index = 0;

    // Offline rendering quality wins over HQ; in real time the choice falls through to the HQ
    // switch.
    if (renderHQValue.read() == 1.0f && isNonRealtime())
        index = 2;
    else if (hqValue.read() == 1.0f)
        index = 1;

    oversamplingIndex.store (index, std::memory_order_relaxed);
    // Two 2x stages give the factor 4: a 44100 Hz host runs at 176400 Hz.
    workingSampleRate.store (index == 0 ? hostSampleRate : hostSampleRate * 4.0, std::memory_order_relaxed);
}
