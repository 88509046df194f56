/*
 * Routes each block to the oversampler of the chosen quality, or leaves it alone when there is
 * none. The filters are designed once at construction; prepare must then size the buffers before
 * up, and down must follow with the same quality.
 */
#include "dsp/Oversamplers.h"

namespace tevr
{

    namespace
    {
        // Transition widths (normalised) and stop-band attenuation (dB), up and down, of every stage.
        constexpr float widthUp = 0.02f, stopbandUp = -90.0f, widthDown = 0.05f, stopbandDown = -90.0f;
    } // namespace

    Oversamplers::Oversamplers()
    {
        hq.design (widthUp, stopbandUp, widthDown, stopbandDown);
        // Kept as whole samples so that latency only reads a stored number.
        hqLatency = (int) hq.latency();

        renderHQ.design (widthUp, stopbandUp, widthDown, stopbandDown);
        renderHQLatency = (int) renderHQ.latency();
    }

    void Oversamplers::prepare (size_t largestBlock)
    {
        hq.allocate (largestBlock);
        renderHQ.allocate (largestBlock);
        reset();
    }

    void Oversamplers::reset() noexcept
    {
        // Both are cleared, so a later quality switch does not start from old filter states.
        hq.reset();
        renderHQ.reset();
    }

    float* Oversamplers::up (Quality quality, float* samples, size_t numSamples) noexcept
    {
        if (quality == Quality::hq)
            return hq.processUp (samples, numSamples);

        if (quality == Quality::renderHQ)
            return renderHQ.processUp (samples, numSamples);

        return samples;
    }

    // Without oversampling there is nothing to do: up handed out the host samples themselves,
    // already processed in place.
    void Oversamplers::down (Quality quality, float* samples, size_t numSamples) noexcept
    {
        if (quality == Quality::hq)
        {
            hq.processDown (samples, numSamples);
        }
        else if (quality == Quality::renderHQ)
        {
            renderHQ.processDown (samples, numSamples);
        }
    }

    int Oversamplers::latency (Quality quality) const noexcept
    {
        if (quality == Quality::hq)
            return hqLatency;

        return quality == Quality::renderHQ ? renderHQLatency : 0;
    }
} // namespace tevr
