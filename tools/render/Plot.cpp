#include "Plot.h"
#include "AtomicFile.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
    constexpr int width = 1600;
    constexpr int height = 800;
    constexpr int waveformColumns = 740;
    constexpr int fftOrder = 13;
    constexpr int fftSize = 1 << fftOrder;
    constexpr float floorDb = -120.0f;

    const juce::Colour background{0xff101412};
    const juce::Colour gridColour{0xff2c3430};
    const juce::Colour textColour{0xffd8e0dc};
    const juce::Colour inputColour{0xffa0a8a4};
    const juce::Colour outputColour{0xff5fd38a};

    void envelope (const juce::AudioBuffer<float>& audio, std::vector<float>& minima, std::vector<float>& maxima)
    {
        minima.assign (waveformColumns, 0.0f);
        maxima.assign (waveformColumns, 0.0f);
        const auto numSamples = audio.getNumSamples();

        if (numSamples == 0)
            return;

        const auto* samples = audio.getReadPointer (0);

        for (int column = 0; column < waveformColumns; ++column)
        {
            const auto from = (int) ((juce::int64) numSamples * column / waveformColumns);
            const auto to = juce::jmax (from + 1, (int) ((juce::int64) numSamples * (column + 1) / waveformColumns));
            const auto range =
                juce::FloatVectorOperations::findMinAndMax (samples + from, juce::jmin (to, numSamples) - from);
            minima[(size_t) column] = range.getStart();
            maxima[(size_t) column] = range.getEnd();
        }
    }

    // Averaged power spectrum over half-overlapping Hann frames, scaled so that a full-scale
    // sine reads 0 dB.
    std::vector<float> spectrum (const juce::AudioBuffer<float>& audio)
    {
        juce::dsp::FFT fft (fftOrder);
        juce::dsp::WindowingFunction<float> window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<float> frame ((size_t) fftSize * 2);
        std::vector<double> power ((size_t) fftSize / 2 + 1, 0.0);

        const auto numSamples = audio.getNumSamples();
        const auto* samples = audio.getReadPointer (0);
        const auto hop = fftSize / 2;
        int frames = 0;

        for (int start = 0; start == 0 || start + fftSize <= numSamples; start += hop)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy (samples + start, samples + juce::jmin (numSamples, start + fftSize), frame.begin());
            window.multiplyWithWindowingTable (frame.data(), (size_t) fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);

            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += (double) frame[bin] * frame[bin];

            ++frames;
        }

        const auto windowGain = fftSize / 2.0; // sum of a Hann window
        std::vector<float> result (power.size());

        for (size_t bin = 0; bin < power.size(); ++bin)
        {
            const auto amplitude = 2.0 * std::sqrt (power[bin] / frames) / windowGain;
            result[bin] = juce::jmax (floorDb, (float) juce::Decibels::gainToDecibels (amplitude, (double) floorDb));
        }

        return result;
    }

    void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& minima,
                       const std::vector<float>& maxima, juce::Colour colour, const juce::String& label)
    {
        g.setColour (gridColour);
        g.drawRect (area);

        for (auto level : {-0.5f, 0.0f, 0.5f})
            g.drawHorizontalLine ((int) (area.getCentreY() - level * area.getHeight() * 0.5f), area.getX(),
                                  area.getRight());

        juce::Path path;
        const auto columnWidth = area.getWidth() / (float) minima.size();

        for (size_t column = 0; column < minima.size(); ++column)
        {
            const auto x = area.getX() + columnWidth * (float) column;
            const auto top = area.getCentreY() - juce::jlimit (-1.0f, 1.0f, maxima[column]) * area.getHeight() * 0.5f;
            const auto bottom =
                area.getCentreY() - juce::jlimit (-1.0f, 1.0f, minima[column]) * area.getHeight() * 0.5f;
            path.addRectangle (x, top, juce::jmax (1.0f, columnWidth), juce::jmax (1.0f, bottom - top));
        }

        g.setColour (colour);
        g.fillPath (path);

        g.setColour (textColour);
        g.setFont (15.0f);
        g.drawText (label, area.reduced (8.0f, 4.0f), juce::Justification::topLeft);
    }

    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const Plot::Analysis& analysis)
    {
        const auto nyquist = analysis.sampleRate / 2.0;
        const auto minFrequency = 20.0;
        const auto xFor = [&] (double frequency)
        {
            return area.getX() +
                   area.getWidth() * (float) (std::log (frequency / minFrequency) / std::log (nyquist / minFrequency));
        };
        const auto yFor = [&] (float db) { return area.getY() + area.getHeight() * (db / floorDb); };

        g.setColour (gridColour);
        g.drawRect (area);
        g.setFont (13.0f);

        for (auto frequency : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0})
        {
            if (frequency >= nyquist)
                continue;

            const auto x = xFor (frequency);
            g.setColour (gridColour);
            g.drawVerticalLine ((int) x, area.getY(), area.getBottom());
            g.setColour (textColour);
            g.drawText (frequency >= 1000.0 ? juce::String ((int) (frequency / 1000.0)) + "k"
                                            : juce::String ((int) frequency),
                        juce::Rectangle<float> (x - 30.0f, area.getBottom() + 4.0f, 60.0f, 16.0f),
                        juce::Justification::centred);
        }

        for (auto db = 0.0f; db >= floorDb; db -= 20.0f)
        {
            const auto y = yFor (db);
            g.setColour (gridColour);
            g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
            g.setColour (textColour);
            g.drawText (juce::String ((int) db), juce::Rectangle<float> (area.getX() - 48.0f, y - 8.0f, 42.0f, 16.0f),
                        juce::Justification::centredRight);
        }

        const auto binWidth = analysis.sampleRate / fftSize;

        for (const auto* curve : {&analysis.inputSpectrum, &analysis.outputSpectrum})
        {
            juce::Path path;
            bool started = false;

            for (size_t bin = 1; bin < curve->size(); ++bin)
            {
                const auto frequency = binWidth * (double) bin;

                if (frequency < minFrequency)
                    continue;

                const juce::Point<float> point (xFor (frequency), yFor ((*curve)[bin]));

                if (started)
                    path.lineTo (point);
                else
                    path.startNewSubPath (point);

                started = true;
            }

            g.setColour (curve == &analysis.inputSpectrum ? inputColour : outputColour);
            g.strokePath (path, juce::PathStrokeType (1.4f));
        }

        g.setColour (textColour);
        g.setFont (15.0f);
        g.drawText ("Spectrum (dBFS): input grey, output green", area.reduced (8.0f, 4.0f),
                    juce::Justification::topRight);
    }
} // namespace

Plot::Analysis Plot::analyse (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              double sampleRate, const juce::String& title)
{
    Analysis analysis;
    analysis.title = title;
    analysis.sampleRate = sampleRate;
    analysis.seconds = input.getNumSamples() / sampleRate;
    envelope (input, analysis.inputMin, analysis.inputMax);
    envelope (output, analysis.outputMin, analysis.outputMax);
    analysis.inputSpectrum = spectrum (input);
    analysis.outputSpectrum = spectrum (output);
    return analysis;
}

juce::Image Plot::draw (const Analysis& analysis)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (textColour);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (analysis.title, 20, 10, width - 40, 30, juce::Justification::centredLeft);
    g.setFont (14.0f);
    g.drawText (juce::String (analysis.seconds, 2) + " s at " + juce::String ((int) analysis.sampleRate) + " Hz", 20,
                10, width - 40, 30, juce::Justification::centredRight);

    const juce::Rectangle<float> left (20.0f, 50.0f, 740.0f, 730.0f);
    const auto inputArea = left.withHeight (355.0f);
    const auto outputArea = left.withTrimmedTop (375.0f);
    drawWaveform (g, inputArea, analysis.inputMin, analysis.inputMax, inputColour, "Input (dry)");
    drawWaveform (g, outputArea, analysis.outputMin, analysis.outputMax, outputColour, "Output (TEV-R)");

    drawSpectrum (g, {840.0f, 50.0f, 740.0f, 705.0f}, analysis);
    return image;
}

void Plot::writePng (const juce::Image& image, const juce::File& target, bool overwrite)
{
    AtomicFile::write (target, overwrite,
                       [&image] (const juce::File& partial)
                       {
                           juce::FileOutputStream stream (partial);

                           if (!stream.openedOk())
                               return false;

                           juce::PNGImageFormat png;

                           if (!png.writeImageToStream (image, stream))
                               return false;

                           stream.flush();
                           return stream.getStatus().wasOk();
                       });
}
