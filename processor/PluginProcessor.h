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

    // VST3 and LV2 hosts switch offline rendering without preparing again (process mode,
    // free-wheeling port): a real switch re-selects the quality as a change of renderHQ does.
    void setNonRealtime (bool shouldBeNonRealtime) noexcept override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    EditorSize getEditorSize() const noexcept { return editorSize.load(); }
    void setEditorSize (EditorSize newSize) noexcept { editorSize.store (newSize); }

    int getOversamplingIndex() const noexcept { return oversamplingIndex.load (std::memory_order_relaxed); }
    double getWorkingSampleRate() const noexcept { return workingSampleRate.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameterState;

private:
    static juce::AudioProcessor::BusesProperties createBuses();

    void selectOversampling();
    void prepareChain (const juce::dsp::ProcessSpec& spec);
    void updateToneStack();
    void configureOversamplers();
    void applyPendingUpdates();
    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void runChain (float* samples, size_t numSamples);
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

    std::atomic<float>* hqValue = nullptr;
    std::atomic<float>* renderHQValue = nullptr;
    std::atomic<float>* outVolValue = nullptr;
    std::atomic<float>* legacyToneValue = nullptr;
    std::atomic<float>* gainValue = nullptr;
    std::atomic<float>* modeValue = nullptr;
    std::atomic<float>* masterValue = nullptr;
    std::atomic<float>* tsXgainValue = nullptr;
    std::atomic<float>* brightValue = nullptr;

    // The tone knobs, fetched once: looking a parameter up by ID on the audio thread could allocate.
    std::atomic<float>* bassValue = parameterState.getRawParameterValue (ParameterIDs::bass);
    std::atomic<float>* midValue = parameterState.getRawParameterValue (ParameterIDs::mid);
    std::atomic<float>* trebleValue = parameterState.getRawParameterValue (ParameterIDs::treble);
    std::atomic<float>* presenceValue = parameterState.getRawParameterValue (ParameterIDs::presence);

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
