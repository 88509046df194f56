#pragma once

#include <juce_core/juce_core.h>

namespace tevr
{

    // Decodes a FLAC file with the system's libFLAC alongside libsndfile's reading, only to check it:
    // libsndfile passes over a frame that fails its checksum without a word (its read just comes up
    // short) and never compares the stream's MD5 signature.
    class FlacVerifier
    {
    public:
        explicit FlacVerifier (const juce::File& file);
        ~FlacVerifier();

        FlacVerifier (const FlacVerifier&) = delete;
        FlacVerifier& operator= (const FlacVerifier&) = delete;

        // Decodes frames until at least numFrames have been seen or the stream ends; false when it
        // turned out damaged (see getDamage and getFramesBeforeDamage).
        bool decodeTo (juce::int64 numFrames);

        // Decodes the rest of the stream; false when it is damaged or does not match its MD5.
        bool finish();

        // The first fault found, or empty.
        juce::String getDamage() const { return damage; }
        juce::int64 getFramesBeforeDamage() const { return decodedAtDamage; }

    private:
        void* decoder = nullptr;
        int numChannels = 0, bitsPerSample = 0;
        juce::int64 decoded = 0, decodedAtDamage = 0;
        bool ended = false;
        bool fatal = false; // nothing more can be checked
        juce::String damage;

        friend struct FlacCallbacks;
    };
} // namespace tevr
