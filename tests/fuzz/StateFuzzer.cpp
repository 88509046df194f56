// Arbitrary bytes as a state blob, restored into a prepared processor as a host would. Beyond the
// sanitizers' own checks, every input must keep these promises:
//  - a blob the rules reject changes no parameter and not the editor size;
//  - an accepted blob saves a state that restores into a fresh instance and saves again byte for byte;
//  - the block processed after the restore is finite.
#include "processor/PluginProcessor.h"
#include "processor/StateXmlReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace tevr;

namespace
{
    constexpr int blockSize = 64;

    [[noreturn]] void fail (const char* promise)
    {
        std::fprintf (stderr, "tevr_fuzz_state: broken promise: %s\n", promise);
        std::abort();
    }

    struct Snapshot
    {
        float raw[std::size (ParameterIDs::all)];
        EditorSize size;

        bool operator== (const Snapshot& other) const
        {
            // Bit for bit, so that even a NaN that was already there counts as unchanged.
            return std::memcmp (raw, other.raw, sizeof (raw)) == 0 && size.width == other.size.width &&
                   size.height == other.size.height;
        }
    };

    Snapshot snapshot (TEVRAudioProcessor& processor)
    {
        Snapshot s{};
        for (size_t i = 0; i < std::size (ParameterIDs::all); ++i)
            s.raw[i] = processor.parameterState.getRawParameterValue (ParameterIDs::all[i])->load();
        s.size = processor.getEditorSize();
        return s;
    }

    juce::MemoryBlock save (TEVRAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    int depthOf (const juce::XmlElement& root)
    {
        int deepest = 0;
        std::vector<std::pair<const juce::XmlElement*, int>> pending{{&root, 1}};

        while (!pending.empty())
        {
            const auto [element, depth] = pending.back();
            pending.pop_back();
            deepest = std::max (deepest, depth);

            for (auto* child : element->getChildIterator())
                if (!child->isTextElement())
                    pending.push_back ({child, depth + 1});
        }

        return deepest;
    }

    // Whether the reader turns the blob away (damaged, or no text at all). What it accepts must keep
    // within the nesting limit.
    bool rejected (const uint8_t* data, size_t size)
    {
        const auto read = StateXmlReader::readBlob (data, size);

        if (read.root != nullptr && depthOf (*read.root) > StateXmlReader::maxDepth)
            fail ("the reader keeps to the nesting limit");

        return read.root == nullptr;
    }

    struct Host
    {
        juce::ScopedJuceInitialiser_GUI runtime;
        TEVRAudioProcessor processor;
        juce::AudioBuffer<float> buffer{2, blockSize};
        juce::MidiBuffer midi;
        juce::Random random{1};

        Host() { processor.prepareToPlay (48000.0, blockSize); }

        void processOneBlock()
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            processor.processBlock (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (c, i)))
                        fail ("the block after a restore is finite");
        }
    };
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One prepared instance for the whole run, as in a host session: each input is one more restore.
    static Host host;
    auto& processor = host.processor;

    const auto before = snapshot (processor);
    const auto isRejected = rejected (data, size);
    processor.setStateInformation (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));

    if (isRejected && !(snapshot (processor) == before))
        fail ("a rejected blob changes nothing");

    host.processOneBlock();

    if (!isRejected)
    {
        const auto saved = save (processor);
        TEVRAudioProcessor fresh;
        fresh.setStateInformation (saved.getData(), (int) saved.getSize());

        if (save (fresh) != saved)
            fail ("an accepted blob round-trips through a fresh instance");
    }

    return 0;
}
