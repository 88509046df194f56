#include "RenderTestSupport.h"

#include "tools/render/AtomicFile.h"
#include "tools/render/ToolError.h"

#include <functional>

// Every bad input ends with one line naming the file or argument, a non-zero exit, and the file
// system exactly as it was.
TEST_F (RenderTest, BadInputFailsCleanlyAndChangesNothing)
{
    writeWav (file ("take.wav"), makeSignal (1, 4000, 44100.0), 44100.0);
    writeWav (file ("other/take.wav"), makeSignal (2, 4000, 48000.0), 48000.0);
    writeWav (file ("low-rate.wav"), makeSignal (1, 800, 8000.0), 8000.0);
    writeWav (file ("three-channels.wav"), makeSignal (3, 4000, 44100.0), 44100.0);
    writeWav (file ("empty.wav"), makeSignal (1, 0, 44100.0), 44100.0);
    file ("notes.wav").replaceWithText ("these are not samples");
    file ("existing.wav").replaceWithText ("keep me");
    file ("existing.png").replaceWithText ("keep me too");
    file ("a-file").replaceWithText ("not a folder");
    file ("folder").createDirectory();

    const auto take = path ("take.wav");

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
         "not a WAV, AIFF or FLAC file"},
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
        EXPECT_EQ (juce::StringArray::fromLines (juce::String (outcome.err).trimEnd()).size(), 1) << outcome.err;
        EXPECT_TRUE (outcome.out.empty()) << outcome.out;
        EXPECT_EQ (snapshot(), before);
    }
}

TEST_F (RenderTest, ExecutableReportsOneLineAndExitsNonZero)
{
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

    const auto outcome = run ({path ("take.wav"), "-o", path ("renders"), "--overwrite", "--plot", path ("renders")});
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    EXPECT_EQ (readAudio (file ("renders/take.wav")).getNumSamples(), 4000);
    const auto names = file ("renders").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    EXPECT_EQ (names.size(), 2); // take.wav and take.png, nothing hidden left over
    EXPECT_TRUE (file ("renders/take.png").existsAsFile());
}

TEST_F (RenderTest, AnInterruptedRenderLeavesNothingUnderTheFinalName)
{
    writeWav (file ("take.wav"), makeSignal (2, 40000, 44100.0), 44100.0);
    file ("out.wav").replaceWithText ("the previous render");
    const auto before = snapshot();

    const std::atomic<bool> interrupted{true};
    const auto outcome = run ({path ("take.wav"), "-o", path ("out.wav"), "--overwrite"}, &interrupted);

    EXPECT_EQ (outcome.exitCode, 130);
    EXPECT_EQ (snapshot(), before);
}

TEST_F (RenderTest, AFailedWriteKeepsTheOldFile)
{
    file ("out.wav").replaceWithText ("the previous render");
    const auto before = snapshot();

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
