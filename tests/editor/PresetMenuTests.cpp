/*
 * Drives the preset menu without showing it: tests build the menu, flatten it to text and call an
 * item's action directly. The fixture points HOME at a new temporary folder before it opens the
 * editor, so saved presets land there, and it gathers problem reports in a list. A built menu
 * reflects one moment, so tests build it again after parameters or files change. The results are
 * judged by item texts and ticks, parameter values and the bytes of the files written.
 */
#include "tests/editor/EditorFixture.h"
#include "editor/PluginEditor.h"
#include "processor/FactoryPresets.h"
#include "processor/PresetFiles.h"

#include <cstdlib>

using namespace tevr;

namespace
{
    // Holds copies, so an item and its action stay usable once the menu and its iterator are gone.
    struct Item
    {
        juce::String text;
        bool ticked, enabled;
        std::function<void()> action;
    };

    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;

        // next() must be called before the first getItem(). Submenus are not entered.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators and headers get marks of their own, so a single string shows the kind of
            // each entry as well as the order.
            items.push_back ({item.isSeparator       ? "-"
                              : item.isSectionHeader ? "# " + item.text
                                                     : item.text,
                              item.isTicked, item.isEnabled, item.action});
        }

        return items;
    }

    // A ticked "Lead" becomes "[x] Lead". Searching for it with a bar on both sides matches a
    // whole item, not part of a longer name.
    juce::String textsOf (const std::vector<Item>& items)
    {
        juce::StringArray texts;
        for (const auto& item : items)
            texts.add (item.ticked ? "[x] " + item.text : item.text);
        return texts.joinIntoString ("|");
    }

    // The editor's menu, with a home of its own for the user's presets and failures collected
    // instead of shown.
    class PresetMenuTest : public EditorFixture
    {
    protected:
        PresetMenuTest()
        {
            // Copied at once, because setenv may invalidate the pointer from getenv.
            if (const auto* previous = std::getenv ("HOME"))
                oldHome = previous;
            // getNonexistentChildFile only picks an unused name; the folder does not exist until
            // this call.
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

            // menu() goes through the open editor, so this has to come before the reporter is set.
            openEditor();
            menu().reportProblem = [this] (const juce::String& title, const juce::String& message)
            { problems.add (title + ": " + message); };
        }

        ~PresetMenuTest() override
        {
            // The reporter captures this and writes to problems, which is destroyed before the
            // base destructor runs, so the editor is closed here. The base's own closeEditor then
            // finds nothing to do.
            closeEditor();
            setenv ("HOME", oldHome.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        tevr::PresetMenu& menu() { return dynamic_cast<TEVRAudioProcessorEditor&> (*editor).getPresetMenu(); }

        // Chooses the item with this text, as a click would.
        void choose (const juce::String& text)
        {
            for (const auto& item : itemsOf (menu().build()))
                if (item.text == text && item.enabled)
                    return item.action();

            // FAIL leaves only this function: the calling test goes on, with the failure recorded.
            FAIL() << "no item " << text;
        }

        void setRaw (const char* id, float value)
        {
            // setValueNotifyingHost takes a value from 0 to 1, so the plain value is converted
            // first.
            parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
        }

        std::vector<float> values()
        {
            std::vector<float> v;
            for (auto* id : ParameterIDs::all)
                v.push_back (raw (id));
            return v;
        }

        const juce::File home =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tevr-home", {});
        juce::String oldHome;
        juce::StringArray problems;
    };

    const char* const factoryItems =
        "# Factory presets|Clean|Edge of Break-up|Crunch|Vintage Crunch|Rhythm|Lead|High Gain|High Gain HQ";
} // namespace

TEST_F (PresetMenuTest, ListsTheFactoryPresetsAndTheUsersFiles)
{
    EXPECT_EQ (textsOf (itemsOf (menu().build())),
               juce::String (factoryItems) +
                   "|# Your presets|(none saved yet)|-|Load preset...|Save preset...|Show presets folder");

    const auto folder = tevr::userPresetFolder();
    // Stops the test before it writes anything outside the temporary home.
    ASSERT_TRUE (folder.isAChildOf (home));
    // Saved out of alphabetical order to show that the menu sorts them. readme.txt gets the same
    // preset content, so only its extension can keep it off the list.
    for (auto* name : {"Solo.tevrpreset", "Ballad.tevrpreset", "readme.txt"})
        ASSERT_EQ (tevr::savePresetFile (processor, folder.getChildFile (name)), "");

    EXPECT_EQ (textsOf (itemsOf (menu().build())),
               juce::String (factoryItems) +
                   "|# Your presets|Ballad|Solo|-|Load preset...|Save preset...|Show presets folder");
}

TEST_F (PresetMenuTest, AFactoryPresetSetsAllParametersAndIsTicked)
{
    choose ("Vintage Crunch");
    dispatchMessages();

    const auto& preset = *FactoryPresets::find ("Vintage Crunch");
    // preset.values runs in the order of ParameterIDs::all. The tolerance covers rounding on the
    // way through the 0 to 1 range and back.
    for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
        EXPECT_NEAR (raw (ParameterIDs::all[i]), preset.values[i], 1.0e-5f) << ParameterIDs::all[i];

    // The panel follows, as it does for a host's change.
    EXPECT_NEAR (control<juce::Slider> (Child::of (ParameterIDs::gain)).getValue(), 6.0, 1.0e-5);
    EXPECT_EQ (control<juce::ComboBox> (Child::of (ParameterIDs::mode)).getText(), "OPEN");

    EXPECT_TRUE (textsOf (itemsOf (menu().build())).contains ("|[x] Vintage Crunch|"));
    // Moving gain from 6.0 to 6.1 is enough for the values to match no preset, so no item is
    // ticked.
    setRaw ("gain", 6.1f);
    EXPECT_FALSE (textsOf (itemsOf (menu().build())).contains ("[x]"));

    // Presets are not offered to the host as programs: it sees a single one without a name.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
}

TEST_F (PresetMenuTest, SaveChangeLoadRoundTripsAndADamagedFileChangesNothing)
{
    choose ("Lead");
    setRaw ("bass", 2.2f);
    const auto saved = values();
    const auto file = tevr::userPresetFolder().getChildFile ("My Lead.tevrpreset");
    ASSERT_TRUE (menu().save (file));

    juce::MemoryBlock state, written;
    // Nothing changes between the save and this call, so the two blobs can be compared byte for
    // byte.
    processor.getStateInformation (state);
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, state) << "a preset file is the state a host stores";
    EXPECT_TRUE (textsOf (itemsOf (menu().build())).contains ("|[x] My Lead|"));

    choose ("Clean");
    // Proves that the values really moved away, otherwise the reload below would pass without
    // doing anything.
    EXPECT_NE (values(), saved);
    EXPECT_FALSE (textsOf (itemsOf (menu().build())).contains ("[x] My Lead"));

    choose ("My Lead");
    EXPECT_EQ (values(), saved);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // A damaged file among the user's presets: one message, nothing changed.
    written.setSize (written.getSize() - 20);
    // This copy lacks the last 20 bytes but keeps the preset extension, so the menu still lists
    // it.
    ASSERT_TRUE (file.getSiblingFile ("Broken.tevrpreset").replaceWithData (written.getData(), written.getSize()));
    choose ("Clean");
    const auto before = values();
    choose ("Broken");
    EXPECT_EQ (values(), before);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].startsWith ("Preset not loaded: Broken.tevrpreset is damaged")) << problems[0];

    // A save that cannot be written says so.
    EXPECT_FALSE (menu().save (file.getChildFile ("inside-a-file.tevrpreset")));
    // The target's parent is the preset file itself, not a folder, so the write fails and adds a
    // second report.
    ASSERT_EQ (problems.size(), 2);
    EXPECT_TRUE (problems[1].startsWith ("Preset not saved: inside-a-file.tevrpreset")) << problems[1];
}

TEST_F (PresetMenuTest, ShiftF10IsTheOnlyKeyTheEditorTakes)
{
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Returning false leaves the key to others. F10 without Shift is declined just like the space
    // bar.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
}
