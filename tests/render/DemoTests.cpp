/*
 * Checks the demo phrase in memory, then runs the executable three times on one output folder:
 * first new, then already filled, then with --overwrite. The later runs depend on the files of the
 * first, so the order matters.
 */
#include "tests/render/RenderTestSupport.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/DemoSettings.h"

using namespace tevr;

TEST_F (RenderTest, DemoPhraseIsTheSameOnEveryRun)
{
    const auto first = DemoPhrase::synthesise();
    const auto second = DemoPhrase::synthesise();

    EXPECT_TRUE (identical (first, second));
    EXPECT_EQ (first.getNumChannels(), 1);
    // Samples divided by rate gives seconds, so 9 to 11 s passes.
    EXPECT_NEAR (first.getNumSamples() / DemoPhrase::sampleRate, 10.0, 1.0);
    EXPECT_FLOAT_EQ (first.getMagnitude (0, first.getNumSamples()), 0.5f);
}

TEST_F (RenderTest, DemoRendersEachNamedSettingAndRefusesToOverwriteUnlessAsked)
{
    auto outcome = runExecutable ({"-o", "out"});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    juce::StringArray expected{"demo-dry.wav"};

    for (const auto& setting : getDemoSettings())
    {
        expected.add ("demo-" + setting.name + ".wav");
        expected.add ("demo-" + setting.name + ".png");
        EXPECT_TRUE (juce::String (outcome.out).contains (setting.description)) << outcome.out;
    }

    for (const auto& name : expected)
        EXPECT_TRUE (file ("out/" + name).existsAsFile()) << name;

    // One dry file plus a WAV and a PNG per setting: three settings would make 7. Comparing the
    // count catches stray files that the name checks miss.
    EXPECT_EQ (file ("out").findChildFiles (juce::File::findFiles, false, "*").size(), expected.size());

    // Taken before the refused run, to show that it changes nothing.
    const auto before = snapshot();
    outcome = runExecutable ({"-o", "out"});
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_TRUE (juce::String (outcome.err).contains ("already exists")) << outcome.err;
    EXPECT_EQ (snapshot(), before);

    outcome = runExecutable ({"-o", "out", "--overwrite"});
    EXPECT_EQ (outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ (snapshot(), before); // deterministic: the same bytes again
}
