#include "tools/render/Plot.h"
#include "render/AtomicFile.h"

#include <juce_dsp/juce_dsp.h>

namespace tevr
{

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
                const auto top =
                    area.getCentreY() - juce::jlimit (-1.0f, 1.0f, maxima[column]) * area.getHeight() * 0.5f;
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
                return area.getX() + area.getWidth() * (float) (std::log (frequency / minFrequency) /
                                                                std::log (nyquist / minFrequency));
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
                g.drawText (juce::String ((int) db),
                            juce::Rectangle<float> (area.getX() - 48.0f, y - 8.0f, 42.0f, 16.0f),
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

    // Averaged power spectrum over half-overlapping Hann frames, scaled so that a full-scale sine
    // reads 0 dB. A signal shorter than one frame gives one zero-padded frame.
    struct Plot::SignalAnalyser::Spectrum
    {
        void add (const float* samples, int numSamples)
        {
            while (numSamples > 0)
            {
                const auto count = juce::jmin (numSamples, fftSize - filled);
                std::copy (samples, samples + count, history.begin() + filled);
                filled += count;
                samples += count;
                numSamples -= count;

                if (filled == fftSize)
                {
                    addFrame();
                    std::copy (history.begin() + hop, history.end(), history.begin());
                    filled -= hop;
                }
            }
        }

        std::vector<float> finish()
        {
            if (frames == 0)
            {
                std::fill (history.begin() + filled, history.end(), 0.0f);
                addFrame();
            }

            const auto windowGain = fftSize / 2.0; // sum of a Hann window
            std::vector<float> result (power.size());

            for (size_t bin = 0; bin < power.size(); ++bin)
            {
                const auto amplitude = 2.0 * std::sqrt (power[bin] / frames) / windowGain;
                result[bin] =
                    juce::jmax (floorDb, (float) juce::Decibels::gainToDecibels (amplitude, (double) floorDb));
            }

            return result;
        }

        void addFrame()
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy (history.begin(), history.end(), frame.begin());
            window.multiplyWithWindowingTable (frame.data(), (size_t) fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);

            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += (double) frame[bin] * frame[bin];

            ++frames;
        }

        static constexpr int hop = fftSize / 2;
        juce::dsp::FFT fft{fftOrder};
        juce::dsp::WindowingFunction<float> window{(size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false};
        std::vector<float> history = std::vector<float> ((size_t) fftSize);
        std::vector<float> frame = std::vector<float> ((size_t) fftSize * 2);
        std::vector<double> power = std::vector<double> ((size_t) fftSize / 2 + 1, 0.0);
        int filled = 0;
        int frames = 0;
    };

    Plot::SignalAnalyser::SignalAnalyser (juce::int64 totalSamples)
        : total (totalSamples)
        , minima (waveformColumns, 0.0f)
        , maxima (waveformColumns, 0.0f)
        , started (waveformColumns, false)
        , spectrum (std::make_unique<Spectrum>())
    {
    }

    Plot::SignalAnalyser::~SignalAnalyser() = default;

    void Plot::SignalAnalyser::add (const float* samples, int numSamples)
    {
        addToEnvelope (samples, numSamples);
        spectrum->add (samples, numSamples);
    }

    // Column c covers samples [total * c / columns, total * (c + 1) / columns), at least one; with
    // fewer samples than columns, neighbours share one. Each block adds its part of every column it
    // meets.
    void Plot::SignalAnalyser::addToEnvelope (const float* samples, int numSamples)
    {
        const auto from = [this] (int c) { return total * c / waveformColumns; };
        const auto to = [this, &from] (int c)
        { return juce::jmin (total, juce::jmax (from (c) + 1, total * (c + 1) / waveformColumns)); };

        const auto blockStart = seen;
        const auto blockEnd = seen + numSamples;

        for (auto c = column; c < waveformColumns && from (c) < blockEnd; ++c)
        {
            const auto start = juce::jmax (from (c), blockStart);
            const auto end = juce::jmin (to (c), blockEnd);

            if (start >= end)
                continue;

            const auto range =
                juce::FloatVectorOperations::findMinAndMax (samples + (start - blockStart), (int) (end - start));
            const auto index = (size_t) c;
            minima[index] = started[index] ? juce::jmin (minima[index], range.getStart()) : range.getStart();
            maxima[index] = started[index] ? juce::jmax (maxima[index], range.getEnd()) : range.getEnd();
            started[index] = true;
        }

        while (column < waveformColumns && to (column) <= blockEnd)
            ++column;

        seen = blockEnd;
    }

    void Plot::SignalAnalyser::finish (std::vector<float>& minimaOut, std::vector<float>& maximaOut,
                                       std::vector<float>& spectrumOut)
    {
        minimaOut = minima;
        maximaOut = maxima;
        spectrumOut = spectrum->finish();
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
        g.drawText (juce::String (analysis.seconds, 2) + " s at " + juce::String ((int) analysis.sampleRate) + " Hz",
                    20, 10, width - 40, 30, juce::Justification::centredRight);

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
                           [&image] (AtomicFile::PartialStream& stream)
                           {
                               juce::PNGImageFormat png;
                               return png.writeImageToStream (image, stream);
                           });
    }
} // namespace tevr
