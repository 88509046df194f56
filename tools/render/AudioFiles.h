#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

// Reading the inputs (WAV, AIFF, FLAC) and writing the outputs (WAV).
namespace AudioFiles
{
    // The rates the signal chain is designed for; anything else is refused up front.
    constexpr double minimumSampleRate = 22050.0;
    constexpr double maximumSampleRate = 192000.0;

    struct InputInfo
    {
        juce::File file;
        juce::String shownName;
        juce::String formatName;
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 numSamples = 0;
    };

    // Opens the header only and checks everything the render needs; throws ToolError naming
    // the file.
    InputInfo probe (const juce::String& path);

    juce::AudioBuffer<float> read (const InputInfo& input);

    // Writes a WAV file through a partial file renamed into place (see AtomicFile).
    void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, bool overwrite);
} // namespace AudioFiles
