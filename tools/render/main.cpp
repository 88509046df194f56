#include "tools/render/RenderTool.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

using namespace tevr;

namespace
{
    std::atomic<bool> interrupted{false};

    // Only sets the flag: the renders stop at their next block and remove their partial files.
    void onInterrupt (int) { interrupted = true; }
} // namespace

int main (int argc, char* argv[])
{
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);

    // Past a file-size limit a write then fails like one on a full disk, which is reported,
    // instead of the signal ending the tool before it can clean up.
    std::signal (SIGXFSZ, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return runRenderTool (arguments, {std::cout, std::cerr, isatty (STDERR_FILENO) != 0}, &interrupted);
}
