/*
 * Turns automation text into parameter changes placed on exact samples. Loading checks the file
 * and its bytes, then hands the text to the parser, which splits each line and has makeRow check
 * the parameter and value. The first bad row throws, so a caller gets either all the rows or none.
 * Rows stay in seconds and in file order; a separate later step, which needs the sample rate,
 * converts them to sample positions and sorts them.
 */
#include "render/Automation.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tevr
{

    namespace
    {
        // Succeeds only when strtod consumes the whole trimmed text, so "1.5s" fails. The finite
        // check also turns down "inf", "nan" and overflow such as 1e999. The result may be
        // overwritten even on failure, so use it only after true.
        bool parseSeconds (const juce::String& text, double& result)
        {
            const auto utf8 = text.trim().toStdString();

            if (utf8.empty())
                return false;

            char* end = nullptr;
            result = std::strtod (utf8.c_str(), &end);
            return end == utf8.c_str() + utf8.size() && std::isfinite (result);
        }

        // Zeros go before the point, in two steps: 10.000000 becomes "10." and then "10". Trimming
        // both characters at once would leave "1".
        juce::String formatValue (float value)
        {
            return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        }
    } // namespace

    juce::String Automation::findProblem (const ParameterSetting& setting,
                                          juce::AudioProcessorValueTreeState& parameters)
    {
        auto* parameter = parameters.getParameter (setting.id);

        if (parameter == nullptr)
            return "unknown parameter";

        // A new quality changes the latency, which a render compensates once, at its start.
        if (setting.id == ParameterIDs::hq || setting.id == ParameterIDs::renderHQ)
            return "the quality switches cannot be automated (they change the latency); set them for the whole render";

        const auto& range = parameter->getNormalisableRange();

        // Must come before the range test: NaN compares false against both bounds and would pass
        // as in range.
        if (!std::isfinite (setting.rawValue))
            return "the value is not a finite number";

        // Both ends of the range are allowed.
        if (setting.rawValue < range.start || setting.rawValue > range.end)
            return formatValue (setting.rawValue) + " is outside " + formatValue (range.start) + " to " +
                   formatValue (range.end);

        return {};
    }

    AutomationRow Automation::makeRow (double seconds, const juce::String& id, const juce::String& valueText,
                                       const juce::String& subject, juce::AudioProcessorValueTreeState& parameters)
    {
        AutomationRow row;
        row.seconds = seconds;

        if (!std::isfinite (seconds) || seconds < 0.0)
            throw ToolError (subject, "'" + juce::String (seconds) + "' is not a time in seconds (0 or more)");

        try
        {
            row.setting = parseParameterSetting (id + "=" + valueText, parameters);
        }
        catch (const ToolError& error)
        {
            // Keeps the problem text but replaces the subject, so the error points at the row
            // being read.
            throw ToolError (subject, id + ": " + error.problem);
        }

        if (const auto problem = findProblem (row.setting, parameters); problem.isNotEmpty())
            throw ToolError (subject, id + ": " + problem);

        row.valueText = valueText.trim();
        return row;
    }

    std::vector<AutomationRow> Automation::parse (const juce::String& text, const juce::String& source,
                                                  juce::AudioProcessorValueTreeState& parameters)
    {
        std::vector<AutomationRow> rows;
        const auto lines = juce::StringArray::fromLines (text);

        for (int index = 0; index < lines.size(); ++index)
        {
            const auto line = lines[index].trim();
            // Counts from 1 over all lines, skipped ones included, to match what a text editor
            // shows.
            const auto subject = source + ":" + juce::String (index + 1);

            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;

            juce::StringArray fields;
            // No quote characters are given, so a comma always separates, even between quotation
            // marks.
            fields.addTokens (line, ",", "");

            if (fields.size() != 3)
                throw ToolError (subject, "expected seconds,parameter,value, for example 1.5,gain,7");

            const auto id = fields[1].trim();

            // Accepted only until the first data row; after that the same words fail as a bad
            // time. The third column's title is not checked.
            if (rows.empty() && fields[0].trim().equalsIgnoreCase ("seconds") && id.equalsIgnoreCase ("parameter"))
                continue; // the header line

            double seconds = 0.0;

            if (!parseSeconds (fields[0], seconds) || seconds < 0.0)
                throw ToolError (subject, "'" + fields[0].trim() + "' is not a time in seconds (0 or more)");

            const auto row = makeRow (seconds, id, fields[2], subject, parameters);
            rows.push_back (row);
        }

        return rows;
    }

    std::vector<AutomationRow> Automation::load (const juce::String& path,
                                                 juce::AudioProcessorValueTreeState& parameters,
                                                 const juce::String& option)
    {
        const auto file = resolvePath (path);
        const auto subject = option.isEmpty() ? path : option + " " + path;

        if (file.isDirectory())
            throw ToolError (subject, "is a folder, not an automation file");

        if (!file.existsAsFile())
            throw ToolError (subject, "no such file");

        juce::MemoryBlock bytes;

        if (!file.loadFileAsData (bytes))
            throw ToolError (subject, "cannot be read");

        const auto size = bytes.getSize();

        // The zero-byte search is needed as well because isValidString stops at the first zero and
        // would not look at what follows. An empty file skips both checks and gives no rows.
        if (size > 0 &&
            (std::memchr (bytes.getData(), 0, size) != nullptr ||
             !juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) size)))
            throw ToolError (subject, "is not a text file of seconds,parameter,value rows");

        return parse (bytes.toString(), path, parameters);
    }

    juce::int64 Automation::firstSampleAtOrAfter (double seconds, double sampleRate)
    {
        // Far beyond any input: never reached.
        if (seconds * sampleRate >= 1.0e18)
            return std::numeric_limits<juce::int64>::max();

        // The product may round either way: step to the exact answer of the comparison itself.
        auto sample = (juce::int64) std::ceil (seconds * sampleRate);

        // Steps back when the product rounded up past a whole number and ceil went one too far.
        // The loop after it covers the opposite case. At 48000 Hz, 1.00001 s is 48000.48 samples,
        // so the answer is 48001.
        while (sample > 0 && (double) (sample - 1) / sampleRate >= seconds)
            --sample;

        while ((double) sample / sampleRate < seconds)
            ++sample;

        return juce::jmax ((juce::int64) 0, sample);
    }

    std::vector<AutomationEvent> Automation::toEvents (const std::vector<AutomationRow>& rows, double sampleRate)
    {
        std::vector<AutomationEvent> events;
        events.reserve (rows.size());

        for (const auto& row : rows)
            events.push_back ({firstSampleAtOrAfter (row.seconds, sampleRate), row.setting});

        // Compares samples, not seconds, and must be stable: rows that land on one sample keep the
        // file's order, so the later line is applied last.
        std::stable_sort (events.begin(), events.end(),
                          [] (const AutomationEvent& a, const AutomationEvent& b) { return a.sample < b.sample; });
        return events;
    }
} // namespace tevr
