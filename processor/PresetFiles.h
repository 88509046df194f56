#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A player's own sounds as files, and the factory presets, for places without a host's preset
// browser (the editor's menu, the Standalone's program changes). A preset file is the state blob
// a host stores, so one sound moves between the plug-ins, the Standalone, tevr-render and Python.
// Everything here sets parameters as a host does (a gesture around each change), so a host that
// records automation or keeps an undo list sees an ordinary change and its own state still holds
// the sound. Message thread only.
namespace tevr
{
    class TEVRAudioProcessor;

    inline constexpr const char* presetFileExtension = ".tevrpreset";

    // Where the player's presets live: <user settings folder>/OMBRIVEL [audio]/TEV-R/Presets, that
    // is ~/.config/OMBRIVEL [audio]/TEV-R/Presets on Linux. It may not exist yet.
    juce::File userPresetFolder();

    // The preset files in that folder (not its subfolders), sorted by name, ignoring letter case.
    juce::Array<juce::File> userPresetFiles();

    // Sets all thirteen parameters to factory preset index (0 to 7); false for any other index.
    bool applyFactoryPreset (TEVRAudioProcessor& processor, int index);

    // The factory preset the current sound equals, or -1.
    int findFactoryPreset (TEVRAudioProcessor& processor);

    // What keeps a blob from being a TEV-R state, as the end of a sentence about it ("is empty, not
    // a TEV-R state"), or an empty string. The plug-in ignores such a state without a word; the
    // tools and the preset menu say why.
    juce::String findStateProblem (const juce::MemoryBlock& blob);

    // Loads a preset file into the parameters (not the editor size it carries). Returns an empty
    // string, or one line naming the file and what is wrong with it; then nothing has changed.
    juce::String loadPresetFile (TEVRAudioProcessor& processor, const juce::File& file);

    // Writes the current state to the file, replacing it, in one step: the file is either the old
    // one or the new one, never a part. Returns an empty string, or one line saying what failed.
    juce::String savePresetFile (TEVRAudioProcessor& processor, const juce::File& file);
} // namespace tevr
