/*
 * Pins down what a host sees of the plugin's parameters: their order, ranges, defaults and texts,
 * and the numbers made from their ID strings. One test walks a table of expected rows in step with
 * the processor's own list; others push normalised values or typed text through the parameter
 * objects and read the plain value back with raw(). Tests that need a processor make their own
 * fixture, so a value set in one does not reach the next.
 */
#include "tests/processor/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace tevr;

namespace
{
    // One expected row. defaultValue is in the parameter's own units and defaultNormalised is the
    // same point on the host's 0 to 1 scale: outVol's 0.0 in -20 to 12 gives 20 / 32 = 0.625.
    struct ParameterRow
    {
        const char* id;
        const char* name;
        float start, end, step, skew, defaultValue, defaultNormalised;
        const char* defaultText;
    };

    // Puts 5.0 halfway along a 1 to 10 range: JUCE raises the proportion to the skew, and (4 / 9)
    // ^ 0.8547557 is 0.5. Gain's default of 3.0 lands at (2 / 9) ^ 0.8547557 = 0.2765.
    constexpr float driveSkew = 0.8547557f;

    // Host order, as hosts index them.
    const ParameterRow parameterTable[] = {
        {"gain", "Gain", 1.0f, 10.0f, 0.1f, driveSkew, 3.0f, 0.2765f, "3.0"},
        {"mode", "Mode", 0.0f, 2.0f, 1.0f, 1.0f, 1.0f, 0.5f, "Normal"},
        {"bass", "Bass", 0.0f, 10.0f, 0.1f, 1.0f, 5.0f, 0.5f, "5.0"},
        {"mid", "Mid", 0.0f, 10.0f, 0.1f, 1.0f, 5.0f, 0.5f, "5.0"},
        {"treble", "Treble", 0.0f, 10.0f, 0.1f, 1.0f, 5.0f, 0.5f, "5.0"},
        {"presence", "Presence", 0.0f, 10.0f, 0.1f, 1.0f, 5.0f, 0.5f, "5.0"},
        {"bright", "Bright", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "Off"},
        {"tsXgain", "X Gain", 0.0f, 10.0f, 0.01f, 1.0f, 0.0f, 0.0f, "0.00"},
        {"master", "Master", 1.0f, 10.0f, 0.1f, driveSkew, 5.0f, 0.5f, "5.0"},
        {"outVol", "Output Volume", -20.0f, 12.0f, 0.1f, 1.0f, 0.0f, 0.625f, "0.0"},
        {"hq", "HQ", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "Off"},
        {"renderHQ", "Render HQ", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "Off"},
        {"legacyTone", "Use Legacy Tone Controls", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, "Off"},
    };
} // namespace

TEST (Parameters, HostSeesTheTableInOrder)
{
    ProcessorFixture f;
    const auto& parameters = f.processor.getParameters();
    // Has to end the test on a mismatch, since the loop below indexes the table by the processor's
    // count.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), juce::String());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getVersionHint(), 1);

        // To the bit: hosts and saved sessions hold these.
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.step);
        EXPECT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_EQ (f.raw (row.id), row.defaultValue);
        // Near, not equal, because the table rounds the normalised defaults to four decimals.
        EXPECT_NEAR (p->getDefaultValue(), row.defaultNormalised, 1.0e-4f);
        EXPECT_NEAR (p->getValue(), row.defaultNormalised, 1.0e-4f);
        EXPECT_EQ (p->getCurrentValueAsText(), row.defaultText);
    }
}

TEST (Parameters, DriveSkewIsTheSinglePrecisionConstant)
{
    ProcessorFixture f;
    const auto skew = f.parameter ("gain").getNormalisableRange().skew;
    juce::uint32 bits;
    // Comparing the bits catches a skew that is off by a single unit in the last place.
    std::memcpy (&bits, &skew, sizeof (bits));
    EXPECT_EQ (bits, 0x3F5AD145u);
    EXPECT_EQ (f.parameter ("master").getNormalisableRange().skew, skew);
}

TEST (Parameters, NormalisedValuesSnapToTheStep)
{
    const struct
    {
        const char* id;
        float normalised;
        float expected;
    } cases[] = {
        {"gain", 0.5f, 5.0f},       {"gain", 0.25f, 2.8f},    {"gain", 0.75f, 7.4f},
        {"tsXgain", 0.123f, 1.23f}, {"master", 1.0f, 10.0f},  {"mode", 0.3f, 1.0f},
        {"mode", 0.8f, 2.0f},       {"outVol", 0.0f, -20.0f}, {"bright", 0.7f, 1.0f},
    };

    ProcessorFixture f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.normalised));
        f.parameter (c.id).setValueNotifyingHost (c.normalised);
        EXPECT_NEAR (f.raw (c.id), c.expected, 1.0e-5f);
    }
}

TEST (Parameters, TextInputAndDisplay)
{
    const struct
    {
        const char* id;
        const char* typed;
        float expected;
    } cases[] = {
        {"bass", "12.34", 10.0f}, {"outVol", "-3", -3.0f}, {"gain", "7.5 dB", 7.5f},  {"tsXgain", "4.567", 4.57f},
        {"mode", "Open", 2.0f},   {"mode", "open", 0.0f}, // choice names match exactly, anything else is "Thick"
        {"mode", "Normal", 1.0f}, {"bright", "YES", 1.0f}, {"bright", "false", 0.0f}, {"bright", "2", 1.0f},
        {"hq", "0", 0.0f},
    };

    ProcessorFixture f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + c.typed);
        auto& p = f.parameter (c.id);
        // Text becomes a normalised value first, so the range and step apply to it as well: 12.34
        // for bass stops at 10, and 4.567 for tsXgain rounds to 4.57.
        p.setValueNotifyingHost (p.getValueForText (c.typed));
        EXPECT_NEAR (f.raw (c.id), c.expected, 1.0e-5f);
    }

    EXPECT_EQ (f.parameter ("outVol").getText (f.parameter ("outVol").convertTo0to1 (-20.0f), 100), "-20.0");
    // The second argument is the maximum length: "5.0" cut to two characters leaves "5.".
    EXPECT_EQ (f.parameter ("bass").getText (0.5f, 2), "5.");
    EXPECT_EQ (f.parameter ("hq").getText (1.0f, 100), "On");
    EXPECT_EQ (f.parameter ("mode").getText (0.0f, 100), "Thick");
}

TEST (Parameters, HostIdentifiersAreHashedFromTheIdString)
{
    // 31-multiply hash with 32-bit wrap-around, top bit cleared: the ID hosts store in projects.
    const auto hostId = [] (const juce::String& id)
    {
        juce::uint32 value = 0;
        for (auto t = id.getCharPointer(); !t.isEmpty();)
            value = 31 * value + (juce::uint32) t.getAndAdvance();
        return (juce::int32) (value & 0x7fffffffu);
    };

    // By hand: 103, then 103 * 31 + 97 = 3290, then 102095, then 3165055.
    EXPECT_EQ (hostId ("gain"), 3165055);
    // JUCE's own hash of the ID is what its VST3 wrapper uses; both must agree for every ID.
    for (auto* id : ParameterIDs::all)
        EXPECT_EQ (hostId (id), (juce::int32) ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu)) << id;
}
