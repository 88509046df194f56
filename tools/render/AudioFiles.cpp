#include "AudioFiles.h"
#include "ChunkCheck.h"
#include "FilePaths.h"
#include "FlacDecoder.h"
#include "ToolError.h"

namespace
{
    using AudioFiles::InputInfo;
    using AudioFiles::Kind;

    const juce::String unreadable{"not a WAV, AIFF or FLAC file that can be read (unsupported format or damaged)"};

    juce::String formatRate (double rate) { return juce::String (rate, rate == std::floor (rate) ? 0 : 1) + " Hz"; }

    ToolError truncated (const juce::String& name, juce::int64 held, juce::int64 claimed)
    {
        return ToolError (name, "is truncated: it holds " + juce::String (held) +
                                    " frames of audio, its header claims " + juce::String (claimed));
    }

    void checkShape (const InputInfo& info)
    {
        const auto& path = info.shownName;

        if (info.sampleRate < AudioFiles::minimumSampleRate || info.sampleRate > AudioFiles::maximumSampleRate)
            throw ToolError (path, "sample rate " + formatRate (info.sampleRate) +
                                       " cannot be rendered (accepted: " + formatRate (AudioFiles::minimumSampleRate) +
                                       " to " + formatRate (AudioFiles::maximumSampleRate) + ")");

        if (info.numChannels < 1 || info.numChannels > 2)
            throw ToolError (path, "has " + juce::String (info.numChannels) +
                                       " channels; only mono and stereo files can be rendered");

        if (info.numSamples <= 0)
            throw ToolError (path, "contains no audio");
    }

    // Only once ChunkCheck has passed the file.
    std::unique_ptr<juce::AudioFormatReader> openJuceReader (const juce::File& file, Kind kind)
    {
        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (!stream->openedOk())
            return {};

        std::unique_ptr<juce::AudioFormat> format;

        if (kind == Kind::aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();

        return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true));
    }

    void probeChunked (InputInfo& info, juce::FileInputStream& stream)
    {
        const auto& path = info.shownName;
        const auto chunks = ChunkCheck::check (stream);

        if (!chunks.recognised)
            throw ToolError (path, unreadable);

        if (chunks.problem.isNotEmpty())
            throw ToolError (path, chunks.problem);

        info.kind = chunks.aiff ? Kind::aiff : Kind::wav;

        const auto reader = openJuceReader (info.file, info.kind);

        if (reader == nullptr)
            throw ToolError (path, unreadable);

        info.sampleRate = reader->sampleRate;
        info.numChannels = (int) reader->numChannels;
        info.numSamples = reader->lengthInSamples;
        checkShape (info);

        // The reader has no case for other sizes and would leave its samples unset.
        const auto bits = (int) reader->bitsPerSample;

        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            throw ToolError (path, "has " + juce::String (bits) + "-bit samples, which cannot be read");

        const auto held = chunks.framesHeld (info.numChannels * bits / 8);

        if (held < info.numSamples)
            throw truncated (path, held, info.numSamples);
    }

    void probeFlac (InputInfo& info)
    {
        const auto& path = info.shownName;
        info.kind = Kind::flac;

        FlacDecoder decoder (info.file);

        if (!decoder.isOpen())
            throw ToolError (path, unreadable);

        info.sampleRate = decoder.sampleRate;
        info.numChannels = decoder.numChannels;
        info.numSamples = decoder.totalFrames;

        // A stream that does not say its length is counted, as JUCE's reader does.
        if (info.numSamples == 0)
            info.numSamples = FlacDecoder (info.file).countRemainingFrames();

        checkShape (info);

        if (!decoder.reachesLastFrame())
        {
            FlacDecoder counter (info.file);
            const auto held = counter.countRemainingFrames();

            if (held < info.numSamples)
                throw truncated (path, held, info.numSamples);

            throw ToolError (path, "is damaged: its last frame cannot be found");
        }
    }

    class JuceFileReader : public AudioFiles::Reader
    {
    public:
        JuceFileReader (const InputInfo& inputToUse)
            : input (inputToUse)
            , reader (openJuceReader (input.file, input.kind))
        {
            if (reader == nullptr)
                throw ToolError (input.shownName, "cannot be read any more");
        }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            if (!reader->read (&block, 0, numSamples, position, true, input.numChannels > 1))
                throw ToolError (input.shownName, "could not be read to the end (damaged file?)");

            position += numSamples;
        }

    private:
        const InputInfo input;
        const std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 position = 0;
    };

    class FlacFileReader : public AudioFiles::Reader
    {
    public:
        FlacFileReader (const InputInfo& inputToUse)
            : input (inputToUse)
            , decoder (input.file)
        {
            if (!decoder.isOpen())
                throw ToolError (input.shownName, "cannot be read any more");
        }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            const auto got = decoder.read (block, numSamples);
            position += got;

            if (got == numSamples)
                return;

            if (decoder.getDamage().isNotEmpty())
                throw ToolError (input.shownName, "is damaged: decoding stopped after " + juce::String (position) +
                                                      " frames (" + decoder.getDamage() + ")");

            throw truncated (input.shownName, position, input.numSamples);
        }

        void finish() override
        {
            if (!decoder.finishAndVerify())
                throw ToolError (input.shownName, "is damaged: its audio does not match the checksum in its header");
        }

    private:
        const InputInfo input;
        FlacDecoder decoder;
        juce::int64 position = 0;
    };

    class MemoryReader : public AudioFiles::Reader
    {
    public:
        explicit MemoryReader (const juce::AudioBuffer<float>& audioToRead)
            : audio (audioToRead)
        {
        }

        void read (juce::AudioBuffer<float>& block, int numSamples) override
        {
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, audio, channel, position, numSamples);

            position += numSamples;
        }

    private:
        const juce::AudioBuffer<float>& audio;
        int position = 0;
    };

    // JUCE's writer deletes its stream; this one only passes everything on to the partial file,
    // which outlives it so that the header it writes on destruction can still be checked.
    class ForwardingStream : public juce::OutputStream
    {
    public:
        explicit ForwardingStream (juce::OutputStream& targetToUse)
            : target (targetToUse)
        {
        }

        void flush() override { target.flush(); }
        bool setPosition (juce::int64 position) override { return target.setPosition (position); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

    private:
        juce::OutputStream& target;
    };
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

    juce::FileInputStream stream (info.file);

    if (!stream.openedOk())
        throw ToolError (path, "cannot be read");

    char magic[4] = {};
    stream.read (magic, 4);

    // FLAC, possibly behind an ID3v2 tag, which libFLAC skips.
    if (std::memcmp (magic, "fLaC", 4) == 0 || std::memcmp (magic, "ID3", 3) == 0)
        probeFlac (info);
    else
        probeChunked (info, stream);

    return info;
}

std::unique_ptr<AudioFiles::Reader> AudioFiles::openReader (const InputInfo& input)
{
    if (input.kind == Kind::flac)
        return std::make_unique<FlacFileReader> (input);

    return std::make_unique<JuceFileReader> (input);
}

std::unique_ptr<AudioFiles::Reader> AudioFiles::openReader (const juce::AudioBuffer<float>& audio)
{
    return std::make_unique<MemoryReader> (audio);
}

AudioFiles::WavWriter::WavWriter (AtomicFile::PartialStream& streamToUse, double sampleRate, int numChannels,
                                  SampleFormat format)
    : stream (streamToUse)
{
    auto forwarding = std::make_unique<ForwardingStream> (stream);
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (forwarding.get(), sampleRate, (unsigned int) numChannels,
                                       format == SampleFormat::float32 ? 32 : 24, {}, 0));

    if (writer != nullptr)
        forwarding.release(); // the writer owns it now
}

AudioFiles::WavWriter::~WavWriter() = default;

bool AudioFiles::WavWriter::write (const juce::AudioBuffer<float>& block, int start, int numSamples)
{
    return writer != nullptr && writer->writeFromAudioSampleBuffer (block, start, numSamples) && !stream.failed();
}

bool AudioFiles::WavWriter::finish()
{
    if (writer == nullptr)
        return false;

    writer.reset(); // writes the final header
    return !stream.failed();
}

void AudioFiles::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                           SampleFormat format, bool overwrite)
{
    AtomicFile::write (target, overwrite,
                       [&] (AtomicFile::PartialStream& stream)
                       {
                           WavWriter writer (stream, sampleRate, audio.getNumChannels(), format);
                           return writer.write (audio, 0, audio.getNumSamples()) && writer.finish();
                       });
}
