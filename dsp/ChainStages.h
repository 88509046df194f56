#pragma once

// Placeholder stages: each passes its sample through until the real stage lands.
#include <juce_dsp/juce_dsp.h>

struct VoicingFilters
{
    juce::dsp::IIR::Filter<double> postHighPass, postBandPass, postLowPass;
};

struct ToneStack
{
    juce::dsp::IIR::Filter<double> bassFilter, midFilter, trebleFilter, presenceFilter, brightFilter;
};

struct XStage
{
    double tsxDrySample = 0.0;
    float tsxGainSmoothed = 0.0f;
    juce::dsp::FirstOrderTPTFilter<double> tsxInputHighPass, tsxInputLowPass, tsxOutputLowPass;

    float process (float u, float) noexcept { return u; }
};

struct Preamp
{
    juce::dsp::LinkwitzRileyFilter<double> crossoverLow, crossoverHigh;
    juce::dsp::IIR::Filter<double> lowBandHighPass, preampDcBlock, preampLowShelf;
    float gainSmoothed = 0.0f;

    double process (float u, float) noexcept { return u; }
};

struct PowerStage
{
    juce::dsp::IIR::Filter<double> powerDcBlock;
    float masterSmoothed = 0.0f;

    float process (double e, float) noexcept { return (float) e; }
};
