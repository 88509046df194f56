/*
 * Turns a path into a checked plug-in state blob or a ToolError: cheap tests on the file come
 * first, and the bytes are returned unchanged once findProblem has nothing to report.
 */
#include "render/StateFile.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include "processor/PresetFiles.h"
#include "processor/StateXmlReader.h"

namespace tevr
{

    namespace
    {
        // Counted with one more byte on top of maxTextBytes in load, so a file of maxTextBytes + 9
        // bytes is still read.
        constexpr size_t headerSize = 8;
    } // namespace

    juce::String StateFile::findProblem (const juce::MemoryBlock& blob) { return tevr::findStateProblem (blob); }

    juce::MemoryBlock StateFile::load (const juce::String& path)
    {
        const auto file = resolvePath (path);
        const auto& name = path;

        // Tested first because existsAsFile is also false for a folder, which would then be
        // reported as missing.
        if (file.isDirectory())
            throw ToolError (name, "is a folder, not a state file");

        if (!file.existsAsFile())
            throw ToolError (name, "no such file");

        // Not read at all when far larger than the plug-in accepts.
        if (const auto fileSize = file.getSize();
            fileSize > (juce::int64) (StateXmlReader::maxTextBytes + headerSize + 1))
            throw ToolError (name, "is too large for a TEV-R state (" + juce::String (fileSize) + " bytes)");

        juce::MemoryBlock blob;

        if (!file.loadFileAsData (blob))
            throw ToolError (name, "cannot be read");

        if (const auto problem = findProblem (blob); problem.isNotEmpty())
            throw ToolError (name, problem);

        return blob;
    }
} // namespace tevr
