#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace tevr
{

    // A problem the user can fix: what it concerns (a file or an argument) and what is wrong with it.
    // Printed as one line: "tevr-render: <subject>: <problem>".
    class ToolError : public std::runtime_error
    {
    public:
        ToolError (const juce::String& subjectToUse, const juce::String& problemToUse)
            : std::runtime_error ((subjectToUse + ": " + problemToUse).toStdString())
            , subject (subjectToUse)
            , problem (problemToUse)
        {
        }

        juce::String getLine() const { return "tevr-render: " + subject + ": " + problem; }

        const juce::String subject, problem;
    };

    // Thrown when the user interrupts a render; every partial file is removed on the way out.
    class RenderCancelled : public std::runtime_error
    {
    public:
        RenderCancelled()
            : std::runtime_error ("interrupted")
        {
        }
    };
} // namespace tevr
