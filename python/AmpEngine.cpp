#include "python/AmpEngine.h"

#include "processor/FactoryPresets.h"
#include "render/OfflineHost.h"
#include "render/AudioFiles.h"
#include "render/ParameterTrace.h"
#include "render/StateFile.h"
#include "render/ToolError.h"

#include <algorithm>
#include <string>

namespace tevr
{

    namespace
    {
        // tevr-render's limit for --block.
        constexpr int maximumBlockSize = 65536;

        std::string describeRate (double rate) { return juce::String (rate, 1).toStdString() + " Hz"; }
    } // namespace

    AmpEngine::Error::Error (std::string subjectToUse, std::string problemToUse)
        : std::runtime_error (subjectToUse + ": " + problemToUse)
        , subject (std::move (subjectToUse))
        , problem (std::move (problemToUse))
    {
    }

    AmpEngine::AmpEngine (double rate, int size)
        : sampleRate (rate)
        , blockSize (size)
        , reference (std::make_unique<TEVRAudioProcessor>())
    {
        checkSampleRate (rate);
        checkBlockSize (size);
    }

    void AmpEngine::checkBlockSize (int size)
    {
        if (size < 1 || size > maximumBlockSize)
            throw Error ("block_size", std::to_string (size) + " is outside 1 to " + std::to_string (maximumBlockSize));
    }

    void AmpEngine::setBlockSize (int newSize)
    {
        checkBlockSize (newSize);
        const std::lock_guard<std::mutex> guard (lock);
        blockSize = newSize;
        stream.reset();
    }

    std::vector<AutomationEvent> AmpEngine::makeAutomation (const BlockValues& curves)
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<AutomationEvent> events;

        for (const auto& [id, values] : curves)
        {
            ParameterSetting setting;
            setting.id = juce::String::fromUTF8 (id.c_str());

            for (size_t block = 0; block < values.size(); ++block)
            {
                if (block > 0 && values[block] == values[block - 1])
                    continue;

                setting.rawValue = values[block];

                if (const auto problem = Automation::findProblem (setting, reference->parameterState);
                    problem.isNotEmpty())
                    throw Error (id, problem.toStdString());

                events.push_back ({(juce::int64) block * blockSize, setting});
            }
        }

        // In time order; at one time in the order the curves were given.
        std::stable_sort (events.begin(), events.end(),
                          [] (const AutomationEvent& a, const AutomationEvent& b) { return a.sample < b.sample; });
        return events;
    }

    void AmpEngine::checkSampleRate (double rate)
    {
        if (!(rate >= AudioFiles::minimumSampleRate && rate <= AudioFiles::maximumSampleRate))
            throw Error ("sample_rate", describeRate (rate) + " is outside " +
                                            describeRate (AudioFiles::minimumSampleRate) + " to " +
                                            describeRate (AudioFiles::maximumSampleRate));
    }

    ParameterSetting AmpEngine::parse (const std::string& id, const std::string& valueText)
    {
        const std::lock_guard<std::mutex> guard (lock);

        try
        {
            return parseParameterSetting (juce::String::fromUTF8 ((id + "=" + valueText).c_str()),
                                          reference->parameterState);
        }
        catch (const ToolError& error)
        {
            throw Error (id, error.problem.toStdString());
        }
    }

    ParameterSetting AmpEngine::parseAutomation (const std::string& id, const std::string& valueText)
    {
        const auto setting = parse (id, valueText);
        const std::lock_guard<std::mutex> guard (lock);

        if (const auto problem = Automation::findProblem (setting, reference->parameterState); problem.isNotEmpty())
            throw Error (id, problem.toStdString());

        return setting;
    }

    void AmpEngine::set (const ParameterSetting& setting)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Only the last value of a parameter counts: the earlier one is dropped, so that the list
        // stays as short as the parameters however often a value changes.
        settings.erase (std::remove_if (settings.begin(), settings.end(),
                                        [&] (const ParameterSetting& s) { return s.id == setting.id; }),
                        settings.end());
        settings.push_back (setting);

        applyParameterSetting (setting, *reference);

        if (stream != nullptr)
            applyParameterSetting (setting, stream->getProcessor());
    }

    void AmpEngine::applyPreset (const std::string& nameOrSlug)
    {
        const auto* preset = FactoryPresets::find (juce::String::fromUTF8 (nameOrSlug.c_str()));

        if (preset == nullptr)
        {
            juce::StringArray known;

            for (const auto& p : FactoryPresets::all)
                known.add (p.slug);

            throw Error ("preset", "unknown preset '" + nameOrSlug +
                                       "' (known: " + known.joinIntoString (", ").toStdString() + ")");
        }

        // A preset is all of its --set options, in host order, as tevr-render --preset gives them.
        for (const auto& text : FactoryPresets::getSettings (*preset))
        {
            const auto id = text.upToFirstOccurrenceOf ("=", false, false).toStdString();
            set (parse (id, text.fromFirstOccurrenceOf ("=", false, false).toStdString()));
        }
    }

    float AmpEngine::getRaw (const std::string& id)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (reference->parameterState.getParameter (id) == nullptr)
            throw Error (id, "unknown parameter");

        return OfflineHost::getRaw (*reference, id.c_str());
    }

    void AmpEngine::inspect (const std::function<void (TEVRAudioProcessor&)>& reader)
    {
        const std::lock_guard<std::mutex> guard (lock);
        reader (*reference);
    }

    juce::MemoryBlock AmpEngine::getState()
    {
        const std::lock_guard<std::mutex> guard (lock);
        juce::MemoryBlock blob;
        reference->getStateInformation (blob);
        return blob;
    }

    void AmpEngine::setState (const juce::MemoryBlock& blob)
    {
        const std::lock_guard<std::mutex> guard (lock);

        // The plug-in ignores a damaged state without a word; here it is a mistake to report.
        if (const auto problem = StateFile::findProblem (blob); problem.isNotEmpty())
            throw Error ("state", problem.toStdString());

        state = blob;
        settings.clear();
        reference = std::make_unique<TEVRAudioProcessor>();
        reference->setStateInformation (state.getData(), (int) state.getSize());
        stream.reset();
    }

    void AmpEngine::setSampleRate (double newRate)
    {
        checkSampleRate (newRate);
        const std::lock_guard<std::mutex> guard (lock);
        sampleRate = newRate;
        stream.reset();
    }

    RenderSettings AmpEngine::makeRenderSettings (bool compensateLatency) const
    {
        RenderSettings render;
        render.state = state;
        render.parameters = settings;
        render.blockSize = blockSize;
        render.compensateLatency = compensateLatency;
        return render;
    }

    int AmpEngine::getLatency (int numChannels)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return RenderStream (numChannels, sampleRate, makeRenderSettings (true)).getLatency();
    }

    void AmpEngine::processWhole (juce::AudioBuffer<float>& audio, double rate, bool compensateLatency,
                                  const std::vector<AutomationEvent>& automation, ParameterTrace* trace)
    {
        checkSampleRate (rate);
        RenderSettings render;

        {
            const std::lock_guard<std::mutex> guard (lock);
            render = makeRenderSettings (compensateLatency);
            render.automation = automation;
            stream.reset();
        }

        // tevr-render's own path, with the audio in memory instead of in a file.
        auto result = renderAudio (audio, rate, render, trace);
        audio = std::move (result.output);
    }

    namespace
    {
        // Collects a stream's output into one buffer of at most `capacity` frames.
        struct Collector
        {
            Collector (int numChannels, int capacity) { output.setSize (numChannels, capacity); }

            void operator() (const juce::AudioBuffer<float>& block, int start, int numSamples)
            {
                for (int channel = 0; channel < output.getNumChannels(); ++channel)
                    output.copyFrom (channel, written, block, channel, start, numSamples);

                written += numSamples;
            }

            juce::AudioBuffer<float> take()
            {
                output.setSize (output.getNumChannels(), written, true, false, true);
                return std::move (output);
            }

            juce::AudioBuffer<float> output;
            int written = 0;
        };
    } // namespace

    juce::AudioBuffer<float> AmpEngine::processChunk (const juce::AudioBuffer<float>& audio, double rate,
                                                      bool compensateLatency)
    {
        checkSampleRate (rate);
        const std::lock_guard<std::mutex> guard (lock);

        if (stream != nullptr && (stream->getNumChannels() != audio.getNumChannels() ||
                                  stream->getSampleRate() != rate || stream->compensatesLatency() != compensateLatency))
            throw Error ("audio", "this stream runs with " + std::to_string (stream->getNumChannels()) +
                                      " channel(s) at " + describeRate (stream->getSampleRate()) +
                                      (stream->compensatesLatency() ? "" : " uncompensated") + "; a chunk with " +
                                      std::to_string (audio.getNumChannels()) + " channel(s) at " +
                                      describeRate (rate) + (compensateLatency ? "" : " uncompensated") +
                                      " cannot continue it (call reset() or flush() first)");

        if (stream == nullptr)
        {
            try
            {
                stream = std::make_unique<RenderStream> (audio.getNumChannels(), rate,
                                                         makeRenderSettings (compensateLatency));
            }
            catch (const std::runtime_error& error)
            {
                throw Error ("audio", error.what());
            }
        }

        Collector collector (audio.getNumChannels(), audio.getNumSamples() + blockSize);
        stream->push (audio, 0, audio.getNumSamples(), std::ref (collector));
        return collector.take();
    }

    juce::AudioBuffer<float> AmpEngine::flush()
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (stream == nullptr)
            return {};

        Collector collector (stream->getNumChannels(), blockSize + stream->getLatency());
        stream->finish (std::ref (collector));
        stream.reset();
        return collector.take();
    }

    void AmpEngine::resetStream()
    {
        const std::lock_guard<std::mutex> guard (lock);
        stream.reset();
    }

    AutomationRow AmpEngine::makeRow (double seconds, const std::string& id, const std::string& valueText)
    {
        const std::lock_guard<std::mutex> guard (lock);

        try
        {
            return Automation::makeRow (seconds, juce::String::fromUTF8 (id.c_str()),
                                        juce::String::fromUTF8 (valueText.c_str()), "automation",
                                        reference->parameterState);
        }
        catch (const ToolError& error)
        {
            // "ID: problem", without the subject that names a file's line.
            const auto prefix = juce::String::fromUTF8 (id.c_str()) + ": ";
            const auto problem =
                error.problem.startsWith (prefix) ? error.problem.substring (prefix.length()) : error.problem;
            throw Error (id, problem.toStdString());
        }
    }

    FileRender::Result AmpEngine::renderFile (const juce::String& input, const juce::File& output, SampleFormat format,
                                              bool overwrite, const std::vector<AutomationRow>& automation,
                                              ParameterTrace* trace)
    {
        FileRender::Request request;

        {
            const std::lock_guard<std::mutex> guard (lock);
            request.settings = makeRenderSettings (true);
        }

        request.input = input;
        request.output = output;
        request.format = format;
        request.overwrite = overwrite;
        request.automation = automation;
        return FileRender::render (request, trace);
    }
} // namespace tevr
