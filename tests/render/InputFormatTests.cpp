#include "tests/render/RenderTestSupport.h"

#include "render/AudioFiles.h"

using namespace tevr;

namespace
{
    juce::AudioBuffer<float> readWithTool (const juce::File& file)
    {
        const auto input = AudioFiles::probe (file.getFullPathName());
        juce::AudioBuffer<float> audio (input.numChannels, (int) input.numSamples);
        const auto reader = AudioFiles::openReader (input);
        reader->read (audio, audio.getNumSamples());
        reader->finish();
        return audio;
    }
} // namespace

// libsndfile's floats are the floats JUCE's readers gave for every sample type, so every file that
// rendered before renders to the same bytes: the tool's output equals the in-memory render of what
// JUCE reads, written by the same writer. Formats JUCE never read are compared through a twin
// holding the same integers, and so is FLAC: JUCE's FLAC reader shifts negative samples left,
// undefined behaviour that the sanitized run would stop at (FlacReadsAsJucesReaderDoes compares it
// outside that run). The format is told by the bytes, whatever the name says.
TEST_F (RenderTest, EveryFormatReadsAndRendersAsJucesReadersDid)
{
    constexpr double rate = 48000.0;
    auto signal = makeSignal (2, 6000, rate);

    // Full scale and beyond, which the integer formats clip when written.
    for (int channel = 0; channel < 2; ++channel)
        for (const auto [index, value] : {std::pair{0, 1.0f}, {1, -1.0f}, {2, 1.5f}, {3, -1.5f}})
            signal.setSample (channel, index, value);

    const struct
    {
        const char* label;
        const char* name;
        int format;
        int channels;
        int twin; // 0: JUCE reads the file itself
    } cases[] = {
        {"WAV unsigned 8-bit", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 0},
        {"WAV 16-bit", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0},
        {"WAV 24-bit", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 0},
        {"WAV 32-bit", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 0},
        {"WAV float", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 0},
        {"WAVE_FORMAT_EXTENSIBLE 24-bit", "in.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2, 0},
        {"AIFF signed 8-bit", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 0},
        {"AIFF 16-bit", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 0},
        {"AIFF 24-bit", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 0},
        {"AIFF 32-bit", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1, 0},
        {"AIFC sowt", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 0},
        {"FLAC 8-bit", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"FLAC 16-bit, named .wav", "flac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"FLAC 24-bit", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"RF64 24-bit", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 0},
        {"W64 24-bit", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"W64 16-bit, named .flac", "w64.flac", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"CAF 24-bit", "in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"CAF float", "in.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"WAV 64-bit float", "in.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::AudioBuffer<float> audio (c.channels, signal.getNumSamples());

        for (int channel = 0; channel < c.channels; ++channel)
        {
            audio.copyFrom (channel, 0, signal, channel, 0, signal.getNumSamples());

            // Float data is kept as it is, values no integer format holds included.
            if ((c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
                for (const auto [index, value] : {std::pair{4, std::numeric_limits<float>::quiet_NaN()},
                                                  {5, std::numeric_limits<float>::infinity()},
                                                  {6, std::numeric_limits<float>::denorm_min()}})
                    audio.setSample (channel, index, value);
        }

        writeSoundFile (file (c.name), audio, rate, c.format);

        // JUCE picks its reader by the name, so it reads a copy under the usual one.
        const auto major = (c.twin != 0 ? c.twin : c.format) & SF_FORMAT_TYPEMASK;
        const auto reference = file (major == SF_FORMAT_AIFF ? "reference.aiff" : "reference.wav");

        if (c.twin != 0)
            writeSoundFile (reference, audio, rate, c.twin);
        else
            ASSERT_TRUE (file (c.name).copyFileTo (reference));

        const auto juceRead = readAudio (reference);
        EXPECT_TRUE (identical (readWithTool (file (c.name)), juceRead));

        ASSERT_EQ (run ({path (c.name), "-o", path ("out.wav"), "--overwrite"}).exitCode, 0);
        const auto expected = renderAudio (juceRead, rate, {});
        AudioFiles::writeWav (file ("expected.wav"), expected.output, rate, SampleFormat::int24, true);
        EXPECT_TRUE (sameBytes (file ("out.wav"), file ("expected.wav")));
    }
}

// The lossy formats read to their full length, in time with what was encoded.
TEST_F (RenderTest, LossyFormatsReadWholeAndInTime)
{
    const struct
    {
        const char* label;
        int format;
    } cases[] = {
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };

    const auto signal = makeSignal (2, 24000, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        writeSoundFile (file ("lossy"), signal, 48000.0, c.format);
        const auto decoded = readWithTool (file ("lossy"));
        ASSERT_EQ (decoded.getNumChannels(), 2);
        ASSERT_EQ (decoded.getNumSamples(), signal.getNumSamples());

        double error = 0.0, energy = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const auto difference = decoded.getSample (channel, i) - signal.getSample (channel, i);
                error += difference * difference;
                energy += signal.getSample (channel, i) * signal.getSample (channel, i);
            }
        }

        EXPECT_LT (error, 0.05 * energy);
    }
}

TEST_F (RenderTest, ListFormatsNamesWhatIsReadAndNothingElse)
{
    const auto outcome = run ({"--list-formats"});
    ASSERT_EQ (outcome.exitCode, 0);
    const juce::String text (outcome.out);

    for (const auto* name : {"WAV", "WAVEX", "AIFF", "FLAC", "W64", "RF64", "CAF", "Vorbis", "Opus", "MPEG Layer III",
                             "Signed 24 bit PCM", "32 bit float"})
        EXPECT_TRUE (text.contains (name)) << name;

    for (const auto* name : {"A-Law", "GSM", "ADPCM", "Sun/NeXT", "Layer II,", "ALAC"})
        EXPECT_FALSE (text.contains (name)) << name;
}
