#include "processor/PluginProcessor.h"

#include "libm/tevr_libm.h"

namespace tevr
{

    namespace
    {
        /** JUCE's NormalisableRange mapping (not symmetric) with the skew's maths from libm/: the raw
            value the chain reads is mapped from the host's normalised one here, so it must be the
            same on every machine. The interval and the skew stay set for what reads them.
        */
        juce::NormalisableRange<float> makeRange (const ParameterTable::Range& row)
        {
            const auto skew = row.skew;

            const auto from0To1 = [skew] (float start, float end, float proportion)
            {
                if (skew != 1.0f && proportion > 0.0f)
                    proportion = libm::exp (libm::log (proportion) / skew);

                return start + (end - start) * proportion;
            };

            const auto to0To1 = [skew] (float start, float end, float value)
            {
                const auto proportion = juce::jlimit (0.0f, 1.0f, (value - start) / (end - start));
                return skew == 1.0f ? proportion : libm::pow (proportion, skew);
            };

            juce::NormalisableRange<float> range{row.start, row.end, from0To1, to0To1};
            range.interval = row.step;
            range.skew = skew;
            return range;
        }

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

            return std::make_unique<juce::AudioParameterFloat> (id, row.name, makeRange (row.range), row.defaultValue);
        }
    } // namespace

    juce::AudioProcessorValueTreeState::ParameterLayout TEVRAudioProcessor::createParameterLayout()
    {
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

        for (const auto& row : ParameterTable::all)
            parameters.push_back (makeParameter (row));

        return {parameters.begin(), parameters.end()};
    }
} // namespace tevr
