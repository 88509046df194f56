// Fixed voicing designs and the tone laws against the figures they are built to.

#include <gtest/gtest.h>

#include "dsp/AmpChain.h"
#include "dsp/HalfBandDesigns.h"
#include "dsp/IirDesigns.h"

using namespace tevr;

namespace
{
    // Evaluates the section's transfer function on the unit circle, with w as one sample of delay.
    // The 1.0 in the denominator means the coefficients are already divided by a0. A response of
    // exactly zero reads as -400 dB, not minus infinity.
    double magnitudeDb (const tevr::BiquadSection& f, double hz, double rate)
    {
        const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
        const auto h = (f.b0 + f.b1 * w + f.b2 * w * w) / (1.0 + f.a1 * w + f.a2 * w * w);
        return juce::Decibels::gainToDecibels (std::abs (h), -400.0);
    }

    // Keeps the phase, unlike magnitudeDb, so that the outputs of parallel sections can be added
    // before the level is taken.
    std::complex<double> response (const tevr::FirstOrderSection& f, double hz, double rate)
    {
        const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
        return (f.b0 + f.b1 * w) / (1.0 + f.a1 * w);
    }

    std::complex<double> response (const tevr::BiquadSection& f, double hz, double rate)
    {
        const auto w = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
        return (f.b0 + f.b1 * w + f.b2 * w * w) / (1.0 + f.a1 * w + f.a2 * w * w);
    }
} // namespace

// The responses must be added as complex numbers. With the reference chain's 750 Hz high-pass and
// 80 Hz band-pass, both are near 0.37 at 300 Hz but turned by about +68 and -68 degrees, so the
// sum is about 0.28, or -11.1 dB. Adding magnitudes would give only about -2.5 dB.
TEST (VoicingFilters, ParallelPairGivesTheMidScoopAt44100)
{
    VoicingFilters voicing;
    voicing.prepare (44100.0);

    const struct
    {
        double hz, db;
    } table[] = {{80.0, 0.1}, {250.0, -9.9}, {300.0, -11.1}, {400.0, -9.5}, {1000.0, -2.5}};

    for (auto row : table)
    {
        const auto sum =
            response (voicing.getHighPass(), row.hz, 44100.0) + response (voicing.getBandPass(), row.hz, 44100.0);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (std::abs (sum)), row.db, 0.1) << row.hz << " Hz";
    }
}

// Each shelf is read far to either side of its corner, where its gain has levelled off: a factor
// of 2 is 20 * log10 (2) = 6.02 dB, a factor of 0.5 is -6.02 dB.
TEST (VoicingFilters, ShelfAsymptotes)
{
    ToneStack tone;
    tone.prepareBright (44100.0);
    Preamp preamp;
    preamp.prepare (44100.0);

    EXPECT_NEAR (magnitudeDb (tone.getBright(), 15000.0, 44100.0), 6.02, 0.05);
    EXPECT_NEAR (magnitudeDb (tone.getBright(), 20.0, 44100.0), 0.0, 0.05);
    EXPECT_NEAR (magnitudeDb (preamp.getLowShelf(), 5.0, 44100.0), -6.02, 0.05);
    EXPECT_NEAR (magnitudeDb (preamp.getLowShelf(), 10000.0, 44100.0), 0.0, 0.05);
}

// Each design is evaluated at the rate it was made for. Coefficients made for 48000 Hz but run at
// 192000 would put every corner four times too high, a 750 Hz one at 3000 Hz.
TEST (VoicingFilters, RedesignAtFourTimesTheRateKeepsFrequenciesInHertz)
{
    VoicingFilters host, working;
    host.prepare (48000.0);
    working.prepare (192000.0);
    ToneStack hostTone, workingTone;
    hostTone.prepareBright (48000.0);
    workingTone.prepareBright (192000.0);

    // Well inside the band the bilinear designs agree to a small fraction of a decibel.
    for (const double hz : {50.0, 80.0, 300.0, 750.0, 2500.0})
    {
        EXPECT_NEAR (std::abs (response (host.getBandPass(), hz, 48000.0)),
                     std::abs (response (working.getBandPass(), hz, 192000.0)), 0.01)
            << hz;
        EXPECT_NEAR (std::abs (response (host.getHighPass(), hz, 48000.0)),
                     std::abs (response (working.getHighPass(), hz, 192000.0)), 0.01)
            << hz;
        EXPECT_NEAR (magnitudeDb (hostTone.getBright(), hz, 48000.0),
                     magnitudeDb (workingTone.getBright(), hz, 192000.0), 0.05)
            << hz;
    }
}

// Under the current law a knob sets decibels, so bass at 0 is -12 dB, or 10^(-12/20) = 0.251189.
// Under the legacy law the factor itself is a straight line, so bass at 5 is 0.5 * 1.466 + 0.2 =
// 0.933.
TEST (ToneStack, GainFactorsUnderBothLaws)
{
    const struct
    {
        bool legacy;
        float knob;
        float bass, mid, treble, presence;
    } table[] = {
        {false, 0.0f, 0.251189f, 0.446684f, 0.199526f, 0.398107f},
        {false, 5.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {false, 10.0f, 3.981072f, 2.238721f, 5.011872f, 2.511886f},
        {true, 0.0f, 0.2f, 0.3f, 0.2f, 0.4f},
        {true, 5.0f, 0.933f, 1.25f, 1.6f, 1.45f},
        {true, 10.0f, 1.666f, 2.2f, 3.0f, 2.5f},
    };

    for (auto row : table)
    {
        const auto g = ToneGains::fromKnobs (row.knob, row.knob, row.knob, row.knob, row.legacy);
        EXPECT_NEAR (g.bass, row.bass, 2.0e-6f) << row.legacy << " " << row.knob;
        EXPECT_NEAR (g.mid, row.mid, 2.0e-6f) << row.legacy << " " << row.knob;
        EXPECT_NEAR (g.treble, row.treble, 2.0e-6f) << row.legacy << " " << row.knob;
        EXPECT_NEAR (g.presence, row.presence, 2.0e-6f) << row.legacy << " " << row.knob;
    }

    // At 5 under the current law the gains are exactly 1, so the designed stack is flat.
    const auto flat = ToneGains::fromKnobs (5.0f, 5.0f, 5.0f, 5.0f, false);
    // No tolerance is needed because 0.5 * 24 - 12 and 0.5 * 16 - 8 are exactly 0 in float, and 10
    // to the power 0 is exactly 1.
    EXPECT_EQ (flat.bass, 1.0f);
    EXPECT_EQ (flat.presence, 1.0f);
}

// Peak filters are read at their centre and shelves well beyond their corner, since that is where
// each reaches its full gain.
TEST (ToneStack, DesignsPeakAtTheirGainsAndFrequencies)
{
    ToneStack tone;
    tone.design (ToneGains::fromKnobs (10.0f, 10.0f, 10.0f, 10.0f, false), 44100.0);

    EXPECT_NEAR (magnitudeDb (tone.getBass(), 10.0, 44100.0), 12.0, 0.05);
    EXPECT_NEAR (magnitudeDb (tone.getMid(), 600.0, 44100.0), 7.0, 0.05);
    EXPECT_NEAR (magnitudeDb (tone.getTreble(), 20000.0, 44100.0), 14.0, 0.3);
    EXPECT_NEAR (magnitudeDb (tone.getPresence(), 4000.0, 44100.0), 8.0, 0.05);
}

// Up to and including a rate of 20000 Hz the limit is 0.45 of the rate: 16000 gives 7200, while
// 400 at 8000 is under its limit of 3600 and passes. Above that nothing is held, so 22050 gives
// 10000 and not 0.45 * 22050 = 9922.5.
TEST (DesignFrequency, HeldBelowHalfTheRateOnlyAtLowRates)
{
    EXPECT_EQ (tevr::designFrequency (10000.0, 20000.0), 9000.0);
    EXPECT_EQ (tevr::designFrequency (10000.0, 16000.0), 7200.0);
    EXPECT_EQ (tevr::designFrequency (400.0, 8000.0), 400.0);
    EXPECT_EQ (tevr::designFrequency (10000.0, 22050.0), 10000.0);
}

// The chain's designs are JUCE's, computed with libm/: under the baseline variants (this test's
// environment) JUCE's own, through the C library, give the same bits.
TEST (Designs, JucesBitForBit)
{
    using Juce = juce::dsp::IIR::ArrayCoefficients<double>;
    namespace Ours = tevr::iirDesign;

    for (const auto rate : {22050.0, 44100.0, 48000.0, 96000.0, 176400.0, 384000.0, 768000.0})
        for (const auto hz : {1.0, 10.0, 65.0, 150.0, 750.0, 4000.0, 9999.5})
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, " << hz << " Hz");
            EXPECT_EQ (Ours::makeFirstOrderLowPass (rate, hz), Juce::makeFirstOrderLowPass (rate, hz));
            EXPECT_EQ (Ours::makeFirstOrderHighPass (rate, hz), Juce::makeFirstOrderHighPass (rate, hz));
            EXPECT_EQ (Ours::makeHighPass (rate, hz), Juce::makeHighPass (rate, hz));
            EXPECT_EQ (Ours::makeBandPass (rate, hz), Juce::makeBandPass (rate, hz));

            // Some values of q are widened from float, since 0.3f as a double is not the double
            // 0.3 and gives other coefficients.
            for (const auto gain : {0.0, 0.2511886, 1.0, 2.0, 3.981072, 25.0})
                for (const auto q : {(double) 0.3f, 0.5, (double) 0.606f, 1.8})
                {
                    EXPECT_EQ (Ours::makeLowShelf (rate, hz, q, gain), Juce::makeLowShelf (rate, hz, q, gain));
                    EXPECT_EQ (Ours::makeHighShelf (rate, hz, q, gain), Juce::makeHighShelf (rate, hz, q, gain));
                    // JUCE's peak design divides by the square root of the gain, so it cannot take
                    // a gain of 0; the shelves can.
                    if (gain > 0.0)
                        EXPECT_EQ (Ours::makePeakFilter (rate, hz, q, gain), Juce::makePeakFilter (rate, hz, q, gain));
                }
        }

    // The oversamplers' own arguments first, then others of either parity of the design's order.
    for (const auto [width, stopband] : {std::pair{0.02f, -90.0f},
                                         {0.05f, -90.0f},
                                         {0.1f, -60.0f},
                                         {0.01f, -120.0f},
                                         {0.25f, -40.0f},
                                         {0.03f, -75.5f}})
    {
        SCOPED_TRACE (testing::Message() << width << ", " << stopband << " dB");
        const auto fir = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (width, stopband);
        const std::vector<float> firTaps (fir->getRawCoefficients(),
                                          fir->getRawCoefficients() + fir->getFilterOrder() + 1);
        EXPECT_EQ (tevr::halfBandDesign::equirippleFir (width, stopband), firTaps);

        const auto iir =
            juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (width, stopband);
        std::vector<float> direct, delayed;
        // Each section is an all-pass whose numerator mirrors its denominator, so its first
        // coefficient describes it fully.
        for (auto* section : iir.directPath)
            direct.push_back (section->coefficients[0]);
        // Entry 0 of the delayed path is JUCE's plain one-sample delay, not an all-pass with a
        // designed coefficient, so the comparison starts at 1.
        for (int i = 1; i < iir.delayedPath.size(); ++i)
            delayed.push_back (iir.delayedPath[i]->coefficients[0]);
        const auto ours = tevr::halfBandDesign::polyphaseIirAllpass (width, stopband);
        EXPECT_EQ (ours.direct, direct);
        EXPECT_EQ (ours.delayed, delayed);
    }
}
