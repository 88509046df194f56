#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Reads FLAC with the system's libFLAC directly instead of through JUCE's reader, which hides a
// stream that ends early (its missing frames read as silence) and shifts negative samples left,
// which is undefined in C++17. The samples come out as the same floats JUCE's reader gives.
class FlacDecoder
{
public:
    explicit FlacDecoder (const juce::File& file);
    ~FlacDecoder();

    FlacDecoder (const FlacDecoder&) = delete;
    FlacDecoder& operator= (const FlacDecoder&) = delete;

    // False when the file is not a FLAC stream with a usable STREAMINFO block.
    bool isOpen() const { return open; }

    double sampleRate = 0.0;
    int numChannels = 0;
    int bitsPerSample = 0;
    juce::int64 totalFrames = 0; // as STREAMINFO claims; 0 when it does not say

    // Decodes the next frames into the first numFrames of each channel of block. Returns how
    // many it got, fewer only where the stream ends or is damaged (see getDamage).
    int read (juce::AudioBuffer<float>& block, int numFrames);

    // Whether the stream holds the last frame STREAMINFO claims, found by a seek, which reads
    // only a few frames. Leaves the decoder unusable for reading.
    bool reachesLastFrame();

    // Decodes the rest of the stream, counting frames (all of them, past STREAMINFO's claim too).
    juce::int64 countRemainingFrames();

    // After reading everything: false when the decoded audio does not match the stream's MD5.
    bool finishAndVerify();

    // The first decoding error, or empty.
    juce::String getDamage() const { return damage; }

private:
    bool decodeMore();

    void* decoder = nullptr;
    bool open = false, ended = false, counting = false;
    juce::int64 delivered = 0, counted = 0;
    std::vector<int> pending[2]; // decoded frames not yet read, already in JUCE's 32-bit scale
    size_t pendingRead = 0;
    juce::String damage;

    friend struct FlacCallbacks;
};
