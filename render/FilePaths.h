#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace tevr
{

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

    // What a path leads to, so that two names of one file compare equal: a symbolic link, a hard link
    // or another spelling of the path. An existing file is its device and inode (links followed); a
    // file not there yet is its name within its folder's device and inode.
    inline juce::String fileKey (const juce::File& file)
    {
        struct stat info;

        const auto identity = [&info]
        { return juce::String ((juce::int64) info.st_dev) + ":" + juce::String ((juce::int64) info.st_ino); };

        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
            return "file " + identity();

        if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
            return "name " + identity() + "/" + file.getFileName();

        return "path " + file.getFullPathName();
    }
} // namespace tevr
