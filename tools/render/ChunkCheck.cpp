#include "ChunkCheck.h"

namespace
{
    using Result = ChunkCheck::Result;

    constexpr juce::uint32 fourCC (const char* name)
    {
        return (juce::uint32) (juce::uint8) name[0] << 24 | (juce::uint32) (juce::uint8) name[1] << 16 |
               (juce::uint32) (juce::uint8) name[2] << 8 | (juce::uint32) (juce::uint8) name[3];
    }

    juce::String chunkName (juce::uint32 id)
    {
        juce::String name;

        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (char) ((id >> shift) & 0xff);
            name << juce::String::charToString (c >= 32 && c < 127 ? (juce::juce_wchar) c : '?');
        }

        return "'" + name + "'";
    }

    // Reads at absolute offsets; bytes past the end of the file read as zero, as in the reader.
    class Bytes
    {
    public:
        explicit Bytes (juce::InputStream& streamToUse)
            : stream (streamToUse)
            , size (streamToUse.getTotalLength())
        {
        }

        juce::uint8 at (juce::int64 offset)
        {
            if (offset < 0 || offset >= size)
                return 0;

            if (offset < windowStart || offset >= windowStart + windowLength)
            {
                windowStart = offset;
                stream.setPosition (offset);
                windowLength = juce::jmax (0, stream.read (window, (int) sizeof (window)));

                if (windowLength == 0)
                    return 0;
            }

            return window[offset - windowStart];
        }

        juce::uint32 big32 (juce::int64 offset)
        {
            return (juce::uint32) at (offset) << 24 | (juce::uint32) at (offset + 1) << 16 |
                   (juce::uint32) at (offset + 2) << 8 | at (offset + 3);
        }
        juce::uint32 little32 (juce::int64 offset)
        {
            return (juce::uint32) at (offset + 3) << 24 | (juce::uint32) at (offset + 2) << 16 |
                   (juce::uint32) at (offset + 1) << 8 | at (offset);
        }
        juce::uint64 little64 (juce::int64 offset)
        {
            return (juce::uint64) little32 (offset + 4) << 32 | little32 (offset);
        }
        juce::uint16 big16 (juce::int64 offset) { return (juce::uint16) (at (offset) << 8 | at (offset + 1)); }
        juce::uint16 little16 (juce::int64 offset) { return (juce::uint16) (at (offset + 1) << 8 | at (offset)); }

        const juce::int64 size;

    private:
        juce::InputStream& stream;
        juce::uint8 window[4096];
        juce::int64 windowStart = 0;
        int windowLength = 0;
    };

    juce::String pastTheEnd (juce::uint32 id)
    {
        return "is damaged: its " + chunkName (id) + " chunk runs past the end of the file";
    }

    juce::String channelProblem (int channels)
    {
        return "has " + juce::String (channels) + " channels; only mono and stereo files can be rendered";
    }

    // The chunks the WAV reader knows; it stops at an empty chunk of any other kind.
    bool wavReaderKnows (juce::uint32 id)
    {
        for (const auto* name :
             {"fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn"})
            if (id == fourCC (name))
                return true;

        return false;
    }

    bool aiffReaderKnows (juce::uint32 id)
    {
        for (const auto* name : {"MARK", "COMT", "INST", "basc", "cate"})
            if (id == fourCC (name))
                return true;

        return false;
    }

    void checkWav (Bytes& bytes, Result& result)
    {
        const auto isRF64 = bytes.big32 (0) == fourCC ("RF64");
        auto end = (juce::int64) bytes.little32 (4) + 8;
        juce::int64 position = 12;
        juce::int64 rf64DataBytes = 0;

        if (bytes.big32 (8) != fourCC ("WAVE"))
        {
            result.problem = "is not a WAV file (a RIFF file of another kind)";
            return;
        }

        if (isRF64)
        {
            const auto length = bytes.little32 (16);

            if (bytes.big32 (12) != fourCC ("ds64") || length < 28)
            {
                result.problem = "is damaged: an RF64 file without its 'ds64' chunk";
                return;
            }

            end = (juce::int64) (bytes.little64 (20) & 0x7fffffffffffffffull) + 8;
            rf64DataBytes = (juce::int64) bytes.little64 (28);
            position = 20 + (juce::int64) length + (length & 1);
        }

        auto haveFormat = false;
        auto haveData = false;

        while (position < end && position + 8 <= bytes.size)
        {
            const auto id = bytes.big32 (position);
            const auto length = (juce::int64) bytes.little32 (position + 4);
            const auto body = position + 8;
            auto chunkEnd = body + length + (length & 1);

            if (id == fourCC ("data"))
            {
                haveData = true;
                result.dataStart = body;
                result.dataBytes = isRF64 && rf64DataBytes > 0 ? rf64DataBytes : length;
                chunkEnd = body + result.dataBytes + (result.dataBytes & 1);

                if (body + result.dataBytes > bytes.size)
                    break; // the samples run short: told as a truncation, with the frames it holds
            }
            else
            {
                // The reader reads a chunk's length from the file, and for a list also loops
                // until its pad byte; both must be there.
                if (body + length + (id == fourCC ("LIST") ? (length & 1) : 0) > bytes.size)
                {
                    result.problem = pastTheEnd (id);
                    return;
                }

                if (id == fourCC ("fmt "))
                {
                    haveFormat = true;
                    const auto format = bytes.little16 (body);
                    const auto channels = (int) (juce::int16) bytes.little16 (body + 2);
                    const auto rate = (juce::int32) bytes.little32 (body + 4);

                    if (channels < 1 || channels > 2)
                    {
                        result.problem = channelProblem (channels);
                        return;
                    }

                    if (rate <= 0)
                    {
                        result.problem = "is damaged: its format gives no sample rate";
                        return;
                    }

                    if (format != 1 && format != 3 && format != 0xfffe)
                    {
                        result.problem = "uses a WAV encoding that cannot be read (format tag 0x" +
                                         juce::String::toHexString ((int) format) + "); PCM and float can";
                        return;
                    }
                }
                else if (length == 0 && !wavReaderKnows (id))
                {
                    break;
                }
            }

            position = chunkEnd;
        }

        if (!haveFormat || !haveData)
            result.problem = haveFormat ? "contains no audio (no 'data' chunk)" : "is damaged: no 'fmt ' chunk";
    }

    void checkAiff (Bytes& bytes, Result& result)
    {
        const auto type = bytes.big32 (8);

        if (type != fourCC ("AIFF") && type != fourCC ("AIFC"))
        {
            result.problem = "is not an AIFF file (an IFF file of another kind)";
            return;
        }

        const auto end = 8 + (juce::int64) (juce::int32) bytes.big32 (4);
        juce::int64 position = 12;
        auto haveFormat = false, haveData = false, haveVersion = false;

        while (position < end && position + 8 <= bytes.size)
        {
            const auto id = bytes.big32 (position);
            const auto length = (juce::int64) bytes.big32 (position + 4);
            const auto body = position + 8;

            if (id == fourCC ("SSND"))
            {
                // The reader sizes frames from the format chunk, so it must come first.
                if (!haveFormat)
                {
                    result.problem = "is damaged: its sound data comes before its format chunk";
                    return;
                }

                const auto offset = (juce::int64) (juce::int32) bytes.big32 (body);

                if (length < 8 || offset < 0 || offset > length - 8)
                {
                    result.problem = "is damaged: its 'SSND' chunk has an impossible data offset";
                    return;
                }

                haveData = true;
                result.dataStart = body + 8 + offset;
                result.dataBytes = length - 8 - offset;

                if (body + length > bytes.size)
                    break; // the samples run short: told as a truncation, with the frames it holds
            }
            else
            {
                if (body + length > bytes.size)
                {
                    result.problem = pastTheEnd (id);
                    return;
                }

                if (id == fourCC ("COMM"))
                {
                    const auto channels = (int) (juce::int16) bytes.big16 (body);

                    if (channels < 1 || channels > 2)
                    {
                        result.problem = channelProblem (channels);
                        return;
                    }

                    haveFormat = true;
                }
                else if (id == fourCC ("FVER"))
                {
                    haveVersion = true;
                    const auto version = bytes.big32 (body);

                    if (version != 0 && version != 0xa2805140)
                        break; // the reader stops here
                }
                else if (!aiffReaderKnows (id) && haveVersion && haveData && haveFormat)
                {
                    break; // the reader stops here
                }
            }

            const auto chunkEnd = body + length;
            position = chunkEnd + (chunkEnd & 1);
        }

        if (!haveFormat || !haveData)
            result.problem = haveFormat ? "contains no audio (no 'SSND' chunk)" : "is damaged: no 'COMM' chunk";
    }
} // namespace

ChunkCheck::Result ChunkCheck::check (juce::InputStream& file)
{
    Bytes bytes (file);
    Result result;
    result.fileBytes = bytes.size;

    const auto magic = bytes.big32 (0);

    if (magic == fourCC ("RIFF") || magic == fourCC ("RF64"))
    {
        result.recognised = true;
        checkWav (bytes, result);
    }
    else if (magic == fourCC ("FORM"))
    {
        result.recognised = true;
        result.aiff = true;
        checkAiff (bytes, result);
    }

    return result;
}
