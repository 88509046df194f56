#pragma once

#include "tools/render/RenderOptions.h"
#include "processor/FactoryPresets.h"

// Reads the command line into RenderOptions; throws ToolError naming the argument at fault.
RenderOptions parseArguments (const juce::StringArray& arguments);

juce::String getUsageText();

// The first line of --version: "tevr-render (<product>) <version>".
juce::String getVersionText();

// A factory preset as the --set options that give its sound: every parameter, in host order.
juce::StringArray getPresetSettings (const FactoryPresets::Preset& preset);

// The factory presets, one a line: the name to give --preset, the name hosts show, what it is.
juce::String getPresetListText();
