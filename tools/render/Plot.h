#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A picture of what the amp did: input and output waveforms on the left, their spectra on the
// right. The analysis runs on the render's worker thread; the drawing needs fonts and runs on
// the main thread.
namespace Plot
{
    struct Analysis
    {
        juce::String title;
        double sampleRate = 0.0;
        double seconds = 0.0;
        std::vector<float> inputMin, inputMax, outputMin, outputMax; // one pair per pixel column
        std::vector<float> inputSpectrum, outputSpectrum;            // dBFS per FFT bin
    };

    // Channel 0 of each: the processor reads the left input and writes the same to every output.
    Analysis analyse (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate,
                      const juce::String& title);

    juce::Image draw (const Analysis& analysis);

    // Writes the picture as PNG through a partial file renamed into place.
    void writePng (const juce::Image& image, const juce::File& target, bool overwrite);
} // namespace Plot
