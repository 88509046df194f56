// Where the plug-in meets its hosts: a format wrapper creates the processor here, with its
// editor. Kept apart so that the processor knows nothing of its window.
#include "plugin/ProcessorWithEditor.h"

using namespace tevr;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new tevr::ProcessorWithEditor(); }
