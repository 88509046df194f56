/*
 * Checks saved states in both directions. States written by the tool must equal, byte for byte,
 * those a processor returns after the same settings, and loading one must render the same audio.
 * Damaged blobs, most of them built by wrapping altered text in a fresh envelope, go first to
 * StateFile::findProblem and then through the tool, whose error line must carry the same message.
 */
#include "tests/render/RenderTestSupport.h"
#include "render/StateFile.h"

using namespace tevr;

namespace
{
    // Builds the reference blob from a fresh processor, so settings not listed keep their
    // defaults. Values are raw numbers after the = sign, and each ID must exist.
    juce::MemoryBlock stateOf (const juce::StringArray& settings)
    {
        TEVRAudioProcessor processor;

        for (const auto& setting : settings)
        {
            auto* parameter = processor.parameterState.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
        }

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    // A blob in the plug-in's envelope around the given text, with its length field as given.
    juce::MemoryBlock envelope (const juce::String& text, int lengthDelta = 0, bool terminate = true)
    {
        juce::MemoryOutputStream stream;
        stream.write ("VC2!", 4);
        // The length counts the text's bytes without the terminating zero. A non-zero lengthDelta
        // makes the field disagree with the text, while the text itself stays intact.
        stream.writeInt ((int) text.getNumBytesAsUTF8() + lengthDelta);
        stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

        if (terminate)
            stream.writeByte (0);

        return stream.getMemoryBlock();
    }
} // namespace

TEST_F (RenderTest, SavedStateIsTheBlobAHostStoresAndRestoresTheSameSound)
{
    // The same sound as in the command line below, but in raw numbers: mode=Thick is 0 there and
    // legacyTone=on is 1.
    const juce::StringArray sound{"gain=8.2", "mode=0", "treble=7", "legacyTone=1", "tsXgain=3.33", "outVol=-4.5"};

    auto outcome = run ({"--set", "gain=8.2", "--set", "mode=Thick", "--set", "treble=7", "--set", "legacyTone=on",
                         "--set", "tsXgain=3.33", "--set", "outVol=-4.5", "--save-state", path ("sound.state")});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    juce::MemoryBlock saved;
    ASSERT_TRUE (file ("sound.state").loadFileAsData (saved));
    EXPECT_EQ (saved, stateOf (sound));

    // Rendering with the state gives the same bytes as rendering with the settings.
    writeWav (file ("in.wav"), makeSignal (2, 6000, 44100.0), 44100.0);
    outcome = run ({path ("in.wav"), "-o", path ("from-state.wav"), "--state", path ("sound.state")});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    outcome = run ({path ("in.wav"), "-o", path ("from-set.wav"), "--set", "gain=8.2", "--set", "mode=Thick", "--set",
                    "treble=7", "--set", "legacyTone=on", "--set", "tsXgain=3.33", "--set", "outVol=-4.5"});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE (sameBytes (file ("from-state.wav"), file ("from-set.wav")));

    // --set applies after --state.
    outcome = run ({"--state", path ("sound.state"), "--set", "gain=2", "--save-state", path ("changed.state")});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;
    juce::MemoryBlock changed;
    ASSERT_TRUE (file ("changed.state").loadFileAsData (changed));
    // Only gain differs from the first list, which shows that the other values came from the
    // loaded state.
    EXPECT_EQ (changed, stateOf ({"gain=2", "mode=0", "treble=7", "legacyTone=1", "tsXgain=3.33", "outVol=-4.5"}));
}

TEST_F (RenderTest, DamagedStatesAreNamedNotIgnored)
{
    const auto good = stateOf ({"gain=6"});
    // The text sits between 8 bytes of marker and length and one terminating zero, hence the
    // offset of 8 and the size less 9.
    const auto goodText =
        juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Rows aim at one fault each. The truncated text gets a matching length, so only its XML is
    // broken. In the terminator row the text is one byte longer and the field one less than its
    // size: the total length fits, but a space stands where the zero belongs.
    const struct
    {
        const char* label;
        juce::MemoryBlock blob;
        // A part of the expected message. Columns count from 1: in gain=6 the = is column 5, and a
        // mismatched tag is reported at its name, two characters past the <, hence indexOf + 3.
        // For nesting, the root is level 1 and takes 12 characters, so the 32nd <a> is level 33
        // and starts at 12 + 31 * 3 + 1 = 106.
        juce::String problem;
    } cases[] = {
        {"empty", {}, "is empty"},
        {"short", juce::MemoryBlock ("VC2!", 4), "too short"},
        {"magic", wrongMagic, "does not start with the state marker"},
        {"length too long", envelope (goodText, 5), "announces"},
        {"length too short", envelope (goodText, -5), "announces"},
        {"terminator", envelope (goodText + " ", -1, false), "terminating zero byte"},
        {"truncated", envelope (goodText.dropLastCharacters (20)), "is damaged: line 1, column "},
        {"not XML", envelope ("gain=6"), "is damaged: line 1, column 5: not well-formed (invalid token)"},
        {"mismatched tag", envelope (goodText.replace ("</Parameters>", "</PARAM>")),
         "is damaged: line 1, column " + juce::String (goodText.indexOf ("</Parameters>") + 3) + ": mismatched tag"},
        {"nested too deep",
         envelope ("<Parameters>" + juce::String::repeatedString ("<a>", 40) +
                   juce::String::repeatedString ("</a>", 40) + "</Parameters>"),
         "is damaged: line 1, column 106: nested more than 32 levels deep"},
        {"document type", envelope ("<!DOCTYPE Parameters><Parameters/>"),
         "is damaged: line 1, column 21: a document type declaration, which no state has"},
        {"no text", envelope ({}), "is damaged: it holds no settings"},
        {"foreign root", envelope ("<?xml version=\"1.0\"?> <Preset gain=\"6\"/>"), "<Preset>, not <Parameters>"},
    };

    // An empty string means no problem; without this check, a function that rejected every blob
    // could go unnoticed.
    EXPECT_EQ (StateFile::findProblem (good), juce::String());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_TRUE (StateFile::findProblem (c.blob).contains (c.problem)) << StateFile::findProblem (c.blob);

        // Through the tool: one line naming the file, and nothing written.
        // (replaceWithData deletes the file when given no bytes)
        file ("bad.state").deleteFile();
        // Creating the file first gives the empty row a real file of zero bytes, so the tool meets
        // an empty state and not a missing one.
        ASSERT_TRUE (file ("bad.state").create());
        ASSERT_TRUE (file ("bad.state").appendData (c.blob.getData(), c.blob.getSize()));
        // Taken once bad.state is in place, so it covers what the tool itself adds or changes,
        // including the demo output.
        const auto before = snapshot();
        const auto outcome = run ({"--state", path ("bad.state"), "-o", path ("demo")});
        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_EQ (
            outcome.err,
            ("tevr-render: " + path ("bad.state") + ": " + StateFile::findProblem (c.blob) + "\n").toStdString());
        EXPECT_EQ (snapshot(), before);
    }
}
