#include "dsp/HalfBandDesigns.h"

#include <cmath>
#include <complex>

#include <juce_core/juce_core.h>

#include "libm/tevr_libm.h"

// The expressions below keep JUCE's text (its integer and double sub-expressions, its order), so
// that every intermediate result rounds where JUCE's does. Where JUCE squares with pow (x, 2.0)
// the compiler multiplies x by itself, and so do we; where it takes pow (int, int) the compiler
// takes the double one.
namespace tevr::halfBandDesign
{
    namespace
    {
        constexpr double pi = 3.141592653589793238;
        constexpr double twoPi = 2 * 3.141592653589793238;

        /** FIR::Coefficients::getMagnitudeForFrequency of taps at a rate of 1. */
        double magnitudeAt (const std::vector<float>& taps, double frequency)
        {
            constexpr std::complex<double> j (0, 1);
            std::complex<double> numerator = 0.0, factor = 1.0;
            const std::complex<double> jw = libm::exp (-twoPi * frequency * j / 1.0);

            for (const auto tap : taps)
            {
                numerator += static_cast<double> (tap) * factor;
                factor *= jw;
            }

            return libm::abs (numerator);
        }

        /** FilterDesign::getPartialImpulseResponseHn. */
        std::vector<double> partialImpulseResponse (int n, double kp)
        {
            std::vector<double> alpha ((size_t) (2 * n + 1), 0.0);

            alpha[(size_t) (2 * n)] = 1.0 / libm::pow (1.0 - kp * kp, (double) n);

            if (n > 0)
                alpha[(size_t) (2 * n - 2)] = -(2 * n * kp * kp + 1) * alpha[(size_t) (2 * n)];

            if (n > 1)
                alpha[(size_t) (2 * n - 4)] =
                    -(4 * n + 1 + (n - 1) * (2 * n - 1) * kp * kp) / (2.0 * n) * alpha[(size_t) (2 * n - 2)] -
                    (2 * n + 1) * ((n + 1) * kp * kp + 1) / (2.0 * n) * alpha[(size_t) (2 * n)];

            for (int k = n; k >= 3; --k)
            {
                auto c1 = (3 * (n * (n + 2) - k * (k - 2)) + 2 * k - 3 + 2 * (k - 2) * (2 * k - 3) * kp * kp) *
                          alpha[(size_t) (2 * k - 4)];
                auto c2 = (3 * (n * (n + 2) - (k - 1) * (k + 1)) + 2 * (2 * k - 1) + 2 * k * (2 * k - 1) * kp * kp) *
                          alpha[(size_t) (2 * k - 2)];
                auto c3 = (n * (n + 2) - (k - 1) * (k + 1)) * alpha[(size_t) (2 * k)];
                auto c4 = (n * (n + 2) - (k - 3) * (k - 1));

                alpha[(size_t) (2 * k - 6)] = -(c1 + c2 + c3) / c4;
            }

            std::vector<double> ai ((size_t) (2 * n + 1 + 1), 0.0);

            for (int k = 0; k <= n; ++k)
                ai[(size_t) (2 * k + 1)] = alpha[(size_t) (2 * k)] / (2.0 * k + 1.0);

            std::vector<double> hn ((size_t) (2 * n + 1 + 2 * n + 1 + 1), 0.0);

            for (int k = 0; k <= n; ++k)
            {
                hn[(size_t) (2 * n + 1 + (2 * k + 1))] = 0.5 * ai[(size_t) (2 * k + 1)];
                hn[(size_t) (2 * n + 1 - (2 * k + 1))] = 0.5 * ai[(size_t) (2 * k + 1)];
            }

            return hn;
        }
    } // namespace

    std::vector<float> equirippleFir (float normalisedTransitionWidth, float amplitudedB)
    {
        auto wpT = (0.5 - normalisedTransitionWidth) * pi;

        auto n = juce::roundToInt (
            std::ceil ((amplitudedB - 18.18840664 * wpT + 33.64775300) / (18.54155181 * wpT - 29.13196871)));
        auto kp = (n * wpT - 1.57111377 * n + 0.00665857) / (-1.01927560 * n + 0.37221484);
        auto A = (0.01525753 * n + 0.03682344 + 9.24760314 / (double) n) * kp + 1.01701407 + 0.73512298 / (double) n;
        auto B = (0.00233667 * n - 1.35418408 + 5.75145813 / (double) n) * kp + 1.02999650 - 0.72759508 / (double) n;

        const auto hn = partialImpulseResponse (n, kp);
        auto hnm = partialImpulseResponse (n - 1, kp);

        // hnm, centred in a vector as long as hn.
        const auto diff = (hn.size() - hnm.size()) / 2;
        hnm.insert (hnm.begin(), diff, 0.0);
        hnm.insert (hnm.end(), diff, 0.0);

        std::vector<float> c (hn.size());

        for (size_t i = 0; i < hn.size(); ++i)
            c[i] = (float) (A * hn[i] + B * hnm[i]);

        const auto NN = [&]
        {
            if (n % 2 == 0)
                return 2.0 * magnitudeAt (c, 0.5);

            const auto cosine = libm::cos (pi / (2.0 * n + 1.0));
            auto w01 = std::sqrt (kp * kp + (1 - kp * kp) * (cosine * cosine));

            if (std::abs (w01) > 1.0)
                return 2.0 * magnitudeAt (c, 0.5);

            auto om01 = libm::acos (-w01);
            return -2.0 * magnitudeAt (c, om01 / twoPi);
        }();

        for (size_t i = 0; i < hn.size(); ++i)
            c[i] = static_cast<float> ((A * hn[i] + B * hnm[i]) / NN);

        c[(size_t) (2 * n + 1)] = static_cast<float> (0.5);

        return c;
    }

    PolyphaseAllpass polyphaseIirAllpass (float normalisedTransitionWidth, float stopbandAmplitudedB)
    {
        const double wt = twoPi * normalisedTransitionWidth;
        // JUCE's Decibels::decibelsToGain<float> with -300 dB as silence.
        const double ds = stopbandAmplitudedB > -300.0f ? libm::pow (10.0f, stopbandAmplitudedB * 0.05f) : 0.0f;

        const auto tangent = libm::tan ((pi - wt) / 4);
        auto k = tangent * tangent;
        auto kp = std::sqrt (1.0 - k * k);
        auto e = (1 - std::sqrt (kp)) / (1 + std::sqrt (kp)) * 0.5;
        auto q = e + 2 * libm::pow (e, 5.0) + 15 * libm::pow (e, 9.0) + 150 * libm::pow (e, 13.0);

        auto k1 = ds * ds / (1 - ds * ds);
        int n = juce::roundToInt (std::ceil (libm::log (k1 * k1 / 16) / libm::log (q)));

        if (n % 2 == 0)
            ++n;

        if (n == 1)
            n = 3;

        const int N = (n - 1) / 2;
        std::vector<double> ai;

        for (int i = 1; i <= N; ++i)
        {
            double num = 0.0;
            double delta = 1.0;
            int m = 0;

            while (std::abs (delta) > 1e-100)
            {
                delta = libm::pow (-1.0, (double) m) * libm::pow (q, (double) (m * (m + 1))) *
                        libm::sin ((2 * m + 1) * pi * i / (double) n);
                num += delta;
                m++;
            }

            num *= 2 * libm::pow (q, 0.25);

            double den = 0.0;
            delta = 1.0;
            m = 1;

            while (std::abs (delta) > 1e-100)
            {
                delta = libm::pow (-1.0, (double) m) * libm::pow (q, (double) (m * m)) *
                        libm::cos (m * twoPi * i / (double) n);
                den += delta;
                ++m;
            }

            den = 1 + 2 * den;

            auto wi = num / den;
            auto api = std::sqrt ((1 - wi * wi * k) * (1 - wi * wi / k)) / (1 + wi * wi);

            ai.push_back ((1 - api) / (1 + api));
        }

        PolyphaseAllpass structure;

        for (int i = 0; i < N; i += 2)
            structure.direct.push_back (static_cast<float> (ai[(size_t) i]));

        for (int i = 1; i < N; i += 2)
            structure.delayed.push_back (static_cast<float> (ai[(size_t) i]));

        return structure;
    }
} // namespace tevr::halfBandDesign
