/*
 * Builds prepared processors, synthesises a repeatable plucked signal and plays it through a
 * processor in equal blocks. A caller makes the processor, hands the signal to a BlockFeeder and
 * calls processNextBlock once per block. The feeder carries its read position and block count from
 * call to call, so both the audio and the automation continue where the last block ended.
 */
#include "bench/BenchSetup.h"

namespace tevr
{

    namespace BenchSetup
    {
        namespace
        {
            // The X stage at half its range: an even mix with the dry signal.
            constexpr float xStageNormalised = 0.5f;
        } // namespace

        std::unique_ptr<TEVRAudioProcessor> makeProcessor (double sampleRate, int blockSize, Quality quality,
                                                           Settings settings)
        {
            auto processor = std::make_unique<TEVRAudioProcessor>();

            // Automated instances pass here too, but the feeder overwrites this value before their
            // first block.
            if (settings != Settings::defaults)
                ProcessorHarness::setNormalised (*processor, ParameterIDs::tsXgain, xStageNormalised);

            ProcessorHarness::prepareAt (*processor, quality, 1, sampleRate, blockSize);
            return processor;
        }

        std::vector<float> makeGuitarLikeSignal (double sampleRate, double seconds)
        {
            // Open-string roots, one pluck every half second, eight partials each.
            constexpr double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
            constexpr double noteLength = 0.5;

            std::vector<float> signal ((size_t) (sampleRate * seconds));

            for (size_t i = 0; i < signal.size(); ++i)
            {
                // At 1.25 s the note index is 2 and the time since its onset 0.25 s, giving 146.83
                // Hz; after six notes the list repeats.
                const auto time = (double) i / sampleRate;
                const auto note = (size_t) (time / noteLength);
                const auto sinceOnset = time - (double) note * noteLength;
                const auto frequency = notes[note % std::size (notes)];

                double value = 0.0;

                // Higher partials start weaker and die faster: the decay rate is 5 per second for
                // the first, 19 for the eighth.
                for (int partial = 1; partial <= 8; ++partial)
                    value += std::sin (juce::MathConstants<double>::twoPi * frequency * partial * sinceOnset) *
                             std::exp (-sinceOnset * (3.0 + 2.0 * partial)) / partial;

                // The partial amplitudes sum to at most about 2.72, so the scaled peak stays below
                // 0.68.
                signal[i] = (float) (0.25 * value);
            }

            return signal;
        }

        // A source of 176400 samples is cut to 176384 for blocks of 256; one shorter than a block
        // is padded with zeros. The block size must be above zero, as it divides.
        BlockFeeder::BlockFeeder (std::vector<float> sourceToLoop, int blockSize)
            : source (std::move (sourceToLoop))
            , buffer (1, blockSize)
        {
            // Whole blocks only, so that feeding a block is one copy.
            source.resize (juce::jmax ((size_t) blockSize, source.size() / (size_t) blockSize * (size_t) blockSize));
        }

        void BlockFeeder::processNextBlock (TEVRAudioProcessor& processor, Settings settings)
        {
            if (settings == Settings::automated)
            {
                // Small moves on a slow triangle, as a host's automation curve would make.
                const auto phase = (float) (blockCount % 200) / 100.0f;
                // Rises over 100 blocks and falls over the next 100: blocks 50 and 150 both give
                // 0.5.
                const auto value = phase < 1.0f ? phase : 2.0f - phase;

                // The quality switches stay put, since changing one makes the processor redesign
                // its filters. The 0.01 floor keeps the X stage from reaching zero, where it is
                // skipped.
                for (auto* id : ParameterIDs::all)
                    if (id != ParameterIDs::hq && id != ParameterIDs::renderHQ)
                        ProcessorHarness::setNormalised (
                            processor, id, id == ParameterIDs::tsXgain ? juce::jmax (0.01f, value) : value);
            }

            const auto numSamples = (size_t) buffer.getNumSamples();
            // Processing overwrites the buffer, so the source is copied in afresh. Position stays
            // a multiple of the block size, so the copy cannot run past the end.
            std::copy_n (source.data() + position, numSamples, buffer.getWritePointer (0));
            position = (position + numSamples) % source.size();

            processor.processBlock (buffer, midi);
            ++blockCount;
        }
    } // namespace BenchSetup
} // namespace tevr
