/*
 * Decodes a FLAC file to check it and discards the audio. The constructor opens the file and reads
 * its stream information; during decodeTo libFLAC calls back, which counts frames in decoded and
 * notes a fault in damage. finish runs to the end and asks libFLAC for the MD5 result. Decoding
 * resumes where it stopped, so callers may raise the frame target step by step, until fatal bars
 * any more.
 */
#include "render/FlacVerifier.h"

#include <FLAC/stream_decoder.h>

#include <limits>

namespace tevr
{

    struct FlacCallbacks
    {
        static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const*, void* client)
        {
            auto& self = *static_cast<FlacVerifier*> (client);
            const auto& header = frame->header;

            if ((int) header.channels != self.numChannels || (int) header.bits_per_sample != self.bitsPerSample)
            {
                if (self.damage.isEmpty())
                {
                    self.damage = "a frame does not match the stream's channels or bit depth";
                    self.decodedAtDamage = self.decoded;
                }

                // Set even when an earlier fault keeps its message, since the abort ends all
                // decoding.
                self.fatal = true;

                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            // blocksize counts samples per channel, so decoded is in frames: two stereo blocks of
            // 4096 give 8192.
            self.decoded += header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
        {
            auto& self = *static_cast<FlacVerifier*> (client);

            if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            {
                self.numChannels = (int) block->data.stream_info.channels;
                self.bitsPerSample = (int) block->data.stream_info.bits_per_sample;
            }
        }

        static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
        {
            auto& self = *static_cast<FlacVerifier*> (client);

            if (!self.damage.isEmpty())
                return;

            self.decodedAtDamage = self.decoded;
            // Turns libFLAC's name for the status into words:
            // FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC becomes "lost sync".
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

    FlacVerifier::FlacVerifier (const juce::File& file)
    {
        auto* flac = FLAC__stream_decoder_new();
        decoder = flac;

        fatal = true; // until the stream information is read

        if (flac == nullptr)
        {
            damage = "out of memory";
            return;
        }

        // libFLAC accepts this setting only before the decoder is initialised.
        FLAC__stream_decoder_set_md5_checking (flac, true);

        // The callbacks get this as client data, so the object must stay at its address.
        // numChannels is still 0 after the metadata if no STREAMINFO block came.
        if (FLAC__stream_decoder_init_file (flac, file.getFullPathName().toRawUTF8(), FlacCallbacks::write,
                                            FlacCallbacks::metadata, FlacCallbacks::error,
                                            this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
            !FLAC__stream_decoder_process_until_end_of_metadata (flac) || numChannels == 0)
        {
            if (damage.isEmpty())
                damage = "its stream information cannot be read";

            return;
        }

        // The error callback may have noted a fault even though the calls above succeeded.
        fatal = !damage.isEmpty();
    }

    FlacVerifier::~FlacVerifier()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoderOf (decoder));
    }

    bool FlacVerifier::decodeTo (juce::int64 numFrames)
    {
        auto* flac = decoderOf (decoder);

        if (fatal)
            return false;

        // Whole blocks are decoded, so with blocks of 4096 a target of 5000 leaves decoded at
        // 8192, and a later target of 8000 decodes nothing.
        while (!ended && decoded < numFrames)
        {
            const auto state = FLAC__stream_decoder_process_single (flac) ? FLAC__stream_decoder_get_state (flac)
                                                                          : FLAC__STREAM_DECODER_ABORTED;
            // libFLAC numbers its error states after END_OF_STREAM, so one comparison covers them.
            // A failed call counts as ABORTED, or the loop could go on without progress.
            ended = state == FLAC__STREAM_DECODER_END_OF_STREAM || state >= FLAC__STREAM_DECODER_OGG_ERROR;
        }

        // A stream cut short fails in its last, partial frame and ends there: that is a truncation,
        // which the reader reports with both counts. A stream that decodes on after a fault is damaged.
        if (ended && !fatal && decoded == decodedAtDamage)
            return true;

        return damage.isEmpty();
    }

    bool FlacVerifier::finish()
    {
        // No stream reaches this count, so the loop runs until the stream ends.
        if (!decodeTo (std::numeric_limits<juce::int64>::max()))
            return false;

        if (FLAC__stream_decoder_finish (decoderOf (decoder)))
            return true;

        damage = "its audio does not match the checksum in its header";
        return false;
    }
} // namespace tevr
