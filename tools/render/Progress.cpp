#include "tools/render/Progress.h"

namespace tevr
{

    namespace
    {
        juce::String decibels (float gain)
        {
            if (gain <= 0.0f)
                return "-inf dBFS";

            return juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1) + " dBFS";
        }
    } // namespace

    void LevelMeter::add (const juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getReadPointer (channel, start);

            for (int i = 0; i < numSamples; ++i)
            {
                peak = juce::jmax (peak, std::abs (samples[i]));
                sumOfSquares += (double) samples[i] * samples[i];
            }
        }

        count += (double) block.getNumChannels() * numSamples;
    }

    Levels LevelMeter::getLevels() const
    {
        Levels levels;
        levels.peak = peak;
        levels.rms = count > 0.0 ? (float) std::sqrt (sumOfSquares / count) : 0.0f;
        return levels;
    }

    juce::String formatSummary (const FileSummary& summary)
    {
        const auto seconds = (double) summary.numSamples / summary.sampleRate;

        juce::String text;
        text << summary.inputName << " -> " << summary.outputName << "\n"
             << "    " << juce::String (seconds, 2) << " s, " << juce::String ((int) summary.sampleRate) << " Hz, "
             << (summary.numChannels == 1 ? "mono" : "stereo") << "; in: peak " << decibels (summary.input.peak)
             << ", RMS " << decibels (summary.input.rms) << "; out: peak " << decibels (summary.output.peak) << ", RMS "
             << decibels (summary.output.rms) << "\n"
             << "    latency " << summary.latencySamples << " samples ("
             << (summary.latencyCompensated ? "compensated" : "not compensated") << "), "
             << juce::String (summary.renderSeconds > 0.0 ? seconds / summary.renderSeconds : 0.0, 1) << "x realtime";

        if (summary.clippedInFormat)
            text
                << "\n    note: the output peaks above 0 dBFS and was clipped in 24-bit; use --format float32 or lower "
                   "outVol";

        return text;
    }

    ProgressBar::ProgressBar (std::ostream& streamToUse, juce::int64 totalWorkToDo, bool shouldDraw)
        : stream (streamToUse)
        , totalWork (juce::jmax ((juce::int64) 1, totalWorkToDo))
        , enabled (shouldDraw)
        , startTime (juce::Time::getMillisecondCounterHiRes())
    {
    }

    void ProgressBar::show (juce::int64 workDone, int filesDone, int totalFiles)
    {
        if (!enabled || juce::Time::getMillisecondCounterHiRes() - startTime < 500.0)
            return;

        constexpr int barWidth = 40;
        const auto fraction = juce::jlimit (0.0, 1.0, (double) workDone / (double) totalWork);
        const auto filled = (int) (fraction * barWidth);

        stream << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (barWidth - filled), '.') << "] "
               << (int) (fraction * 100.0) << "%  " << filesDone << " of " << totalFiles << " files" << std::flush;
        drawn = true;
    }

    void ProgressBar::clear()
    {
        if (drawn)
            stream << "\r" << std::string (80, ' ') << "\r" << std::flush;

        drawn = false;
    }
} // namespace tevr
