#pragma once

#include "render/AtomicFile.h"
#include "render/SampleFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tevr
{

    // Reading the inputs (through libsndfile, see --list-formats) and writing the outputs (WAV), a
    // block at a time, so that a render holds only a few blocks whatever the length of its file.
    namespace AudioFiles
    {
        // The rates the signal chain is designed for; anything else is refused up front.
        constexpr double minimumSampleRate = 22050.0;
        constexpr double maximumSampleRate = 192000.0;

        struct InputInfo
        {
            juce::File file;
            juce::String shownName;
            double sampleRate = 0.0;
            int numChannels = 0;
            juce::int64 numSamples = 0;
        };

        // Opens the header and checks everything the render needs, a file that holds fewer frames than
        // its header claims included; throws ToolError naming the file. The format is told by the
        // file's bytes, never by its name.
        InputInfo probe (const juce::String& path);

        // The formats and sample types this build reads, one format a line, for --list-formats.
        juce::String describeReadableFormats();

        // Reads an input from its start, front to back.
        class Reader
        {
        public:
            virtual ~Reader() = default;

            // Fills the first numSamples of every channel of block with the next frames; throws
            // ToolError naming the file when they cannot be read.
            virtual void read (juce::AudioBuffer<float>& block, int numSamples) = 0;

            // Called once every frame has been read: throws ToolError if the file turned out damaged.
            virtual void finish() {}
        };

        std::unique_ptr<Reader> openReader (const InputInfo& input);

        // Audio already in memory, read the same way.
        std::unique_ptr<Reader> openReader (const juce::AudioBuffer<float>& audio);

        // A WAV file written block by block into a partial file (see AtomicFile).
        class WavWriter
        {
        public:
            WavWriter (AtomicFile::PartialStream& stream, double sampleRate, int numChannels, SampleFormat format);
            ~WavWriter();

            bool write (const juce::AudioBuffer<float>& block, int start, int numSamples);

            // Completes the header; false if any write failed, the header's included.
            bool finish();

        private:
            AtomicFile::PartialStream& stream;
            std::unique_ptr<juce::AudioFormatWriter> writer;
        };

        // Writes a whole buffer as a WAV file through a partial file renamed into place.
        void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                       SampleFormat format, bool overwrite);
    } // namespace AudioFiles
} // namespace tevr
