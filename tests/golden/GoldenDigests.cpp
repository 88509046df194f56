// The golden digests: SHA-256 of what the sound is, rendered the way a host drives the processor,
// and of what the maths library returns; one table (digests.txt) that every build must reproduce.
#include "tests/support/ProcessorHarness.h"
#include "tools/render/DemoPhrase.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace tevr;

// Renders a fixed phrase through the processor at each quality, channel count and sample rate,
// hashes the output bits, and hashes the bits of the maths functions' results as well.
// computeTable gathers these digests into one table of names and hashes, which the three modes
// share: check compares it with a stored table, record replaces that table and lists what moved,
// and print writes it to standard output. Block sizes, automation and random values are fixed
// functions of the block count and position, so the digests depend on no clock or outside input.
// The exit code is 0 for success, 1 for differing entries and 2 when the run itself could not be
// done.
extern "C"
{
    // tests/libm/libm-check.c: its arguments and results, shared with its hashes.
    int tevr_libm_check_functions (void);
    // One count serves every function: libmDigest walks the same range of argument indices, from 0
    // up to this count, whichever function it is given.
    int tevr_libm_check_arguments (void);
    const char* tevr_libm_check_name (int function);
    void tevr_libm_check_result_bits (int function, int i, uint64_t bits[2]);
}

namespace
{
    constexpr const char* recordCommand = "make golden-record (tevr_golden --record tests/golden/digests.txt)";

    // Short, so that the emulated trees stay quick; long enough for every stage to settle and move.
    constexpr double phraseSeconds = 2.0;
    // No entry of blockSizes may exceed this, because it is both the size the processor is
    // prepared for and the length of the buffer that each block is cut from.
    constexpr int maxBlockSize = 512;
    // The block sizes a host might hand over in turn, down to one sample.
    constexpr int blockSizes[] = {512, 160, 441, 64, 1, 300, 512, 37};
    // These rates appear as whole numbers in the entry names, so changing one renames its entries:
    // the old names are then reported as no longer computed and the new ones as not in the table.
    constexpr double sampleRates[] = {44100.0, 48000.0, 96000.0};
    // The right channel plays the phrase from a later chord, so that the two channels differ.
    constexpr int rightChannelOffset = 4 * 48000;

    // The name must contain no space, since readTable ends it at the first one. The digest is 64
    // lower-case hex digits, the only form readTable accepts.
    struct Entry
    {
        std::string name, digest;
    };

    using Table = std::vector<Entry>;

    // The quality at the host rate as its users call it; the others by the tools' names.
    const char* labelOf (Quality quality) { return quality == Quality::none ? "1x" : nameOf (quality); }

    std::string sha256 (const juce::MemoryOutputStream& bytes)
    {
        // Hashes exactly the bytes written so far, so the order and width of the writes are part
        // of every digest.
        return juce::SHA256 (bytes.getData(), bytes.getDataSize()).toHexString().toStdString();
    }

    // 0 to 1 and back once per period, from the given phase: arithmetic only, the same everywhere.
    float triangle (double seconds, double period, double phase)
    {
        const auto cycles = seconds / period + phase;
        // Taking the floor away leaves a position from 0 up to but not including 1. For a period
        // of 1.3 and a phase of 0.2, time 0 gives position 0.2 and the value 0.4; position 0.5
        // falls into the second branch and gives the peak, 1.
        const auto position = cycles - std::floor (cycles);
        return (float) (position < 0.5 ? 2.0 * position : 2.0 - 2.0 * position);
    }

    // What a host's automation lanes send before a block: sweeps, steps of the mode and the
    // switches, and now and then a jump of the tone controls.
    void automate (TEVRAudioProcessor& processor, double seconds, int block, juce::Random& random)
    {
        using namespace ProcessorHarness;

        // The periods differ so that the four sweeps drift against one another instead of
        // repeating together within the phrase.
        setNormalised (processor, ParameterIDs::gain, triangle (seconds, 1.3, 0.2));
        setNormalised (processor, ParameterIDs::master, triangle (seconds, 0.9, 0.6));
        setNormalised (processor, ParameterIDs::tsXgain, triangle (seconds, 1.7, 0.0));
        setNormalised (processor, ParameterIDs::outVol, triangle (seconds, 2.0, 0.4));
        // The mode changes every 0.4 seconds, so two seconds run through 0, 1, 2, 0, 1. The switch
        // below turns on at about 0.67 seconds and off again at about 1.33, which overlaps the
        // start of the legacyTone window.
        setRaw (processor, ParameterIDs::mode, (float) ((int) (seconds * 2.5) % 3));
        setRaw (processor, ParameterIDs::bright, (float) ((int) (seconds * 1.5) % 2));
        setRaw (processor, ParameterIDs::legacyTone, seconds >= 1.2 && seconds < 1.6 ? 1.0f : 0.0f);

        // Blocks 0, 4, 8 and so on draw four numbers each, in the order of the list. Reordering
        // the IDs or drawing once more elsewhere shifts the later values and moves every render
        // digest.
        if (block % 4 == 0)
            for (auto* id : {ParameterIDs::bass, ParameterIDs::mid, ParameterIDs::treble, ParameterIDs::presence})
                setNormalised (processor, id, random.nextFloat());
    }

    // The output's bits, frame by frame (as a WAV file interleaves them), little-endian.
    std::string renderDigest (const juce::AudioBuffer<float>& phrase, Quality quality, int numChannels,
                              double sampleRate)
    {
        // A new processor for each render, so that no filter state or parameter value carries over
        // from the entry computed before.
        TEVRAudioProcessor processor;
        ProcessorHarness::prepareAt (processor, quality, numChannels, sampleRate, maxBlockSize);

        // The phrase is read sample for sample at every rate, without resampling. At 96000 this is
        // 192000 samples per channel, and the right channel starts 192000 further on, so the
        // phrase must hold at least 384000 samples.
        const auto numSamples = (int) (phraseSeconds * sampleRate);
        juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
        juce::MidiBuffer midi;
        juce::MemoryOutputStream bytes;
        // The fixed seed makes each render draw the same sequence of tone control values; the
        // number itself is part of what the digests pin.
        juce::Random random (24);
        auto peak = 0.0f;

        for (int start = 0, block = 0, size = 0; start < numSamples; start += size, ++block)
        {
            // The sizes repeat after eight blocks, and the last block is cut to what remains, so
            // the render ends exactly at numSamples and never reads beyond its share of the
            // phrase.
            size = juce::jmin (blockSizes[(size_t) block % std::size (blockSizes)], numSamples - start);
            automate (processor, start / sampleRate, block, random);

            // This buffer refers to the memory of the larger one and allocates none of its own. It
            // is made anew for each block so that the processor sees the current size as the
            // buffer's length.
            juce::AudioBuffer<float> hostBlock (buffer.getArrayOfWritePointers(), numChannels, size);
            for (int channel = 0; channel < numChannels; ++channel)
                hostBlock.copyFrom (channel, 0, phrase, 0, start + channel * rightChannelOffset, size);

            processor.processBlock (hostBlock, midi);

            for (int i = 0; i < size; ++i)
                for (int channel = 0; channel < numChannels; ++channel)
                {
                    uint32_t bits;
                    const auto sample = hostBlock.getSample (channel, i);
                    // Once a sample is not finite the peak stays infinite, because no later finite
                    // sample can lower the maximum. One bad sample anywhere therefore fails the
                    // test after the loop.
                    peak = std::isfinite (sample) ? juce::jmax (peak, std::abs (sample)) : INFINITY;
                    // Copying the bits rather than converting the value keeps every difference
                    // visible, even that between 0 and -0, which compare equal as floats.
                    std::memcpy (&bits, &sample, sizeof bits);
                    bytes.writeInt ((int) bits);
                }
        }

        // A digest of silence or of a fault would pin nothing worth keeping.
        if (!(peak > 0.01f && peak < INFINITY))
        {
            // The process ends here with code 2, before record has opened anything for writing, so
            // a failed render leaves the stored table as it was.
            std::fprintf (stderr, "tevr_golden: the %s render is silent or not finite\n", nameOf (quality));
            std::exit (2);
        }

        return sha256 (bytes);
    }

    std::string libmDigest (int function)
    {
        juce::MemoryOutputStream bytes;

        // Both words are hashed for every argument, the first one first, so each argument adds 16
        // bytes whichever function is measured.
        for (int i = 0; i < tevr_libm_check_arguments(); ++i)
        {
            uint64_t bits[2];
            tevr_libm_check_result_bits (function, i, bits);
            bytes.writeInt64 ((juce::int64) bits[0]);
            bytes.writeInt64 ((juce::int64) bits[1]);
        }

        return sha256 (bytes);
    }

    Table computeTable()
    {
        Table table;
        const auto phrase = DemoPhrase::synthesise();

        // The nesting order sets the order of lines in the recorded file; the comparison goes by
        // name and does not depend on it. A typical name is render-1x-mono-44100.
        for (auto quality : allQualities)
            for (int numChannels : {1, 2})
                for (auto sampleRate : sampleRates)
                {
                    const auto name = std::string ("render-") + labelOf (quality) +
                                      (numChannels == 1 ? "-mono-" : "-stereo-") + std::to_string ((int) sampleRate);
                    table.push_back ({name, renderDigest (phrase, quality, numChannels, sampleRate)});
                }

        for (int function = 0; function < tevr_libm_check_functions(); ++function)
            table.push_back ({std::string ("libm-") + tevr_libm_check_name (function), libmDigest (function)});

        return table;
    }

    std::string tableText (const Table& table)
    {
        std::string text =
            "# SHA-256 of the sound (render-QUALITY-CHANNELS-RATE: the phrase under automation) and of the\n"
            "# maths library's results (libm-FUNCTION), the same on every platform.\n"
            "# Written by tevr_golden --record; read tests/golden/README.md before recording.\n";

        for (const auto& entry : table)
            text += entry.name + " " + entry.digest + "\n";

        return text;
    }

    // The table's entries; an error in one line (empty when the table was read).
    std::string readTable (const std::string& path, std::map<std::string, std::string>& entries)
    {
        std::ifstream in (path);
        if (!in)
            return path + ": cannot be read";

        std::string line;
        for (int number = 1; std::getline (in, line); ++number)
        {
            // A table checked out with Windows line endings would otherwise carry a 65th character
            // in each digest and be refused.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;

            // A line without a space becomes a name with an empty digest, which the length test
            // below rejects. A second space would become part of the digest and is rejected too.
            const auto space = line.find (' ');
            const auto name = line.substr (0, space);
            const auto digest = space == std::string::npos ? std::string() : line.substr (space + 1);

            // The emplace comes last, so only a well-formed line is stored, and its false result
            // catches a repeated name. On an error the entries read before that line stay in the
            // map.
            if (digest.size() != 64 || digest.find_first_not_of ("0123456789abcdef") != std::string::npos ||
                !entries.emplace (name, digest).second)
                return path + ":" + std::to_string (number) + ": not a line 'name sha256' of a new entry";
        }

        return {};
    }

    // knownFaults: name prefixes of entries a tree is known to get wrong (an open fault, named where
    // the check is registered); they are still computed and reported, but do not fail the check.
    int check (const std::string& path, const std::vector<std::string>& knownFaults)
    {
        std::map<std::string, std::string> expected;
        // The table is read before anything is rendered, so a missing or malformed one is reported
        // at once.
        if (const auto error = readTable (path, expected); !error.empty())
        {
            std::fprintf (stderr, "tevr_golden: %s\n", error.c_str());
            return 2;
        }

        const auto table = computeTable();
        int faults = 0, knownDiffering = 0;

        for (const auto& entry : table)
        {
            const auto found = expected.find (entry.name);

            if (found == expected.end())
                std::printf ("%s: not in the table, got %s\n", entry.name.c_str(), entry.digest.c_str());
            else if (found->second != entry.digest)
            {
                // A prefix must match from the first character, so render-1x covers all renders at
                // that quality. It excuses a differing digest only: an entry missing from the
                // table still counts as a fault.
                const auto known =
                    std::any_of (knownFaults.begin(), knownFaults.end(),
                                 [&] (const std::string& prefix) { return entry.name.rfind (prefix, 0) == 0; });
                std::printf ("%s: expected %s, got %s%s\n", entry.name.c_str(), found->second.c_str(),
                             entry.digest.c_str(), known ? " (a known fault of this tree)" : "");
                if (known)
                {
                    ++knownDiffering;
                    continue;
                }
            }
            else
                continue;

            ++faults;
        }

        // The loop above sees only computed entries; this one finds stored names that nothing
        // computes any more, so that dropping a render cannot pass unnoticed.
        for (const auto& [name, digest] : expected)
            if (std::none_of (table.begin(), table.end(), [&name = name] (const Entry& e) { return e.name == name; }))
            {
                std::printf ("%s: in the table, no longer computed (expected %s)\n", name.c_str(), digest.c_str());
                ++faults;
            }

        if (faults == 0)
        {
            std::printf ("tevr_golden: %d of %d entries match %s (%d known faults)\n",
                         (int) table.size() - knownDiffering, (int) table.size(), path.c_str(), knownDiffering);
            return 0;
        }

        std::printf ("tevr_golden: %d of %d entries differ from %s. A package update (glibc-source, JUCE, the "
                     "compiler) must not move them: investigate. Only for a deliberate change of sound, named in "
                     "its issue, re-record: %s\n",
                     faults, (int) table.size(), path.c_str(), recordCommand);
        return 1;
    }

    int record (const std::string& path)
    {
        std::map<std::string, std::string> previous;
        // A missing table is no error here, since the first recording has none. The result only
        // chooses the word in the closing summary.
        const auto hadTable = readTable (path, previous).empty();
        const auto table = computeTable();

        // juce::File needs an absolute path, so a relative argument is resolved against the
        // working directory; an absolute one is kept as it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        // The text goes to a temporary file first and then takes the target's place, so a failed
        // write does not leave a half-written table.
        juce::TemporaryFile temporary (file);
        if (!temporary.getFile().replaceWithText (tableText (table), false, false, "\n") ||
            !temporary.overwriteTargetFileWithTemporary())
        {
            std::fprintf (stderr, "tevr_golden: %s: cannot be written\n", path.c_str());
            return 2;
        }

        int moved = 0;
        for (const auto& entry : table)
        {
            const auto found = previous.find (entry.name);

            if (found == previous.end())
                std::printf ("new: %s %s\n", entry.name.c_str(), entry.digest.c_str());
            else if (found->second != entry.digest)
                std::printf ("moved: %s %s -> %s\n", entry.name.c_str(), found->second.c_str(), entry.digest.c_str());
            else
                continue;

            ++moved;
        }

        for (const auto& [name, digest] : previous)
            if (std::none_of (table.begin(), table.end(), [&name = name] (const Entry& e) { return e.name == name; }))
            {
                std::printf ("gone: %s %s\n", name.c_str(), digest.c_str());
                ++moved;
            }

        std::printf ("tevr_golden: %s: %d of %d entries %s\n", path.c_str(), moved, (int) table.size(),
                     hadTable ? "moved" : "recorded");
        return 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const std::string mode = argc > 1 ? argv[1] : "";

    // Options come in pairs after the table's path, so the argument count must be odd: 3 without
    // options, 5 with one known fault.
    if (argc >= 3 && argc % 2 == 1 && mode == "--check")
    {
        std::vector<std::string> knownFaults;
        for (int i = 3; i + 1 < argc; i += 2)
            if (std::string (argv[i]) == "--known-fault")
                knownFaults.emplace_back (argv[i + 1]);
        // A misspelt option leaves fewer prefixes than pairs, and control then falls through to
        // the usage message instead of running with that option ignored.
        if (knownFaults.size() == (size_t) (argc - 3) / 2)
            return check (argv[2], knownFaults);
    }
    if (argc == 3 && mode == "--record")
        return record (argv[2]);
    if (argc == 2 && mode == "--print")
    {
        std::fputs (tableText (computeTable()).c_str(), stdout);
        return 0;
    }

    std::fprintf (stderr, "usage: tevr_golden --check TABLE [--known-fault PREFIX]... | --record TABLE | --print\n");
    return 2;
}
