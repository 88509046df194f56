// Every state of the generated corpus loads as it did in the build that parsed states with JUCE's
// XML parser (commit ecb5190, which recorded state-corpus-outcomes.txt): the same parameter
// values, editor size and next save, so that what users saved before loads the same today.
#include "tests/support/StateCorpus.h"

#include <gtest/gtest.h>

using namespace tevr;

TEST (StateCorpus, EveryStateLoadsAsTheBuildBeforeExpatLoadedIt)
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (juce::File (TEVR_STATE_CORPUS_OUTCOMES).loadFileAsString()))
        if (line.isNotEmpty() && !line.startsWith ("#"))
            lines.add (line);

    ASSERT_EQ (lines.size(), StateCorpus::size + 2);
    ASSERT_EQ (lines[0], "states " + juce::String (StateCorpus::size));

    juce::ScopedJuceInitialiser_GUI runtime;
    TEVRAudioProcessor writer;
    auto inputs = StateCorpus::digest (nullptr, 0);
    int differing = 0;

    for (int i = 0; i < StateCorpus::size; ++i)
    {
        const auto blob = StateCorpus::Generator (i).make (writer);
        inputs = StateCorpus::digest (blob.getData(), blob.getSize(), inputs);

        juce::MemoryBlock next;
        const auto outcome = StateCorpus::outcomeOf (blob, next);
        const auto expected = (std::uint64_t) lines[i + 2].getHexValue64();

        if (outcome != expected || next != blob)
        {
            // The first few in full: the text tells what differs.
            if (++differing <= 3)
                ADD_FAILURE() << "state " << i << " loads differently (or does not save again as it was):\n"
                              << juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8,
                                                         (int) blob.getSize() - 9);
        }
    }

    EXPECT_EQ (differing, 0);
    EXPECT_EQ (lines[1], "inputs " + juce::String::toHexString ((juce::int64) inputs).paddedLeft ('0', 16))
        << "the states are not the ones recorded: the generator or the plug-in's writer changed";
}
