#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tevr
{

    // A dry guitar phrase made from plucked-string models: an open chord, palm-muted notes, power
    // chords, strums and a single-note line, about ten seconds, mono. The same bytes on every run.
    namespace DemoPhrase
    {
        constexpr double sampleRate = 48000.0;

        juce::AudioBuffer<float> synthesise();
    } // namespace DemoPhrase
} // namespace tevr
