/*
 * Gives the render tests a common fixture: a temporary folder, generated signals, file writers and
 * readers, two ways to run the tool, and a reference render. A typical test writes a signal into
 * the folder, runs the tool in-process or as an executable, then compares the files left behind
 * with each other or with what renderLikeAHost returns. That reference render uses fresh
 * processors and shares no state with the tool's run. The folder lives as long as the fixture
 * object, so tests do not see each other's files.
 */
#pragma once

#include "tools/render/RenderTool.h"
#include "render/RenderEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <map>
#include <sstream>

namespace tevr
{

    // A scratch folder for one test, with helpers to make audio files, run the tool and see what
    // it left behind.
    class RenderTest : public ::testing::Test
    {
    protected:
        // createTempFile only picks an unused name in the temporary directory; the folder exists
        // once createDirectory has run.
        RenderTest()
            : folder (juce::File::createTempFile ("tevr-render-test"))
        {
            folder.createDirectory();
        }

        // Removes the folder with all its content, so a test must not need its files after it
        // ends.
        ~RenderTest() override { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
        juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

        // A deterministic test signal: a decaying chord with some noise, like a short DI take.
        static juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate, int seed = 1)
        {
            juce::AudioBuffer<float> audio (numChannels, numSamples);
            // One generator runs on through all channels, so each gets different noise, while the
            // same seed and sizes repeat the signal exactly.
            juce::Random random (seed);

            for (int channel = 0; channel < numChannels; ++channel)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto t = i / sampleRate;
                    // The channel number shifts the phase of the 165 Hz part, in radians, so that
                    // swapped or merged channels can be told apart.
                    const auto tone = std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t) +
                                      0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * t + channel) +
                                      0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t);
                    // The level stays well below full scale: the tones reach at most 0.25 * (1 +
                    // 0.5 + 0.3) = 0.45 and the noise adds at most 0.01.
                    audio.setSample (channel, i,
                                     (float) (0.25 * std::exp (-2.0 * t) * tone + 0.02 * (random.nextFloat() - 0.5f)));
                }
            }

            return audio;
        }

        static void writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                                juce::AudioFormat&& format, int bits)
        {
            // A JUCE output stream opens an existing file at its end, so an old file has to go
            // first or the new audio would be appended to it.
            target.deleteFile();
            target.getParentDirectory().createDirectory();
            auto stream = target.createOutputStream();
            // A fatal assertion returns from this helper only; the calling test carries on with
            // the failure recorded.
            ASSERT_NE (stream, nullptr);
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            // The writer owns the stream once it has been created. Releasing it earlier would leak
            // it if creation failed; not releasing it would delete it twice.
            stream.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
        }

        // JUCE stores 32-bit WAV as floating point, so the default depth keeps the samples
        // exactly; 16 or 24 bits quantise them.
        static void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                              int bits = 32)
        {
            writeAudio (target, audio, sampleRate, juce::WavAudioFormat(), bits);
        }

        // Writes with libsndfile, for the formats JUCE has no writer for. format: SF_FORMAT_* major | subtype.
        // Integer formats get integers (full scale clipped), stored the same way by every container and
        // codec; float formats get the floats as they are.
        static void writeSoundFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                                    int format)
        {
            target.deleteFile();
            SF_INFO info{};
            info.samplerate = (int) sampleRate;
            info.channels = audio.getNumChannels();
            info.format = format;
            // After a failed open there is no handle to ask, so the error text is fetched with a
            // null one.
            auto* sound = sf_open (target.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
            ASSERT_NE (sound, nullptr) << sf_strerror (nullptr);

            const auto subtype = format & SF_FORMAT_SUBMASK;
            // Picks which of the two sample vectors is filled and written; the other stays empty.
            const auto floats = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
            const auto size = (size_t) (audio.getNumSamples() * audio.getNumChannels());
            std::vector<float> floatSamples (floats ? size : 0);
            std::vector<int> intSamples (floats ? 0 : size);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                {
                    // libsndfile takes interleaved frames: in stereo, channel 1 of frame 3 goes to
                    // index 3 * 2 + 1 = 7.
                    const auto index = (size_t) (i * audio.getNumChannels() + channel);
                    const auto value = audio.getSample (channel, i);

                    // For integers, 0.5 becomes 1073741824, while 1.0 would become 2147483648, one
                    // more than an int holds. The limit is applied in double before the cast,
                    // because converting an out-of-range value is undefined.
                    if (floats)
                        floatSamples[index] = value;
                    else
                        intSamples[index] =
                            (int) juce::jlimit (-2147483648.0, 2147483647.0, std::round (value * 2147483648.0));
                }
            }

            // The writef calls count frames, not single values, which is why the result is
            // compared with the number of samples per channel.
            const auto written = floats ? sf_writef_float (sound, floatSamples.data(), audio.getNumSamples())
                                        : sf_writef_int (sound, intSamples.data(), audio.getNumSamples());
            EXPECT_EQ (written, audio.getNumSamples());
            sf_close (sound);
        }

        static juce::AudioBuffer<float> readAudio (const juce::File& source, double* sampleRate = nullptr)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

            if (reader == nullptr)
            {
                // The failure is recorded without ending the test: the caller gets an empty
                // buffer, and its sampleRate is left as it was.
                ADD_FAILURE() << "cannot read " << source.getFullPathName();
                return {};
            }

            juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
            // Integer files come out as floats scaled to full scale 1.0, so they can be compared
            // with float files directly.
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

            if (sampleRate != nullptr)
                *sampleRate = reader->sampleRate;

            return audio;
        }

        static bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
                return false;

            // Comparing bits is stricter than comparing values: 0.0 and -0.0 count as different,
            // while NaNs with the same bits count as equal.
            for (int channel = 0; channel < a.getNumChannels(); ++channel)
                if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                 sizeof (float) * (size_t) a.getNumSamples()) != 0)
                    return false;

            return true;
        }

        // FNV-1a over the file's bytes: enough to tell whether a file changed.
        static juce::String digest (const juce::File& f)
        {
            juce::MemoryBlock data;
            f.loadFileAsData (data);
            juce::uint64 hash = 14695981039346656037ull;

            for (size_t i = 0; i < data.getSize(); ++i)
                hash = (hash ^ (juce::uint8) data[i]) * 1099511628211ull;

            // The size is appended, so two files of different length get different digests even if
            // their hashes collide. An empty file ends in /0.
            return juce::String::toHexString ((juce::int64) hash) + "/" + juce::String ((juce::int64) data.getSize());
        }

        static bool sameBytes (const juce::File& a, const juce::File& b)
        {
            juce::MemoryBlock first, second;
            // A file that cannot be read makes the result false, so two missing outputs do not
            // pass as equal.
            return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
        }

        // Every file and folder under the scratch folder with a digest of its content.
        std::map<juce::String, juce::String> snapshot() const
        {
            std::map<juce::String, juce::String> entries;

            for (const auto& entry :
                 juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            {
                const auto& f = entry.getFile();
                // Relative paths as keys let two snapshots be compared with ==, which shows added,
                // removed and changed entries. A file rewritten with the same bytes goes
                // unnoticed.
                entries[f.getRelativePathFrom (folder)] = f.isDirectory() ? juce::String ("folder") : digest (f);
            }

            return entries;
        }

        struct Outcome
        {
            int exitCode = 0;
            std::string out, err;
        };

        // Runs the tool in this process, as main() would.
        static Outcome run (const juce::StringArray& arguments, const std::atomic<bool>* cancel = nullptr)
        {
            std::ostringstream out, err;
            Outcome outcome;
            // The streams are local to this call, so each outcome holds the text of one run only.
            outcome.exitCode = runRenderTool (arguments, {out, err, false}, cancel);
            outcome.out = out.str();
            outcome.err = err.str();
            return outcome;
        }

        // Runs the built executable, as a user would.
        Outcome runExecutable (const juce::StringArray& arguments) const
        {
            juce::String command;
            // Relative paths in the arguments resolve against the scratch folder. If cd fails, &&
            // keeps the tool from starting and the shell's error code is returned.
            command << "cd " << folder.getFullPathName().quoted() << " && "
                    << juce::String (TEVR_RENDER_EXECUTABLE).quoted();

            // Single quotes stop the shell from splitting or expanding an argument and keep an
            // empty one as an argument. The argument itself must not contain a single quote.
            for (const auto& argument : arguments)
                command << " " << argument.quoted ('\'');

            // The captured output goes beside the scratch folder, not into it, so a snapshot does
            // not include it.
            const auto outFile = folder.getSiblingFile (folder.getFileName() + ".stdout");
            const auto errFile = folder.getSiblingFile (folder.getFileName() + ".stderr");
            command << " >" << outFile.getFullPathName().quoted() << " 2>" << errFile.getFullPathName().quoted();

            const auto status = std::system (command.toRawUTF8());

            Outcome outcome;
            // system returns a wait status, not the exit code: on Linux, exit code 1 arrives as
            // 256. A shell that did not exit normally gives -1.
            outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            outcome.out = outFile.loadFileAsString().toStdString();
            outcome.err = errFile.loadFileAsString().toStdString();
            outFile.deleteFile();
            errFile.deleteFile();
            return outcome;
        }

        // A host's offline render written out plainly: settings applied, non-realtime before
        // prepare, a layout matching the input, fixed blocks, and optionally the reported latency
        // rendered as extra silence and dropped from the front.
        // Settings are raw numbers here, set through the normalised value as a host's automation is.
        static void prepareLikeAHost (TEVRAudioProcessor& processor, int numChannels, double sampleRate, int blockSize,
                                      const juce::StringArray& settings)
        {
            for (const auto& setting : settings)
            {
                auto* parameter =
                    processor.parameterState.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
                // An unknown ID returns here, before prepareToPlay, with the failure recorded.
                ASSERT_NE (parameter, nullptr) << setting;
                const auto value = setting.fromFirstOccurrenceOf ("=", false, false);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.getFloatValue()));
            }

            // Any count other than 1 is treated as stereo, so callers pass 1 or 2 channels.
            const auto channels = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (channels);
            layout.outputBuses.add (channels);
            EXPECT_TRUE (processor.setBusesLayout (layout));

            processor.setNonRealtime (true);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        // The latency a host sees once the first block has run.
        static int reportedLatency (int numChannels, double sampleRate, int blockSize,
                                    const juce::StringArray& settings)
        {
            // Measured on a processor of its own, so the silent block leaves no trace in the one
            // that renders.
            TEVRAudioProcessor processor;
            prepareLikeAHost (processor, numChannels, sampleRate, blockSize, settings);
            juce::AudioBuffer<float> block (numChannels, blockSize);
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            return processor.getLatencySamples();
        }

        static juce::AudioBuffer<float> renderLikeAHost (const juce::AudioBuffer<float>& input, double sampleRate,
                                                         int blockSize, const juce::StringArray& settings,
                                                         bool compensate)
        {
            const auto latency =
                compensate ? reportedLatency (input.getNumChannels(), sampleRate, blockSize, settings) : 0;

            TEVRAudioProcessor processor;
            prepareLikeAHost (processor, input.getNumChannels(), sampleRate, blockSize, settings);

            // With 20000 input samples and a latency of 100, 20100 are processed and samples 100
            // to 20099 are returned, so the output lines up with the input and keeps its length.
            juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + latency);
            padded.clear();

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

            juce::MidiBuffer midi;

            for (int start = 0; start < padded.getNumSamples(); start += blockSize)
            {
                const auto count = juce::jmin (blockSize, padded.getNumSamples() - start);
                // This buffer refers to the memory of padded, so processBlock replaces the input
                // there in place. The last block may be shorter than blockSize.
                juce::AudioBuffer<float> block (padded.getArrayOfWritePointers(), padded.getNumChannels(), start,
                                                count);
                processor.processBlock (block, midi);
            }

            juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                output.copyFrom (channel, 0, padded, channel, latency, input.getNumSamples());

            return output;
        }

        // Declared before folder, so JUCE is started first and shut down last; processors made in
        // a test body live entirely in between.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const juce::File folder;
    };
} // namespace tevr
