// The Ardour test's hands: makes the test signal, converts settings for the VST3's normalised
// controls, puts audio files into a session as an import would, and compares exports.
#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/PluginProcessor.h"
#include "tools/render/DemoPhrase.h"

using namespace tevr;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int signalLength = 72000; // 1.5 s: long enough for the slowest filters to settle

    // In a session the plug-in runs on silence before any export (Ardour's export pre-roll
    // included), and without oversampling a freshly prepared processor does not start exactly
    // where silence leaves it: the renderer's inputs get this much silence ahead, dropped again
    // when comparing.
    constexpr int leadIn = 48000;

    // Ardour 7 keeps audio time in superclock ticks: 282240000 per second.
    constexpr juce::int64 superclockPerSample = 282240000 / (juce::int64) sampleRate;

    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "tevr_ardour_helper: %s\n", message.toRawUTF8());
        return 1;
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        file.deleteFile();
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr || reader->sampleRate != sampleRate)
            return false;

        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    // Two different excerpts of the dry phrase: the left input is processed, the right must not
    // be. The session gets the mono files; the renderer the same with the lead-in ahead.
    int makeSignal (const juce::File& folder)
    {
        const auto phrase = DemoPhrase::synthesise();
        const int starts[] = {0, (int) (3.2 * sampleRate)};
        juce::AudioBuffer<float> stereo (2, leadIn + signalLength);
        stereo.clear();
        auto ok = true;

        for (int channel = 0; channel < 2; ++channel)
        {
            stereo.copyFrom (channel, leadIn, phrase, 0, starts[channel], signalLength);
            juce::AudioBuffer<float> mono (1, signalLength);
            mono.copyFrom (0, 0, stereo, channel, leadIn, signalLength);
            ok = ok && writeWav (folder.getChildFile (channel == 0 ? "left.wav" : "right.wav"), mono);
        }

        juce::AudioBuffer<float> leftLeadIn (1, stereo.getNumSamples());
        leftLeadIn.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
        ok = ok && writeWav (folder.getChildFile ("left-lead-in.wav"), leftLeadIn) &&
             writeWav (folder.getChildFile ("stereo-lead-in.wav"), stereo);

        return ok ? 0 : fail ("cannot write to " + folder.getFullPathName());
    }

    // One line per setting: ID, host index (the order VST3 hosts see), raw value, the value
    // normalised by the plug-in's own range (what a VST3 host's controls take), and the name.
    int normalise (const juce::StringArray& settings)
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        TEVRAudioProcessor processor;
        const auto& parameters = processor.getParameters();

        for (const auto& setting : settings)
        {
            const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
            auto* parameter = processor.parameterState.getParameter (id);

            if (parameter == nullptr)
                return fail ("unknown parameter " + id);

            const auto raw = setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            std::printf ("%s %d %.9g %.9g %s\n", id.toRawUTF8(), parameters.indexOf (parameter), (double) raw,
                         (double) parameter->convertTo0to1 (raw), parameter->getName (100).toRawUTF8());
        }

        return 0;
    }

    // What an import leaves in the session: each file in the session's audio folder as a Source,
    // one whole-file Region over them at the start of the timeline in the track's playlist, and a
    // session range around it. Fades off: the test must hear the file as it is.
    int import (const juce::File& sessionFile, const juce::String& trackName, const juce::StringArray& files)
    {
        auto session = juce::XmlDocument::parse (sessionFile);

        if (session == nullptr || !session->hasTagName ("Session"))
            return fail ("not a session: " + sessionFile.getFullPathName());

        auto nextId = session->getIntAttribute ("id-counter") + 1;
        auto* sources = session->getChildByName ("Sources");
        auto* regions = session->getChildByName ("Regions");
        auto* playlists = session->getChildByName ("Playlists");
        auto* locations = session->getChildByName ("Locations");

        if (sources == nullptr || regions == nullptr || playlists == nullptr || locations == nullptr)
            return fail ("session lacks Sources, Regions, Playlists or Locations");

        juce::XmlElement* playlist = nullptr;
        for (auto* p : playlists->getChildWithTagNameIterator ("Playlist"))
            if (p->getStringAttribute ("name") == trackName)
                playlist = p;

        if (playlist == nullptr)
            return fail ("no playlist for track " + trackName);

        // Ardour names the interchange folder after the session's folder.
        const auto audioFolder = sessionFile.getParentDirectory()
                                     .getChildFile ("interchange")
                                     .getChildFile (sessionFile.getParentDirectory().getFileName())
                                     .getChildFile ("audiofiles");

        juce::StringArray sourceIds;
        juce::int64 length = 0;

        for (const auto& path : files)
        {
            const juce::File file (path);
            const auto name = trackName + "-" + file.getFileName();

            if (!file.copyFileTo (audioFolder.getChildFile (name)))
                return fail ("cannot copy " + path + " to " + audioFolder.getFullPathName());

            juce::AudioBuffer<float> audio;
            if (!readWav (file, audio) || audio.getNumChannels() != 1)
                return fail ("not a mono WAV at the session rate: " + path);

            length = audio.getNumSamples();
            const auto id = juce::String (nextId++);
            auto* source = sources->createNewChildElement ("Source");
            source->setAttribute ("name", name);
            source->setAttribute ("type", "audio");
            source->setAttribute ("flags", "");
            source->setAttribute ("id", id);
            source->setAttribute ("captured-for", "");
            source->setAttribute ("channel", "0");
            source->setAttribute ("origin", "");
            source->setAttribute ("gain", "1");
            sourceIds.add (id);
        }

        const auto position = juce::String ("a0");
        const auto extent = "a" + juce::String (length * superclockPerSample);
        const auto regionId = juce::String (nextId++);
        juce::XmlElement region ("Region");
        region.setAttribute ("name", trackName);
        for (auto [key, value] : {std::pair{"muted", "0"},
                                  {"opaque", "1"},
                                  {"locked", "0"},
                                  {"automatic", "0"},
                                  {"whole-file", "1"},
                                  {"import", "1"},
                                  {"external", "0"},
                                  {"hidden", "0"},
                                  {"envelope-active", "0"},
                                  {"default-fade-in", "0"},
                                  {"default-fade-out", "0"},
                                  {"fade-in-active", "0"},
                                  {"fade-out-active", "0"},
                                  {"scale-amplitude", "1"},
                                  {"layering-index", "0"},
                                  {"type", "audio"},
                                  {"first-edit", "nothing"}})
            region.setAttribute (key, value);
        region.setAttribute ("start", position);
        region.setAttribute ("length", extent + "@" + position);
        region.setAttribute ("position", position);
        region.setAttribute ("sync-position", position);
        region.setAttribute ("channels", sourceIds.size());

        for (int i = 0; i < sourceIds.size(); ++i)
        {
            region.setAttribute ("source-" + juce::String (i), sourceIds[i]);
            region.setAttribute ("master-source-" + juce::String (i), sourceIds[i]);
        }

        // The whole-file region goes to the region list, a copy of it onto the track.
        region.setAttribute ("id", regionId);
        regions->addChildElement (new juce::XmlElement (region));
        region.setAttribute ("id", juce::String (nextId++));
        region.setAttribute ("whole-file", "0");
        playlist->addChildElement (new juce::XmlElement (region));

        juce::XmlElement* range = nullptr;
        for (auto* location : locations->getChildWithTagNameIterator ("Location"))
            if (location->getStringAttribute ("flags").contains ("IsSessionRange"))
                range = location;

        if (range == nullptr)
        {
            range = locations->createNewChildElement ("Location");
            range->setAttribute ("id", juce::String (nextId++));
            range->setAttribute ("name", "session");
            range->setAttribute ("flags", "IsSessionRange");
            range->setAttribute ("locked", "0");
            range->setAttribute ("timestamp", "0");
            range->setAttribute ("cue", "0");
        }

        range->setAttribute ("start", position);
        range->setAttribute ("end", extent);

        session->setAttribute ("id-counter", nextId);
        return session->writeTo (sessionFile) ? 0 : fail ("cannot write " + sessionFile.getFullPathName());
    }

    struct Match
    {
        int offset = 0;
        float largestDifference = 0.0f;
    };

    // The export against the expected render: the shift that fits best (so a fault reports how
    // far off the export is), and the largest difference at zero shift.
    Match match (const float* exported, const float* expected, int length)
    {
        Match result;
        auto best = std::numeric_limits<double>::max();

        for (int offset = -400; offset <= 400; ++offset)
        {
            double error = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const auto j = i + offset;
                const auto difference = (j >= 0 && j < length ? (double) exported[j] : 0.0) - (double) expected[i];
                error += difference * difference;
            }

            if (error < best)
            {
                best = error;
                result.offset = offset;
            }
        }

        for (int i = 0; i < length; ++i)
            result.largestDifference = juce::jmax (result.largestDifference, std::abs (exported[i] - expected[i]));

        return result;
    }

    // Exit status 0 when the export's channels from FIRST on equal the expected render (after its
    // lead-in) within TOLERANCE at zero shift; "silent" instead of a file expects silence.
    int compare (const juce::File& exportFile, int firstChannel, const juce::String& expectedPath, int skip,
                 float tolerance, const juce::String& label)
    {
        juce::AudioBuffer<float> exported;
        if (!readWav (exportFile, exported))
            return fail ("cannot read the export " + exportFile.getFullPathName());

        if (expectedPath == "silent")
        {
            const auto peak = exported.getMagnitude (firstChannel, 0, exported.getNumSamples());
            std::printf ("%-28s peak %.3g\n", label.toRawUTF8(), (double) peak);
            return peak == 0.0f ? 0 : 1;
        }

        juce::AudioBuffer<float> rendered;
        if (!readWav (juce::File (expectedPath), rendered) || rendered.getNumSamples() <= skip)
            return fail ("cannot read " + expectedPath);

        juce::AudioBuffer<float> expected (rendered.getNumChannels(), rendered.getNumSamples() - skip);
        for (int channel = 0; channel < rendered.getNumChannels(); ++channel)
            expected.copyFrom (channel, 0, rendered, channel, skip, expected.getNumSamples());

        const auto length = juce::jmin (exported.getNumSamples(), expected.getNumSamples());

        if (exported.getNumSamples() < expected.getNumSamples() ||
            firstChannel + expected.getNumChannels() > exported.getNumChannels())
            return fail (label + ": the export has " + juce::String (exported.getNumChannels()) + " channels of " +
                         juce::String (exported.getNumSamples()) + " samples, too few for " +
                         juce::String (expected.getNumChannels()) + " of " + juce::String (expected.getNumSamples()) +
                         " from channel " + juce::String (firstChannel + 1));

        auto ok = true;

        for (int channel = 0; ok && channel < expected.getNumChannels(); ++channel)
        {
            const auto m =
                match (exported.getReadPointer (firstChannel + channel), expected.getReadPointer (channel), length);
            std::printf ("%-28s channel %d: offset %d, largest difference %.3g (peak %.3g)\n", label.toRawUTF8(),
                         channel + 1, m.offset, (double) m.largestDifference,
                         (double) expected.getMagnitude (channel, 0, length));
            ok =
                m.offset == 0 && m.largestDifference <= tolerance && expected.getMagnitude (channel, 0, length) > 0.01f;
        }

        return ok ? 0 : 1;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto command = args[0];

    if (command == "signal" && args.size() == 2)
        return makeSignal (juce::File (args[1]));

    if (command == "normalise" && args.size() >= 2)
        return normalise (juce::StringArray (args.begin() + 1, args.size() - 1));

    if (command == "import" && args.size() >= 4)
        return import (juce::File (args[1]), args[2], juce::StringArray (args.begin() + 3, args.size() - 3));

    if (command == "compare" && args.size() == 6)
        return compare (juce::File (args[1]), args[2].getIntValue(), args[3], 0, args[4].getFloatValue(), args[5]);

    if (command == "compare-rendered" && args.size() == 6)
        return compare (juce::File (args[1]), args[2].getIntValue(), args[3], leadIn, args[4].getFloatValue(), args[5]);

    std::fprintf (stderr,
                  "usage: tevr_ardour_helper signal FOLDER\n"
                  "       tevr_ardour_helper normalise ID=VALUE...\n"
                  "       tevr_ardour_helper import SESSION.ardour TRACK MONO.wav...\n"
                  "       tevr_ardour_helper compare EXPORT.wav FIRST-CHANNEL EXPECTED.wav|silent TOLERANCE LABEL\n"
                  "       tevr_ardour_helper compare-rendered EXPORT.wav FIRST-CHANNEL RENDER.wav TOLERANCE LABEL\n");
    return 2;
}
