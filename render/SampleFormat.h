#pragma once

namespace tevr
{

    // The sample type of the WAV files written.
    enum class SampleFormat
    {
        int24,
        float32
    };
} // namespace tevr
