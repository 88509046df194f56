/*
 * Checks what a host learns by asking the processor, with no audio prepared or played: its name,
 * tail, MIDI flags, single program and accepted channel layouts. Each test builds its own
 * processor inside a live JUCE runtime, so neither depends on the other.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace tevr;

TEST (ProcessorContract, AnswersToTheHost)
{
    // Declared before the processor, so it is destroyed after it and the runtime outlives
    // everything the processor holds.
    juce::ScopedJuceInitialiser_GUI juce;
    TEVRAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "TEV-R v1.1");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.hasEditor()); // the plug-in adds its window
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    processor.setCurrentProgram (0);
    // The rename leaves no trace: program 0 still reports an empty name, and so does index 7, past
    // the only program.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getProgramName (7), juce::String());
}

TEST (ProcessorContract, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool supported;
    } cases[] = {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::stereo(), Set::disabled(), false},
        {Set::disabled(), Set::disabled(), false},
    };

    juce::ScopedJuceInitialiser_GUI juce;
    TEVRAudioProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled set still adds a bus, one with zero channels, so each case has exactly one
        // bus per direction.
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // The loop only asks about layouts and applies none, so these are the defaults: one stereo bus
    // each way.
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}
