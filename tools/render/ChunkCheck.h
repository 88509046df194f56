#pragma once

#include <juce_core/juce_core.h>

// A first look at a WAV or AIFF file's chunks, before JUCE's reader parses them. The reader trusts
// the lengths it finds: it allocates what a metadata chunk claims, loops for ever on some chunks
// that run past the end of the file, and walks a channel count of 65535 one channel at a time.
// Files that would lead it there are refused here. The walk follows the reader's own rules (which
// chunk counts, where the samples start) so that the two agree on the data.
namespace ChunkCheck
{
    struct Result
    {
        juce::String problem;      // empty when the reader may open the file
        juce::int64 dataStart = 0; // where the samples start
        juce::int64 dataBytes = 0; // how many bytes of samples the header announces
        juce::int64 fileBytes = 0; // how many the file has in all
        bool recognised = false;   // RIFF, RF64 or FORM at the start
        bool aiff = false;         // FORM

        // Frames the file really holds from dataStart on.
        juce::int64 framesHeld (int bytesPerFrame) const
        {
            const auto available = juce::jmax ((juce::int64) 0, juce::jmin (dataBytes, fileBytes - dataStart));
            return bytesPerFrame > 0 ? available / bytesPerFrame : 0;
        }
    };

    Result check (juce::InputStream& file);
} // namespace ChunkCheck
