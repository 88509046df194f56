#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <ostream>

namespace tevr
{

    struct ToolStreams
    {
        std::ostream& out;          // summaries, parameter lists, help
        std::ostream& err;          // one-line errors and the progress bar
        bool errIsTerminal = false; // the progress bar is drawn only on a terminal
    };

    // The whole command: parses the arguments, checks everything, then renders. Returns the exit
    // code: 0 done, 1 an error (reported as one line), 130 interrupted.
    // The caller holds a juce::ScopedJuceInitialiser_GUI for the plots' fonts.
    int runRenderTool (const juce::StringArray& arguments, ToolStreams streams,
                       const std::atomic<bool>* cancel = nullptr);
} // namespace tevr
