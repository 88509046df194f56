// Writes the outcome of restoring every state of the generated corpus (tests/support/StateCorpus.h)
// to standard output, as in state-corpus-outcomes.txt (whose comment lines were added by hand). That
// file was written once, by the build of commit ecb5190, the last one that parsed states with JUCE's
// XML parser: StateCorpusTests holds every later build to it. Writing it again with a later build
// would prove nothing.
#include "tests/support/StateCorpus.h"

#include <cstdio>

using namespace tevr;

int main()
{
    juce::ScopedJuceInitialiser_GUI runtime;
    TEVRAudioProcessor writer;
    std::uint64_t inputs = StateCorpus::digest (nullptr, 0);
    juce::String lines;
    int roundTrips = 0;

    for (int i = 0; i < StateCorpus::size; ++i)
    {
        const auto blob = StateCorpus::Generator (i).make (writer);
        inputs = StateCorpus::digest (blob.getData(), blob.getSize(), inputs);
        juce::MemoryBlock next;
        const auto outcome = StateCorpus::outcomeOf (blob, next);
        roundTrips += next == blob ? 1 : 0;
        lines << juce::String::toHexString ((juce::int64) outcome).paddedLeft ('0', 16) << "\n";
    }

    std::printf ("states %d\ninputs %s\n%s", StateCorpus::size,
                 juce::String::toHexString ((juce::int64) inputs).paddedLeft ('0', 16).toRawUTF8(), lines.toRawUTF8());
    std::fprintf (stderr, "%d of %d states saved again byte for byte\n", roundTrips, StateCorpus::size);
    return 0;
}
