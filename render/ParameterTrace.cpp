/*
 * Records parameter values per input frame while a stream renders, then writes them out as a label
 * file. listenTo must be called before the first block is pushed; from then on the block listener
 * appends to one vector per ID, and write reads those vectors afterwards. The vectors grow by the
 * same count per block, so the length of the first stands for the whole trace.
 */
#include "render/ParameterTrace.h"
#include "render/AudioFiles.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include <algorithm>

namespace tevr
{

    // ids is declared before values in the class, so it is already filled when its size is read
    // here; idsToTrace has been moved from by then.
    ParameterTrace::ParameterTrace (std::vector<juce::String> idsToTrace)
        : ids (std::move (idsToTrace))
        , values (ids.size())
    {
    }

    void ParameterTrace::listenTo (RenderStream& stream, juce::int64 numSamples)
    {
        for (auto& trace : values)
        {
            trace.clear();
            trace.reserve ((size_t) numSamples);
        }

        // The listener holds this object's address, so the trace must outlive the rendering.
        stream.setBlockListener (
            [this, numSamples] (TEVRAudioProcessor& processor, juce::int64 firstSample, int numInputSamples)
            {
                // Frames past numSamples are left out. With 1000 samples and blocks of 512, the
                // block at 0 adds 512 values, the one at 512 adds 488, and one at 1024 would give
                // -24, which is limited to 0.
                const auto count =
                    (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) numInputSamples, numSamples - firstSample);

                for (size_t i = 0; i < ids.size(); ++i)
                {
                    // What the processor reads for this block.
                    const auto value = processor.parameterState.getRawParameterValue (ids[i])->load();
                    values[i].insert (values[i].end(), count, value);
                }
            });
    }

    void ParameterTrace::write (const juce::File& target, double sampleRate, bool overwrite) const
    {
        const auto numSamples = getNumSamples();
        const auto numChannels = (int) ids.size();
        constexpr int chunk = 4096;

        AtomicFile::write (target, overwrite,
                           [&] (AtomicFile::PartialStream& stream)
                           {
                               // A target with any extension other than .wav is written as CSV.
                               if (target.hasFileExtension (".wav"))
                               {
                                   AudioFiles::WavWriter writer (stream, sampleRate, numChannels,
                                                                 SampleFormat::float32);
                                   juce::AudioBuffer<float> block (numChannels, chunk);

                                   // 10000 frames go out as chunks of 4096, 4096 and 1808, so the
                                   // buffer stays small whatever the length.
                                   for (juce::int64 start = 0; start < numSamples; start += chunk)
                                   {
                                       const auto count = (int) juce::jmin ((juce::int64) chunk, numSamples - start);

                                       for (int channel = 0; channel < numChannels; ++channel)
                                           block.copyFrom (channel, 0, values[(size_t) channel].data() + start, count);

                                       if (!writer.write (block, 0, count))
                                           return false;
                                   }

                                   return writer.finish();
                               }

                               // Nine significant digits read back as the same float.
                               juce::String header ("frame");

                               for (const auto& id : ids)
                                   header << "," << id;

                               stream << header << "\n";

                               for (juce::int64 frame = 0; frame < numSamples; ++frame)
                               {
                                   juce::String line (frame);

                                   for (const auto& trace : values)
                                       line << "," << juce::String::formatted ("%.9g", (double) trace[(size_t) frame]);

                                   stream << line << "\n";
                               }

                               return !stream.failed();
                           });
    }

    std::vector<juce::String> ParameterTrace::allParameters()
    {
        return {std::begin (ParameterIDs::all), std::end (ParameterIDs::all)};
    }

    std::vector<juce::String> ParameterTrace::automatedParameters (const std::vector<AutomationEvent>& automation)
    {
        std::vector<juce::String> ids;

        // Looping over the parameters instead of the events gives host order and lists an ID once,
        // however many events move it.
        for (auto* id : ParameterIDs::all)
            if (std::any_of (automation.begin(), automation.end(),
                             [id] (const AutomationEvent& event) { return event.setting.id == id; }))
                ids.emplace_back (id);

        return ids;
    }
} // namespace tevr
