// Where the plug-in meets its hosts: a format wrapper creates the processor here, and the
// processor its editor. Kept apart so that the processor knows nothing of its window.
#include "../editor/PluginEditor.h"
#include "../processor/PluginProcessor.h"

juce::AudioProcessorEditor* TEVRAudioProcessor::createEditor() { return new TEVRAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TEVRAudioProcessor(); }
