#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define TEVR_DOUBLE_PAIR_SSE2 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define TEVR_DOUBLE_PAIR_NEON 1
#endif

namespace tevr
{
    /** Two doubles worked on side by side. Every operation acts on each lane exactly as the
        scalar operation would, so a pair gives the same bits as two scalar computations: in one
        SSE2 register on x86-64, one NEON register on aarch64, as two plain doubles elsewhere.
    */
    struct DoublePair
    {
#if defined(TEVR_DOUBLE_PAIR_SSE2)
        DoublePair() noexcept
            : v (_mm_setzero_pd())
        {
        }
        DoublePair (double first, double second) noexcept
            : v (_mm_set_pd (second, first))
        {
        }

        double first() const noexcept { return _mm_cvtsd_f64 (v); }
        double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

        friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return DoublePair{_mm_add_pd (a.v, b.v)}; }
        friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return DoublePair{_mm_sub_pd (a.v, b.v)}; }
        friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return DoublePair{_mm_mul_pd (a.v, b.v)}; }
        friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return DoublePair{_mm_div_pd (a.v, b.v)}; }

        /** Both lanes with the sign cleared. */
        friend DoublePair absolute (DoublePair a) noexcept
        {
            return DoublePair{_mm_andnot_pd (_mm_set1_pd (-0.0), a.v)};
        }

        /** tevr::snapToZero on both lanes. */
        friend DoublePair snapToZero (DoublePair a) noexcept
        {
            const auto keep = _mm_cmpgt_pd (absolute (a).v, _mm_set1_pd ((double) 1.0e-8f));
            return DoublePair{_mm_and_pd (a.v, keep)};
        }

    private:
        explicit DoublePair (__m128d value) noexcept
            : v (value)
        {
        }

        __m128d v;
#elif defined(TEVR_DOUBLE_PAIR_NEON)
        DoublePair() noexcept
            : v (vdupq_n_f64 (0.0))
        {
        }
        DoublePair (double first, double second) noexcept
            : v (vcombine_f64 (vdup_n_f64 (first), vdup_n_f64 (second)))
        {
        }

        double first() const noexcept { return vgetq_lane_f64 (v, 0); }
        double second() const noexcept { return vgetq_lane_f64 (v, 1); }

        // Separate multiplies and additions, never the fused vfmaq_f64.
        friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return DoublePair{vaddq_f64 (a.v, b.v)}; }
        friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return DoublePair{vsubq_f64 (a.v, b.v)}; }
        friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return DoublePair{vmulq_f64 (a.v, b.v)}; }
        friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return DoublePair{vdivq_f64 (a.v, b.v)}; }

        friend DoublePair absolute (DoublePair a) noexcept { return DoublePair{vabsq_f64 (a.v)}; }

        /** tevr::snapToZero on both lanes; NaN fails the comparison and goes to 0 as well. */
        friend DoublePair snapToZero (DoublePair a) noexcept
        {
            const auto keep = vcgtq_f64 (vabsq_f64 (a.v), vdupq_n_f64 ((double) 1.0e-8f));
            return DoublePair{vreinterpretq_f64_u64 (vandq_u64 (vreinterpretq_u64_f64 (a.v), keep))};
        }

    private:
        explicit DoublePair (float64x2_t value) noexcept
            : v (value)
        {
        }

        float64x2_t v;
#else
        DoublePair() noexcept = default;
        DoublePair (double first, double second) noexcept
            : a (first)
            , b (second)
        {
        }

        double first() const noexcept { return a; }
        double second() const noexcept { return b; }

        friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return {x.a + y.a, x.b + y.b}; }
        friend DoublePair operator- (DoublePair x, DoublePair y) noexcept { return {x.a - y.a, x.b - y.b}; }
        friend DoublePair operator* (DoublePair x, DoublePair y) noexcept { return {x.a * y.a, x.b * y.b}; }
        friend DoublePair operator/ (DoublePair x, DoublePair y) noexcept { return {x.a / y.a, x.b / y.b}; }

        friend DoublePair absolute (DoublePair x) noexcept { return {std::abs (x.a), std::abs (x.b)}; }

        friend DoublePair snapToZero (DoublePair x) noexcept
        {
            const auto snap = [] (double value) { return std::abs (value) > (double) 1.0e-8f ? value : 0.0; };
            return {snap (x.a), snap (x.b)};
        }

    private:
        double a = 0.0, b = 0.0;
#endif

    public:
        /** A scalar on both lanes. */
        static DoublePair both (double value) noexcept { return {value, value}; }

        friend DoublePair operator+ (DoublePair a, double s) noexcept { return a + both (s); }
        friend DoublePair operator- (double s, DoublePair a) noexcept { return both (s) - a; }
        friend DoublePair operator* (double s, DoublePair a) noexcept { return both (s) * a; }
        friend DoublePair operator* (DoublePair a, double s) noexcept { return a * both (s); }
    };

    // Declared here as well, so that tevr::snapToZero and tevr::absolute find them.
    DoublePair absolute (DoublePair value) noexcept;
    DoublePair snapToZero (DoublePair value) noexcept;
} // namespace tevr
