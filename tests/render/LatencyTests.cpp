/*
 * Measures how far oversampling shifts the audio and checks that the reported latency is exactly
 * the shift that compensation removes. A plain render is the reference for one with compensation
 * and one without. The first test compares the peaks of an impulse, the second correlates a longer
 * signal. Both helpers look at channel 0 only, which is why the inputs are mono.
 */
#include "tests/render/RenderTestSupport.h"

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;

    // Settings near the linear region, so that an impulse keeps its shape through the chain.
    const juce::StringArray gentle{"gain=1", "master=1", "tsXgain=0"};

    // The parameter state serves only to parse the texts; the tests do not hand its processor to
    // renderAudio.
    RenderSettings settingsWith (const juce::StringArray& extra, bool compensate,
                                 juce::AudioProcessorValueTreeState& parameters)
    {
        RenderSettings settings;
        settings.compensateLatency = compensate;

        for (const auto& text : gentle)
            settings.parameters.push_back (parseParameterSetting (text, parameters));

        for (const auto& text : extra)
            settings.parameters.push_back (parseParameterSetting (text, parameters));

        return settings;
    }

    // Compares magnitudes, so a negative peak counts as well; on a tie the earliest sample wins.
    int peakIndex (const juce::AudioBuffer<float>& audio)
    {
        const auto* samples = audio.getReadPointer (0);
        return (int) (std::max_element (samples, samples + audio.getNumSamples(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                      samples);
    }

    // The shift of b against a (within ±maxLag) at which they correlate best.
    int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int maxLag)
    {
        auto best = 0;
        // Lower than any real score, so the first lag is accepted even when its correlation is
        // negative.
        auto bestScore = -1.0e300;

        for (int lag = -maxLag; lag <= maxLag; ++lag)
        {
            double score = 0.0;

            // The margins keep i + lag inside b, which must be at least as long as a. With 24000
            // samples and maxLag 200, i runs from 200 to 23799 and i + lag from 0 to 23999. Every
            // lag sums the same number of products, so scores compare fairly. If a has no more
            // than 2 * maxLag samples, nothing is summed and the result is -maxLag.
            for (int i = maxLag; i < a.getNumSamples() - maxLag; ++i)
                score += (double) a.getSample (0, i) * b.getSample (0, i + lag);

            if (score > bestScore)
            {
                bestScore = score;
                best = lag;
            }
        }

        return best;
    }
} // namespace

TEST_F (RenderTest, RenderHQImpulseLinesUpWithTheUnoversampledRender)
{
    TEVRAudioProcessor reference;
    juce::AudioBuffer<float> impulse (1, 8000);
    impulse.clear();
    impulse.setSample (0, 3000, 0.5f);

    const auto plain = renderAudio (impulse, sampleRate, settingsWith ({}, true, reference.parameterState));
    const auto aligned =
        renderAudio (impulse, sampleRate, settingsWith ({"renderHQ=on"}, true, reference.parameterState));
    const auto delayed =
        renderAudio (impulse, sampleRate, settingsWith ({"renderHQ=on"}, false, reference.parameterState));

    EXPECT_EQ (plain.latencySamples, 0);
    ASSERT_GT (aligned.latencySamples, 0);
    EXPECT_EQ (aligned.output.getNumSamples(), impulse.getNumSamples());

    EXPECT_EQ (peakIndex (aligned.output), peakIndex (plain.output));
    // If the plain peak were at 3000 and the latency 60, the uncompensated peak would have to be
    // at 3060.
    EXPECT_EQ (peakIndex (delayed.output), peakIndex (plain.output) + aligned.latencySamples);
}

TEST_F (RenderTest, HQRenderCorrelatesBestAtZeroLagWithTheUnoversampledRender)
{
    TEVRAudioProcessor reference;
    const auto input = makeSignal (1, 24000, sampleRate);

    const auto plain = renderAudio (input, sampleRate, settingsWith ({}, true, reference.parameterState));

    for (const auto* quality : {"hq=on", "renderHQ=on"})
    {
        SCOPED_TRACE (quality);
        const auto aligned = renderAudio (input, sampleRate, settingsWith ({quality}, true, reference.parameterState));
        const auto delayed = renderAudio (input, sampleRate, settingsWith ({quality}, false, reference.parameterState));

        ASSERT_GT (aligned.latencySamples, 0);
        EXPECT_EQ (bestLag (plain.output, aligned.output, 200), 0);
        // A positive lag means that the second buffer is late. The search ends at 200 samples, so
        // a longer latency would fail here and need a wider range.
        EXPECT_EQ (bestLag (plain.output, delayed.output, 200), aligned.latencySamples);
    }
}
