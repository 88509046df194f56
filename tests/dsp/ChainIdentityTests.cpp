// The processor's chain against the plain per-sample path built from JUCE's own classes:
// every optimisation must leave the output identical, bit for bit.

#include <gtest/gtest.h>

#include "tests/dsp/ChainFixture.h"
#include "tests/dsp/ReferenceChain.h"
#include "dsp/AmpChain.h"

using namespace tevr;

namespace
{
    // Parameters whose changes Pair::set passes on to the reference through parameterChanged.
    // Other parameters are changed in the shared state without that call.
    const char* const listened[] = {ParameterIDs::hq,        ParameterIDs::renderHQ, ParameterIDs::bass,
                                    ParameterIDs::mid,       ParameterIDs::treble,   ParameterIDs::presence,
                                    ParameterIDs::legacyTone};

    bool isListened (const char* id)
    {
        // Compares the text of the identifiers, so a match does not depend on both pointers naming
        // the same literal.
        for (auto* l : listened)
            if (std::strcmp (l, id) == 0)
                return true;

        return false;
    }

    struct Setting
    {
        const char* id;
        float value;
    };

    struct IdentityCase
    {
        std::string name;
        int quality; // 0 none, 1 HQ, 2 render HQ (offline)
        int channels;
        std::vector<Setting> settings;
        // Besides moving one parameter per block, this turns on the release and re-prepare at a
        // second sample rate halfway through the run.
        bool automateEveryBlock;
    };

    // GoogleTest prints the parameter of a failing case through this operator; without it the case
    // would appear as raw bytes.
    std::ostream& operator<< (std::ostream& os, const IdentityCase& c) { return os << c.name; }

    struct Pair : ChainFixture
    {
        // Reads the very parameter state the processor owns, so one setRaw reaches both paths. As
        // a member of the derived struct it is built after the processor and destroyed before it,
        // which keeps that reference valid.
        ReferenceChain reference{processor.parameterState};

        void set (const char* id, float value)
        {
            // The listener hears only real changes.
            const auto before = raw (id);
            // The old value has to be read before this call. The new one is read back afterwards
            // rather than taken from the argument, so a write that leaves the stored value as it
            // was does not count as a change.
            setRaw (id, value);

            if (isListened (id) && raw (id) != before)
                reference.parameterChanged (id);
        }
    };

    class ChainIdentity : public ::testing::TestWithParam<IdentityCase>
    {
    };
} // namespace

TEST_P (ChainIdentity, MatchesThePlainPathBitForBit)
{
    const auto& c = GetParam();
    Pair pair;
    const double rate = 48000.0;
    const int maxBlock = 256;

    // The offline flag is set before prepare, which reads it back from the processor and hands it
    // to the harness. Quality 2 needs both this flag and the render HQ parameter; quality 1 needs
    // just the HQ parameter.
    pair.processor.setNonRealtime (c.quality == 2);
    pair.reference.nonRealtime = c.quality == 2;
    pair.set (ParameterIDs::hq, c.quality == 1 ? 1.0f : 0.0f);
    pair.set (ParameterIDs::renderHQ, c.quality == 2 ? 1.0f : 0.0f);

    for (auto& s : c.settings)
        pair.set (s.id, s.value);

    pair.prepare (rate, maxBlock, c.channels);
    pair.reference.prepareToPlay (rate, maxBlock, c.channels);
    // Stops the case if the settings did not lead to the intended quality; otherwise a run could
    // pass while exercising a different path from the one in its name.
    ASSERT_EQ ((int) pair.processor.getQuality(), c.quality);

    std::minstd_rand random (7);
    int offset = 0;

    for (int block = 0; block < 120; ++block)
    {
        // Every third block has the full 256 samples and the others have 1 to 256, so state has to
        // carry over correctly between blocks of uneven length.
        const int length = block % 3 == 0 ? maxBlock : 1 + (int) (random() % (unsigned) maxBlock);

        if (c.automateEveryBlock)
        {
            // Every parameter in turn, to a random value in its range; quality switches included.
            auto* id = ParameterIDs::all[(size_t) block % std::size (ParameterIDs::all)];
            auto* p = pair.processor.parameterState.getParameter (id);
            // The remainder runs from 0 to 1000, so both ends of the range can be reached: 250
            // gives 0.25, and 1000 gives exactly 1.0. convertFrom0to1 then turns it into the
            // parameter's own units.
            const auto normalised = (float) (random() % 1001u) / 1000.0f;
            pair.set (id, p->convertFrom0to1 (normalised));
        }

        if (c.automateEveryBlock && block == 70)
        {
            // Both sides are released and prepared again in the same order while signal is
            // running, so anything kept or cleared across the change of rate must agree. The test
            // signal goes on being generated at 48000, which does no harm because both paths
            // receive the same samples.
            pair.processor.releaseResources();
            pair.reference.releaseResources();
            pair.prepare (44100.0, maxBlock, c.channels);
            pair.reference.prepareToPlay (44100.0, maxBlock, c.channels);
        }

        juce::AudioBuffer<float> actual (c.channels, length);
        Signals::guitarLike (actual, rate, offset, 0.8f);
        // Copied before processing, since both paths work in place and must start from the same
        // samples.
        juce::AudioBuffer<float> expected (actual);
        offset += length;

        pair.process (actual);
        pair.reference.processBlock (expected);

        // The message is built only on failure. The jmax there keeps the sample index valid,
        // because firstDifference returns -1 when the channels match.
        for (int channel = 0; channel < c.channels; ++channel)
            ASSERT_EQ (firstDifference (actual, expected, channel), -1)
                << "block " << block << " channel " << channel << " "
                << actual.getSample (channel, juce::jmax (0, firstDifference (actual, expected, channel))) << " vs "
                << expected.getSample (channel, juce::jmax (0, firstDifference (actual, expected, channel)))
                << " index " << (int) pair.processor.getQuality();

        // Checked after every block because automation can switch the quality in mid-run, and the
        // reported latency has to follow at the same block as in the reference.
        ASSERT_EQ (pair.processor.getLatencySamples(), pair.reference.getLatency()) << "block " << block;
    }
}

// Builds four setups for each of the three qualities, 12 cases in all. GoogleTest needs unique
// names made of letters, digits and underscores, hence the quality suffix; a new setup must keep
// to that.
static std::vector<IdentityCase> identityCases()
{
    using namespace ParameterIDs;
    const std::vector<Setting> everything{{tsXgain, 6.5f}, {legacyTone, 1.0f}, {bright, 1.0f}, {mode, 0.0f},
                                          {gain, 9.3f},    {master, 7.7f},     {bass, 2.0f},   {mid, 8.8f},
                                          {treble, 0.0f},  {presence, 10.0f},  {outVol, -4.5f}};
    const std::vector<Setting> xFull{{tsXgain, 10.0f}, {mode, 2.0f}, {gain, 1.0f}, {master, 1.0f}};
    std::vector<IdentityCase> cases;

    for (int quality = 0; quality < 3; ++quality)
    {
        const auto q = std::to_string (quality);
        cases.push_back ({"defaults_q" + q, quality, 2, {}, false});
        cases.push_back ({"everything_on_q" + q, quality, 2, everything, false});
        cases.push_back ({"x_full_mono_q" + q, quality, 1, xFull, false});
        cases.push_back ({"automated_q" + q, quality, 2, {}, true});
    }

    return cases;
}

INSTANTIATE_TEST_SUITE_P (AllQualities, ChainIdentity, ::testing::ValuesIn (identityCases()),
                          [] (const auto& info) { return info.param.name; });

//==============================================================================
// Each own filter against the JUCE class it stands in for, on designs the chain uses, noise
// spanning the whole level range (snapping included) and signed zeros.

namespace
{
    std::vector<double> awkwardInput()
    {
        std::minstd_rand random (3);
        std::uniform_real_distribution<double> dist (-1.0, 1.0);
        std::vector<double> input;

        // Ten runs of 400 samples, each a decade quieter than the last: samples 0 to 399 have
        // scale 1, 400 to 799 have 0.1, and 3600 to 3999 have 1e-9. The quiet end brings filter
        // states down to where snapping to zero matters.
        for (int i = 0; i < 4000; ++i)
        {
            const auto scale = std::pow (10.0, -(double) ((i / 400) % 10)); // 1 down to 1e-9
            input.push_back (dist (random) * scale);
        }

        // Negative zero, positive zero and 1e-12 in rotation, arriving while the filters still
        // hold state from the runs before.
        for (int i = 0; i < 300; ++i)
            input.push_back (i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : 1.0e-12));

        return input;
    }

    // Stricter than ==, which would let -0.0 pass for 0.0 and would reject two identical NaNs.
    bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }
} // namespace

TEST (OwnFilters, BiquadAndFirstOrderMatchJuceIirFilter)
{
    using C = juce::dsp::IIR::ArrayCoefficients<double>;
    const auto input = awkwardInput();

    for (const double rate : {44100.0, 192000.0})
    {
        // The last-but-one low shelf and the 600 Hz peak have a gain of 1, so their numerator
        // equals their denominator and they are flat. These are the designs on which a skipping
        // path could part from the full computation; the others change the signal. The casts from
        // float keep the rounded float value, which is not the same number as the double literal.
        const std::vector<std::array<double, 6>> designs{C::makeHighPass (rate, 10.0),
                                                         C::makeLowShelf (rate, 185.0, 1.8, 0.5),
                                                         C::makeBandPass (rate, 80.0),
                                                         C::makeHighShelf (rate, 2500.0, 0.707, 2.0),
                                                         C::makePeakFilter (rate, 600.0, 0.5, 1.0),
                                                         C::makeLowShelf (rate, 150.0, (double) 0.606f, 1.0),
                                                         C::makePeakFilter (rate, 4000.0, (double) 0.6f, 2.5118864)};

        for (const auto& design : designs)
        {
            // Two references are needed because their states drift apart: plain is snapped to zero
            // during the run, while flatAware never is, just like ownSkipping.
            juce::dsp::IIR::Filter<double> plain, flatAware;
            *plain.coefficients = design;
            *flatAware.coefficients = design;
            // Reset follows the assignment because JUCE sizes the filter's state from the order of
            // the coefficients it holds at that moment.
            plain.reset();
            flatAware.reset();
            tevr::BiquadSection own, ownSkipping;
            own.setCoefficients (design);
            ownSkipping.setCoefficients (design);

            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto expected = plain.processSample (input[i]);
                ASSERT_TRUE (sameBits (own.processSample (input[i]), expected)) << i;
                ASSERT_TRUE (
                    sameBits (ownSkipping.processSampleSkippingFlat (input[i]), flatAware.processSample (input[i])))
                    << i;

                // Snapping after every second sample has the next one start from a snapped state
                // in half the cases and from an untouched state in the other half.
                if (i % 2 == 0)
                {
                    plain.snapToZero();
                    own.snapToZero();
                }
            }
        }

        // First-order designs have four coefficients instead of six and go through their own
        // section type. No snapping takes place in this loop, so tiny states decay undisturbed on
        // both sides.
        for (const auto& design : {C::makeFirstOrderLowPass (rate, 10000.0), C::makeFirstOrderHighPass (rate, 750.0)})
        {
            juce::dsp::IIR::Filter<double> plain;
            *plain.coefficients = design;
            plain.reset();
            tevr::FirstOrderSection own;
            own.setCoefficients (design);

            for (auto x : input)
                ASSERT_TRUE (sameBits (own.processSample (x), plain.processSample (x)));
        }
    }
}

TEST (OwnFilters, TptAndCrossoverMatchJuceClasses)
{
    const auto input = awkwardInput();
    // One channel is enough, as samples are passed one by one to channel 0. The block size of 64
    // sets no limit on the loop below, which never hands over a whole block.
    const juce::dsp::ProcessSpec spec{176400.0, 64, 1};

    juce::dsp::FirstOrderTPTFilter<double> lowPass, highPass;
    lowPass.prepare (spec);
    highPass.prepare (spec);
    // JUCE's filter starts as a low-pass, so just the high-pass one needs its type set; the same
    // holds for the Linkwitz-Riley pair below.
    highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    lowPass.setCutoffFrequency (723.4);
    highPass.setCutoffFrequency (720.0);
    tevr::TptFirstOrder ownLow, ownHigh;
    ownLow.setCutoffFrequency (723.4, spec.sampleRate);
    ownHigh.setCutoffFrequency (720.0, spec.sampleRate);

    juce::dsp::LinkwitzRileyFilter<double> low, high;
    low.prepare (spec);
    high.prepare (spec);
    high.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    // One object returns both bands from a single call, whereas the JUCE side runs two separate
    // filters. Both outputs must still match to the last bit.
    tevr::LinkwitzRileyCrossover crossover;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The crossover frequency moves between blocks, as `mode` makes it.
        if (i % 500 == 0)
        {
            // Gives 100 Hz at sample 0, 400 at 500, 250 at 1000 and 100 again at 1500. Nothing is
            // reset at a change, so the new coefficients meet the state left by the old ones.
            const double fc = i % 1500 == 0 ? 100.0 : (i % 1000 == 0 ? 250.0 : 400.0);
            low.setCutoffFrequency (fc);
            high.setCutoffFrequency (fc);
            crossover.setCutoffFrequency (fc, spec.sampleRate);
        }

        ASSERT_TRUE (sameBits (ownLow.processLowPass (input[i]), lowPass.processSample (0, input[i])));
        ASSERT_TRUE (sameBits (ownHigh.processHighPass (input[i]), highPass.processSample (0, input[i])));

        const auto bands = crossover.processSample (input[i]);
        ASSERT_TRUE (sameBits (bands.low, low.processSample (0, input[i]))) << i;
        ASSERT_TRUE (sameBits (bands.high, high.processSample (0, input[i]))) << i;

        // JUCE snaps at the end of a block, not within processSample, so single-sample use has to
        // call it explicitly. Both sides must do so at the same points, or their states would part
        // at low levels.
        lowPass.snapToZero();
        highPass.snapToZero();
        low.snapToZero();
        high.snapToZero();
        ownLow.snapToZero();
        ownHigh.snapToZero();
        crossover.snapToZero();
    }
}

TEST (OwnFilters, ToneStackMatchesJuceFilters)
{
    // Flat and shaped designs in turn, with the bright shelf switched per block: the tone stack
    // covers all four flat filters with one test, which must hold wherever the state or the input
    // (signed zeros, then infinities and NaN) would stop any single one from skipping.
    using C = juce::dsp::IIR::ArrayCoefficients<double>;
    const double rate = 96000.0;
    const ToneGains flat{1.0f, 1.0f, 1.0f, 1.0f};
    // One of the four gains is 1, so a flat filter sits among shaped ones here, and the stack as a
    // whole is not flat.
    const ToneGains shaped{0.5f, 1.9f, 1.0f, 2.2f};
    const ToneGains bassOnly{0.7f, 1.0f, 1.0f, 1.0f};

    ToneStack tone;
    tone.prepareBright (rate);
    tone.reset();

    // The bright shelf does not depend on the tone gains, so it is designed once here, matching
    // prepareBright, and is left out of the design step below.
    juce::dsp::IIR::Filter<double> bass, mid, treble, presence, bright;
    *bright.coefficients = C::makeHighShelf (rate, 2500.0, 0.707, 2.0);

    // Gives both sides the same gains without clearing any state. The numbers must equal those
    // inside ToneStack exactly, float casts included: (double) 0.606f differs from 0.606 and would
    // yield other coefficients.
    const auto design = [&] (const ToneGains& g)
    {
        tone.design (g, rate);
        *bass.coefficients = C::makeLowShelf (rate, 150.0, (double) 0.606f, (double) g.bass);
        *mid.coefficients = C::makePeakFilter (rate, 600.0, 0.5, (double) g.mid);
        *treble.coefficients = C::makeHighShelf (rate, 1500.0, (double) 0.3f, (double) g.treble);
        *presence.coefficients = C::makePeakFilter (rate, 4000.0, (double) 0.6f, (double) g.presence);
    };

    // On the first block this must come after design, so that the JUCE filters size their state
    // for second-order coefficients.
    const auto clear = [&]
    {
        tone.reset();

        for (auto* f : {&bass, &mid, &treble, &presence, &bright})
            f->reset();
    };

    std::minstd_rand random (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const float special[] = {-0.0f, 0.0f, 1.0e-30f, -1.0e-30f};
    // Each entry lasts six blocks. Flat gains arrive at blocks 12 and 24 together with a clear,
    // but at blocks 42 and 54 they follow shaped designs without one. There the filters are flat
    // yet still hold state, so their output is not simply the input.
    const ToneGains* const sequence[] = {&flat, &shaped, &flat, &bassOnly, &flat};
    float brightSwitch = 0.0f;

    const auto runBlock = [&] (const std::vector<float>& input, int block)
    {
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto actual = tone.processSample (input[i], brightSwitch == 1.0f);
            auto e = presence.processSample (
                treble.processSample (mid.processSample (bass.processSample ((double) input[i]))));

            if (brightSwitch == 1.0f)
                e = bright.processSample (e);

            // A failed assertion leaves only this lambda, so the caller carries on with the next
            // block and may report further mismatches.
            ASSERT_TRUE (sameBits (actual, e)) << "block " << block << " sample " << i;
        }
    };

    for (int block = 0; block < 60; ++block)
    {
        if (block % 6 == 0)
            design (*sequence[(size_t) (block / 6) % std::size (sequence)]);

        if (block % 12 == 0)
            clear();

        // On for one block in four. While it is off the reference shelf is not run and keeps its
        // state, so the tone stack must resume from the same frozen state when the shelf returns.
        brightSwitch = block % 4 == 3 ? 1.0f : 0.0f;

        std::vector<float> input (1 + random() % 512);

        // About one sample in seven is a special value. In every fifth block the rest are
        // multiplied by zero, which keeps the sign and so mixes 0.0f with -0.0f.
        for (auto& x : input)
            x = random() % 7 == 0 ? special[random() % std::size (special)]
                                  : dist (random) * (block % 5 == 4 ? 0.0f : 1.0f);

        runBlock (input, block);
    }

    // Non-finite input into flat, cleared filters: nothing may be skipped from there on.
    design (flat);
    clear();
    // Infinity meets itself with opposite sign inside the filters and leaves NaN in their state.
    // The ordinary samples after it must then come out with the same bits as in the full
    // computation, not pass through unchanged.
    runBlock ({0.5f, std::numeric_limits<float>::infinity(), 0.25f, -0.0f, 0.0f}, 100);
    // Design and clear again, since the NaN left by the run above would otherwise stay in the
    // recursive state and hide what this input does.
    design (flat);
    clear();
    runBlock ({0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f, 0.0f}, 101);
}

namespace
{
    struct OversamplerDesign
    {
        // Normalised transition width and stopband level in dB, first for the way up and then for
        // the way down, in the order addOversamplingStage takes them.
        float widthUp, stopUp, widthDown, stopDown;
    };

    /** Own against JUCE's oversampler with two stages of the given type: blocks of every length
        (the first ones 1 to 17 samples, odd and even around the vector width), the working
        samples changed in place as the chain does, a reset in between, levels from 1 down to
        where the IIR's block-end snapping acts, blocks of negative zeros, and, where given, blocks
        strewn with extremes.
    */
    template<typename Own>
    void expectSameAsJuce (juce::dsp::Oversampling<float>::FilterType type, const OversamplerDesign& design,
                           const std::vector<float>& extremes = {})
    {
        juce::dsp::Oversampling<float> plain{1};

        // Each stage doubles the rate, so two give four working samples per input sample; the
        // length check in the loop relies on this.
        for (int stage = 0; stage < 2; ++stage)
            plain.addOversamplingStage (type, design.widthUp, design.stopUp, design.widthDown, design.stopDown);

        constexpr int maxBlock = 300;
        // Has to follow the stages, because the buffers it allocates depend on them. No block
        // below may be longer than maxBlock.
        plain.initProcessing (maxBlock);
        plain.reset();

        Own own;
        own.design (design.widthUp, design.stopUp, design.widthDown, design.stopDown);
        own.allocate (maxBlock);
        own.reset();
        // Compares whole samples only, as both values are cut to int.
        EXPECT_EQ ((int) own.latency(), (int) plain.getLatencyInSamples());

        std::minstd_rand random (5);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        const int firstLengths[] = {1, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17};

        for (int block = 0; block < 96; ++block)
        {
            if (block == 66)
            {
                plain.reset();
                own.reset();
            }

            const auto length = block < (int) std::size (firstLengths) ? firstLengths[block]
                                : block % 4 == 0                       ? maxBlock
                                                                       : 1 + (int) (random() % (unsigned) maxBlock);
            // Falls a decade per block and starts over after ten: block 13 runs at 0.001.
            const auto level = std::pow (10.0f, -(float) (block % 10));
            const auto strewn = !extremes.empty() && block % 7 == 3;
            juce::AudioBuffer<float> expected (1, length);

            for (int i = 0; i < length; ++i)
                expected.setSample (0, i,
                                    strewn && random() % 16 == 0 ? extremes[random() % extremes.size()]
                                    : block % 9 == 8             ? -0.0f
                                                                 : dist (random) * level);

            juce::AudioBuffer<float> actual (expected);

            // A view of expected, not a copy, so processSamplesDown writes its result straight
            // into that buffer.
            juce::dsp::AudioBlock<float> hostBlock (expected);
            auto working = plain.processSamplesUp (hostBlock);
            auto* ownWorking = own.processUp (actual.getReadPointer (0), (size_t) length);
            ASSERT_EQ (working.getNumSamples(), (size_t) length * 4);

            for (size_t i = 0; i < working.getNumSamples(); ++i)
            {
                ASSERT_EQ (std::memcmp (working.getChannelPointer (0) + i, ownWorking + i, sizeof (float)), 0)
                    << "up, block " << block << " sample " << i;
                // Computed once and stored on both sides, so the way down starts from equal
                // samples. processDown receives no working pointer, so the change must be made in
                // the oversampler's own buffer.
                const auto changed = std::tanh (3.0f * ownWorking[i]) * 0.7f;
                working.setSample (0, (int) i, changed);
                ownWorking[i] = changed;
            }

            plain.processSamplesDown (hostBlock);
            own.processDown (actual.getWritePointer (0), (size_t) length);
            ASSERT_EQ (firstDifference (actual, expected, 0), -1) << "down, block " << block;
        }
    }

    // The chain's design, a coarser one, and one far from it both ways (a short FIR up, a long
    // one down).
    const OversamplerDesign oversamplerDesigns[] = {
        {0.02f, -90.0f, 0.05f, -90.0f}, {0.1f, -60.0f, 0.08f, -70.0f}, {0.2f, -40.0f, 0.01f, -100.0f}};
} // namespace

TEST (OwnFilters, PolyphaseOversamplerMatchesJuceOversampling)
{
    // No extremes are passed here, so this recursive design is compared on finite input of
    // ordinary size.
    for (const auto& design : oversamplerDesigns)
        expectSameAsJuce<tevr::PolyphaseIirOversampler> (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                         design);
}

TEST (OwnFilters, EquirippleOversamplerMatchesJuceOversampling)
{
    // Finite extremes too: the doubling on the way up and the sums may overflow, and the
    // infinities and NaN that follow must come out the same as well.
    const std::vector<float> extremes{
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),        1.0e30f, -2.5e37f,
        std::numeric_limits<float>::min(), -std::numeric_limits<float>::denorm_min(), -0.0f,   0.0f};

    for (const auto& design : oversamplerDesigns)
    {
        // Adds the design's width to any failure message, which tells the three designs apart.
        SCOPED_TRACE (design.widthUp);
        expectSameAsJuce<tevr::EquirippleFirOversampler> (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                                          design, extremes);

        // The helper compares whole samples only; here the latencies must be exactly equal. They
        // are read straight after the design, without allocating or resetting either side.
        juce::dsp::Oversampling<float> plain{1};
        tevr::EquirippleFirOversampler own;
        own.design (design.widthUp, design.stopUp, design.widthDown, design.stopDown);

        for (int stage = 0; stage < 2; ++stage)
            plain.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, design.widthUp,
                                        design.stopUp, design.widthDown, design.stopDown);

        EXPECT_EQ (own.latency(), plain.getLatencyInSamples());
    }
}
