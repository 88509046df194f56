/*
 * Renders the expected amp output from the first channel, at the host rate or at four times it.
 * Each working sample goes through an optional clipping stage, the preamp, a parallel filter pair,
 * the tone stack and the power stage. prepareToPlay must come before processBlock, because it
 * picks the oversampler and designs the filters for its rate. Gain, mode and bright settings are
 * read live, but the tone filters and the oversampling follow a change only through
 * parameterChanged or another prepareToPlay.
 */
#pragma once

// The plain per-sample chain, written the straightforward way with JUCE's own classes: every
// filter through processSample, normalisers recomputed on every sample, both working channels
// through the oversampler. The processor must match it bit for bit.

#include <juce_dsp/juce_dsp.h>

#include "processor/ParameterTable.h"

namespace tevr
{

    class ReferenceChain
    {
    public:
        using IIRFilter = juce::dsp::IIR::Filter<double>;
        using Coeffs = juce::dsp::IIR::ArrayCoefficients<double>;
        using TPT = juce::dsp::FirstOrderTPTFilter<double>;
        using LR = juce::dsp::LinkwitzRileyFilter<double>;

        explicit ReferenceChain (juce::AudioProcessorValueTreeState& state)
            : parameters (state)
        {
            // A JUCE oversampler built from a channel count alone holds one stage that stays at
            // the host rate. Index 0 keeps it; 1 and 2 drop it and take two stages of 2x each, the
            // 4x that selectOversampling counts on.
            for (size_t index = 1; index < 3; ++index)
            {
                oversamplers[index].clearOversamplingStages();

                for (int stage = 0; stage < 2; ++stage)
                    oversamplers[index].addOversamplingStage (
                        index == 1 ? juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR
                                   : juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                        0.02f, -90.0f, 0.05f, -90.0f);
            }
        }

        // Read only in selectOversampling, so set it before prepareToPlay or before reporting a
        // change of hq or renderHQ.
        bool nonRealtime = false;

        float raw (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

        void prepareToPlay (double sampleRate, int blockSize, int channels)
        {
            hostSampleRate = sampleRate;
            hostBlockSize = blockSize;
            numChannels = channels;
            selectOversampling();

            // All three are made ready, not just the chosen one, because parameterChanged can
            // switch to another without preparing it.
            for (auto& o : oversamplers)
                o.initProcessing ((size_t) blockSize);

            for (auto& o : oversamplers)
                o.reset();

            prepareChain();
            updateToneStack();
        }

        // Clears filter memory but keeps the coefficients and the three smoothed gains. Those
        // start at zero only in a new object, so after another prepare they glide on from their
        // last values.
        void releaseResources()
        {
            for (auto& o : oversamplers)
                o.reset();

            for (auto* f : {&xInputHighPass, &xInputLowPass, &xOutputLowPass})
                f->reset();

            for (auto* f : {&lowBandHighPass, &preampDcBlock, &preampLowShelf})
                f->reset();

            crossoverLow.reset();
            crossoverHigh.reset();

            for (auto* f : {&powerDcBlock, &postHighPass, &postBandPass, &postLowPass, &bassFilter, &midFilter,
                            &trebleFilter, &presenceFilter, &brightFilter})
                f->reset();
        }

        void parameterChanged (const juce::String& id)
        {
            if (id == ParameterIDs::hq || id == ParameterIDs::renderHQ)
            {
                // The working rate may change here, so it is settled before the filters are
                // redesigned for it. prepareChain leaves the tone coefficients alone; the
                // updateToneStack below brings them to the new rate.
                selectOversampling();
                prepareChain();
            }

            updateToneStack();
        }

        int getLatency() const { return (int) oversamplers[(size_t) oversamplingIndex].getLatencyInSamples(); }

        void processBlock (juce::AudioBuffer<float>& buffer)
        {
            juce::ScopedNoDenormals noDenormals;

            const auto outGain = std::pow (10.0, (double) (raw (ParameterIDs::outVol) / 20.0f));

            juce::dsp::AudioBlock<float> block (buffer);
            auto working = oversamplers[(size_t) oversamplingIndex].processSamplesUp (block);

            const auto m = raw (ParameterIDs::mode);
            const double fc = m == 0.0f ? 100.0 : (m == 1.0f ? 250.0 : 400.0);
            // Both halves take the same corner so that the bands meet. prepareChain sets none, as
            // it depends on the mode.
            crossoverLow.setCutoffFrequency (limit (fc));
            crossoverHigh.setCutoffFrequency (limit (fc));

            for (size_t i = 0; i < working.getNumSamples(); ++i)
            {
                auto u = working.getSample (0, (int) i);

                // At zero the stage must be skipped: with its gain at rest at 0 it would divide
                // tanh (0) by tanh (0). While skipped, its filters and glide stand still.
                if (raw (ParameterIDs::tsXgain) > 0.0f)
                    u = xStage (u);

                // The casts to float here and below are part of the result: leaving a value in
                // double would change the last bits.
                const auto y = (float) preamp (u);
                const auto p = (float) postLowPass.processSample ((double) y);
                const auto h = postHighPass.processSample ((double) p);
                const auto k = postBandPass.processSample ((double) p);
                const auto t = (float) (k + h);
                auto e = bassFilter.processSample ((double) t);
                e = midFilter.processSample (e);
                e = trebleFilter.processSample (e);
                e = presenceFilter.processSample (e);

                if (raw (ParameterIDs::bright) == 1.0f)
                    e = brightFilter.processSample (e);

                const auto out = powerStage (e);
                working.setSample (0, (int) i, out);
                working.setSample (1, (int) i, out);
            }

            oversamplers[(size_t) oversamplingIndex].processSamplesDown (block);
            block.multiplyBy ((float) outGain);
        }

    private:
        // Moves s a thousandth of the way to r: from 0 towards 10 it reaches 0.01, then about
        // 0.02. It runs once per working sample, so under 4x oversampling the glide takes a
        // quarter of the time. The mix of float and double fixes the rounding.
        static void smooth (float& s, float r)
        {
            const float a = 0.001f;

            if (s != r)
                s = (float) ((double) s * (1.0 - (double) a) + (double) (r * a));
        }

        // Keeps corners below half the rate. The highest corner asked for is 10000 Hz, so only
        // rates up to 20000 need holding; at 16000 it becomes 7200.
        double limit (double f) const
        {
            return workingSampleRate <= 20000.0 ? juce::jmin (f, 0.45 * workingSampleRate) : f;
        }

        void selectOversampling()
        {
            // renderHQ wins over hq, but only in an offline render; in real time it has no effect
            // and hq decides.
            if (raw (ParameterIDs::renderHQ) == 1.0f && nonRealtime)
                oversamplingIndex = 2;
            else if (raw (ParameterIDs::hq) == 1.0f)
                oversamplingIndex = 1;
            else
                oversamplingIndex = 0;

            workingSampleRate = oversamplingIndex == 0 ? hostSampleRate : hostSampleRate * 4.0;
        }

        void prepareChain()
        {
            const juce::dsp::ProcessSpec spec{workingSampleRate, (juce::uint32) hostBlockSize,
                                              (juce::uint32) numChannels};
            const auto rate = workingSampleRate;

            xInputHighPass.prepare (spec);
            xInputLowPass.prepare (spec);
            xOutputLowPass.prepare (spec);
            xInputHighPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
            xInputLowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
            xOutputLowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
            xInputHighPass.setCutoffFrequency (limit (720.0));
            xInputLowPass.setCutoffFrequency (limit (5600.0));
            xOutputLowPass.setCutoffFrequency (limit (723.4));
            xInputHighPass.reset();
            xInputLowPass.reset();
            xOutputLowPass.reset();

            crossoverLow.prepare (spec);
            crossoverHigh.prepare (spec);
            crossoverLow.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
            crossoverHigh.setType (juce::dsp::LinkwitzRileyFilterType::highpass);

            *preampDcBlock.coefficients = Coeffs::makeHighPass (rate, limit (10.0));
            *preampLowShelf.coefficients = Coeffs::makeLowShelf (rate, limit (185.0), 1.8, 0.5);
            *lowBandHighPass.coefficients = Coeffs::makeHighPass (rate, limit (65.0));
            *powerDcBlock.coefficients = Coeffs::makeHighPass (rate, limit (10.0));
            *postHighPass.coefficients = Coeffs::makeFirstOrderHighPass (rate, limit (750.0));
            *postBandPass.coefficients = Coeffs::makeBandPass (rate, limit (80.0));
            *postLowPass.coefficients = Coeffs::makeFirstOrderLowPass (rate, limit (10000.0));
            *brightFilter.coefficients = Coeffs::makeHighShelf (rate, limit (2500.0), 0.707, 2.0);

            for (auto* f : {&xInputHighPass, &xInputLowPass, &xOutputLowPass})
                f->reset();

            crossoverLow.reset();
            crossoverHigh.reset();

            // Assigning coefficients does not clear a filter, so samples kept from the old rate
            // would otherwise carry into the new one.
            for (auto* f :
                 {&lowBandHighPass, &preampDcBlock, &preampLowShelf, &powerDcBlock, &postHighPass, &postBandPass,
                  &postLowPass, &brightFilter, &bassFilter, &midFilter, &trebleFilter, &presenceFilter})
                f->reset();
        }

        void updateToneStack()
        {
            const auto b = raw (ParameterIDs::bass) / 10.0f;
            const auto m = raw (ParameterIDs::mid) / 10.0f;
            const auto t = raw (ParameterIDs::treble) / 10.0f;
            const auto p = raw (ParameterIDs::presence) / 10.0f;
            float gb, gmid, gt, gp;

            // Any nonzero value selects straight-line factors: treble at 5 gives 0.5 * 2.8 + 0.2 =
            // 1.6. Otherwise the knob sets decibels, and treble at 5 gives 0 dB, a factor of 1.
            if (raw (ParameterIDs::legacyTone) != 0.0f)
            {
                gb = b * 1.466f + 0.2f;
                gmid = m * 1.9f + 0.3f;
                gt = t * 2.8f + 0.2f;
                gp = p * 2.1f + 0.4f;
            }
            else
            {
                const auto db = [] (float level) { return (float) std::pow (10.0, (double) (level / 20.0f)); };
                gb = db (b * 24.0f - 12.0f);
                gmid = db (m * 14.0f - 7.0f);
                gt = db (t * 28.0f - 14.0f);
                gp = db (p * 16.0f - 8.0f);
            }

            const auto rate = workingSampleRate;
            *bassFilter.coefficients = Coeffs::makeLowShelf (rate, limit (150.0), (double) 0.606f, (double) gb);
            *midFilter.coefficients = Coeffs::makePeakFilter (rate, limit (600.0), 0.5, (double) gmid);
            *trebleFilter.coefficients = Coeffs::makeHighShelf (rate, limit (1500.0), (double) 0.3f, (double) gt);
            *presenceFilter.coefficients = Coeffs::makePeakFilter (rate, limit (4000.0), (double) 0.6f, (double) gp);
        }

        // Blends dry and clipped signal by the gliding gain s. With s at 4 the input is doubled,
        // band-limited, clipped with a drive of 8, low-passed, and mixed as 0.4 of that plus 0.6
        // of the dry sample.
        float xStage (float u)
        {
            xDrySample = (double) u;
            smooth (xGainSmoothed, raw (ParameterIDs::tsXgain));
            const auto s = xGainSmoothed;
            const auto drive = s + s;
            const auto pre = (double) (s * 0.5f) * xDrySample;
            const auto h = xInputHighPass.processSample (0, pre);
            const auto l = xInputLowPass.processSample (0, h);
            // Dividing by tanh (drive) maps an input of 1 to 1 at any drive above zero, so more
            // drive bends the curve without raising its end points.
            const auto clipped = std::tanh (l * (double) drive) / (double) tanhf (drive);
            const auto o = xOutputLowPass.processSample (0, clipped);
            const auto mix = s / 10.0f;
            const auto result = o * (double) mix + (double) (1.0f - mix) * xDrySample;
            // With sample-by-sample use of JUCE's filters it is up to the caller to flush tiny
            // leftovers from their memory.
            xInputHighPass.snapToZero();
            xInputLowPass.snapToZero();
            xOutputLowPass.snapToZero();
            return (float) result;
        }

        // Drives the input, splits it into two bands and shapes each on its own, so that loud lows
        // do not push the high band along the curve. With the smoothed gain at 6, k is 2, kn about
        // 2.22 and the input is multiplied by 48.
        double preamp (float u)
        {
            smooth (gainSmoothed, raw (ParameterIDs::gain));
            const auto k = gainSmoothed / 3.0f;
            const auto kn = (float) ((double) k / 0.9);
            const auto w = (double) (gainSmoothed * 8.0f) * (double) u;
            auto low = crossoverLow.processSample (0, w);
            const auto high = crossoverHigh.processSample (0, w);
            low = lowBandHighPass.processSample (low);

            // The halves differ: 1 maps to 1 but -1 to -0.9. This lopsided curve can add an
            // offset, which preampDcBlock takes out after the sum.
            const auto shape = [k, kn] (double v)
            {
                if (v > 0)
                    return std::atan (v * (double) k) / (double) atanf (k);

                return std::atan (v * (double) kn) / (double) atanf (kn) * 0.9;
            };

            const auto sHigh = shape (high);
            const auto sLow = shape (low);
            const auto y = preampLowShelf.processSample (preampDcBlock.processSample (sHigh + sLow));
            crossoverLow.snapToZero();
            crossoverHigh.snapToZero();
            lowBandHighPass.snapToZero();
            preampDcBlock.snapToZero();
            preampLowShelf.snapToZero();
            return y;
        }

        // Two copies are limited in opposite senses. For a = 10, A is 10 / (9.9 + 1) = 0.92, held
        // under 1.01, while B is 10 / (0.42 + 1) = 7.0, held under 23.6. For negative input the
        // roles and signs swap.
        float powerStage (double e)
        {
            smooth (masterSmoothed, raw (ParameterIDs::master));
            const auto gm = (float) ((double) masterSmoothed * 0.6);
            const auto p = e * (double) gm;
            const auto a = p * 1.7;
            double A, B;

            if (p > 0)
            {
                A = a / (a / 1.01 + 1);
                B = a / (a / 23.6 + 1);
            }
            else
            {
                A = a / (a / -23.6 + 1);
                B = a / (a / -1.01 + 1);
            }

            // One filter serves both copies, A before B in each sample, so the two share its
            // memory. Swapping the calls or adding a second filter would change the output.
            const auto zA = 4 * powerDcBlock.processSample (A);
            const auto zB = 4 * powerDcBlock.processSample (B);
            powerDcBlock.snapToZero();
            // Each half ends within 1.01 of zero, so the result stays within 2.02 * 0.1767 = 0.357
            // before the output volume.
            return (float) ((zA / (1 + std::abs (zA) / 1.01) + zB / (1 + std::abs (zB) / 1.01)) * 0.1767);
        }

        juce::AudioProcessorValueTreeState& parameters;
        std::array<juce::dsp::Oversampling<float>, 3> oversamplers{
            {juce::dsp::Oversampling<float>{2}, juce::dsp::Oversampling<float>{2}, juce::dsp::Oversampling<float>{2}}};
        int oversamplingIndex = 0, hostBlockSize = 0, numChannels = 2;
        double workingSampleRate = 0, hostSampleRate = 0;

        IIRFilter postHighPass, postBandPass, postLowPass;
        IIRFilter bassFilter, midFilter, trebleFilter, presenceFilter, brightFilter;
        double xDrySample = 0;
        float xGainSmoothed = 0;
        TPT xInputHighPass, xInputLowPass, xOutputLowPass;
        LR crossoverLow, crossoverHigh;
        IIRFilter lowBandHighPass, preampDcBlock, preampLowShelf;
        float gainSmoothed = 0;
        IIRFilter powerDcBlock;
        float masterSmoothed = 0;
    };
} // namespace tevr
