#pragma once

#include "dsp/CascadedOversampler.h"
#include "dsp/HalfBandDesigns.h"
#include "libm/tevr_libm.h"

#include <array>
#include <complex>
#include <vector>

#include <juce_dsp/juce_dsp.h>

namespace tevr
{
    /** One 2x stage of polyphase IIR half-band allpass filters on one channel: the same design,
        coefficient order, arithmetic and block-end snapping as the stage juce::dsp::Oversampling<float>
        builds for filterHalfBandPolyphaseIIR, so its output is identical bit for bit. The
        allpass states live in locals while a block runs instead of being stored per sample.
    */
    class PolyphaseHalfBandStage
    {
    public:
        /** Designs both directions (allocates). */
        void design (float transitionWidthUp, float stopbandUp, float transitionWidthDown, float stopbandDown)
        {
            up.design (transitionWidthUp, stopbandUp);
            down.design (transitionWidthDown, stopbandDown);
        }

        /** Sizes the output of the upward pass for blocks of up to maxInputSamples (allocates). */
        void allocate (size_t maxInputSamples) { buffer.assign (maxInputSamples * 2, 0.0f); }

        void reset() noexcept
        {
            up.state.fill (0.0f);
            down.state.fill (0.0f);
            delayDown = 0.0f;
            std::fill (buffer.begin(), buffer.end(), 0.0f);
        }

        /** Writes 2 x numSamples samples to the stage's buffer and returns it. */
        float* processUp (const float* input, size_t numSamples) noexcept
        {
            if (up.numDirect == 5 && up.numDelayed == 4)
                processUpWith<FixedPaths<5, 4>> (input, numSamples);
            else
                processUpWith<DesignedPaths> (input, numSamples);

            return buffer.data();
        }

        /** Reads 2 x numSamples samples from the stage's buffer, writes numSamples to output. */
        void processDown (float* output, size_t numSamples) noexcept
        {
            if (down.numDirect == 5 && down.numDelayed == 4)
                processDownWith<FixedPaths<5, 4>> (output, numSamples);
            else
                processDownWith<DesignedPaths> (output, numSamples);
        }

        float* getBuffer() noexcept { return buffer.data(); }

        /** Phase delay near 0 Hz of both directions, in samples of the stage's higher rate: the
            figure JUCE's own stage reports for the same design.
        */
        double latency() const noexcept { return up.phaseDelay() + down.phaseDelay(); }

    private:
        static constexpr int maxSections = 32;

        struct Direction
        {
            void design (float transitionWidth, float stopband)
            {
                const auto structure = halfBandDesign::polyphaseIirAllpass (transitionWidth, stopband);
                numDirect = 0;
                numDelayed = 0;

                for (size_t i = 0; i < structure.direct.size() && numDirect < maxSections; ++i)
                    alpha[(size_t) numDirect++] = structure.direct[i];

                for (size_t i = 0; i < structure.delayed.size() && numDirect + numDelayed < maxSections; ++i)
                    alpha[(size_t) (numDirect + numDelayed++)] = structure.delayed[i];

                jassert (structure.direct.size() + structure.delayed.size() <= maxSections);
                state.fill (0.0f);
            }

            // Each section is (a + z^-2) / (1 + a z^-2) at the higher rate; the delayed path
            // starts with z^-1.
            double phaseDelay() const noexcept
            {
                constexpr auto w = 2.0 * 3.141592653589793238 * 0.0001;
                const std::complex<double> z1{libm::cos (-w), libm::sin (-w)};
                const auto z2 = z1 * z1;
                std::complex<double> direct{1.0}, delayed{z1};

                for (int i = 0; i < numDirect + numDelayed; ++i)
                {
                    const auto a = (double) alpha[(size_t) i];
                    (i < numDirect ? direct : delayed) *= (a + z2) / (1.0 + a * z2);
                }

                const auto sum = direct + delayed;
                return -libm::atan2 (sum.imag(), sum.real()) / w;
            }

            std::array<float, maxSections> alpha{}, state{};
            int numDirect = 0, numDelayed = 0;
        };

        // A chain of first-order allpass sections over one input.
        static float allpassChain (float input, const float* alpha, float* state, int count) noexcept
        {
            for (int i = 0; i < count; ++i)
            {
                const auto output = alpha[i] * input + state[i];
                state[i] = input - alpha[i] * output;
                input = output;
            }

            return input;
        }

        /** Both paths of one direction as small local arrays: with the counts known at compile
            time the compiler keeps them in registers.
        */
        template<int Direct, int Delayed> struct FixedPaths
        {
            explicit FixedPaths (const Direction& d) noexcept
            {
                for (int i = 0; i < Direct; ++i)
                {
                    directAlpha[(size_t) i] = d.alpha[(size_t) i];
                    directState[(size_t) i] = d.state[(size_t) i];
                }

                for (int i = 0; i < Delayed; ++i)
                {
                    delayedAlpha[(size_t) i] = d.alpha[(size_t) (Direct + i)];
                    delayedState[(size_t) i] = d.state[(size_t) (Direct + i)];
                }
            }

            void storeTo (Direction& d) const noexcept
            {
                for (int i = 0; i < Direct; ++i)
                    d.state[(size_t) i] = directState[(size_t) i];

                for (int i = 0; i < Delayed; ++i)
                    d.state[(size_t) (Direct + i)] = delayedState[(size_t) i];
            }

            float direct (float x) noexcept { return allpassChain (x, directAlpha.data(), directState.data(), Direct); }
            float delayed (float x) noexcept
            {
                return allpassChain (x, delayedAlpha.data(), delayedState.data(), Delayed);
            }

            std::array<float, (size_t) Direct> directAlpha, directState;
            std::array<float, (size_t) Delayed> delayedAlpha, delayedState;
        };

        /** Both paths in place, for any designed counts. */
        struct DesignedPaths
        {
            explicit DesignedPaths (Direction& d) noexcept
                : dir (d)
            {
            }
            void storeTo (Direction&) const noexcept {}

            float direct (float x) noexcept
            {
                return allpassChain (x, dir.alpha.data(), dir.state.data(), dir.numDirect);
            }
            float delayed (float x) noexcept
            {
                return allpassChain (x, dir.alpha.data() + dir.numDirect, dir.state.data() + dir.numDirect,
                                     dir.numDelayed);
            }

            Direction& dir;
        };

        static void snapStates (Direction& d) noexcept
        {
            for (int i = 0; i < d.numDirect + d.numDelayed; ++i)
                juce::dsp::util::snapToZero (d.state[(size_t) i]);
        }

        template<typename Paths> void processUpWith (const float* input, size_t numSamples) noexcept
        {
            Paths paths{up};
            auto* out = buffer.data();

            for (size_t i = 0; i < numSamples; ++i)
            {
                out[i << 1] = paths.direct (input[i]);
                out[(i << 1) + 1] = paths.delayed (input[i]);
            }

            paths.storeTo (up);
            snapStates (up);
        }

        template<typename Paths> void processDownWith (float* output, size_t numSamples) noexcept
        {
            Paths paths{down};
            const auto* in = buffer.data();
            auto delay = delayDown;

            for (size_t i = 0; i < numSamples; ++i)
            {
                const auto directOut = paths.direct (in[i << 1]);
                const auto delayedOut = paths.delayed (in[(i << 1) + 1]);
                output[i] = (delay + directOut) * 0.5f;
                delay = delayedOut;
            }

            delayDown = delay;
            paths.storeTo (down);
            snapStates (down);
        }

        Direction up, down;
        float delayDown = 0.0f;
        std::vector<float> buffer;
    };

    /** Four times the rate, bit for bit what juce::dsp::Oversampling<float> gives with these stages. */
    using PolyphaseIirOversampler = CascadedOversampler<PolyphaseHalfBandStage>;
} // namespace tevr
