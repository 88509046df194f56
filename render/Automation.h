#pragma once

#include "render/ParameterSettings.h"

#include <vector>

namespace tevr
{

    // Parameters that move during a render. A change is set as a host sets automation: through the
    // parameter, between two blocks. A change due at sample n is set before the first block that
    // starts at n or later; the changes due at sample 0 are set before the processor is prepared,
    // as the starting values.
    struct AutomationEvent
    {
        juce::int64 sample = 0;
        ParameterSetting setting;
    };

    // A row of an automation file: at `seconds`, the parameter takes the value.
    struct AutomationRow
    {
        double seconds = 0.0;
        ParameterSetting setting;
        juce::String valueText; // as written, for a record of the rows
    };

    namespace Automation
    {
        // Why the value cannot be automated (outside the parameter's range, not finite, or a quality
        // switch, which would move the latency mid-render), or an empty string when it can.
        juce::String findProblem (const ParameterSetting& setting, juce::AudioProcessorValueTreeState& parameters);

        // Reads a CSV file of "seconds,parameter,value" rows (an optional header line of those
        // words; blank lines and lines starting with # are skipped). A value is what --set takes.
        // Throws ToolError naming the file and line; a problem with the file itself is named after
        // option and the path ("--automation x.csv: no such file"), or the path alone without one.
        std::vector<AutomationRow> load (const juce::String& path, juce::AudioProcessorValueTreeState& parameters,
                                         const juce::String& option = "--automation");

        // The same for text already read; `source` names it in errors.
        std::vector<AutomationRow> parse (const juce::String& text, const juce::String& source,
                                          juce::AudioProcessorValueTreeState& parameters);

        // One row, checked as a line of the file is; throws ToolError with the subject given.
        AutomationRow makeRow (double seconds, const juce::String& id, const juce::String& valueText,
                               const juce::String& subject, juce::AudioProcessorValueTreeState& parameters);

        // The first sample n whose time n / sampleRate (in double precision) is at or after seconds.
        juce::int64 firstSampleAtOrAfter (double seconds, double sampleRate);

        // The rows as events at this rate, in time order; rows at the same time keep the file's order.
        std::vector<AutomationEvent> toEvents (const std::vector<AutomationRow>& rows, double sampleRate);
    } // namespace Automation
} // namespace tevr
