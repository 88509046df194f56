#pragma once

#include "render/RenderEngine.h"

#include <memory>

namespace tevr
{

    // The block grid, the latency compensation and the tail, in one place: a fresh processor that
    // renders as a host renders offline, fed input in pieces of any size. The processor always runs
    // on blocks of settings.blockSize from the first input sample, because its output may depend on
    // where blocks begin; automation is set between blocks (see AutomationEvent). With latency
    // compensation the reported latency's worth of output is dropped from the start and the same
    // amount of tail is rendered by finish(), so the whole output lines up with the input and has
    // its length, however the input was cut.
    class RenderStream
    {
    public:
        // Restores the sound, sets the layout and prepares (non-realtime, so renderHQ takes effect).
        // Throws std::runtime_error when the processor refuses the channel count.
        RenderStream (int numChannels, double sampleRate, const RenderSettings& settings);
        ~RenderStream();

        // Takes numSamples frames of source from start, runs every block that is complete and hands
        // its output, once past the latency, to output. Up to a block less one frame waits.
        void push (const juce::AudioBuffer<float>& source, int start, int numSamples, const OutputSink& output);

        // Renders the frames waiting and then silence until the latency's worth held back is out,
        // in blocks on the same grid. The stream is over afterwards.
        void finish (const OutputSink& output);

        // The processor, for parameter changes between pieces (they apply from the next block).
        TEVRAudioProcessor& getProcessor() { return *processor; }

        int getLatency() const { return latency; }
        int getNumChannels() const { return numChannels; }
        double getSampleRate() const { return sampleRate; }
        bool compensatesLatency() const { return settings.compensateLatency; }

        // Frames handed to push() so far.
        juce::int64 getInputSamples() const { return blockStart + numPending; }

        // Called before each block runs, once its automation is set: the input frames it holds
        // (none in the tail). The parameter trace listens here.
        using BlockListener = std::function<void (TEVRAudioProcessor&, juce::int64 firstSample, int numSamples)>;
        void setBlockListener (BlockListener listener) { blockListener = std::move (listener); }

    private:
        void runBlock (int numInputSamples, const OutputSink& output);

        const RenderSettings settings;
        std::unique_ptr<TEVRAudioProcessor> processor;
        const int numChannels;
        const double sampleRate;
        int latency = 0;
        juce::int64 toDrop = 0; // output frames still to drop from the start
        juce::int64 blockStart = 0;
        juce::int64 numOutput = 0;
        juce::int64 outputLimit = -1; // the frames the output may reach, once known
        std::vector<AutomationEvent>::const_iterator nextEvent;

        juce::AudioBuffer<float> pending;
        int numPending = 0;
        BlockListener blockListener;
    };
} // namespace tevr
