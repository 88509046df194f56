#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Writes a file so that it appears under its final name only when complete: the content goes to
// a hidden partial file in the same folder, which is renamed over the target at the end. The
// partial file is removed if writing fails or is interrupted.
namespace AtomicFile
{
    // writeContent fills the given partial file and returns false on failure. Throws ToolError
    // naming the target when anything goes wrong; the target is then left as it was.
    void write (const juce::File& target, bool overwrite,
                const std::function<bool (const juce::File& partial)>& writeContent);

    void writeData (const juce::File& target, bool overwrite, const juce::MemoryBlock& data);

    // The checks made before any work starts: the target is free (or may be replaced) and its
    // folder exists or can be created. Throws ToolError naming the target.
    void checkWritable (const juce::File& target, bool overwrite);

    // Whether a folder can be written into, creating it (and missing parents) is allowed.
    // Returns an explanation when it cannot.
    juce::String findFolderProblem (const juce::File& folder);
} // namespace AtomicFile
