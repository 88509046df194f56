#include "render/StateFile.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include "processor/StateXmlReader.h"

namespace
{
    // The envelope of JUCE's binary XML: magic, little-endian length of the text, text, a zero byte.
    constexpr juce::uint32 magic = 0x21324356;
    constexpr size_t headerSize = 8;
    const juce::String rootTag{"Parameters"};
} // namespace

juce::String StateFile::findProblem (const juce::MemoryBlock& blob)
{
    const auto size = blob.getSize();

    if (size == 0)
        return "is empty, not a TEV-R state";

    if (size < headerSize + 1)
        return "is too short for a TEV-R state (" + juce::String ((int) size) + " bytes)";

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return "is not a TEV-R state (it does not start with the state marker)";

    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto actualLength = size - headerSize - 1;

    if (declaredLength != actualLength)
        return "is damaged: its header announces " + juce::String ((juce::int64) declaredLength) +
               " bytes of settings but it holds " + juce::String ((juce::int64) actualLength);

    if (bytes[size - 1] != 0)
        return "is damaged: it does not end with the terminating zero byte";

    // The plug-in's own reader, which ignores what it cannot read: here it is named, with its place.
    const auto read = StateXmlReader::readBlob (bytes, size);
    const auto& root = read.root;

    if (root == nullptr)
    {
        if (read.line > 0)
            return "is damaged: line " + juce::String (read.line) + ", column " + juce::String (read.column) + ": " +
                   read.problem;

        return "is damaged: " +
               (read.problem.isNotEmpty() ? "its settings are " + read.problem : juce::String ("it holds no settings"));
    }

    if (!root->getTagName().equalsIgnoreCase (rootTag))
        return "is not a TEV-R state (its settings are <" + root->getTagName() + ">, not <" + rootTag + ">)";

    return {};
}

juce::MemoryBlock StateFile::load (const juce::String& path)
{
    const auto file = resolvePath (path);
    const auto& name = path;

    if (file.isDirectory())
        throw ToolError (name, "is a folder, not a state file");

    if (!file.existsAsFile())
        throw ToolError (name, "no such file");

    // Not read at all when far larger than the plug-in accepts.
    if (const auto fileSize = file.getSize(); fileSize > (juce::int64) (StateXmlReader::maxTextBytes + headerSize + 1))
        throw ToolError (name, "is too large for a TEV-R state (" + juce::String (fileSize) + " bytes)");

    juce::MemoryBlock blob;

    if (!file.loadFileAsData (blob))
        throw ToolError (name, "cannot be read");

    if (const auto problem = findProblem (blob); problem.isNotEmpty())
        throw ToolError (name, problem);

    return blob;
}
