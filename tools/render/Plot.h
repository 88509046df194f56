#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tevr
{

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

        // Follows one signal (channel 0: the processor reads the left input and writes the same to
        // every output) as it streams past, in a fixed amount of memory: the envelope per pixel
        // column, and the spectrum averaged over frames as they fill.
        class SignalAnalyser
        {
        public:
            explicit SignalAnalyser (juce::int64 totalSamples);
            ~SignalAnalyser();

            void add (const float* samples, int numSamples);
            void finish (std::vector<float>& minima, std::vector<float>& maxima, std::vector<float>& spectrum);

        private:
            struct Spectrum;
            void addToEnvelope (const float* samples, int numSamples);

            const juce::int64 total;
            juce::int64 seen = 0;
            int column = 0; // the first column not yet complete
            std::vector<float> minima, maxima;
            std::vector<bool> started;
            std::unique_ptr<Spectrum> spectrum;
        };

        juce::Image draw (const Analysis& analysis);

        // Writes the picture as PNG through a partial file renamed into place.
        void writePng (const juce::Image& image, const juce::File& target, bool overwrite);
    } // namespace Plot
} // namespace tevr
