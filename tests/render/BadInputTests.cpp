/*
 * Checks how the render tool fails and what it leaves behind. Tests build files in a test folder,
 * run the tool in process or as an executable, and compare the exit code, the one-line message and
 * a snapshot of the folder taken before the run. A failed or interrupted write has to leave an
 * older file under the output name untouched, with no partial file beside it. Tests on naming,
 * overwriting and FLAC decoding cover runs that succeed.
 */
#include "tests/render/RenderTestSupport.h"

#include "render/AtomicFile.h"
#include "render/ToolError.h"

#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace tevr;

namespace
{
    // Cuts the last bytes off a file, as an interrupted copy or a full disk leaves it.
    void cutEnd (const juce::File& file, size_t bytes)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which carries on.
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        // bytes must not exceed the file's size, or the unsigned subtraction wraps round to a huge
        // length.
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize() - bytes));
    }

    // Flips the bits of one byte.
    void flipByte (const juce::File& file, size_t offset)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        ASSERT_LT (offset, data.getSize());
        // Inverting the whole byte guarantees a change whatever it held, and the file keeps its
        // length.
        data[offset] = (char) ~data[offset];
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }

    // Sets a little-endian 32-bit field just after the first occurrence of a chunk name.
    void patchChunkSize (const juce::File& file, const char* chunkName, juce::uint32 size)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        auto* bytes = static_cast<char*> (data.getData());
        // A chunk starts with its four-character name followed by its size, so the size field
        // begins at found + 4. When the name is not there, search returns the end and the check
        // below fails.
        auto* found = std::search (bytes, bytes + data.getSize(), chunkName, chunkName + 4);
        ASSERT_LT (found + 8, bytes + data.getSize());

        // Lowest byte first: 0xfffffff0 is stored as f0 ff ff ff.
        for (int i = 0; i < 4; ++i)
            found[4 + i] = (char) ((size >> (8 * i)) & 0xff);

        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
    }
} // namespace

// Every bad input ends with one line naming the file or argument, a non-zero exit, and the file
// system exactly as it was.
TEST_F (RenderTest, BadInputFailsCleanlyAndChangesNothing)
{
    // The cases below share these inputs. The two take.wav files have one name in different
    // folders, which makes a batch render aim twice at renders/take.wav.
    writeWav (file ("take.wav"), makeSignal (1, 4000, 44100.0), 44100.0);
    writeWav (file ("other/take.wav"), makeSignal (2, 4000, 48000.0), 48000.0);
    writeWav (file ("low-rate.wav"), makeSignal (1, 800, 8000.0), 8000.0);
    writeWav (file ("three-channels.wav"), makeSignal (3, 4000, 44100.0), 44100.0);
    writeWav (file ("empty.wav"), makeSignal (1, 0, 44100.0), 44100.0);
    // The name says WAV, so the content alone has to give it away.
    file ("notes.wav").replaceWithText ("these are not samples");
    file ("existing.wav").replaceWithText ("keep me");
    file ("existing.png").replaceWithText ("keep me too");
    file ("a-file").replaceWithText ("not a folder");
    file ("folder").createDirectory();

    // Damaged files: cut short (data of 4000 frames, 500 of them missing), a header claiming
    // 4 GB of samples, a metadata chunk claiming more than the file holds.
    const auto mono = makeSignal (1, 4000, 44100.0);
    // Mono 16-bit audio takes 2 bytes a frame, so cutting 1000 bytes loses 500 of the 4000 frames
    // and leaves the 3500 the message must report.
    writeWav (file ("cut.wav"), mono, 44100.0, 16);
    cutEnd (file ("cut.wav"), 1000);
    writeAudio (file ("cut.aiff"), mono, 44100.0, juce::AiffAudioFormat(), 16);
    cutEnd (file ("cut.aiff"), 1000);
    // FLAC is compressed, so the frames left after the cut do not follow from the byte count. The
    // case below therefore checks just the claimed 40000.
    writeAudio (file ("cut.flac"), makeSignal (2, 40000, 44100.0), 44100.0, juce::FlacAudioFormat(), 24);
    cutEnd (file ("cut.flac"), 20000);
    writeWav (file ("claims-4gb.wav"), mono, 44100.0, 16);
    // 0xfffffff0 is 4294967280 bytes, which at 2 bytes a frame is the 2147483640 frames in the
    // expected message.
    patchChunkSize (file ("claims-4gb.wav"), "data", 0xfffffff0);
    writeWav (file ("long-list.wav"), mono, 44100.0, 16);
    patchChunkSize (file ("long-list.wav"), "fmt ", 0x7ffffff0);
    writeSoundFile (file ("cut.w64"), mono, 44100.0, SF_FORMAT_W64 | SF_FORMAT_PCM_16);
    cutEnd (file ("cut.w64"), 1000);
    writeSoundFile (file ("cut.rf64"), mono, 44100.0, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    cutEnd (file ("cut.rf64"), 1000);
    writeSoundFile (file ("cut.caf"), mono, 44100.0, SF_FORMAT_CAF | SF_FORMAT_PCM_16);
    cutEnd (file ("cut.caf"), 1000);
    writeSoundFile (file ("a-law.wav"), mono, 44100.0, SF_FORMAT_WAV | SF_FORMAT_ALAW);

    // A FLAC file with one byte of audio changed, and one whose MD5 signature (bytes 26 to 41:
    // after the marker, the block header and 18 bytes of stream information) does not match.
    const auto stereo = makeSignal (2, 40000, 44100.0);
    writeAudio (file ("bad-frame.flac"), stereo, 44100.0, juce::FlacAudioFormat(), 24);
    // Halfway through the file lies well past the headers, among the compressed audio frames.
    flipByte (file ("bad-frame.flac"), (size_t) file ("bad-frame.flac").getSize() / 2);
    writeAudio (file ("bad-md5.flac"), stereo, 44100.0, juce::FlacAudioFormat(), 24);
    // The audio itself stays intact, so decoding can run to the end and the mismatch shows in the
    // checksum alone.
    flipByte (file ("bad-md5.flac"), 30);

    // A float format tag with 16-bit samples, which no writer makes (JUCE read it as integers).
    const char floatTagged16[] = "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\x88\x58\x01\0"
                                 "\x02\0\x10\0data\x08\0\0\0\x01\0\x02\0\x03\0\x04\0";
    // The array contains zero bytes, so its length has to come from sizeof. The 1 taken off is the
    // string literal's own terminator.
    file ("float-16.wav").replaceWithData (floatTagged16, sizeof (floatTagged16) - 1);

    const auto take = path ("take.wav");

    // Another name for the input: a symbolic link, and a hard link.
    ASSERT_EQ (::symlink (take.toRawUTF8(), path ("take-link.wav").toRawUTF8()), 0);
    // A relative link is resolved from the folder that holds it, so folder/take.wav leads to the
    // take.wav above. Rendering take.wav into folder would therefore write over its own input.
    ASSERT_EQ (::symlink ("../take.wav", path ("folder/take.wav").toRawUTF8()), 0);
    // A hard link has no target path to follow, so the match shows in the file's identity, its
    // device and inode numbers, and not in its name.
    ASSERT_EQ (::link (take.toRawUTF8(), path ("take-hard.wav").toRawUTF8()), 0);

    // subject is the exact text between the tool's name and the problem: a path for a faulty file,
    // or the option, with its value if it has one, for a faulty argument. problem is a fragment to
    // be found somewhere in the message. label names the case when a check fails.
    const struct
    {
        const char* label;
        juce::StringArray arguments;
        juce::String subject;
        juce::String problem;
    } cases[] = {
        {"missing input", {path ("nowhere.wav"), "-o", path ("out.wav")}, path ("nowhere.wav"), "no such file"},
        {"folder as input", {path ("folder"), "-o", path ("out.wav")}, path ("folder"), "is a folder"},
        {"unsupported format",
         {path ("notes.wav"), "-o", path ("out.wav")},
         path ("notes.wav"),
         "not an audio file in a format that can be read (see tevr-render --list-formats)"},
        {"unsupported sample type",
         {path ("a-law.wav"), "-o", path ("out.wav")},
         path ("a-law.wav"),
         "holds WAV (Microsoft) audio as A-Law, which cannot be read"},
        {"malformed header",
         {path ("float-16.wav"), "-o", path ("out.wav")},
         path ("float-16.wav"),
         "cannot be read: damaged or malformed"},
        {"sample rate",
         {path ("low-rate.wav"), "-o", path ("out.wav")},
         path ("low-rate.wav"),
         "sample rate 8000 Hz cannot be rendered (accepted: 22050 Hz to 192000 Hz)"},
        {"channel count",
         {path ("three-channels.wav"), "-o", path ("out.wav")},
         path ("three-channels.wav"),
         "has 3 channels"},
        {"no samples", {path ("empty.wav"), "-o", path ("out.wav")}, path ("empty.wav"), "contains no audio"},
        {"unknown parameter",
         {take, "-o", path ("out.wav"), "--set", "drive=5"},
         "--set drive=5",
         "unknown parameter 'drive'"},
        {"not a number", {take, "-o", path ("out.wav"), "--set", "gain=loud"}, "--set gain=loud", "is not a number"},
        {"not a choice",
         {take, "-o", path ("out.wav"), "--set", "mode=Crunchy"},
         "--set mode=Crunchy",
         "Thick, Normal, Open"},
        {"not a switch word", {take, "-o", path ("out.wav"), "--set", "hq=maybe"}, "--set hq=maybe", "on/off"},
        {"missing state",
         {take, "-o", path ("out.wav"), "--state", path ("none.state")},
         path ("none.state"),
         "no such file"},
        {"output exists",
         {take, "-o", path ("existing.wav")},
         path ("existing.wav"),
         "already exists (add --overwrite"},
        {"output is an input", {take, "-o", take, "--overwrite"}, take, "is an input"},
        {"output is a link to the input",
         {take, "-o", path ("take-link.wav"), "--overwrite"},
         path ("take-link.wav"),
         "is an input"},
        {"output is a hard link to the input",
         {take, "-o", path ("take-hard.wav"), "--overwrite"},
         path ("take-hard.wav"),
         "is an input"},
        {"output folder holds a link to the input",
         {take, "-o", path ("folder"), "--overwrite"},
         path ("folder/take.wav"),
         "is an input"},
        {"truncated wav",
         {path ("cut.wav"), "-o", path ("out.wav")},
         path ("cut.wav"),
         "is truncated: it holds 3500 frames of audio, its header claims 4000"},
        {"truncated aiff",
         {path ("cut.aiff"), "-o", path ("out.wav")},
         path ("cut.aiff"),
         "is truncated: it holds 3500 frames of audio, its header claims 4000"},
        {"truncated flac",
         {path ("cut.flac"), "-o", path ("out.wav")},
         path ("cut.flac"),
         "frames of audio, its header claims 40000"},
        {"header claims 4 GB",
         {path ("claims-4gb.wav"), "-o", path ("out.wav")},
         path ("claims-4gb.wav"),
         "is truncated: it holds 4000 frames of audio, its header claims 2147483640"},
        {"truncated w64",
         {path ("cut.w64"), "-o", path ("out.wav")},
         path ("cut.w64"),
         "is truncated: it holds 3500 frames of audio, its header claims 4000"},
        {"truncated rf64",
         {path ("cut.rf64"), "-o", path ("out.wav")},
         path ("cut.rf64"),
         "is truncated: it holds 3500 frames of audio, its header claims 4000"},
        {"truncated caf",
         {path ("cut.caf"), "-o", path ("out.wav")},
         path ("cut.caf"),
         "frames of audio, its header claims 4000"}, // libsndfile 1.2.0 counts 8 bytes less than a cut CAF holds
        {"damaged flac frame",
         {path ("bad-frame.flac"), "-o", path ("out.wav")},
         path ("bad-frame.flac"),
         "is damaged: decoding stopped after"},
        {"flac checksum", {path ("bad-md5.flac"), "-o", path ("out.wav")}, path ("bad-md5.flac"), "checksum"},
        {"chunk past the end",
         {path ("long-list.wav"), "-o", path ("out.wav")},
         path ("long-list.wav"),
         "cannot be read: damaged or malformed"},
        {"output folder under a file",
         {take, "-o", path ("a-file/sub/out.wav")},
         path ("a-file/sub/out.wav"),
         "cannot be written: " + path ("a-file") + " is a file"},
        {"batch folder under a file",
         {take, path ("other/take.wav"), "-o", path ("a-file/renders")},
         "-o " + path ("a-file/renders"),
         "is a file"},
        {"batch into a file",
         {take, path ("other/take.wav"), "-o", path ("existing.wav")},
         "-o " + path ("existing.wav"),
         "several inputs render into a folder"},
        {"same name twice",
         {take, path ("other/take.wav"), "-o", path ("renders")},
         path ("renders/take.wav"),
         "written twice"},
        {"output not a wav", {take, "-o", path ("out.mp3")}, "-o " + path ("out.mp3"), "must be a .wav file"},
        {"plot not a png",
         {take, "-o", path ("out.wav"), "--plot", path ("existing.wav")},
         "--plot " + path ("existing.wav"),
         "must be a .png file"},
        {"plot exists",
         {take, "-o", path ("out.wav"), "--plot", path ("existing.png")},
         path ("existing.png"),
         "already exists"},
        {"save-state exists",
         {take, "-o", path ("out.wav"), "--save-state", path ("existing.wav")},
         path ("existing.wav"),
         "already exists"},
        {"save-state over an input",
         {take, "-o", path ("out.wav"), "--save-state", take, "--overwrite"},
         take,
         "is an input"},
        {"demo into a file", {"-o", path ("existing.wav")}, "-o " + path ("existing.wav"), "is a file"},
        {"unknown option", {take, "-o", path ("out.wav"), "--louder"}, "--louder", "unknown option"},
        {"bad block size", {take, "-o", path ("out.wav"), "--block", "0"}, "--block 0", "between 1 and 65536"},
        {"bad format", {take, "-o", path ("out.wav"), "--format", "mp3"}, "--format mp3", "int24 or float32"},
        {"no output", {take}, "-o", "no output given"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto before = snapshot();
        const auto outcome = run (c.arguments);

        EXPECT_EQ (outcome.exitCode, 1);
        const auto expectedStart = "tevr-render: " + c.subject + ": ";
        EXPECT_TRUE (juce::String (outcome.err).startsWith (expectedStart)) << outcome.err;
        EXPECT_TRUE (juce::String (outcome.err).contains (c.problem)) << outcome.err;
        // The final newline is trimmed first so that it does not count as a second, empty line.
        EXPECT_EQ (juce::StringArray::fromLines (juce::String (outcome.err).trimEnd()).size(), 1) << outcome.err;
        EXPECT_TRUE (outcome.out.empty()) << outcome.out;
        EXPECT_EQ (snapshot(), before);
    }
}

TEST_F (RenderTest, ExecutableReportsOneLineAndExitsNonZero)
{
    // Runs the built program as its own process, so its real exit code and error stream are
    // checked too. The folder starts empty and must stay so.
    const auto outcome = runExecutable ({"missing.flac", "-o", "out.wav"});
    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_EQ (outcome.err, "tevr-render: missing.flac: no such file\n");
    EXPECT_TRUE (snapshot().empty());
}

TEST_F (RenderTest, OverwriteReplacesWholeFilesAndLeavesNoPartialFiles)
{
    writeWav (file ("take.wav"), makeSignal (1, 4000, 44100.0), 44100.0);
    file ("renders").createDirectory();
    file ("renders/take.wav").replaceWithText ("an older render");

    // The folder holds one older render, so the run has a file to replace and a plot to add. With
    // a folder given to --plot, the picture takes the input's name.
    const auto outcome = run ({path ("take.wav"), "-o", path ("renders"), "--overwrite", "--plot", path ("renders")});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    EXPECT_EQ (readAudio (file ("renders/take.wav")).getNumSamples(), 4000);
    // Without the ignoreHiddenFiles flag the search lists hidden entries too, so a partial file
    // with a dotted name would raise the count.
    const auto names = file ("renders").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    EXPECT_EQ (names.size(), 2); // take.wav and take.png, nothing hidden left over
    EXPECT_TRUE (file ("renders/take.png").existsAsFile());
}

TEST_F (RenderTest, AnInterruptedRenderLeavesNothingUnderTheFinalName)
{
    writeWav (file ("take.wav"), makeSignal (2, 40000, 44100.0), 44100.0);
    file ("out.wav").replaceWithText ("the previous render");
    const auto before = snapshot();

    // Set before the run starts, so the outcome does not depend on timing.
    const std::atomic<bool> interrupted{true};
    const auto outcome = run ({path ("take.wav"), "-o", path ("out.wav"), "--overwrite"}, &interrupted);

    // 130 and not the 1 of bad input, so a caller can tell an interruption from a failure.
    EXPECT_EQ (outcome.exitCode, 130);
    EXPECT_EQ (snapshot(), before);
}

TEST_F (RenderTest, AFailedWriteKeepsTheOldFile)
{
    file ("out.wav").replaceWithText ("the previous render");
    const auto before = snapshot();

    // Returning false reports a failure after some text has already gone to the partial stream.
    // write has to turn that into a ToolError and drop the text instead of putting it under the
    // final name.
    EXPECT_THROW (AtomicFile::write (file ("out.wav"), true,
                                     [] (AtomicFile::PartialStream& partial)
                                     {
                                         partial.writeText ("half of a new render", false, false, nullptr);
                                         return false;
                                     }),
                  ToolError);

    EXPECT_EQ (snapshot(), before);
}

TEST_F (RenderTest, OutputNamesAFileOrAFolder)
{
    writeWav (file ("take.wav"), makeSignal (1, 2000, 44100.0), 44100.0);
    file ("existing").createDirectory();

    // A name ending in .wav is a file. An existing folder, a new name without an extension and a
    // path with a trailing slash are folders that receive take.wav. Missing folders are created,
    // nested ones included.
    const struct
    {
        const char* output;
        const char* expected;
    } cases[] = {
        {"named.wav", "named.wav"},
        {"existing", "existing/take.wav"},
        {"new", "new/take.wav"},
        {"nested/folder/", "nested/folder/take.wav"},
    };

    for (const auto& c : cases)
    {
        const auto outcome = run ({path ("take.wav"), "-o", path (c.output)});
        ASSERT_EQ (outcome.exitCode, 0) << c.output << ": " << outcome.err;
        EXPECT_TRUE (file (c.expected).existsAsFile()) << c.output;
    }
}

// A disk that fills up, made with a file-size limit: writes past it fail as on a full disk. Early
// in the data, or only in the last bytes (the final flush and header), the old file stays, the
// partial file goes, and the tool names the file in one line.
TEST_F (RenderTest, AFullDiskKeepsTheOldFileAndSaysSo)
{
    writeWav (file ("take.wav"), makeSignal (2, 30000, 44100.0), 44100.0);
    // A successful run first gives the exact size of the finished file, from which the late limit
    // is set. That file is then deleted, so the snapshots hold just the input and the old render.
    ASSERT_EQ (runExecutable ({"take.wav", "-o", "full.wav"}).exitCode, 0);
    const auto fullSize = (rlim_t) file ("full.wav").getSize();
    file ("full.wav").deleteFile();
    file ("out.wav").replaceWithText ("the previous render");

    rlimit previous{};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Going over the limit raises SIGXFSZ, which by default kills the process. With the signal
    // ignored, the write fails with an error instead. An ignored signal stays ignored across exec,
    // so the tool started below inherits this.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);

    // 4096 bytes run out early in the data, while fullSize - 10 lets nearly everything through and
    // fails in the last ten bytes.
    for (const auto limit : {(rlim_t) 4096, fullSize - 10})
    {
        SCOPED_TRACE (limit);
        const auto before = snapshot();

        auto limited = previous;
        // Just the soft limit is lowered. An unprivileged process may raise its soft limit back up
        // to the hard one, but may not raise a lowered hard limit again.
        limited.rlim_cur = limit;
        // A child process inherits the limit, so it is set here before the tool starts and lifted
        // straight after, before the test does anything else with files.
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);
        const auto outcome = runExecutable ({"take.wav", "-o", "out.wav", "--overwrite"});
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &previous), 0);

        EXPECT_EQ (outcome.exitCode, 1);
        EXPECT_EQ (outcome.err, "tevr-render: out.wav: could not be written (file too large)\n");
        EXPECT_EQ (snapshot(), before);
    }

    // Signal handling belongs to the whole process, so later tests need the old handler back.
    std::signal (SIGXFSZ, previousHandler);
}

// FLAC read through libsndfile gives exactly the floats JUCE's own FLAC reader gave, negative samples
// included.
TEST_F (RenderTest, FlacReadsAsJucesReaderDoes)
{
    for (const auto bits : {16, 24})
    {
        SCOPED_TRACE (bits);
        const auto audio = makeSignal (2, 10000, 48000.0, bits);
        writeAudio (file ("take.flac"), audio, 48000.0, juce::FlacAudioFormat(), bits);

        // openReader works from what probe returns, and the length found must match the 10000
        // frames the buffer is sized for.
        const auto input = AudioFiles::probe (path ("take.flac"));
        ASSERT_EQ (input.numSamples, 10000);
        juce::AudioBuffer<float> decoded (2, 10000);
        AudioFiles::openReader (input)->read (decoded, 10000);

        // Both sides decode the same file, so a difference lies in the reading and not in how the
        // file was written.
        EXPECT_TRUE (identical (decoded, readAudio (file ("take.flac"))));
    }
}
