/*
 * Reads --set options, applies them and builds the parameter table. parseParameterSetting splits
 * the text, looks the ID up and tries the value as a number, then as a word the parameter's type
 * allows. The result is a raw value that has not been clamped; applyParameterSetting passes it to
 * OfflineHost::setRaw, where the parameter's range takes effect. describeParameters walks the same
 * ID list that the unknown-parameter message shows.
 */
#include "render/ParameterSettings.h"
#include "render/OfflineHost.h"
#include "render/ToolError.h"

#include <cmath>
#include <cstdlib>

namespace tevr
{

    namespace
    {
        bool parseNumber (const juce::String& text, float& result)
        {
            const auto trimmed = text.trim();

            // Without this test an empty value would pass: strtod would stop at the start, which
            // is also the end, and give 0, so "gain=" would mean 0.
            if (trimmed.isEmpty())
                return false;

            const auto utf8 = trimmed.toStdString();
            char* end = nullptr;
            const auto value = std::strtod (utf8.c_str(), &end);

            // The whole text must be used up, so "7.5dB" is refused because parsing stops at the
            // d. "inf" and "nan" do parse but are not finite.
            if (end != utf8.c_str() + utf8.size() || !std::isfinite (value))
                return false;

            result = (float) value;
            return true;
        }

        bool parseSwitchWord (const juce::String& text, float& result)
        {
            const auto word = text.trim().toLowerCase();

            if (word == "on" || word == "true" || word == "yes")
            {
                result = 1.0f;
                return true;
            }
            if (word == "off" || word == "false" || word == "no")
            {
                result = 0.0f;
                return true;
            }

            return false;
        }

        bool parseChoiceName (const juce::AudioParameterChoice& choice, const juce::String& text, float& result)
        {
            for (int i = 0; i < choice.choices.size(); ++i)
            {
                if (choice.choices[i].equalsIgnoreCase (text.trim()))
                {
                    // The raw value of a choice is its index, so the third name gives 2.
                    result = (float) i;
                    return true;
                }
            }

            return false;
        }

        juce::String formatNumber (float value, float step)
        {
            // The decimals needed to show one step: 0.01 gives 2, 0.5 gives 1, and a step of 0, or
            // of 1 and above, gives 0. The small subtraction keeps rounding in the logarithm from
            // adding a digit, as when a step of 0.001 comes out just over 3.
            const auto decimals =
                step > 0.0f && step < 1.0f ? juce::jmax (0, (int) std::ceil (-std::log10 (step) - 1.0e-4)) : 0;
            return juce::String (value, decimals);
        }
    } // namespace

    ParameterSetting parseParameterSetting (const juce::String& text, juce::AudioProcessorValueTreeState& parameters)
    {
        const auto subject = "--set " + text;

        if (!text.containsChar ('='))
            throw ToolError (subject, "expected ID=VALUE, for example gain=7.5");

        ParameterSetting setting;
        // Split at the first equals sign, so "a=b=c" has the ID "a" and the value "b=c".
        setting.id = text.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);

        auto* parameter = parameters.getParameter (setting.id);

        if (parameter == nullptr)
            throw ToolError (
                subject,
                "unknown parameter '" + setting.id + "' (known: " +
                    juce::StringArray (ParameterIDs::all, (int) std::size (ParameterIDs::all)).joinIntoString (", ") +
                    ")");

        // Numbers are tried first whatever the type, so a choice can be given by its index and a
        // switch as 0 or 1.
        if (parseNumber (valueText, setting.rawValue))
            return setting;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            if (parseChoiceName (*choice, valueText, setting.rawValue))
                return setting;

            throw ToolError (subject,
                             "'" + valueText + "' is not a number or one of " + choice->choices.joinIntoString (", "));
        }

        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            if (parseSwitchWord (valueText, setting.rawValue))
                return setting;

            throw ToolError (subject, "'" + valueText + "' is not a number or on/off, true/false, yes/no");
        }

        throw ToolError (subject, "'" + valueText + "' is not a number");
    }

    void applyParameterSetting (const ParameterSetting& setting, TEVRAudioProcessor& processor)
    {
        OfflineHost::setRaw (processor, setting.id.toRawUTF8(), setting.rawValue);
    }

    juce::String describeParameters (juce::AudioProcessorValueTreeState& parameters)
    {
        juce::String text;
        text << juce::String ("ID").paddedRight (' ', 12) << juce::String ("Name").paddedRight (' ', 26)
             << juce::String ("Range").paddedRight (' ', 27) << juce::String ("Step").paddedRight (' ', 7)
             << juce::String ("Default").paddedRight (' ', 9) << "Current\n";

        for (auto* id : ParameterIDs::all)
        {
            auto* parameter = parameters.getParameter (id);
            const auto& range = parameter->getNormalisableRange();

            juce::String rangeText;

            // Three choices show as "A|B|C (0..2)"; the numbers are the raw values that --set
            // takes.
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                rangeText =
                    choice->choices.joinIntoString ("|") + " (0.." + juce::String (choice->choices.size() - 1) + ")";
            else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
                rangeText = "off|on (0..1)";
            else
                rangeText =
                    formatNumber (range.start, range.interval) + " to " + formatNumber (range.end, range.interval);

            // paddedRight adds spaces but never cuts, so a long entry pushes the rest of its row
            // to the right. getText takes normalised values, which is what getDefaultValue and
            // getValue return.
            text << juce::String (id).paddedRight (' ', 12) << parameter->getName (64).paddedRight (' ', 26)
                 << rangeText.paddedRight (' ', 27)
                 << formatNumber (range.interval, range.interval).paddedRight (' ', 7)
                 << parameter->getText (parameter->getDefaultValue(), 0).paddedRight (' ', 9)
                 << parameter->getText (parameter->getValue(), 0) << "\n";
        }

        return text;
    }
} // namespace tevr
