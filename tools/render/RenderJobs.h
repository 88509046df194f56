#pragma once

#include "render/AudioFiles.h"
#include "tools/render/DemoSettings.h"
#include "render/RenderEngine.h"
#include "tools/render/RenderOptions.h"

#include <memory>
#include <optional>

namespace tevr
{

    // One file to render: where its audio comes from, the sound, and where the results go.
    struct RenderJob
    {
        juce::String name;                                     // the input as the user knows it
        std::optional<AudioFiles::InputInfo> input;            // a file on disk, read by the worker
        std::shared_ptr<const juce::AudioBuffer<float>> audio; // or audio already in memory (the demo)
        double sampleRate = 0.0;
        juce::int64 numSamples = 0;
        RenderSettings settings;
        juce::File output;
        std::optional<juce::File> plot;
        std::optional<juce::File> trace;
    };

    struct RenderPlan
    {
        std::vector<RenderJob> jobs;

        // The demo also writes its dry phrase, and tells what each setting is.
        std::optional<juce::File> dryOutput;
        std::shared_ptr<const juce::AudioBuffer<float>> dryAudio;
        std::vector<DemoSetting> demoSettings;
    };

    // Checks every input and every output before anything is written: inputs exist and can be
    // rendered, outputs are free (or --overwrite was given), never an input, never twice the same,
    // and their folders can be written. Throws ToolError naming the file or argument at fault.
    // The automation rows become each job's events at its input's rate.
    RenderPlan planRenders (const RenderOptions& options, const RenderSettings& userSettings,
                            const std::vector<AutomationRow>& automation,
                            juce::AudioProcessorValueTreeState& parameters);

    // The folder the demo renders into when no -o is given.
    inline const char* defaultDemoFolder = "out";
} // namespace tevr
