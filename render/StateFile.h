#pragma once

#include <juce_core/juce_core.h>

namespace tevr
{

    // The plug-in's state blob as a file: the same bytes a host stores for the plug-in.
    namespace StateFile
    {
        // What is wrong with the blob, or an empty string when the plug-in would accept it. The
        // plug-in itself ignores a damaged state without a word, so the renderer checks first.
        juce::String findProblem (const juce::MemoryBlock& blob);

        // Reads and checks a state file; throws ToolError naming the file.
        juce::MemoryBlock load (const juce::String& path);
    } // namespace StateFile
} // namespace tevr
