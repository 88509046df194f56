/*
 * Checks that factory presets and preset files reach the processor as a host expects, and that a
 * failed load or save leaves things as they were. The fixture points HOME at a temporary folder,
 * so saving, loading and listing presets work on real files there. Tests put the processor in a
 * known state, apply or load a preset, then compare raw parameter values or the whole saved state.
 * A HostView attached around a call counts the notifications that call causes.
 */
#include "tests/processor/ProcessorFixture.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetFiles.h"

#include <gtest/gtest.h>

#include "tests/support/StateBlob.h"

using namespace tevr;

namespace
{
    // The whole state as bytes, so that one comparison covers every setting the processor saves.
    juce::MemoryBlock saveState (TEVRAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // Counts what a host would see of the changes.
    struct HostView : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

        // Counted from addListener to removeListener. The tests remove the view before it goes out
        // of scope, as the processor would otherwise keep a pointer to a dead object.
        int changes = 0, begun = 0, ended = 0;
    };

    // A home of its own, so that the user's preset folder is a temporary one.
    struct PresetFileFixture : ProcessorFixture, ::testing::Test
    {
        // The base class with the processor and the members below are set up before this body
        // runs, so the processor is built under the old HOME, and the folder is there before HOME
        // names it.
        PresetFileFixture()
        {
            if (const auto* home = std::getenv ("HOME"))
                oldHome = home;
            // The last argument, 1, lets setenv replace a HOME that is already set.
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~PresetFileFixture() override
        {
            // The environment belongs to the whole process, so HOME must be put back for the tests
            // that run afterwards.
            setenv ("HOME", oldHome.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        juce::File file (const juce::String& name) { return folder.getChildFile (name); }

        // A failed ASSERT leaves just this function, not the test that called it. The two values
        // set after the preset differ from what it alone would give.
        void setEveryParameterAwayFromCrunch()
        {
            ASSERT_TRUE (tevr::applyFactoryPreset (processor, 7)); // High Gain HQ
            setRaw ("legacyTone", 1.0f);
            setRaw ("outVol", 9.5f);
        }

        // createTempFile serves here to find the system's temporary directory;
        // getNonexistentChildFile then picks a name not yet taken there. Nothing is on disk until
        // the initialiser of made creates the folder, so folder must stay declared before made.
        const juce::File folder =
            juce::File::createTempFile ("presets").getParentDirectory().getNonexistentChildFile ("tevr-presets", {});
        juce::String oldHome;
        [[maybe_unused]] const bool made = folder.createDirectory().wasOk();
    };
} // namespace

TEST_F (PresetFileFixture, FactoryPresetsSetAllThirteenParametersAsAHostWould)
{
    for (int index = 0; index < (int) std::size (FactoryPresets::all); ++index)
    {
        // Start far from each preset.
        for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
        {
            auto& p = parameter (ParameterIDs::all[i]);
            // Mirrors the preset's value on the normalised scale: a target at 0.2 starts from 0.8.
            // values[i] belongs to ParameterIDs::all[i], so both lists must keep the same order.
            p.setValueNotifyingHost (1.0f - p.convertTo0to1 (FactoryPresets::all[index].values[i]));
        }

        HostView host;
        processor.addListener (&host);
        ASSERT_TRUE (tevr::applyFactoryPreset (processor, index));
        processor.removeListener (&host);

        for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
            EXPECT_NEAR (raw (ParameterIDs::all[i]), FactoryPresets::all[index].values[i], 1.0e-5f)
                << FactoryPresets::all[index].name << " " << ParameterIDs::all[i];

        EXPECT_EQ (host.begun, 13);
        EXPECT_EQ (host.ended, 13);
        // Gestures must come exactly once per parameter, but a value may be reported more than
        // once within its gesture.
        EXPECT_GE (host.changes, 13);
        // Finding the same index again also needs the presets to differ from one another.
        EXPECT_EQ (tevr::findFactoryPreset (processor), index);
    }

    // The loop leaves the last preset applied; one changed knob is enough for no preset to match.
    setRaw ("gain", 4.4f);
    EXPECT_EQ (tevr::findFactoryPreset (processor), -1);
    EXPECT_FALSE (tevr::applyFactoryPreset (processor, -1));
    EXPECT_FALSE (tevr::applyFactoryPreset (processor, (int) std::size (FactoryPresets::all)));
    // Factory presets are not offered as host programs: the host sees a single one with an empty
    // name.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST_F (PresetFileFixture, SavedFileIsTheStateAndLoadsBack)
{
    ASSERT_TRUE (tevr::applyFactoryPreset (processor, 2)); // Crunch
    setRaw ("mid", 7.3f);
    const auto saved = saveState (processor);
    // The folder "sub" does not exist yet, so saving has to create it.
    const auto target = file ("sub/My Crunch.tevrpreset");

    ASSERT_EQ (tevr::savePresetFile (processor, target), "");
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, saved);
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1)
        << "no partial file left";

    // Saving again replaces it.
    setRaw ("bass", 1.0f);
    ASSERT_EQ (tevr::savePresetFile (processor, target), "");
    // loadFileAsData appends to the block, so without this reset the first file's bytes would stay
    // in front of the second's.
    written.reset();
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, saveState (processor));

    // Read after the second save, so these are the values in the file now on disk, with bass at
    // 1.0.
    std::vector<float> savedValues;
    for (auto* id : ParameterIDs::all)
        savedValues.push_back (raw (id));

    setEveryParameterAwayFromCrunch();
    // Changed after the save, so the check at the end shows that loading leaves the editor's size
    // alone.
    processor.setEditorSize ({1000, 645});
    HostView host;
    processor.addListener (&host);
    ASSERT_EQ (tevr::loadPresetFile (processor, target), "");
    processor.removeListener (&host);

    for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
        EXPECT_EQ (raw (ParameterIDs::all[i]), savedValues[i]) << ParameterIDs::all[i];

    EXPECT_EQ (host.begun, 13);
    EXPECT_EQ (host.ended, 13);
    EXPECT_EQ (processor.getEditorSize().width, 1000) << "a preset is a sound, not a window";
}

// Bass 15 stops at the range's end, 10; mode 1.7 goes to the nearest step, 2; mid's "nan" is
// passed over and gain is absent, so both keep the values set just before the load.
TEST_F (PresetFileFixture, LoadKeepsWhatTheFileLacksAndClampsAsARestoreDoes)
{
    const auto preset = file ("partial.tevrpreset");
    const auto blob = TestStateBlob::fromXml (R"(<?xml version="1.0" encoding="UTF-8"?> <Parameters>)"
                                              R"(<PARAM id="bass" value="15"/><PARAM id="mode" value="1.7"/>)"
                                              R"(<PARAM id="mid" value="nan"/></Parameters>)");
    ASSERT_TRUE (preset.replaceWithData (blob.getData(), blob.getSize()));

    setRaw ("gain", 8.8f);
    setRaw ("mid", 2.0f);
    ASSERT_EQ (tevr::loadPresetFile (processor, preset), "");
    EXPECT_FLOAT_EQ (raw ("bass"), 10.0f);
    EXPECT_FLOAT_EQ (raw ("mode"), 2.0f);
    EXPECT_FLOAT_EQ (raw ("mid"), 2.0f);
    EXPECT_FLOAT_EQ (raw ("gain"), 8.8f);
}

TEST_F (PresetFileFixture, BadFilesAreRefusedWithOneLineAndChangeNothing)
{
    const auto good = saveState (processor);
    auto truncated = good;
    // The header still announces the full length, which half the bytes cannot meet.
    truncated.setSize (good.getSize() / 2);
    auto unterminated = good;
    unterminated[unterminated.getSize() - 1] = ' ';
    juce::MemoryBlock randomBytes (700);
    // The fixed seed gives the same 700 bytes on every run, so the outcome cannot vary by chance.
    juce::Random (25).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    const auto xml = [] (const char* body)
    { return TestStateBlob::fromXml (juce::String (R"(<?xml version="1.0" encoding="UTF-8"?> )") + body); };

    const struct
    {
        const char* name;
        juce::MemoryBlock content;
        // Just the start of the message; what follows, such as a column number, is left open.
        const char* expected;
    } cases[] = {
        {"empty.tevrpreset", {}, "empty.tevrpreset is empty, not a TEV-R state"},
        {"short.tevrpreset", juce::MemoryBlock ("VC2!", 4),
         "short.tevrpreset is too short for a TEV-R state (4 bytes)"},
        {"truncated.tevrpreset", truncated, "truncated.tevrpreset is damaged: its header announces"},
        {"unterminated.tevrpreset", unterminated, "unterminated.tevrpreset is damaged: it does not end with"},
        {"random.tevrpreset", randomBytes, "random.tevrpreset is not a TEV-R state (it does not start"},
        {"text.tevrpreset", juce::MemoryBlock ("gain=5\nmode=Open\n", 17), "text.tevrpreset is not a TEV-R state"},
        {"broken.tevrpreset", xml ("<Parameters><PARAM id=\"gain\" value=\"5\"></Parameters>"),
         "broken.tevrpreset is damaged: line 1, column"},
        {"other-root.tevrpreset", xml ("<PluginState uiWidth=\"900\" uiHeight=\"600\"/>"),
         "other-root.tevrpreset is not a TEV-R state (its settings are <PluginState>"},
        {"other-plugin.tevrpreset", xml ("<Parameters><PARAM id=\"drive\" value=\"0.5\"/></Parameters>"),
         "other-plugin.tevrpreset is not a TEV-R state (it holds none of TEV-R's settings)"},
    };

    setEveryParameterAwayFromCrunch();
    processor.setEditorSize ({1000, 645});
    // Taken with settings moved off their defaults, so a refused load that had reset or partly
    // applied anything would show up as a difference.
    const auto before = saveState (processor);

    for (const auto& c : cases)
    {
        const auto preset = file (c.name);
        // create() comes first so that the empty case exists as a file and is not reported as
        // missing.
        ASSERT_TRUE (preset.create() && preset.appendData (c.content.getData(), c.content.getSize()));
        const auto message = tevr::loadPresetFile (processor, preset);
        EXPECT_TRUE (message.startsWith (c.expected)) << message;
        EXPECT_FALSE (message.containsAnyOf ("\r\n")) << message;
        EXPECT_EQ (saveState (processor), before) << c.name;
    }

    EXPECT_EQ (tevr::loadPresetFile (processor, file ("missing.tevrpreset")), "missing.tevrpreset: no such file");
    EXPECT_EQ (tevr::loadPresetFile (processor, folder), folder.getFileName() + " is a folder, not a preset file");
    EXPECT_EQ (saveState (processor), before);
}

TEST_F (PresetFileFixture, SaveFailureSaysSoAndLeavesTheFolderAlone)
{
    // A plain file where a folder is needed: no path below it can be created, so the save has to
    // fail.
    const auto blocker = file ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    const auto message = tevr::savePresetFile (processor, blocker.getChildFile ("Lead.tevrpreset"));
    EXPECT_TRUE (message.startsWith ("Lead.tevrpreset could not be saved")) << message;
    EXPECT_EQ (tevr::savePresetFile (processor, folder), folder.getFileName() + " is a folder");
    // The search is recursive, and the one entry it may find is the blocker itself: neither failed
    // save leaves a partial file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);
}

TEST_F (PresetFileFixture, UserPresetsAreTheFolderFilesSortedByName)
{
    EXPECT_EQ (tevr::userPresetFolder(), folder.getChildFile (".config/OMBRIVEL [audio]/TEV-R/Presets"));
    // A missing folder counts as an empty list; the first save below creates it.
    EXPECT_TRUE (tevr::userPresetFiles().isEmpty()) << "no folder yet";

    for (auto* name : {"b lead.tevrpreset", "A clean.tevrpreset", "notes.txt", "c 10.tevrpreset", "c 9.tevrpreset"})
        ASSERT_EQ (tevr::savePresetFile (processor, tevr::userPresetFolder().getChildFile (name)), "");

    juce::StringArray names;
    for (const auto& preset : tevr::userPresetFiles())
        names.add (preset.getFileName());

    // Numbers in names compare by value, so 9 comes before 10, where plain character order would
    // put "c 10" first. notes.txt was written to the same folder but is left out for its
    // extension.
    EXPECT_EQ (names.joinIntoString ("|"), "A clean.tevrpreset|b lead.tevrpreset|c 9.tevrpreset|c 10.tevrpreset");
}
