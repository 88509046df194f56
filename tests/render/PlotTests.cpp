/*
 * Feeds a generated signal to the plot analyser once whole and again in blocks of several sizes,
 * and wants exactly equal results. The whole-signal result is then checked against extremes
 * computed directly from the samples, so a mistake common to all block sizes would show too.
 */
#include "tests/render/RenderTestSupport.h"

#include "tools/render/Plot.h"

using namespace tevr;

// The plot follows the signal as it streams past: whatever the blocks, it draws the same envelope
// (each column the extremes of its stretch of samples) and the same spectrum.
TEST_F (RenderTest, PlotAnalysisDoesNotDependOnTheBlocks)
{
    for (const auto length : {300, 20000})
    {
        SCOPED_TRACE (length);
        const auto audio = makeSignal (1, length, 48000.0);
        const auto* samples = audio.getReadPointer (0);

        const auto analyse = [&] (int blockSize)
        {
            Plot::SignalAnalyser analyser (length);

            for (int start = 0; start < length; start += blockSize)
                analyser.add (samples + start, juce::jmin (blockSize, length - start));

            std::vector<float> minima, maxima, spectrum;
            analyser.finish (minima, maxima, spectrum);
            return std::make_tuple (minima, maxima, spectrum);
        };

        const auto whole = analyse (length);

        // For 20000 samples, 4096 gives four full blocks and a last one of 3616; 333 is longer
        // than the 300-sample signal and so passes it whole.
        for (const auto blockSize : {1, 333, 4096})
            EXPECT_EQ (analyse (blockSize), whole) << blockSize;

        const auto& [minima, maxima, spectrum] = whole;
        const auto columns = (int) minima.size();

        for (int column = 0; column < columns; ++column)
        {
            // Neighbouring columns share a boundary, so no sample is skipped: 300 samples in 7
            // columns would give 0 to 42, then a start at 42. With more columns than samples both
            // ends can coincide, so the end is pushed one sample on.
            const auto from = (juce::int64) length * column / columns;
            const auto to = juce::jmax (from + 1, (juce::int64) length * (column + 1) / columns);
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples + from, (int) (to - from));
            ASSERT_EQ (minima[(size_t) column], range.getStart()) << column;
            ASSERT_EQ (maxima[(size_t) column], range.getEnd()) << column;
        }

        EXPECT_GT (*std::max_element (spectrum.begin(), spectrum.end()), -120.0f); // above the floor
    }
}
