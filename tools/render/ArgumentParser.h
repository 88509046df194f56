#pragma once

#include "tools/render/RenderOptions.h"

namespace tevr
{

    // Reads the command line into RenderOptions; throws ToolError naming the argument at fault.
    RenderOptions parseArguments (const juce::StringArray& arguments);

    juce::String getUsageText();

    // The first line of --version: "tevr-render (<product>) <version>".
    juce::String getVersionText();

    // The factory presets, one a line: the name to give --preset, the name hosts show, what it is.
    juce::String getPresetListText();
} // namespace tevr
