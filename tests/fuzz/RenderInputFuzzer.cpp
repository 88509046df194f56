// Arbitrary bytes as an input file of tevr-render, read through libsndfile in whatever format it
// recognises. Each input must be refused with one clean error (a ToolError), or read and rendered
// to exactly the length the probe found; nothing may crash, hang or trip AddressSanitizer or
// UndefinedBehaviorSanitizer. libsndfile and its codecs are Debian's builds, not instrumented:
// the sanitizers see their memory only where it meets ours (and through malloc and memcpy).

#include "render/AudioFiles.h"
#include "render/RenderEngine.h"
#include "render/ToolError.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

using namespace tevr;

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
    // Long enough for every block size path; longer inputs (a FLAC frame can claim 65535 samples
    // in a few bytes) are still decoded to the end, but not processed, to keep the fuzzer fast.
    constexpr juce::int64 longestRender = 1 << 15;

    const juce::File& scratchFile()
    {
        static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("tevr-fuzz-render-" + juce::String (getpid()) + ".input");
        return file;
    }

    void readToTheEnd (AudioFiles::Reader& reader, const AudioFiles::InputInfo& input)
    {
        juce::AudioBuffer<float> block (input.numChannels, 4096);

        for (juce::int64 done = 0; done < input.numSamples;)
        {
            const auto count = (int) juce::jmin ((juce::int64) block.getNumSamples(), input.numSamples - done);
            reader.read (block, count);
            done += count;
        }
    }
} // namespace

// JUCE stays initialised until the process ends: libFuzzer ends it with exit(), after which a
// static initialiser's shutdown would run into JUCE's own already destroyed statics.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& file = scratchFile();

    if (!file.replaceWithData (data, size))
        abort();

    try
    {
        const auto input = AudioFiles::probe (file.getFullPathName());
        const auto reader = AudioFiles::openReader (input);

        if (input.numSamples > longestRender)
        {
            readToTheEnd (*reader, input);
        }
        else
        {
            RenderSettings settings;
            settings.blockSize = 256;
            juce::int64 written = 0;

            renderStream (*reader, input.numChannels, input.numSamples, input.sampleRate, settings,
                          [&written] (const juce::AudioBuffer<float>&, int, int count) { written += count; });

            if (written != input.numSamples)
                abort();
        }

        reader->finish();
    }
    catch (const ToolError&)
    {
        // the clean refusal
    }

    return 0;
}
