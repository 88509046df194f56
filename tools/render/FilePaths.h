#pragma once

#include <juce_core/juce_core.h>

// A path as typed on the command line, relative to the current folder.
inline juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Shows a file by the name the user knows it under: relative to the current folder when inside it.
inline juce::String displayName (const juce::File& file)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return file.isAChildOf (cwd) ? file.getRelativePathFrom (cwd) : file.getFullPathName();
}
