/*
 * Renders four generated files in one batch run, renders each again by itself with the same
 * settings, and compares the WAV pairs byte for byte. The second test skips the command line: it
 * releases six threads together on AtomicFile::writeData, aimed at a folder tree that does not
 * exist yet, and repeats this in forty fresh trees.
 */
#include "tests/render/RenderTestSupport.h"
#include "render/AtomicFile.h"
#include "render/ToolError.h"

#include <atomic>
#include <thread>

using namespace tevr;

// Several files at once, one processor each on parallel workers, give the same bytes as the
// files rendered one at a time; inputs in every accepted format keep their rate and channels.
TEST_F (RenderTest, BatchGivesTheSameBytesAsOneAtATime)
{
    const struct
    {
        const char* name;
        int channels;
        double rate;
    } inputs[] = {
        {"mono.wav", 1, 44100.0},
        {"stereo.aiff", 2, 48000.0},
        {"hires.flac", 2, 96000.0},
        {"long.wav", 2, 22050.0},
    };

    juce::StringArray batch;

    for (const auto& input : inputs)
    {
        // The 22050 Hz input lasts about 2.7 s (60000 / 22050) and the others at most 0.34 s, so
        // the jobs have unequal work. The last argument differs per input too, for example 1 +
        // 44100 = 44101 for mono.wav.
        const auto audio = makeSignal (input.channels, input.rate == 22050.0 ? 60000 : 15000, input.rate,
                                       input.channels + (int) input.rate);
        const auto target = file (juce::String ("dry/") + input.name);
        target.getParentDirectory().createDirectory();

        if (target.hasFileExtension (".aiff"))
            writeAudio (target, audio, input.rate, juce::AiffAudioFormat(), 24);
        else if (target.hasFileExtension (".flac"))
            writeAudio (target, audio, input.rate, juce::FlacAudioFormat(), 24);
        else
            writeWav (target, audio, input.rate, 16);

        batch.add (target.getFullPathName());
    }

    const juce::StringArray sound{"--set", "gain=6.5", "--set", "hq=on", "--set", "mode=Open"};

    auto arguments = batch;
    // With several inputs -o names a folder, while the single runs below give it a file name.
    // Three jobs for four inputs means that they cannot all run at once.
    arguments.addArray ({"-o", path ("batch"), "--jobs", "3", "--plot", path ("plots")});
    arguments.addArray (sound);
    const auto outcome = run (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    for (const auto& input : inputs)
    {
        // Outputs are WAV whatever the input was, so stereo.aiff becomes batch/stereo.wav and
        // plots/stereo.png. Stems in the table must therefore stay unique.
        const auto stem = juce::File (input.name).getFileNameWithoutExtension();
        SCOPED_TRACE (stem);

        auto single = juce::StringArray{file (juce::String ("dry/") + input.name).getFullPathName(), "-o",
                                        path ("single/" + stem + ".wav")};
        single.addArray (sound);
        file ("single").createDirectory();
        // This run has no --plot, so equal bytes also show that plotting leaves the audio alone.
        const auto one = run (single);
        ASSERT_EQ (one.exitCode, 0) << one.err;

        EXPECT_TRUE (sameBytes (file ("batch/" + stem + ".wav"), file ("single/" + stem + ".wav")));
        EXPECT_TRUE (file ("plots/" + stem + ".png").existsAsFile());

        double rate = 0.0;
        const auto rendered = readAudio (file ("batch/" + stem + ".wav"), &rate);
        EXPECT_EQ (rate, input.rate);
        EXPECT_EQ (rendered.getNumChannels(), input.channels);
        EXPECT_TRUE (juce::String (outcome.out).contains (stem)) << outcome.out;
    }
}

// A batch's workers write into output and plot folders that may not exist yet, and create them
// at the same moment: losing that race to another worker is no error.
TEST_F (RenderTest, WorkersCreatingTheSameNewFoldersAtOnceAllSucceed)
{
    constexpr int workers = 6;

    for (int round = 0; round < 40; ++round)
    {
        // Each round needs its own tree: once the folders exist there is nothing left to race for.
        const auto plots = file ("round" + juce::String (round) + "/renders/plots");
        std::atomic<int> waiting{workers}, failures{0};
        std::vector<std::thread> threads;

        for (int worker = 0; worker < workers; ++worker)
            threads.emplace_back (
                [&, worker]
                {
                    // A spin barrier: every thread counts itself down once, then yields until the
                    // sixth brings the count to 0. Without it the first thread could create all
                    // the folders before the last one starts. The count must equal the number of
                    // threads, or the wait never ends.
                    for (--waiting; waiting > 0;)
                        std::this_thread::yield();

                    try
                    {
                        AtomicFile::writeData (plots.getChildFile ("take" + juce::String (worker) + ".png"), false,
                                               juce::MemoryBlock ("data", 4));
                    }
                    catch (const ToolError&)
                    {
                        ++failures;
                    }
                });

        // Join before the assertion, which can return early while the threads still refer to this
        // round's locals.
        for (auto& thread : threads)
            thread.join();

        ASSERT_EQ (failures, 0) << "round " << round;
        // An exact count also catches a leftover temporary file beside the six results.
        EXPECT_EQ (plots.getNumberOfChildFiles (juce::File::findFiles), workers);
    }
}
