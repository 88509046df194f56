#include "AudioFiles.h"
#include "AtomicFile.h"
#include "FilePaths.h"
#include "ToolError.h"

namespace
{
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        formats.registerFormat (new juce::FlacAudioFormat(), false);

        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    juce::String formatRate (double rate) { return juce::String (rate, rate == std::floor (rate) ? 0 : 1) + " Hz"; }
} // namespace

AudioFiles::InputInfo AudioFiles::probe (const juce::String& path)
{
    InputInfo info;
    info.file = resolvePath (path);
    info.shownName = path;

    if (info.file.isDirectory())
        throw ToolError (path, "is a folder; give the files in it (for example " + path.trimCharactersAtEnd ("/") +
                                   "/*.wav)");

    if (!info.file.existsAsFile())
        throw ToolError (path, "no such file");

    if (juce::FileInputStream stream (info.file); !stream.openedOk())
        throw ToolError (path, "cannot be read");

    const auto reader = openReader (info.file);

    if (reader == nullptr)
        throw ToolError (path, "not a WAV, AIFF or FLAC file that can be read (unsupported format or damaged)");

    info.formatName = reader->getFormatName();
    info.sampleRate = reader->sampleRate;
    info.numChannels = (int) reader->numChannels;
    info.numSamples = reader->lengthInSamples;

    if (info.sampleRate < minimumSampleRate || info.sampleRate > maximumSampleRate)
        throw ToolError (path, "sample rate " + formatRate (info.sampleRate) + " cannot be rendered (accepted: " +
                                   formatRate (minimumSampleRate) + " to " + formatRate (maximumSampleRate) + ")");

    if (info.numChannels < 1 || info.numChannels > 2)
        throw ToolError (path, "has " + juce::String (info.numChannels) +
                                   " channels; only mono and stereo files can be rendered");

    if (info.numSamples <= 0)
        throw ToolError (path, "contains no audio");

    if (info.numSamples > std::numeric_limits<int>::max() / 2)
        throw ToolError (path, "is too long to render in one piece");

    return info;
}

juce::AudioBuffer<float> AudioFiles::read (const InputInfo& input)
{
    const auto reader = openReader (input.file);

    if (reader == nullptr)
        throw ToolError (input.shownName, "cannot be read any more");

    juce::AudioBuffer<float> audio (input.numChannels, (int) input.numSamples);

    if (!reader->read (&audio, 0, (int) input.numSamples, 0, true, input.numChannels > 1))
        throw ToolError (input.shownName, "could not be read to the end (damaged file?)");

    return audio;
}

void AudioFiles::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                           SampleFormat format, bool overwrite)
{
    const auto bits = format == SampleFormat::float32 ? 32 : 24;

    AtomicFile::write (target, overwrite,
                       [&] (const juce::File& partial)
                       {
                           auto stream = partial.createOutputStream();

                           if (stream == nullptr)
                               return false;

                           juce::WavAudioFormat wav;
                           std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
                               stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
                           if (writer == nullptr)
                               return false;

                           stream.release(); // the writer owns it now
                           const auto ok = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
                           writer.reset(); // finishes the header and closes the file
                           return ok;
                       });
}
