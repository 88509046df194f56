/*
 * Follows a --set text from parsing to the value a processor holds. parseParameterSetting resolves
 * the ID and value or throws a ToolError, and applyParameterSetting puts the result into a
 * processor. One table covers accepted texts and one refused texts; the last test goes through the
 * command line and reads back the printed parameter list.
 */
#include "tests/render/RenderTestSupport.h"
#include "render/ParameterSettings.h"
#include "render/ToolError.h"

using namespace tevr;

TEST_F (RenderTest, SettingsAreClampedAndSnappedLikeHostAutomation)
{
    // The expected value is in the parameter's own units, so a choice appears as its index (Thick
    // 0, Open 2) and a switch as 0 or 1. Hence mode=1.4 rounds to 1 and mode=7 is clamped to 2.
    // Words match in any letter case.
    const struct
    {
        const char* text;
        const char* id;
        float expected;
    } cases[] = {
        {"gain=7.5", "gain", 7.5f},
        {"gain=12", "gain", 10.0f},          // clamped
        {"gain=7.46", "gain", 7.5f},         // snapped to the 0.1 grid
        {"tsXgain=1.234", "tsXgain", 1.23f}, // its grid is 0.01
        {"outVol=-3", "outVol", -3.0f},
        {"outVol=-40", "outVol", -20.0f},
        {" master = 2 ", "master", 2.0f},
        {"mode=2", "mode", 2.0f},
        {"mode=1.4", "mode", 1.0f},
        {"mode=7", "mode", 2.0f},
        {"mode=thick", "mode", 0.0f},
        {"mode=OPEN", "mode", 2.0f},
        {"bright=on", "bright", 1.0f},
        {"bright=TRUE", "bright", 1.0f},
        {"hq=Yes", "hq", 1.0f},
        {"renderHQ=1", "renderHQ", 1.0f},
        {"legacyTone=off", "legacyTone", 0.0f},
        {"bright=No", "bright", 0.0f},
    };

    for (const auto& c : cases)
    {
        // A new processor per case, so that no value is left over from the case before.
        TEVRAudioProcessor processor;
        auto& parameters = processor.parameterState;

        // Start every switch on, so that the off cases show a change.
        for (auto* id : {ParameterIDs::bright, ParameterIDs::legacyTone})
            parameters.getParameter (id)->setValueNotifyingHost (1.0f);

        applyParameterSetting (parseParameterSetting (c.text, parameters), processor);
        // The raw value is in real units, unlike setValueNotifyingHost above, which takes the
        // normalised 0 to 1 range.
        EXPECT_FLOAT_EQ (parameters.getRawParameterValue (c.id)->load(), c.expected) << c.text;
    }
}

TEST_F (RenderTest, SettingsThatAreNeitherNumbersNorWordsAreRefused)
{
    // The problem reported shows which part failed: the missing equals sign, the ID or the value.
    // IDs are case-sensitive, so Gain is unknown although mode=OPEN is accepted. Infinity and NaN
    // are refused, not clamped.
    const struct
    {
        const char* text;
        const char* problem;
    } cases[] = {
        {"gain", "expected ID=VALUE"},
        {"Gain=5", "unknown parameter 'Gain'"},
        {"=5", "unknown parameter ''"},
        {"gain=", "'' is not a number"},
        {"gain=loud", "'loud' is not a number"},
        {"gain=7.5dB", "'7.5dB' is not a number"},
        {"gain=nan", "'nan' is not a number"},
        {"outVol=inf", "'inf' is not a number"},
        {"gain=on", "'on' is not a number"},
        {"mode=Loud", "not a number or one of Thick, Normal, Open"},
        {"bright=maybe", "not a number or on/off, true/false, yes/no"},
    };

    // One processor can serve all cases because they are only parsed, never applied.
    TEVRAudioProcessor processor;

    for (const auto& c : cases)
    {
        try
        {
            parseParameterSetting (c.text, processor.parameterState);
            // Reached only when nothing was thrown. Without it, a text wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << c.text << " was accepted";
        }
        catch (const ToolError& error)
        {
            // The subject repeats the option and the text exactly as given, so the user can find
            // the faulty argument.
            EXPECT_EQ (error.subject, juce::String ("--set ") + c.text);
            EXPECT_TRUE (error.problem.contains (c.problem)) << error.problem;
        }
    }
}

TEST_F (RenderTest, ListsTheThirteenParametersWithTheirCurrentValues)
{
    const auto outcome = run ({"--list-params", "--set", "gain=7.5", "--set", "mode=Open", "--set", "bright=on"});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto lines = juce::StringArray::fromLines (juce::String (outcome.out).trimEnd());
    ASSERT_EQ (lines.size(), 14); // heading and one line per parameter

    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE (lines[i + 1].startsWith (ParameterIDs::all[i])) << lines[i + 1];

    // Splits at spaces and drops the empty pieces, so column padding does not matter. Names such
    // as "Output Volume" become two tokens, which is why whole rows are joined again and single
    // values are taken from the end.
    const auto columns = [&] (int line)
    {
        auto tokens = juce::StringArray::fromTokens (lines[line], " ", "");
        tokens.removeEmptyStrings();
        return tokens;
    };
    // The last token is the current value, here the 7.5 given by --set; rows that were not set,
    // such as tsXgain, end in the same number twice.
    EXPECT_EQ (columns (1).joinIntoString (" "), "gain Gain 1.0 to 10.0 0.1 3.0 7.5");
    EXPECT_EQ (columns (2)[columns (2).size() - 1], "Open");
    EXPECT_EQ (columns (7)[columns (7).size() - 1], "On");
    EXPECT_EQ (columns (8).joinIntoString (" "), "tsXgain X Gain 0.00 to 10.00 0.01 0.00 0.00");
    EXPECT_EQ (columns (10).joinIntoString (" "), "outVol Output Volume -20.0 to 12.0 0.1 0.0 0.0");
    // Listing must leave the test folder empty, with no file or subfolder created.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}
