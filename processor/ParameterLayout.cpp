#include "PluginProcessor.h"

namespace
{
    juce::ParameterID idOf (const char* id) { return {id, ParameterIDs::versionHint}; }

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const char* id, const char* name,
                                                           juce::NormalisableRange<float> range, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (idOf (id), name, range, defaultValue);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const char* id, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (idOf (id), name, false);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TEVRAudioProcessor::createParameterLayout()
{
    // The skew that puts 5.0 at the middle of the travel: log (0.5) / log ((5 - 1) / (10 - 1)),
    // as the single-precision value 0x3F5AD145.
    constexpr float driveSkew = 0.8547557f;

    const juce::NormalisableRange<float> driveRange{1.0f, 10.0f, 0.1f, driveSkew, false};
    const juce::NormalisableRange<float> toneRange{0.0f, 10.0f, 0.1f, 1.0f, false};
    const juce::NormalisableRange<float> xGainRange{0.0f, 10.0f, 0.01f, 1.0f, false};
    const juce::NormalisableRange<float> outVolRange{-20.0f, 12.0f, 0.1f, 1.0f, false};

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (makeFloat (ParameterIDs::gain, "Gain", driveRange, 3.0f));
    // The one list of mode names: the editor's selector and its tooltip read them from here.
    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (
        idOf (ParameterIDs::mode), "Mode", juce::StringArray{"Thick", "Normal", "Open"}, 1));
    parameters.push_back (makeFloat (ParameterIDs::bass, "Bass", toneRange, 5.0f));
    parameters.push_back (makeFloat (ParameterIDs::mid, "Mid", toneRange, 5.0f));
    parameters.push_back (makeFloat (ParameterIDs::treble, "Treble", toneRange, 5.0f));
    parameters.push_back (makeFloat (ParameterIDs::presence, "Presence", toneRange, 5.0f));
    parameters.push_back (makeSwitch (ParameterIDs::bright, "Bright"));
    parameters.push_back (makeFloat (ParameterIDs::tsXgain, "X Gain", xGainRange, 0.0f));
    parameters.push_back (makeFloat (ParameterIDs::master, "Master", driveRange, 5.0f));
    parameters.push_back (makeFloat (ParameterIDs::outVol, "Output Volume", outVolRange, 0.0f));
    parameters.push_back (makeSwitch (ParameterIDs::hq, "HQ"));
    parameters.push_back (makeSwitch (ParameterIDs::renderHQ, "Render HQ"));
    parameters.push_back (makeSwitch (ParameterIDs::legacyTone, "Use Legacy Tone Controls"));

    return {parameters.begin(), parameters.end()};
}
