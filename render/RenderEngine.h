#pragma once

#include "render/AudioFiles.h"
#include "render/Automation.h"
#include "render/ParameterSettings.h"

#include <atomic>
#include <functional>
#include <vector>

namespace tevr
{

    // The sound to render: a state blob (empty for the defaults), the --set options after it, and
    // the parameters' changes during the render (in time order).
    struct RenderSettings
    {
        juce::MemoryBlock state;
        std::vector<ParameterSetting> parameters;
        std::vector<AutomationEvent> automation;
        int blockSize = 512;
        bool compensateLatency = true;
    };

    // Restores the state, then applies the settings and the automation's starting values (those due
    // at sample 0), in the order a host session would.
    void applySettings (TEVRAudioProcessor& processor, const RenderSettings& settings);

    // Receives the output in order: numSamples samples of each channel of block, from start on.
    using OutputSink = std::function<void (const juce::AudioBuffer<float>& block, int start, int numSamples)>;

    class ParameterTrace;

    struct RenderStats
    {
        int latencySamples = 0;
        double renderSeconds = 0.0;
    };

    // Runs a fresh processor over numSamples frames of the input the way a host renders offline:
    // non-realtime set before prepare (so renderHQ takes effect), the bus layout matching the input,
    // blocks of settings.blockSize. It streams: each block is read, processed and handed to output
    // before the next is read, so memory stays the same whatever the length. With latency
    // compensation the reported latency's worth of tail is rendered and as many samples are dropped
    // from the start, so the output lines up with the input and has its length. Automation is set
    // between blocks (see AutomationEvent), on the grid of settings.blockSize from the first sample.
    // onProgress receives the number of input samples done so far; cancel stops the render by
    // throwing RenderCancelled. A trace, when given, records the traced parameters' values per input
    // frame. The blocks, latency and tail are RenderStream's.
    RenderStats renderStream (AudioFiles::Reader& input, int numChannels, juce::int64 numSamples, double sampleRate,
                              const RenderSettings& settings, const OutputSink& output,
                              const std::function<void (juce::int64)>& onProgress = {},
                              const std::atomic<bool>* cancel = nullptr, ParameterTrace* trace = nullptr);

    struct RenderResult
    {
        juce::AudioBuffer<float> output;
        int latencySamples = 0;
        double renderSeconds = 0.0;
    };

    // The same for audio held in memory, with the whole output returned.
    RenderResult renderAudio (const juce::AudioBuffer<float>& input, double sampleRate, const RenderSettings& settings,
                              ParameterTrace* trace = nullptr);
} // namespace tevr
