#pragma once

#include "RenderOptions.h"

// Reads the command line into RenderOptions; throws ToolError naming the argument at fault.
RenderOptions parseArguments (const juce::StringArray& arguments);

juce::String getUsageText();
