#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>

namespace tevr
{

    // Levels of a rendered file, over all channels, as gains (1.0 is full scale).
    struct Levels
    {
        float peak = 0.0f;
        float rms = 0.0f;
    };

    // Measures levels as the audio streams past.
    class LevelMeter
    {
    public:
        void add (const juce::AudioBuffer<float>& block, int start, int numSamples);
        Levels getLevels() const;

    private:
        float peak = 0.0f;
        double sumOfSquares = 0.0;
        double count = 0.0;
    };

    // What the user is told about each rendered file.
    struct FileSummary
    {
        juce::String inputName, outputName;
        double sampleRate = 0.0;
        int numChannels = 0;
        juce::int64 numSamples = 0;
        Levels input, output;
        int latencySamples = 0;
        bool latencyCompensated = true;
        double renderSeconds = 0.0;
        bool clippedInFormat = false; // peaks above full scale written as 24-bit integers
    };

    juce::String formatSummary (const FileSummary& summary);

    // A one-line progress bar on a terminal, drawn only once the work has taken a moment, so short
    // renders and piped output stay quiet.
    class ProgressBar
    {
    public:
        ProgressBar (std::ostream& stream, juce::int64 totalWork, bool enabled);

        void show (juce::int64 workDone, int filesDone, int totalFiles);
        void clear();

    private:
        std::ostream& stream;
        const juce::int64 totalWork;
        const bool enabled;
        const double startTime;
        bool drawn = false;
    };
} // namespace tevr
