#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "EditorSize.h"
#include "ParameterIDs.h"
#include "../dsp/ChainStages.h"
#include "../dsp/PolyphaseIirOversampler.h"

class TEVRAudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    TEVRAudioProcessor();
    ~TEVRAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    EditorSize getEditorSize() const noexcept { return editorSize.load(); }
    void setEditorSize (EditorSize newSize) noexcept { editorSize.store (newSize); }

    int getOversamplingIndex() const noexcept { return oversamplingIndex.load (std::memory_order_relaxed); }
    double getWorkingSampleRate() const noexcept { return workingSampleRate.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameterState;

private:
    // A raw parameter value as the chain reads it. A host may send a non-finite value; the
    // chain then keeps the last finite one it read, so nothing downstream turns NaN.
    struct RawValue
    {
        explicit RawValue (std::atomic<float>* value) noexcept
            : source (value)
            , lastFinite (value->load())
        {
        }

        float read() noexcept
        {
            const auto value = source->load();

            if (std::isfinite (value))
                lastFinite = value;

            return lastFinite;
        }

        std::atomic<float>* source;
        float lastFinite;
    };

    // The values block processing reads, once per block.
    struct BlockValues
    {
        float outVol, gain, mode, master, tsXgain, bright;
    };

    static juce::AudioProcessor::BusesProperties createBuses();

    void selectOversampling();
    void prepareChain (const juce::dsp::ProcessSpec& spec);
    void updateToneStack();
    void configureOversamplers();
    void applyPendingUpdates();
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const BlockValues& values);
    void runChain (float* samples, size_t numSamples, const BlockValues& values);
    void reportLatency();
    juce::dsp::ProcessSpec workingSpec() const;

    // 0: none, 1: HQ (IIR, minimal latency), 2: render HQ (linear-phase FIR, offline only).
    // Both working channels always carry the same samples, so only the chain's channel is
    // resampled and the result copied to the other: one channel each is enough.
    std::array<juce::dsp::Oversampling<float>, 3> oversamplers{
        {juce::dsp::Oversampling<float>{1}, juce::dsp::Oversampling<float>{1}, juce::dsp::Oversampling<float>{1}}};

    // Runs the HQ setting in place of oversamplers[1], with the same result bit for bit;
    // oversamplers[1] still gives the latency. Reset wherever the oversamplers are.
    tevr::PolyphaseIirOversampler hqOversampler;

    AtomicEditorSize editorSize;

    // Written by the audio thread (and prepare); atomic only so that the public getters may be
    // read from any thread.
    std::atomic<int> oversamplingIndex{0};
    std::atomic<double> workingSampleRate{0.0};
    double hostSampleRate = 0.0;
    int hostBlockSize = 0;

    BlockValues readBlockValues() noexcept;

    // Fetched once: looking a parameter up by ID on the audio thread could allocate.
    RawValue hqValue{parameterState.getRawParameterValue (ParameterIDs::hq)};
    RawValue renderHQValue{parameterState.getRawParameterValue (ParameterIDs::renderHQ)};
    RawValue outVolValue{parameterState.getRawParameterValue (ParameterIDs::outVol)};
    RawValue legacyToneValue{parameterState.getRawParameterValue (ParameterIDs::legacyTone)};
    RawValue gainValue{parameterState.getRawParameterValue (ParameterIDs::gain)};
    RawValue modeValue{parameterState.getRawParameterValue (ParameterIDs::mode)};
    RawValue masterValue{parameterState.getRawParameterValue (ParameterIDs::master)};
    RawValue tsXgainValue{parameterState.getRawParameterValue (ParameterIDs::tsXgain)};
    RawValue brightValue{parameterState.getRawParameterValue (ParameterIDs::bright)};
    RawValue bassValue{parameterState.getRawParameterValue (ParameterIDs::bass)};
    RawValue midValue{parameterState.getRawParameterValue (ParameterIDs::mid)};
    RawValue trebleValue{parameterState.getRawParameterValue (ParameterIDs::treble)};
    RawValue presenceValue{parameterState.getRawParameterValue (ParameterIDs::presence)};

    // Requests recorded by parameterChanged on any thread, applied at the start of the next block.
    std::atomic<bool> qualityUpdatePending{false};
    std::atomic<bool> toneUpdatePending{false};

    // The signal chain, in signal order; each stage owns its filters and smoothed values.
    XStage xStage;
    Preamp preamp;
    VoicingFilters voicing;
    ToneStack toneStack;
    PowerStage powerStage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEVRAudioProcessor)
};
