#pragma once

#include "render/FileRender.h"
#include "render/ParameterTrace.h"
#include "render/RenderStream.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tevr
{

    // The amp behind tevr.Amp: the sound (a state blob and the settings made after it, exactly what
    // tevr-render's --state and --set give), a processor that holds that sound for reading and saving,
    // and a stream for chunk-by-chunk processing. Knows nothing of Python; the binding converts.
    class AmpEngine
    {
    public:
        explicit AmpEngine (double sampleRate, int blockSize = RenderSettings{}.blockSize);

        // A user's mistake: the argument (a parameter ID, "state", "audio", ...) and what is wrong.
        struct Error : std::runtime_error
        {
            Error (std::string subjectToUse, std::string problemToUse);
            const std::string subject, problem;
        };

        // Checks "ID=VALUE" as tevr-render's --set does; throws Error naming the ID.
        ParameterSetting parse (const std::string& id, const std::string& valueText);

        // The same, for a value a parameter takes during a render: also checked as a row of
        // tevr-render's --automation is (in range, not a quality switch).
        ParameterSetting parseAutomation (const std::string& id, const std::string& valueText);

        // Applies a checked setting to the sound, and to the running stream if there is one, from
        // its next sample on (as automation would).
        void set (const ParameterSetting& setting);

        void applyPreset (const std::string& nameOrSlug);

        float getRaw (const std::string& id);

        // Lets the caller read the processor that holds the sound (its parameters), under the lock.
        void inspect (const std::function<void (TEVRAudioProcessor&)>& reader);

        // The plug-in's state blob, as a host or --save-state stores it.
        juce::MemoryBlock getState();

        // Replaces the sound by a state, checked first as --state is; throws Error("state", ...).
        void setState (const juce::MemoryBlock& blob);

        double getSampleRate() const { return sampleRate; }
        void setSampleRate (double newRate);

        // The blocks the processor runs on (tevr-render's --block); changing it ends a stream.
        int getBlockSize() const { return blockSize; }
        void setBlockSize (int newSize);

        // Curves as the values they take at each block's first sample, block after block: the events
        // that set them as a host would, a change only where the value changes. Each value is checked
        // as a row of tevr-render's --automation is; throws Error naming the parameter.
        using BlockValues = std::vector<std::pair<std::string, std::vector<float>>>;
        std::vector<AutomationEvent> makeAutomation (const BlockValues& curves);

        // The latency the offline quality adds at this rate and sound.
        int getLatency (int numChannels);

        // A whole signal, as tevr-render renders a file: channels x numSamples, in place. Call it
        // without holding the interpreter's lock.
        void processWhole (juce::AudioBuffer<float>& audio, double rate, bool compensateLatency,
                           const std::vector<AutomationEvent>& automation = {}, ParameterTrace* trace = nullptr);

        // One chunk of a stream; returns the output that is ready: that of the whole blocks so far,
        // less the latency's worth at the start when it is compensated. flush() returns the rest.
        juce::AudioBuffer<float> processChunk (const juce::AudioBuffer<float>& audio, double rate,
                                               bool compensateLatency);

        // Ends the stream: renders its tail and returns what was held back.
        juce::AudioBuffer<float> flush();

        void resetStream();

        // An automation row (seconds, ID, value as --set takes it), checked as a line of tevr-render's
        // --automation file is; throws Error naming the parameter.
        AutomationRow makeRow (double seconds, const std::string& id, const std::string& valueText);

        // An input file rendered with this sound into a WAV file, as tevr-render renders one input
        // (FileRender::render): the same checks, bytes and atomic replace. Call it without holding
        // the interpreter's lock; throws ToolError in tevr-render's words.
        FileRender::Result renderFile (const juce::String& input, const juce::File& output, SampleFormat format,
                                       bool overwrite, const std::vector<AutomationRow>& automation,
                                       ParameterTrace* trace = nullptr);

        bool isStreaming() const { return stream != nullptr; }

        static void checkSampleRate (double rate);
        static void checkBlockSize (int size);

    private:
        RenderSettings makeRenderSettings (bool compensateLatency) const;

        double sampleRate;
        int blockSize;
        juce::MemoryBlock state;
        std::vector<ParameterSetting> settings;
        std::unique_ptr<TEVRAudioProcessor> reference;
        std::unique_ptr<RenderStream> stream;
        std::mutex lock;
    };
} // namespace tevr
