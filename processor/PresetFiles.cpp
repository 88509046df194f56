/*
 * Moves whole sets of parameter values into the processor, from the factory table or from a preset
 * file, and writes its state back out to files. Both ways in first collect a complete array of
 * normalised values and only then hand it to setNormalisedValues, so a bad index or a bad file is
 * turned down before any parameter moves. A file passes the envelope and XML checks of
 * findStateProblem, then a temporary processor turns it into values. The two file functions report
 * failure as text, and an empty string means success.
 */
#include "processor/PresetFiles.h"
#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "processor/StateXmlReader.h"

#include <cmath>

namespace tevr
{
    namespace
    {
        // The envelope of JUCE's binary XML: magic, little-endian length of the text, text, a zero byte.
        constexpr juce::uint32 magic = 0x21324356;
        // Four bytes of magic and four of length; the zero byte after the text is counted
        // separately.
        constexpr size_t headerSize = 8;
        const juce::String rootTag{"Parameters"};

        // The largest file worth reading: the most text the state reader accepts, in its envelope.
        constexpr juce::int64 maxFileSize = (juce::int64) (StateXmlReader::maxTextBytes + headerSize + 1);

        // The ID must be one the parameter tree holds: the result is dereferenced, and the
        // assertion checks it in debug builds only.
        juce::RangedAudioParameter& parameterOf (TEVRAudioProcessor& processor, const char* id)
        {
            auto* parameter = processor.parameterState.getParameter (id);
            jassert (parameter != nullptr);
            return *parameter;
        }

        // Each parameter set as a host sets it: one gesture around each change.
        void setNormalisedValues (TEVRAudioProcessor& processor, const float (&values)[std::size (ParameterIDs::all)])
        {
            // The values are normalised and run parallel to ParameterIDs::all, so values[0] is
            // gain and values[12] is legacyTone. Every parameter is set, even where its value
            // stays the same.
            for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
            {
                auto& parameter = parameterOf (processor, ParameterIDs::all[i]);
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (values[i]);
                parameter.endChangeGesture();
            }
        }

        // Looks at the direct children of the root, where JUCE's parameter tree stores one element
        // per parameter with its ID in the "id" attribute. One match is enough, so a state that
        // lacks some parameters still counts.
        bool namesAParameter (const juce::XmlElement& root)
        {
            for (auto* child : root.getChildIterator())
                for (auto* id : ParameterIDs::all)
                    if (child->getStringAttribute ("id") == id)
                        return true;

            return false;
        }
    } // namespace

    juce::File userPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("OMBRIVEL [audio]")
            .getChildFile ("TEV-R")
            .getChildFile ("Presets");
    }

    juce::Array<juce::File> userPresetFiles()
    {
        // A folder that does not exist yet simply gives an empty list.
        auto files =
            userPresetFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + presetFileExtension);

        struct ByName
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                // Natural order compares runs of digits as numbers, so "Lead 2" comes before "Lead
                // 10".
                return a.getFileName().compareNatural (b.getFileName());
            }
        } byName;

        files.sort (byName);
        return files;
    }

    bool applyFactoryPreset (TEVRAudioProcessor& processor, int index)
    {
        if (index < 0 || index >= (int) std::size (FactoryPresets::all))
            return false;

        const auto& preset = FactoryPresets::all[index];
        float values[std::size (ParameterIDs::all)];

        // The table holds raw values, while hosts set normalised ones. The conversion clamps,
        // snaps and applies the skew: a gain of 5.0 is 4/9 of the way along its range and becomes
        // about 0.5.
        for (size_t i = 0; i < std::size (values); ++i)
            values[i] = parameterOf (processor, ParameterIDs::all[i]).convertTo0to1 (preset.values[i]);

        setNormalisedValues (processor, values);
        return true;
    }

    int findFactoryPreset (TEVRAudioProcessor& processor)
    {
        // The lowest index wins if two presets hold equal values.
        for (int index = 0; index < (int) std::size (FactoryPresets::all); ++index)
        {
            bool matches = true;

            for (size_t i = 0; i < std::size (ParameterIDs::all) && matches; ++i)
            {
                auto& parameter = parameterOf (processor, ParameterIDs::all[i]);

                // The preset's value as the parameter holds it: clamped and snapped to its step.
                const auto wanted =
                    parameter.convertFrom0to1 (parameter.convertTo0to1 (FactoryPresets::all[index].values[i]));
                const auto current = parameter.convertFrom0to1 (parameter.getValue());
                // The tolerance is absolute up to 1 and relative above it: 0.0005 for a value of
                // 5. It absorbs rounding in the conversions, yet stays well below the finest step
                // in the table, 0.01 for tsXgain, so neighbouring steps never count as equal.
                matches = std::abs (wanted - current) <= 1.0e-4f * std::max (1.0f, std::abs (wanted));
            }

            if (matches)
                return index;
        }

        return -1;
    }

    juce::String findStateProblem (const juce::MemoryBlock& blob)
    {
        const auto size = blob.getSize();

        if (size == 0)
            return "is empty, not a TEV-R state";

        // Nine bytes is the least an envelope can take, with no text at all. This check must come
        // first: it keeps the header reads below inside the blob and the subtraction for
        // actualLength from wrapping round.
        if (size < headerSize + 1)
            return "is too short for a TEV-R state (" + juce::String ((int) size) + " bytes)";

        const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

        if (juce::ByteOrder::littleEndianInt (bytes) != magic)
            return "is not a TEV-R state (it does not start with the state marker)";

        const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        // A blob of 1009 bytes holds 1000 bytes of text, so its header must announce exactly 1000.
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
            // A problem with a line number is reported with its place; one without is worded to
            // complete "its settings are".
            if (read.line > 0)
                return "is damaged: line " + juce::String (read.line) + ", column " + juce::String (read.column) +
                       ": " + read.problem;

            return "is damaged: " + (read.problem.isNotEmpty() ? "its settings are " + read.problem
                                                               : juce::String ("it holds no settings"));
        }

        if (!root->getTagName().equalsIgnoreCase (rootTag))
            return "is not a TEV-R state (its settings are <" + root->getTagName() + ">, not <" + rootTag + ">)";

        return {};
    }

    juce::String loadPresetFile (TEVRAudioProcessor& processor, const juce::File& file)
    {
        const auto name = file.getFileName();

        if (file.isDirectory())
            return name + " is a folder, not a preset file";

        if (!file.existsAsFile())
            return name + ": no such file";

        // Checked before reading, so an oversized file is refused without being loaded into
        // memory.
        if (const auto fileSize = file.getSize(); fileSize > maxFileSize)
            return name + " is too large for a TEV-R state (" + juce::String (fileSize) + " bytes)";

        juce::MemoryBlock blob;

        if (!file.loadFileAsData (blob))
            return name + " cannot be read";

        // The problem text starts with its verb, so the file name in front makes a whole sentence.
        if (const auto problem = findStateProblem (blob); problem.isNotEmpty())
            return name + " " + problem;

        // Another plug-in's parameter tree may share the root's name: it must name one of ours.
        if (const auto root = StateXmlReader::readBlob (blob.getData(), blob.getSize()).root;
            root == nullptr || !namesAParameter (*root))
            return name + " is not a TEV-R state (it holds none of TEV-R's settings)";

        // The state is read by a processor of its own, exactly as a host's restore reads it
        // (clamping, snapping, values that are not numbers ignored); a parameter the file lacks
        // keeps the value it has now.
        TEVRAudioProcessor reader;

        // This has to come before the restore; afterwards it would overwrite the values read from
        // the file.
        for (auto* id : ParameterIDs::all)
            parameterOf (reader, id).setValueNotifyingHost (parameterOf (processor, id).getValue());

        // Only parameter values are copied out below, so an editor size in the blob goes no
        // further than the reader.
        reader.setStateInformation (blob.getData(), (int) blob.getSize());

        float values[std::size (ParameterIDs::all)];

        for (size_t i = 0; i < std::size (values); ++i)
            values[i] = parameterOf (reader, ParameterIDs::all[i]).getValue();

        setNormalisedValues (processor, values);
        return {};
    }

    juce::String savePresetFile (TEVRAudioProcessor& processor, const juce::File& file)
    {
        const auto name = file.getFileName();

        if (file.isDirectory())
            return name + " is a folder";

        const auto folder = file.getParentDirectory();

        // createDirectory also makes missing parents, so a first save can create the whole path
        // down to Presets.
        if (!folder.isDirectory() && !folder.createDirectory().wasOk())
            return name + " could not be saved: cannot create the folder " + folder.getFullPathName();

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);

        // Written beside the target and renamed over it once complete.
        juce::TemporaryFile partial (file, juce::TemporaryFile::useHiddenFile);

        {
            // The stream is confined to this block so that the file is closed before it is
            // renamed; Windows can refuse to move an open file. On an early return the
            // TemporaryFile deletes what was written.
            juce::FileOutputStream stream (partial.getFile());

            if (!stream.openedOk())
                return name + " could not be saved: " + stream.getStatus().getErrorMessage();

            const auto written = stream.write (blob.getData(), blob.getSize());
            stream.flush();

            // Writes are buffered, so a full disk may show only at the flush; that is why the
            // status is read after it as well as the result of the write.
            if (!written || stream.getStatus().failed())
                return name + " could not be saved: " + stream.getStatus().getErrorMessage();
        }

        // Until this call succeeds, an existing preset keeps its old contents.
        if (!partial.overwriteTargetFileWithTemporary())
            return name + " could not be saved: it cannot be replaced";

        return {};
    }
} // namespace tevr
