#include "FlacDecoder.h"

#include <FLAC/stream_decoder.h>

struct FlacCallbacks
{
    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* client)
    {
        auto& self = *static_cast<FlacDecoder*> (client);
        const auto& header = frame->header;

        if ((int) header.channels != self.numChannels || (int) header.bits_per_sample != self.bitsPerSample)
        {
            if (self.damage.isEmpty())
                self.damage = "a frame does not match the stream's channels or bit depth";

            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        if (self.counting)
        {
            self.counted += header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // JUCE's scale: the sample in the top bits of an int, shifted as unsigned to stay defined.
        const auto shift = 32 - self.bitsPerSample;

        for (int channel = 0; channel < self.numChannels; ++channel)
        {
            auto& pending = self.pending[channel];
            pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) self.pendingRead);

            for (unsigned i = 0; i < header.blocksize; ++i)
                pending.push_back ((int) ((juce::uint32) buffer[channel][i] << shift));
        }

        self.pendingRead = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        auto& self = *static_cast<FlacDecoder*> (client);

        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        const auto& info = block->data.stream_info;
        self.sampleRate = info.sample_rate;
        self.numChannels = (int) info.channels;
        self.bitsPerSample = (int) info.bits_per_sample;
        self.totalFrames = (juce::int64) info.total_samples;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        auto& self = *static_cast<FlacDecoder*> (client);

        if (self.damage.isEmpty())
            self.damage = juce::String (FLAC__StreamDecoderErrorStatusString[status])
                              .fromLastOccurrenceOf ("_STATUS_", false, false)
                              .toLowerCase()
                              .replace ("_", " ");
    }
};

namespace
{
    FLAC__StreamDecoder* decoderOf (void* decoder) { return static_cast<FLAC__StreamDecoder*> (decoder); }
} // namespace

FlacDecoder::FlacDecoder (const juce::File& file)
{
    auto* flac = FLAC__stream_decoder_new();
    decoder = flac;

    if (flac == nullptr)
        return;

    FLAC__stream_decoder_set_md5_checking (flac, true);

    if (FLAC__stream_decoder_init_file (flac, file.getFullPathName().toRawUTF8(), FlacCallbacks::write,
                                        FlacCallbacks::metadata, FlacCallbacks::error,
                                        this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return;

    // Only STREAMINFO matters, and it must come first: a stream without it is no FLAC file.
    open = FLAC__stream_decoder_process_until_end_of_metadata (flac) && sampleRate > 0.0 && numChannels > 0 &&
           bitsPerSample > 0 && damage.isEmpty();
}

FlacDecoder::~FlacDecoder()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoderOf (decoder));
}

bool FlacDecoder::decodeMore()
{
    if (ended)
        return false;

    auto* flac = decoderOf (decoder);
    const auto before = delivered + (juce::int64) (pending[0].size() - pendingRead);
    const auto countedBefore = counted;

    while (true)
    {
        if (!FLAC__stream_decoder_process_single (flac) || !damage.isEmpty())
            break;

        const auto state = FLAC__stream_decoder_get_state (flac);

        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state >= FLAC__STREAM_DECODER_OGG_ERROR)
            break;

        if (delivered + (juce::int64) (pending[0].size() - pendingRead) > before || counted > countedBefore)
            return true;
    }

    ended = true;
    return delivered + (juce::int64) (pending[0].size() - pendingRead) > before || counted > countedBefore;
}

int FlacDecoder::read (juce::AudioBuffer<float>& block, int numFrames)
{
    if (!open)
        return 0;

    int done = 0;

    while (done < numFrames)
    {
        if (pendingRead == pending[0].size() && !decodeMore())
            break;

        const auto count = juce::jmin (numFrames - done, (int) (pending[0].size() - pendingRead));

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* destination = block.getWritePointer (channel, done);
            const auto* source = pending[channel].data() + pendingRead;
            juce::FloatVectorOperations::convertFixedToFloat (destination, source, 1.0f / (float) 0x7fffffff, count);
        }

        pendingRead += (size_t) count;
        done += count;
    }

    delivered += done;
    return done;
}

bool FlacDecoder::reachesLastFrame()
{
    return open && totalFrames > 0 &&
           FLAC__stream_decoder_seek_absolute (decoderOf (decoder), (FLAC__uint64) (totalFrames - 1)) &&
           damage.isEmpty();
}

juce::int64 FlacDecoder::countRemainingFrames()
{
    counting = true;
    counted = 0;

    while (decodeMore())
    {
    }

    return counted;
}

bool FlacDecoder::finishAndVerify() { return FLAC__stream_decoder_finish (decoderOf (decoder)) != 0; }
