/*
 * Runs the render tool with its preset options and compares what it writes, byte for byte, with
 * the result of equivalent command lines. Presets are checked against their own values spelt out
 * as settings, option order through saved states, and an unknown name through a snapshot of the
 * scratch folder taken before the failing run.
 */
#include "tests/render/RenderTestSupport.h"
#include "processor/FactoryPresets.h"

using namespace tevr;

namespace
{
    // The preset's values written out as a user would type them, one --set each.
    juce::StringArray asSetOptions (const FactoryPresets::Preset& preset)
    {
        juce::StringArray arguments;

        // Values are matched to IDs by position, so a preset must list its values in the order of
        // ParameterIDs::all.
        for (size_t i = 0; i < FactoryPresets::numParameters; ++i)
            arguments.addArray ({"--set", juce::String (ParameterIDs::all[i]) + "=" + juce::String (preset.values[i])});

        return arguments;
    }
} // namespace

TEST_F (RenderTest, PresetRendersAndSavesExactlyWhatItsValuesGivenWithSetDo)
{
    writeWav (file ("in.wav"), makeSignal (2, 6000, 44100.0), 44100.0);

    for (const auto& preset : FactoryPresets::all)
    {
        SCOPED_TRACE (preset.name);
        // The slug goes into the output names, which keeps the files of one preset apart from
        // those of the next.
        const juce::String slug (preset.slug);

        auto outcome = run ({path ("in.wav"), "-o", path (slug + "-preset.wav"), "--preset", preset.name,
                             "--save-state", path (slug + "-preset.state")});
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

        auto arguments = asSetOptions (preset);
        arguments.addArray (
            {path ("in.wav"), "-o", path (slug + "-set.wav"), "--save-state", path (slug + "-set.state")});
        outcome = run (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

        EXPECT_TRUE (sameBytes (file (slug + "-preset.wav"), file (slug + "-set.wav")));
        EXPECT_TRUE (sameBytes (file (slug + "-preset.state"), file (slug + "-set.state")));
    }
}

TEST_F (RenderTest, PresetIsFoundByNameOrSlugAndLaterSetOptionsChangeIt)
{
    // Each row pairs two argument lists that must leave the same state. Options take effect from
    // left to right: in the third row the preset comes after gain=2 and replaces it, in the fourth
    // clean replaces lead.
    const struct
    {
        juce::StringArray arguments;
        juce::StringArray sameAs;
    } cases[] = {
        {{"--preset", "high gain hq"}, {"--preset", "high-gain-hq"}},
        {{"--preset", "Crunch", "--set", "gain=2"}, {"--preset", "crunch", "--set", "gain=2"}},
        {{"--set", "gain=2", "--preset", "crunch"}, {"--preset", "crunch"}},
        {{"--preset", "lead", "--preset", "clean"}, {"--preset", "clean"}},
    };

    const auto stateAfter = [this] (juce::StringArray arguments)
    {
        // All calls write the same file, hence --overwrite; its bytes are loaded before the next
        // call replaces them.
        arguments.addArray ({"--save-state", path ("out.state"), "--overwrite"});
        const auto outcome = run (arguments);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.err;
        juce::MemoryBlock state;
        file ("out.state").loadFileAsData (state);
        return state;
    };

    for (const auto& c : cases)
        EXPECT_EQ (stateAfter (c.arguments), stateAfter (c.sameAs)) << c.arguments.joinIntoString (" ");

    // Guards the second row, which would also pass if --set after a preset were ignored on both
    // sides.
    EXPECT_NE (stateAfter ({"--preset", "crunch", "--set", "gain=2"}), stateAfter ({"--preset", "crunch"}));
}

TEST_F (RenderTest, PresetListNamesEveryPresetAndAnUnknownNameWritesNothing)
{
    auto outcome = run ({"--list-presets"});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    for (const auto& preset : FactoryPresets::all)
    {
        EXPECT_TRUE (juce::String (outcome.out).contains (preset.name)) << outcome.out;
        EXPECT_TRUE (juce::String (outcome.out).contains (preset.slug)) << outcome.out;
    }

    writeWav (file ("in.wav"), makeSignal (1, 2000, 48000.0), 48000.0);
    // Taken after in.wav is written, so that a difference can come only from the run that follows.
    const auto before = snapshot();
    outcome = run ({path ("in.wav"), "-o", path ("out.wav"), "--preset", "jazz"});
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.err, "tevr-render: --preset jazz: unknown preset (see tevr-render --list-presets)\n");
    EXPECT_EQ (snapshot(), before);
}
