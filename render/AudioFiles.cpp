/*
 * Reads audio files through libsndfile as blocks of floats and writes WAV files through JUCE.
 * probe checks a path and settles its frame count; a reader opened from the resulting InputInfo
 * uses that count to report a file that ends too early. Readers go front to back, with finish
 * called after the last block so that a FLAC file's verification can be completed. On the way out,
 * WavWriter sends JUCE's output through a forwarding stream into AtomicFile's partial file, whose
 * stored error tells whether the writing worked. Problems with an input are thrown as ToolError
 * with the path as the caller gave it.
 */
#include "render/AudioFiles.h"
#include "render/FilePaths.h"
#include "render/FlacVerifier.h"
#include "render/ToolError.h"

#include <sndfile.h>

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace tevr
{

    namespace
    {
        using AudioFiles::InputInfo;

        juce::String formatRate (double rate) { return juce::String (rate, rate == std::floor (rate) ? 0 : 1) + " Hz"; }

        // The containers of plain samples, where the header says how much audio follows.
        bool holdsPlainSamples (int major)
        {
            return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_AIFF ||
                   major == SF_FORMAT_W64 || major == SF_FORMAT_RF64 || major == SF_FORMAT_CAF;
        }

        // What this tool reads of all that libsndfile parses: the sample types whose conversion to
        // float is exact, and the codecs named in docs/rendering.md.
        bool accepted (int format)
        {
            // libsndfile packs the container and the sample type into one int. 16-bit WAV is
            // 0x010002, which splits into 0x010000 and 0x0002.
            const auto major = format & SF_FORMAT_TYPEMASK;
            const auto subtype = format & SF_FORMAT_SUBMASK;

            if (holdsPlainSamples (major))
                return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_16 ||
                       subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_FLOAT ||
                       subtype == SF_FORMAT_DOUBLE;

            if (major == SF_FORMAT_FLAC)
                return subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24;

            if (major == SF_FORMAT_OGG)
                return subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS;

            return major == SF_FORMAT_MPEG && subtype == SF_FORMAT_MPEG_LAYER_III;
        }

        // Called only for accepted files of plain samples, so the default case stands for 32-bit
        // integers and 32-bit floats.
        int bytesPerSample (int subtype)
        {
            switch (subtype)
            {
                case SF_FORMAT_PCM_U8:
                case SF_FORMAT_PCM_S8:
                    return 1;
                case SF_FORMAT_PCM_16:
                    return 2;
                case SF_FORMAT_PCM_24:
                    return 3;
                case SF_FORMAT_DOUBLE:
                    return 8;
                default:
                    return 4;
            }
        }

        // Takes a container or a sample type on its own, which is why checkOpened masks the format
        // before each call. A code libsndfile has no name for is shown in hex.
        juce::String formatName (int format)
        {
            SF_FORMAT_INFO info{};
            info.format = format;
            return sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr
                       ? juce::String (info.name)
                       : juce::String::toHexString (format);
        }

        // An open libsndfile handle, closed with its owner.
        struct SoundFile
        {
            explicit SoundFile (const juce::File& file)
            {
                // info has been zeroed by its initialiser before this body runs; for reading,
                // sf_open expects the format field to be 0. A failed open leaves handle null,
                // which checkOpened and SoundFileReader test.
                handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
            }
            ~SoundFile()
            {
                if (handle != nullptr)
                    sf_close (handle);
            }

            // A copy would close the same handle a second time.
            SoundFile (const SoundFile&) = delete;
            SoundFile& operator= (const SoundFile&) = delete;

            SNDFILE* handle = nullptr;
            SF_INFO info{};
        };

        // The last chunk of this name that libsndfile recorded while parsing the header (the one it
        // went by): its size and first bytes. The iterator is libsndfile's one per file, advanced in place.
        struct Chunk
        {
            juce::int64 size = 0;
            juce::uint8 start[16] = {};
        };

        // Gives nothing when the file has no such chunk or libsndfile cannot return it.
        // claimedFrames then makes no claim instead of failing.
        std::optional<Chunk> lastChunk (SNDFILE* file, const char* name)
        {
            SF_CHUNK_INFO wanted{};
            // The struct starts zeroed and the last byte is never written, so the ID stays
            // terminated.
            std::strncpy (wanted.id, name, sizeof (wanted.id) - 1);
            wanted.id_size = (unsigned) std::strlen (name);

            // The iterator only moves forward, and its end is known only once it has been passed.
            // So the chunks are counted first, and a second walk stops at the last one: with three
            // chunks it steps twice.
            int count = 0;

            for (auto* it = sf_get_chunk_iterator (file, &wanted); it != nullptr; it = sf_next_chunk_iterator (it))
                ++count;

            if (count == 0)
                return std::nullopt;

            auto* it = sf_get_chunk_iterator (file, &wanted);

            for (int i = 1; i < count && it != nullptr; ++i)
                it = sf_next_chunk_iterator (it);

            Chunk chunk;
            SF_CHUNK_INFO found{};

            if (it == nullptr || sf_get_chunk_size (it, &found) != SF_ERR_NO_ERROR)
                return std::nullopt;

            // datalen has two uses: here it brings back the chunk's size, and below it tells
            // libsndfile how much room there is. The size must be saved before it is overwritten.
            chunk.size = found.datalen;
            found.datalen = sizeof (chunk.start);
            found.data = chunk.start;

            if (sf_get_chunk_data (it, &found) != SF_ERR_NO_ERROR)
                return std::nullopt;

            return chunk;
        }

        // The bytes 00 01 00 00 give 65536 in big-endian order and 256 in little-endian order.
        juce::int64 readInteger (const juce::uint8* bytes, int count, bool bigEndian)
        {
            juce::uint64 value = 0;

            for (int i = 0; i < count; ++i)
                value = (value << 8) | bytes[bigEndian ? i : count - 1 - i];

            // A size with its top bit set would turn negative as an int64, so it is capped at the
            // largest positive value.
            return (juce::int64) juce::jmin (value, (juce::uint64) std::numeric_limits<juce::int64>::max());
        }

        // W64 names its chunks by GUID, which libsndfile does not record: its chunks are walked here,
        // only as far as the data chunk.
        std::optional<juce::int64> w64DataBytes (const juce::File& file)
        {
            static const juce::uint8 dataGuid[16] = {'d',  'a',  't',  'a',  0xf3, 0xac, 0xd3, 0x11,
                                                     0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
            juce::FileInputStream stream (file);
            juce::int64 position = 40; // the riff GUID, the file's size and the wave GUID

            while (stream.openedOk() && stream.setPosition (position))
            {
                // A chunk starts with a 16-byte GUID and a little-endian 64-bit size. That size
                // includes these 24 bytes, so they are taken off to get the data alone.
                juce::uint8 header[24];

                if (stream.read (header, 24) != 24)
                    return std::nullopt;

                const auto size = readInteger (header + 16, 8, false);

                if (std::memcmp (header, dataGuid, 16) == 0)
                    return size - 24;

                // A size below 24 cannot be right, and a size of 0 would keep the walk at the same
                // place forever. The upper limit also keeps the rounding below from overflowing.
                if (size < 24 || size > stream.getTotalLength())
                    return std::nullopt;

                // Chunks start at multiples of 8 bytes, so a size of 41 moves the position by 48.
                position += (size + 7) / 8 * 8;
            }

            return std::nullopt;
        }

        // How many frames the header says the file holds, where it says so: libsndfile itself counts
        // only the frames present and reads a cut-off file without a word.
        std::optional<juce::int64> claimedFrames (const InputInfo& info, const SoundFile& sound)
        {
            const auto major = sound.info.format & SF_FORMAT_TYPEMASK;
            // 24-bit stereo has 3 * 2 = 6 bytes per frame. This is a divisor below, and probe has
            // already made sure through checkShape that there is at least one channel.
            const auto bytesPerFrame =
                (juce::int64) bytesPerSample (sound.info.format & SF_FORMAT_SUBMASK) * sound.info.channels;
            std::optional<juce::int64> bytes;

            // AIFF states frames and not bytes, so it returns directly and skips the division at
            // the end.
            if (major == SF_FORMAT_AIFF)
            {
                // COMM: channels (2 bytes), then the number of frames.
                if (const auto comm = lastChunk (sound.handle, "COMM"); comm && comm->size >= 6)
                    return readInteger (comm->start + 2, 4, true);

                return std::nullopt;
            }

            // In RF64 the data chunk's own 32-bit size field is only a placeholder, so the real
            // size is taken from the second 64-bit field of ds64.
            if (major == SF_FORMAT_RF64)
            {
                // ds64: the file's size, then the data's.
                if (const auto ds64 = lastChunk (sound.handle, "ds64"); ds64 && ds64->size >= 16)
                    bytes = readInteger (ds64->start + 8, 8, false);
            }
            else if (major == SF_FORMAT_W64)
            {
                bytes = w64DataBytes (info.file);
            }
            else if (const auto data = lastChunk (sound.handle, "data"))
            {
                // A size of 0 in WAV (a recording never finished) and of -1 in CAF mean "up to the end".
                if (major == SF_FORMAT_CAF && data->size < 0xffffffff)
                    bytes = data->size - 4; // after the edit count
                else if (major != SF_FORMAT_CAF && data->size > 0)
                    bytes = data->size;
            }

            if (!bytes.has_value())
                return std::nullopt;

            // The division drops an incomplete last frame: 1003 bytes at 4 per frame claim 250
            // frames, so stray bytes at the end do not make a file look truncated.
            return *bytes / bytesPerFrame;
        }

        // Returns the error instead of throwing it, so the throw stays visible where probe and the
        // reader use it.
        ToolError truncated (const juce::String& name, juce::int64 held, juce::int64 claimed)
        {
            return ToolError (name, "is truncated: it holds " + juce::String (held) +
                                        " frames of audio, its header claims " + juce::String (claimed));
        }

        void checkShape (const InputInfo& info)
        {
            const auto& path = info.shownName;

            // Both limits are themselves accepted.
            if (info.sampleRate < AudioFiles::minimumSampleRate || info.sampleRate > AudioFiles::maximumSampleRate)
                throw ToolError (path,
                                 "sample rate " + formatRate (info.sampleRate) +
                                     " cannot be rendered (accepted: " + formatRate (AudioFiles::minimumSampleRate) +
                                     " to " + formatRate (AudioFiles::maximumSampleRate) + ")");

            if (info.numChannels < 1 || info.numChannels > 2)
                throw ToolError (path, "has " + juce::String (info.numChannels) +
                                           " channels; only mono and stereo files can be rendered");
        }

        // Checks that libsndfile opened the file and that it is in a format this tool reads.
        void checkOpened (const SoundFile& sound, const InputInfo& info)
        {
            if (sound.handle == nullptr)
            {
                // With no handle to ask, a null argument makes libsndfile report on the last
                // failed open. It must be read before another file is opened.
                if (sf_error (nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
                    throw ToolError (info.shownName,
                                     "not an audio file in a format that can be read (see tevr-render --list-formats)");

                throw ToolError (info.shownName, "cannot be read: damaged or malformed (libsndfile: " +
                                                     juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".") +
                                                     ")");
            }

            // libsndfile opens more formats than accepted allows, so a successful open is not
            // enough.
            if (!accepted (sound.info.format))
                throw ToolError (info.shownName, "holds " + formatName (sound.info.format & SF_FORMAT_TYPEMASK) +
                                                     " audio as " + formatName (sound.info.format & SF_FORMAT_SUBMASK) +
                                                     ", which cannot be read (see tevr-render --list-formats)");
        }

        // Decodes a file whose length is not known beforehand to its end, counting frames.
        juce::int64 countFrames (SNDFILE* file, int numChannels)
        {
            // sf_readf_float counts frames, not single floats, so 4096 stereo frames need 8192
            // floats.
            std::vector<float> buffer (4096 * (size_t) numChannels);
            juce::int64 total = 0;

            // Zero marks the end, and a negative result would stop the loop as well. The handle is
            // left at the end of the audio, so it cannot be used to read samples afterwards;
            // openReader opens the file again.
            for (sf_count_t got; (got = sf_readf_float (file, buffer.data(), 4096)) > 0;)
                total += got;

            return total;
        }

        // Reads any accepted file front to back as libsndfile's normalised floats: integer samples
        // divided by 2^(bits-1), as JUCE's readers did, so every file reads to the same bits as before.
        class SoundFileReader : public AudioFiles::Reader
        {
        public:
            // sound is opened from the input member, so input must stay declared before it. It is
            // a copy, so the caller's InputInfo need not outlive the reader.
            explicit SoundFileReader (const InputInfo& inputToUse)
                : input (inputToUse)
                , sound (input.file)
            {
                // The file may have changed since probe looked at it. The channel count is
                // compared again because the buffer size and the de-interleaving below depend on
                // it.
                if (sound.handle == nullptr || sound.info.channels != input.numChannels)
                    throw ToolError (input.shownName, "cannot be read any more");

                // For FLAC a second decoder runs alongside libsndfile, and read keeps it at the
                // same position.
                if ((sound.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
                    flac = std::make_unique<FlacVerifier> (input.file);
            }

            // Fills the first numSamples frames of block, which needs room for them and at least
            // as many channels as the input. The caller must not ask for more frames in total than
            // probe counted, or the missing ones are reported as truncation.
            void read (juce::AudioBuffer<float>& block, int numSamples) override
            {
                const auto numChannels = input.numChannels;
                interleaved.resize ((size_t) numSamples * (size_t) numChannels);
                // A negative result counts as no frames, so the positions in the messages below
                // stay right.
                const auto got =
                    juce::jmax ((sf_count_t) 0, sf_readf_float (sound.handle, interleaved.data(), numSamples));

                // Checked before the frame count, so a damaged FLAC file is reported as damaged
                // and not merely as too short.
                if (flac != nullptr && !flac->decodeTo (position + numSamples))
                    throw ToolError (input.shownName, "is damaged: decoding stopped after " +
                                                          juce::String (position + got) + " frames (" +
                                                          flac->getDamage() + ")");

                if (got != numSamples)
                    throw truncated (input.shownName, position + got, input.numSamples);

                for (int channel = 0; channel < numChannels; ++channel)
                {
                    auto* destination = block.getWritePointer (channel);

                    // Samples of one frame lie side by side: in stereo, frame 3 of channel 1 is at
                    // 3 * 2 + 1 = 7.
                    for (int i = 0; i < numSamples; ++i)
                        destination[i] = interleaved[(size_t) (i * numChannels + channel)];
                }

                position += numSamples;
            }

            // Damage that the verifier can only establish at the end shows up here. Files other
            // than FLAC have no verifier and pass.
            void finish() override
            {
                if (flac != nullptr && !flac->finish())
                    throw ToolError (input.shownName, "is damaged: " + flac->getDamage());
            }

        private:
            const InputInfo input;
            SoundFile sound;
            std::unique_ptr<FlacVerifier> flac;
            std::vector<float> interleaved;
            juce::int64 position = 0;
        };

        // Reads from a buffer the caller owns. Only a reference is kept, so that buffer must
        // outlive the reader, and the caller must not read past its end because nothing here
        // checks the length.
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
            // Holds a reference and closes nothing, so when JUCE's writer deletes this object the
            // partial file's stream stays open.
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
        // Messages use the path as typed, not the resolved one.
        info.shownName = path;

        if (info.file.isDirectory())
            throw ToolError (path, "is a folder; give the files in it (for example " + path.trimCharactersAtEnd ("/") +
                                       "/*.wav)");

        if (!info.file.existsAsFile())
            throw ToolError (path, "no such file");

        if (!info.file.hasReadAccess())
            throw ToolError (path, "cannot be read");

        SoundFile sound (info.file);
        checkOpened (sound, info);

        info.sampleRate = sound.info.samplerate;
        info.numChannels = sound.info.channels;
        info.numSamples = sound.info.frames;
        // Must come before countFrames and claimedFrames: one sizes its buffer by the channel
        // count, the other divides by a number derived from it.
        checkShape (info);

        // A stream that does not say its length is counted, and so is MP3, whose length libmpg123
        // only estimates when no header states it.
        if (info.numSamples == SF_COUNT_MAX || (sound.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
            info.numSamples = countFrames (sound.handle, info.numChannels);

        // Only a claim larger than what is there is an error: a header claiming 48000 frames over
        // 40000 present is rejected, and the opposite is accepted.
        if (holdsPlainSamples (sound.info.format & SF_FORMAT_TYPEMASK))
            if (const auto claimed = claimedFrames (info, sound); claimed.has_value() && *claimed > info.numSamples)
                throw truncated (path, info.numSamples, *claimed);

        // Comes after the truncation check, so a file that claims audio but holds none is reported
        // as truncated, not as empty.
        if (info.numSamples <= 0)
            throw ToolError (path, "contains no audio");

        return info;
    }

    juce::String AudioFiles::describeReadableFormats()
    {
        // Both counts start at zero, so if a query fails the loops below do not run and only the
        // heading is returned.
        int numMajors = 0, numSubtypes = 0;
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &numMajors, sizeof (int));
        sf_command (nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &numSubtypes, sizeof (int));

        char version[64] = {};
        sf_command (nullptr, SFC_GET_LIB_VERSION, version, sizeof (version));

        juce::String text;
        text << "Read through " << version << ", recognised by their content whatever their name; mono or stereo, "
             << formatRate (minimumSampleRate) << " to " << formatRate (maximumSampleRate) << ":\n";

        for (int m = 0; m < numMajors; ++m)
        {
            SF_FORMAT_INFO major{};
            // The format field goes in as a list index and comes back as the real format code.
            major.format = m;
            sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &major, sizeof (major));
            juce::StringArray types;

            for (int s = 0; s < numSubtypes; ++s)
            {
                SF_FORMAT_INFO subtype{};
                subtype.format = s;
                sf_command (nullptr, SFC_GET_FORMAT_SUBTYPE, &subtype, sizeof (subtype));

                // Only the combinations the container can hold (libsndfile's check is the same for reading).
                SF_INFO shape{};
                // A common rate and channel count, only there to give sf_format_check a complete
                // description to judge.
                shape.samplerate = 48000;
                shape.channels = 2;
                shape.format = major.format | subtype.format;

                if (accepted (shape.format) && sf_format_check (&shape))
                    types.add (subtype.name);
            }

            // Containers without any accepted sample type are left out of the list.
            if (!types.isEmpty())
                text << "  " << juce::String (major.name).paddedRight (' ', 34) << types.joinIntoString (", ") << "\n";
        }

        return text;
    }

    std::unique_ptr<AudioFiles::Reader> AudioFiles::openReader (const InputInfo& input)
    {
        return std::make_unique<SoundFileReader> (input);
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
        // The format is chosen through the bit depth: JUCE's WAV writer stores 32 bits as float
        // and 24 bits as integers. It takes over the stream only on success, so until the release
        // below the unique_ptr still frees it if no writer was made.
        writer.reset (wav.createWriterFor (forwarding.get(), sampleRate, (unsigned int) numChannels,
                                           format == SampleFormat::float32 ? 32 : 24, {}, 0));

        if (writer != nullptr)
            forwarding.release(); // the writer owns it now
    }

    // If finish was not called, JUCE's writer is destroyed here and still writes its header. The
    // partial stream must therefore outlive this object.
    AudioFiles::WavWriter::~WavWriter() = default;

    bool AudioFiles::WavWriter::write (const juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        // Checks the stream as well as the writer's own result, so an earlier write error is
        // noticed too. After finish there is no writer, and this returns false.
        return writer != nullptr && writer->writeFromAudioSampleBuffer (block, start, numSamples) && !stream.failed();
    }

    bool AudioFiles::WavWriter::finish()
    {
        if (writer == nullptr)
            return false;

        writer.reset(); // writes the final header
        // A destructor cannot return a result, so the stream's stored error is the only way to
        // learn whether the header was written.
        return !stream.failed();
    }

    void AudioFiles::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                               SampleFormat format, bool overwrite)
    {
        AtomicFile::write (target, overwrite,
                           [&] (AtomicFile::PartialStream& stream)
                           {
                               // The writer lives inside the callback, so its header is in the
                               // stream before AtomicFile::write flushes, syncs and renames. If
                               // writing the samples fails, finish is skipped, and the false
                               // result makes AtomicFile drop the partial file.
                               WavWriter writer (stream, sampleRate, audio.getNumChannels(), format);
                               return writer.write (audio, 0, audio.getNumSamples()) && writer.finish();
                           });
    }
} // namespace tevr
