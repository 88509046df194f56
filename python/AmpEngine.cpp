#include "python/AmpEngine.h"

#include "processor/FactoryPresets.h"
#include "render/OfflineHost.h"
#include "render/AudioFiles.h"
#include "render/StateFile.h"
#include "render/ToolError.h"

#include <algorithm>
#include <string>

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

            if (const auto problem = Automation::findProblem (setting, reference->parameterState); problem.isNotEmpty())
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
        applyParameterSetting (setting, stream->processor);
}

void AmpEngine::applyPreset (const std::string& nameOrSlug)
{
    const auto* preset = FactoryPresets::find (juce::String::fromUTF8 (nameOrSlug.c_str()));

    if (preset == nullptr)
    {
        juce::StringArray known;

        for (const auto& p : FactoryPresets::all)
            known.add (p.slug);

        throw Error ("preset",
                     "unknown preset '" + nameOrSlug + "' (known: " + known.joinIntoString (", ").toStdString() + ")");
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
    TEVRAudioProcessor processor;
    applySettings (processor, makeRenderSettings (true));
    OfflineHost::prepare (processor, numChannels, sampleRate, blockSize, true);
    return processor.getLatencySamples();
}

void AmpEngine::processWhole (juce::AudioBuffer<float>& audio, double rate, bool compensateLatency,
                              const std::vector<AutomationEvent>& automation)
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
    auto result = renderAudio (audio, rate, render);
    audio = std::move (result.output);
}

void AmpEngine::startStream (int numChannels, double rate, bool compensateLatency)
{
    stream = std::make_unique<Stream>();
    applySettings (stream->processor, makeRenderSettings (compensateLatency));

    if (!OfflineHost::setChannels (stream->processor, numChannels))
        throw Error ("audio", "the processor refused a " + std::to_string (numChannels) + "-channel layout");

    // As renderStream prepares for a file.
    OfflineHost::prepare (stream->processor, numChannels, rate, blockSize, true);

    stream->numChannels = numChannels;
    stream->rate = rate;
    stream->compensateLatency = compensateLatency;
    stream->latency = stream->processor.getLatencySamples();
    stream->toDrop = compensateLatency ? stream->latency : 0;
    stream->pending.setSize (numChannels, blockSize);
}

int AmpEngine::runPending (juce::AudioBuffer<float>& output, int written)
{
    const auto count = stream->numPending;
    juce::AudioBuffer<float> block (stream->pending.getArrayOfWritePointers(), stream->numChannels, count);
    juce::MidiBuffer midi;
    stream->processor.processBlock (block, midi);
    stream->numPending = 0;

    const auto from = (int) juce::jmin ((juce::int64) count, stream->toDrop);
    stream->toDrop -= from;

    for (int channel = 0; channel < stream->numChannels; ++channel)
        output.copyFrom (channel, written, block, channel, from, count - from);

    return written + count - from;
}

juce::AudioBuffer<float> AmpEngine::processChunk (const juce::AudioBuffer<float>& audio, double rate,
                                                  bool compensateLatency)
{
    checkSampleRate (rate);
    const std::lock_guard<std::mutex> guard (lock);

    if (stream != nullptr && (stream->numChannels != audio.getNumChannels() || stream->rate != rate ||
                              stream->compensateLatency != compensateLatency))
        throw Error ("audio", "this stream runs with " + std::to_string (stream->numChannels) + " channel(s) at " +
                                  describeRate (stream->rate) + (stream->compensateLatency ? "" : " uncompensated") +
                                  "; a chunk with " + std::to_string (audio.getNumChannels()) + " channel(s) at " +
                                  describeRate (rate) + (compensateLatency ? "" : " uncompensated") +
                                  " cannot continue it (call reset() or flush() first)");

    if (stream == nullptr)
        startStream (audio.getNumChannels(), rate, compensateLatency);

    const auto numSamples = audio.getNumSamples();
    juce::AudioBuffer<float> output (stream->numChannels, (stream->numPending + numSamples) / blockSize * blockSize);
    int written = 0;

    for (int position = 0; position < numSamples;)
    {
        const auto count = juce::jmin (blockSize - stream->numPending, numSamples - position);

        for (int channel = 0; channel < stream->numChannels; ++channel)
            stream->pending.copyFrom (channel, stream->numPending, audio, channel, position, count);

        stream->numPending += count;
        position += count;

        if (stream->numPending == blockSize)
            written = runPending (output, written);
    }

    output.setSize (stream->numChannels, written, true, false, true);
    return output;
}

juce::AudioBuffer<float> AmpEngine::flush()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (stream == nullptr)
        return {};

    // As renderStream ends a file: the last input, then silence until the samples held back for
    // the latency are out, in blocks on the same grid.
    auto remaining = stream->numPending + (stream->compensateLatency ? stream->latency : 0);
    juce::AudioBuffer<float> output (stream->numChannels, remaining);
    int written = 0;

    while (remaining > 0)
    {
        const auto count = juce::jmin (blockSize, remaining);

        for (int channel = 0; channel < stream->numChannels; ++channel)
            stream->pending.clear (channel, stream->numPending, count - stream->numPending);

        stream->numPending = count;
        remaining -= count;
        written = runPending (output, written);
    }

    output.setSize (stream->numChannels, written, true, false, true);
    stream->processor.releaseResources();
    stream.reset();
    return output;
}

void AmpEngine::resetStream()
{
    const std::lock_guard<std::mutex> guard (lock);
    stream.reset();
}
