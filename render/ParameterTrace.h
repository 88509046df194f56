#pragma once

#include "render/RenderStream.h"

namespace tevr
{

    // The values a render gave the processor, as labels for a data set: per input frame, each traced
    // parameter's raw value (after the parameter's clamping and snapping) in the block that frame was
    // processed in. Automation moves between blocks, so the trace is block-stepped: constant across
    // each block of the render's block size, changing only at a block's first frame.
    class ParameterTrace
    {
    public:
        // The parameters by ID, in the order given (checked by the caller).
        explicit ParameterTrace (std::vector<juce::String> idsToTrace);

        // Records the first numSamples input frames of the stream's blocks.
        void listenTo (RenderStream& stream, juce::int64 numSamples);

        const std::vector<juce::String>& getIds() const { return ids; }
        const std::vector<float>& getValues (size_t index) const { return values[index]; }
        juce::int64 getNumSamples() const { return values.empty() ? 0 : (juce::int64) values.front().size(); }

        // Writes the trace to target through a partial file (see AtomicFile): a .wav file holds a
        // float32 channel per parameter at the render's rate, a .csv file a row per frame ("frame"
        // and the IDs in the header). Throws ToolError naming the target.
        void write (const juce::File& target, double sampleRate, bool overwrite) const;

        // Every parameter, in host order.
        static std::vector<juce::String> allParameters();

        // The IDs an automation moves, in host order.
        static std::vector<juce::String> automatedParameters (const std::vector<AutomationEvent>& automation);

    private:
        std::vector<juce::String> ids;
        std::vector<std::vector<float>> values;
    };
} // namespace tevr
