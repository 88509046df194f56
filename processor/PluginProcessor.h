#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AmpChain.h"
#include "processor/ChainParameters.h"
#include "processor/EditorSize.h"
#include "processor/ParameterTable.h"

namespace tevr
{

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

        Quality getQuality() const noexcept { return quality.load (std::memory_order_relaxed); }

        juce::AudioProcessorValueTreeState parameterState;

    private:
        static juce::AudioProcessor::BusesProperties createBuses();

        void applyPendingUpdates() noexcept;
        void publishQuality() noexcept;
        void reportLatency() noexcept;

        AtomicEditorSize editorSize;
        ChainParameters chainParameters{parameterState};
        AmpChain chain;
        int hostBlockSize = 0;

        // A copy of the chain's quality, written on the audio thread (and in prepare), so
        // that the public getter may be read from any thread.
        std::atomic<Quality> quality{Quality::none};

        // Requests recorded by parameterChanged on any thread, applied at the start of the next block.
        std::atomic<bool> qualityUpdatePending{false};
        std::atomic<bool> toneUpdatePending{false};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEVRAudioProcessor)
    };
} // namespace tevr
