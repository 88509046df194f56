#pragma once

#include "render/SampleFormat.h"

#include <juce_core/juce_core.h>

namespace tevr
{

    // Everything the command line asks for, before any file is looked at.
    struct RenderOptions
    {
        juce::StringArray inputs;
        juce::String output;
        juce::StringArray parameterSettings; // "ID=VALUE", in the order given
        juce::String stateFile;
        juce::String automationFile; // seconds,parameter,value rows
        juce::String saveStateFile;
        juce::String plotPath;
        juce::String tracePath; // the parameter trace: a .csv or .wav file, or a folder
        SampleFormat format = SampleFormat::int24;
        int blockSize = 512;
        int jobs = 0; // 0: one per core
        bool compensateLatency = true;
        bool overwrite = false;
        bool listParameters = false;
        bool listPresets = false;
        bool listFormats = false;
        bool showHelp = false;
        bool showVersion = false;

        // With no input the tool renders its demo, unless it was only asked about parameters or state.
        bool rendersDemo() const { return inputs.isEmpty() && !listParameters && saveStateFile.isEmpty(); }
    };
} // namespace tevr
