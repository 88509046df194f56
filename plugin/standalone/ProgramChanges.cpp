/*
 * Carries program numbers from the MIDI and JACK threads to the message thread and applies them as
 * presets. Each source pushes into its own lock-free queue; a 10 ms timer drains both and hands
 * each number to select(), which does the slow work of loading and printing there.
 */
#include "plugin/standalone/ProgramChanges.h"

#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetFiles.h"

#include <iostream>

namespace tevr
{

    ProgramChanges::ProgramChanges (TEVRAudioProcessor& processorToControl)
        : processor (processorToControl)
    {
        // A pedal press is heard within a period or two at any usual buffer size.
        startTimer (10);
    }

    ProgramChanges::~ProgramChanges() { stopTimer(); }

    void ProgramChanges::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        if (message.isProgramChange())
            fromMidiInput.push (message.getProgramChangeNumber());
    }

    void ProgramChanges::Queue::push (int program) noexcept
    {
        // Reserves one slot, and publishes it when scope is destroyed, after the number has been
        // stored. blockSize1 is 0 when the queue is full.
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            programs[(size_t) scope.startIndex1] = program;
    }

    template<typename Fn> void ProgramChanges::Queue::drain (Fn&& use)
    {
        while (fifo.getNumReady() > 0)
        {
            int program = 0;
            // The slot is released at the end of this statement, before use() runs, so a slow
            // preset load does not hold it.
            fifo.read (1).forEach ([&] (int index) { program = programs[(size_t) index]; });
            use (program);
        }
    }

    void ProgramChanges::timerCallback()
    {
        const auto selectProgram = [this] (int program) { select (program); };
        // Drained first, so when both queues hold programs the last one from JACK stays in effect.
        fromMidiInput.drain (selectProgram);
        fromJack.drain (selectProgram);
    }

    bool ProgramChanges::select (int program)
    {
        constexpr auto numFactory = (int) std::size (FactoryPresets::all);

        if (program < numFactory)
        {
            const auto selected = tevr::applyFactoryPreset (processor, program);

            if (selected)
                std::cout << "Program " << program << ": " << FactoryPresets::all[program].name << std::endl;

            return selected;
        }

        // A number past the presets there are changes nothing.
        const auto files = tevr::userPresetFiles();
        // User presets continue the numbering: with 10 factory presets, program 12 would be
        // files[2].
        const auto index = program - numFactory;

        if (index >= files.size())
            return false;

        const auto problem = tevr::loadPresetFile (processor, files[index]);

        if (problem.isNotEmpty())
        {
            std::cerr << problem << std::endl;
            return false;
        }

        std::cout << "Program " << program << ": " << files[index].getFileName() << std::endl;
        return true;
    }
} // namespace tevr
