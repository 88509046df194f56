#pragma once

#include <cmath>
#include <limits>

#include "dsp/DesignFrequency.h"
#include "dsp/NonFinite.h"
#include "dsp/ParameterSmoothing.h"
#include "dsp/TptFirstOrder.h"
#include "libm/tevr_libm.h"

namespace tevr
{

    /** The X stage ahead of the preamp (parameter `tsXgain`): a band-limited, normalised tanh
        clipper mixed with the dry signal in the proportion smoothed gain / 10. Runs only while the
        raw gain is above 0; otherwise the block passes and the stage's state stays frozen.
    */
    class XStage
    {
    public:
        void prepare (double workingRate) noexcept
        {
            inputHighPass.setCutoffFrequency (tevr::designFrequency (720.0, workingRate), workingRate);
            inputLowPass.setCutoffFrequency (tevr::designFrequency (5600.0, workingRate), workingRate);
            outputLowPass.setCutoffFrequency (tevr::designFrequency (723.4, workingRate), workingRate);
            reset();
        }

        /** Clears the filters; the smoothed gain carries over unless it went non-finite. */
        void reset() noexcept
        {
            inputHighPass.reset();
            inputLowPass.reset();
            outputLowPass.reset();
            tevr::restoreIfNotFinite (smoothedGain, 0.0f);
        }

        /** In place, rounded to single precision; tsXgain is the raw parameter value, 0 to 10. */
        void process (float* samples, size_t numSamples, float tsXgain) noexcept
        {
            if (!(tsXgain > 0.0f))
                return;

            // Worked on as a local copy, so stores to the samples cannot touch the stage's state.
            auto local = *this;

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] = local.processSample (samples[i], tsXgain);

            *this = local;
        }

        float getSmoothedGain() const noexcept { return smoothedGain; }

    private:
        float processSample (float u, float target) noexcept
        {
            const auto dry = (double) u;
            tevr::smoothTowards (smoothedGain, target);
            updateNormaliser();

            const auto pre = (double) (smoothedGain * 0.5f) * dry;
            const auto l = inputLowPass.processLowPass (inputHighPass.processHighPass (pre));
            const auto clipped = libm::tanh (l * (double) drive) / tanhOfDrive;
            const auto o = outputLowPass.processLowPass (clipped);
            const auto result = o * (double) mix + (double) (1.0f - mix) * dry;

            inputHighPass.snapToZero();
            inputLowPass.snapToZero();
            outputLowPass.snapToZero();

            return (float) result;
        }

        // Everything below depends on the smoothed gain alone, so it is recomputed only when that
        // value moves; NaN as the key forces the first computation.
        void updateNormaliser() noexcept
        {
            if (smoothedGain == normalisedFor)
                return;

            normalisedFor = smoothedGain;
            drive = smoothedGain + smoothedGain;
            tanhOfDrive = (double) libm::tanh (drive);
            mix = smoothedGain / 10.0f;
        }

        tevr::TptFirstOrder inputHighPass, inputLowPass, outputLowPass;
        float smoothedGain = 0.0f;
        float normalisedFor = std::numeric_limits<float>::quiet_NaN();
        float drive = 0.0f, mix = 0.0f;
        double tanhOfDrive = 1.0;
    };
} // namespace tevr
