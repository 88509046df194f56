#include "tools/render/DemoPhrase.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tevr
{

    namespace
    {
        constexpr double phraseSeconds = 10.5;
        constexpr double beat = 0.6; // 100 beats per minute
        constexpr double strumGap = 0.012;

        struct Pluck
        {
            double start = 0.0;
            int note = 40;       // MIDI note number
            double length = 1.0; // seconds until the string is damped
            double velocity = 1.0;
            bool palmMuted = false;
        };

        void addChord (std::vector<Pluck>& plucks, double start, std::initializer_list<int> notes, double length,
                       double velocity, bool upstroke = false)
        {
            std::vector<int> order (notes);

            if (upstroke)
                std::reverse (order.begin(), order.end());

            for (size_t i = 0; i < order.size(); ++i)
                plucks.push_back (
                    {start + strumGap * (double) i, order[i], length - strumGap * (double) i, velocity, false});
        }

        std::vector<Pluck> score()
        {
            std::vector<Pluck> plucks;

            addChord (plucks, 0.1, {40, 47, 52, 55, 59, 64}, 2.0 * beat, 0.9); // E minor, open

            for (int i = 0; i < 4; ++i) // palm-muted E
                plucks.push_back ({0.1 + 2.0 * beat + i * 0.5 * beat, 40, 0.25, 0.8, true});

            addChord (plucks, 0.1 + 4.0 * beat, {43, 50, 55}, beat, 1.0);               // G5
            addChord (plucks, 0.1 + 5.0 * beat, {45, 52, 57}, 2.0 * beat, 1.0);         // A5
            addChord (plucks, 0.1 + 7.0 * beat, {48, 52, 55, 60, 64}, beat, 0.85);      // C major, down
            addChord (plucks, 0.1 + 8.0 * beat, {48, 52, 55, 60, 64}, beat, 0.6, true); // and up
            addChord (plucks, 0.1 + 9.0 * beat, {50, 57, 62, 66}, 2.0 * beat, 0.85);    // D major

            const int line[] = {64, 67, 69, 71, 74, 71, 69, 67}; // single notes

            for (int i = 0; i < 8; ++i)
                plucks.push_back ({0.1 + 11.0 * beat + i * 0.5 * beat, line[i], 0.5 * beat, 0.9, false});

            addChord (plucks, 0.1 + 15.0 * beat, {40, 47, 52}, phraseSeconds - 15.0 * beat - 0.3, 1.0); // E5, let ring

            return plucks;
        }

        // Karplus-Strong: a noise burst circulating in a delay line one period long, through a
        // two-point average that loses the highs first, as a plucked string does.
        void renderPluck (const Pluck& pluck, int seed, float* output, int numSamples)
        {
            const auto frequency = 440.0 * std::pow (2.0, (pluck.note - 69) / 12.0);
            const auto period = DemoPhrase::sampleRate / frequency - 0.5; // the average adds half a sample
            const auto length = (int) period;
            const auto fraction = period - length;

            // One slot more than the whole period, so the tap can reach a fraction beyond it.
            std::vector<double> line ((size_t) length + 1, 0.0);
            juce::Random random (seed);

            // Pick position about a seventh along the string: a comb on the burst; then a soft pick.
            const auto pickOffset = juce::jmax (1, length / 7);
            std::vector<double> burst (line.size());

            for (auto& value : burst)
                value = random.nextDouble() * 2.0 - 1.0;

            double smoothed = 0.0;
            const auto pickSoftness = pluck.palmMuted ? 0.35 : 0.6;

            for (size_t i = 0; i < line.size(); ++i)
            {
                const auto combed = burst[i] - (i >= (size_t) pickOffset ? burst[i - (size_t) pickOffset] : 0.0);
                smoothed += pickSoftness * (combed - smoothed);
                line[i] = smoothed * pluck.velocity * 0.5;
            }

            const auto start = (int) std::lround (pluck.start * DemoPhrase::sampleRate);
            const auto ringing = (int) std::lround (pluck.length * DemoPhrase::sampleRate);
            // Loss per trip round the string from the time the note takes to fall by 60 dB: low
            // strings ring longest, a palm mute or a lifted finger stops the string quickly.
            const auto lossFor = [frequency] (double secondsTo60dB)
            { return std::pow (10.0, -3.0 / (secondsTo60dB * frequency)); };
            const auto ringLoss = lossFor (pluck.palmMuted ? 0.18 : 4.0 - 0.06 * (pluck.note - 40));
            const auto dampedLoss = lossFor (0.08);
            const auto end = juce::jmin (numSamples, start + ringing + (int) (0.5 * DemoPhrase::sampleRate));
            const auto lineSize = line.size();

            size_t readIndex = 0;
            double previous = 0.0;

            for (int n = start; n < end; ++n)
            {
                const auto loss = n - start < ringing ? ringLoss : dampedLoss;

                // The oldest slot is length + 1 samples back, the next one length: interpolating
                // between them gives the fractional period.
                const auto oldest = line[readIndex];
                const auto newer = line[(readIndex + 1) % lineSize];
                const auto tap = newer + fraction * (oldest - newer);
                const auto value = loss * 0.5 * (tap + previous);
                previous = tap;

                output[n] += (float) value;
                line[readIndex] = value;
                readIndex = (readIndex + 1) % lineSize;
            }
        }
    } // namespace

    juce::AudioBuffer<float> DemoPhrase::synthesise()
    {
        const auto numSamples = (int) std::lround (phraseSeconds * sampleRate);
        juce::AudioBuffer<float> phrase (1, numSamples);
        phrase.clear();

        const auto plucks = score();

        for (size_t i = 0; i < plucks.size(); ++i)
            renderPluck (plucks[i], 0x7e5 + (int) i * 7919, phrase.getWritePointer (0), numSamples);

        // A DI track peaking at -6 dBFS.
        const auto peak = phrase.getMagnitude (0, numSamples);

        if (peak > 0.0f)
            phrase.applyGain (0.5f / peak);

        return phrase;
    }
} // namespace tevr
