#include "processor/PluginProcessor.h"

namespace
{
    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterTable::Parameter& row)
    {
        const juce::ParameterID id{row.id, ParameterTable::versionHint};

        switch (row.kind)
        {
            case ParameterTable::Kind::choice:
                return std::make_unique<juce::AudioParameterChoice> (
                    id, row.name, juce::StringArray (row.choices.names, row.choices.size), (int) row.defaultValue);
            case ParameterTable::Kind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue != 0.0f);
            case ParameterTable::Kind::number:
                break;
        }

        const juce::NormalisableRange<float> range{row.range.start, row.range.end, row.range.step, row.range.skew,
                                                   false};
        return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TEVRAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& row : ParameterTable::all)
        parameters.push_back (makeParameter (row));

    return {parameters.begin(), parameters.end()};
}
