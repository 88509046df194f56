/*
 * Renders a sine through a fresh plug-in processor and sums the output's spectral energy into
 * harmonic and aliased parts. The gain, master and quality are set first, then the tone runs block
 * by block, and only the samples after the settling time reach the spectrum. The bins are then
 * sorted by their distance from the tone's multiples. No state outlives a measurement, so settings
 * can be measured in any order.
 */
#include "tools/aliasing/AliasingMeasurement.h"
#include "tools/aliasing/Spectrum.h"

#include "tests/support/ProcessorHarness.h"

#include <cmath>

namespace tevr
{

    namespace AliasingMeasurement
    {
        namespace
        {
            constexpr int blockSize = 512;
            constexpr double settleSeconds = 1.0;
            // A Hann window spreads a steady tone over about two bins on either side, so three
            // also cover a harmonic that falls between bins.
            constexpr double harmonicHalfWidthBins = 3.0;
            constexpr double lowestCountedFrequency = 20.0;

            std::vector<float> renderLeftOutput (Quality quality)
            {
                TEVRAudioProcessor processor;
                ProcessorHarness::setNormalised (processor, ParameterIDs::gain, 1.0f);
                ProcessorHarness::setNormalised (processor, ParameterIDs::master, 1.0f);
                ProcessorHarness::prepareAt (processor, quality, 2, sampleRate, blockSize);

                const auto settleSamples = (int) (settleSeconds * sampleRate);
                const auto totalSamples = settleSamples + analysisLength;

                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                std::vector<float> output;
                output.reserve ((size_t) analysisLength);

                for (int start = 0; start < totalSamples; start += blockSize)
                {
                    // The last block is short: 48000 + 65536 = 113536 samples make 221 blocks of
                    // 512 and one of 384.
                    const auto numSamples = juce::jmin (blockSize, totalSamples - start);
                    buffer.setSize (2, numSamples, false, false, true);
                    // Processing is in place, so the buffer still holds the previous output;
                    // clearing it also keeps the right input silent.
                    buffer.clear();

                    for (int i = 0; i < numSamples; ++i)
                    {
                        const auto time = (double) (start + i) / sampleRate;
                        const auto phase = juce::MathConstants<double>::twoPi * toneFrequency * time;
                        buffer.setSample (0, i, toneAmplitude * (float) std::sin (phase));
                    }

                    processor.processBlock (buffer, midi);

                    for (int i = 0; i < numSamples; ++i)
                        if (start + i >= settleSamples)
                            output.push_back (buffer.getSample (0, i));
                }

                return output;
            }

            bool isHarmonicBin (size_t bin)
            {
                const auto binsPerHertz = (double) analysisLength / sampleRate;

                // Six multiples lie below 24 kHz, up to 21102 Hz. The seventh, 24619 Hz, folds
                // back to 23381 Hz and counts as aliased.
                for (double harmonic = toneFrequency; harmonic < sampleRate / 2.0; harmonic += toneFrequency)
                    if (std::abs ((double) bin - harmonic * binsPerHertz) <= harmonicHalfWidthBins)
                        return true;

                return false;
            }
        } // namespace

        double Result::aliasedToHarmonicDecibels() const { return 10.0 * std::log10 (aliasedEnergy / harmonicEnergy); }

        Result measure (Quality quality)
        {
            const auto energy = Spectrum::hannWindowedEnergy (renderLeftOutput (quality));
            // 20 * 65536 / 48000 = 27.3 rounds up to bin 28; lower bins, DC included, enter
            // neither sum.
            const auto firstCountedBin = (size_t) std::ceil (lowestCountedFrequency * analysisLength / sampleRate);

            Result result;

            for (size_t bin = 0; bin < energy.size(); ++bin)
            {
                if (isHarmonicBin (bin))
                    result.harmonicEnergy += energy[bin];
                else if (bin >= firstCountedBin)
                    result.aliasedEnergy += energy[bin];
            }

            return result;
        }
    } // namespace AliasingMeasurement
} // namespace tevr
