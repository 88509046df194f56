#include "AtomicFile.h"
#include "FilePaths.h"
#include "ToolError.h"

namespace
{
    juce::File partialFileFor (const juce::File& target)
    {
        // Hidden, and named after its target, which no other job of this run writes.
        return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".partial", {}, false);
    }

    // Removes the partial file whatever way the write ends.
    struct PartialFile
    {
        explicit PartialFile (const juce::File& target)
            : file (partialFileFor (target))
        {
        }
        ~PartialFile() { file.deleteFile(); }

        const juce::File file;
    };
} // namespace

juce::String AtomicFile::findFolderProblem (const juce::File& folder)
{
    auto existing = folder;

    while (!existing.exists())
    {
        const auto parent = existing.getParentDirectory();

        if (parent == existing)
            break;

        existing = parent;
    }

    if (!existing.isDirectory())
        return "cannot be written: " + displayName (existing) + " is a file, not a folder";

    if (!existing.hasWriteAccess())
        return "cannot be written: no permission to write in " + displayName (existing);

    return {};
}

void AtomicFile::checkWritable (const juce::File& target, bool overwrite)
{
    const auto name = displayName (target);

    if (target.isDirectory())
        throw ToolError (name, "is a folder");

    if (target.exists() && !overwrite)
        throw ToolError (name, "already exists (add --overwrite to replace it)");

    if (const auto problem = findFolderProblem (target.getParentDirectory()); problem.isNotEmpty())
        throw ToolError (name, problem);
}

void AtomicFile::write (const juce::File& target, bool overwrite,
                        const std::function<bool (const juce::File&)>& writeContent)
{
    const auto name = displayName (target);
    const auto folder = target.getParentDirectory();

    if (!folder.isDirectory() && !folder.createDirectory())
        throw ToolError (displayName (folder), "cannot create this folder");

    PartialFile partial (target);

    if (!writeContent (partial.file) || !partial.file.existsAsFile())
        throw ToolError (name, "could not be written (is the disk full?)");

    // Checked again at the last moment: another program may have created it meanwhile.
    if (target.exists() && !overwrite)
        throw ToolError (name, "already exists (add --overwrite to replace it)");

    if (!partial.file.moveFileTo (target))
        throw ToolError (name, "could not be moved into place");
}

void AtomicFile::writeData (const juce::File& target, bool overwrite, const juce::MemoryBlock& data)
{
    write (target, overwrite,
           [&data] (const juce::File& partial)
           {
               juce::FileOutputStream stream (partial);

               if (!stream.openedOk() || !stream.write (data.getData(), data.getSize()))
                   return false;

               stream.flush();
               return stream.getStatus().wasOk();
           });
}
