#include "dsp/EquirippleFirOversampler.h"
#include "dsp/HalfBandDesigns.h"

#include <algorithm>

#include <juce_dsp/juce_dsp.h>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define TEVR_FLOAT_QUAD_SSE2 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define TEVR_FLOAT_QUAD_NEON 1
#endif

namespace tevr
{
    namespace
    {
        /** Four floats worked on side by side, each lane exactly as the scalar operation would:
            in one SSE2 or NEON register where the target has it, as four plain floats elsewhere.
        */
        struct FloatQuad
        {
#if defined(TEVR_FLOAT_QUAD_SSE2)
            static FloatQuad zero() noexcept { return {_mm_setzero_ps()}; }
            static FloatQuad both (float x) noexcept { return {_mm_set1_ps (x)}; }
            static FloatQuad load (const float* p) noexcept { return {_mm_loadu_ps (p)}; }
            void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

            friend FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept { return {_mm_add_ps (a.v, b.v)}; }
            friend FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept { return {_mm_mul_ps (a.v, b.v)}; }

            /** a0 b0 a1 b1 a2 b2 a3 b3 to p. */
            static void storeInterleaved (float* p, FloatQuad a, FloatQuad b) noexcept
            {
                _mm_storeu_ps (p, _mm_unpacklo_ps (a.v, b.v));
                _mm_storeu_ps (p + 4, _mm_unpackhi_ps (a.v, b.v));
            }

            __m128 v;
#elif defined(TEVR_FLOAT_QUAD_NEON)
            // Separate multiplies and additions: vmlaq_f32 may be fused, which would round differently.
            static FloatQuad zero() noexcept { return {vdupq_n_f32 (0.0f)}; }
            static FloatQuad both (float x) noexcept { return {vdupq_n_f32 (x)}; }
            static FloatQuad load (const float* p) noexcept { return {vld1q_f32 (p)}; }
            void store (float* p) const noexcept { vst1q_f32 (p, v); }

            friend FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept { return {vaddq_f32 (a.v, b.v)}; }
            friend FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept { return {vmulq_f32 (a.v, b.v)}; }

            static void storeInterleaved (float* p, FloatQuad a, FloatQuad b) noexcept
            {
                vst1q_f32 (p, vzip1q_f32 (a.v, b.v));
                vst1q_f32 (p + 4, vzip2q_f32 (a.v, b.v));
            }

            float32x4_t v;
#else
            static FloatQuad zero() noexcept { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
            static FloatQuad both (float x) noexcept { return {{x, x, x, x}}; }
            static FloatQuad load (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
            void store (float* p) const noexcept { std::copy (v, v + 4, p); }

            friend FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept
            {
                return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
            }
            friend FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept
            {
                return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
            }

            static void storeInterleaved (float* p, FloatQuad a, FloatQuad b) noexcept
            {
                for (int i = 0; i < 4; ++i)
                {
                    p[2 * i] = a.v[i];
                    p[2 * i + 1] = b.v[i];
                }
            }

            float v[4];
#endif
        };

        /** The sum JUCE's stage forms for one output, in its order: oldest points at the oldest
            input of the sum, newest at the newest.
        */
        inline float pairSum (const float* oldest, const float* newest, const float* pairs, size_t numPairs) noexcept
        {
            auto sum = 0.0f;

            for (size_t m = 0; m < numPairs; ++m)
                sum += (oldest[m] + newest[-(std::ptrdiff_t) m]) * pairs[m];

            return sum;
        }

        /** The sums of 4 x Quads neighbouring outputs, lane by lane the sum pairSum forms. Several
            quads share each coefficient load and keep more additions in flight.
        */
        template<size_t Quads>
        inline std::array<FloatQuad, Quads> pairSums (const float* oldest, const float* newest,
                                                      const float* pairsFourTimes, size_t numPairs) noexcept
        {
            std::array<FloatQuad, Quads> sums;
            sums.fill (FloatQuad::zero());

            for (size_t m = 0; m < numPairs; ++m)
            {
                const auto coefficient = FloatQuad::load (pairsFourTimes + 4 * m);

                for (size_t q = 0; q < Quads; ++q)
                    sums[q] = sums[q] + (FloatQuad::load (oldest + m + 4 * q) +
                                         FloatQuad::load (newest - (std::ptrdiff_t) m + 4 * q)) *
                                            coefficient;
            }

            return sums;
        }

        /** Every sum of one block: line holds span inputs of history, then the block. Hands each
            group of four sums to finishQuad (first output, sums), the rest one by one to
            finishOne (output, sum).
        */
        template<typename FinishQuad, typename FinishOne>
        inline void forEachSum (const float* line, size_t span, const std::vector<float>& pairs,
                                const std::vector<float>& pairsFourTimes, size_t numOutputs, FinishQuad&& finishQuad,
                                FinishOne&& finishOne) noexcept
        {
            const auto numPairs = pairs.size();
            size_t i = 0;

            for (; i + 16 <= numOutputs; i += 16)
            {
                const auto sums = pairSums<4> (line + i, line + span + i, pairsFourTimes.data(), numPairs);

                for (size_t q = 0; q < 4; ++q)
                    finishQuad (i + 4 * q, sums[q]);
            }

            for (; i + 4 <= numOutputs; i += 4)
                finishQuad (i, pairSums<1> (line + i, line + span + i, pairsFourTimes.data(), numPairs)[0]);

            for (; i < numOutputs; ++i)
                finishOne (i, pairSum (line + i, line + span + i, pairs.data(), numPairs));
        }

        /** Keeps the last span inputs as the history of the next block. */
        inline void keepHistory (std::vector<float>& line, size_t span, size_t numInputs) noexcept
        {
            std::copy (line.begin() + (std::ptrdiff_t) numInputs, line.begin() + (std::ptrdiff_t) (numInputs + span),
                       line.begin());
        }
    } // namespace

    void EquirippleHalfBandStage::Direction::design (float transitionWidth, float stopband)
    {
        const auto coefficients = halfBandDesign::equirippleFir (transitionWidth, stopband);
        const auto* fir = coefficients.data();
        const auto length = coefficients.size();

        // The design is symmetric, of length 4n + 3, its centre one half and every other tap
        // zero; JUCE's stage sums the taps at even indices, in pairs, up to the centre.
        jassert (length % 4 == 3);
        const auto half = length / 2;
        numPairs = (half + 1) / 2;
        order = (int) length - 1;
        centre = fir[half];
        pairs.resize (numPairs);
        pairsFourTimes.resize (4 * numPairs);

        for (size_t m = 0; m < numPairs; ++m)
        {
            pairs[m] = fir[2 * m];
            std::fill_n (pairsFourTimes.begin() + (std::ptrdiff_t) (4 * m), 4, fir[2 * m]);
        }
    }

    void EquirippleHalfBandStage::design (float transitionWidthUp, float stopbandUp, float transitionWidthDown,
                                          float stopbandDown)
    {
        up.design (transitionWidthUp, stopbandUp);
        down.design (transitionWidthDown, stopbandDown);
    }

    void EquirippleHalfBandStage::allocate (size_t maxInputSamples)
    {
        upLine.assign (up.span() + maxInputSamples, 0.0f);
        buffer.assign (2 * maxInputSamples, 0.0f);
        downLine.assign (down.span() + maxInputSamples, 0.0f);
        downCentreLine.assign (down.numPairs + maxInputSamples, 0.0f);
    }

    void EquirippleHalfBandStage::reset() noexcept
    {
        for (auto* line : {&upLine, &buffer, &downLine, &downCentreLine})
            std::fill (line->begin(), line->end(), 0.0f);
    }

    float* EquirippleHalfBandStage::processUp (const float* input, size_t numSamples) noexcept
    {
        jassert (upLine.size() >= up.span() + numSamples);
        const auto span = up.span();
        auto* line = upLine.data();
        auto* out = buffer.data();

        for (size_t i = 0; i < numSamples; ++i)
            line[span + i] = 2 * input[i];

        // Every other output is the input halfway through the sum, through the centre tap.
        const auto* centreInputs = line + up.numPairs;
        const auto centre = up.centre;
        const auto centreFourTimes = FloatQuad::both (centre);

        forEachSum (
            line, span, up.pairs, up.pairsFourTimes, numSamples,
            [&] (size_t i, FloatQuad sums)
            { FloatQuad::storeInterleaved (out + 2 * i, sums, FloatQuad::load (centreInputs + i) * centreFourTimes); },
            [&] (size_t i, float sum)
            {
                out[2 * i] = sum;
                out[2 * i + 1] = centreInputs[i] * centre;
            });

        keepHistory (upLine, span, numSamples);
        return out;
    }

    void EquirippleHalfBandStage::processDown (float* output, size_t numSamples) noexcept
    {
        jassert (downLine.size() >= down.span() + numSamples);
        const auto span = down.span();
        auto* line = downLine.data();
        auto* centreLine = downCentreLine.data();
        const auto* in = buffer.data();

        for (size_t i = 0; i < numSamples; ++i)
        {
            line[span + i] = in[2 * i];
            centreLine[down.numPairs + i] = in[2 * i + 1];
        }

        const auto centre = down.centre;
        const auto centreFourTimes = FloatQuad::both (centre);

        forEachSum (
            line, span, down.pairs, down.pairsFourTimes, numSamples,
            [&] (size_t i, FloatQuad sums)
            { (sums + FloatQuad::load (centreLine + i) * centreFourTimes).store (output + i); },
            [&] (size_t i, float sum) { output[i] = sum + centreLine[i] * centre; });

        keepHistory (downLine, span, numSamples);
        keepHistory (downCentreLine, down.numPairs, numSamples);
    }
} // namespace tevr
