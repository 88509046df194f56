/*
 * Sets up the processor's buses, its parameter tree and the fixed answers a host asks for. The
 * constructor builds the tree, then uses the roles in ParameterTable to decide which parameters
 * report their changes to this object.
 */
#include "processor/PluginProcessor.h"

namespace tevr
{

    juce::AudioProcessor::BusesProperties TEVRAudioProcessor::createBuses()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    // Rows with the tone or quality role, such as bass and hq, are registered for
    // parameterChanged; gain, a block row, is not. The null argument leaves the tree without an
    // undo manager.
    TEVRAudioProcessor::TEVRAudioProcessor()
        : juce::AudioProcessor (createBuses())
        , parameterState (*this, nullptr, "Parameters", createParameterLayout())
    {
        // The parameters block processing does not read itself: they change designs.
        for (const auto& row : ParameterTable::all)
            if (row.role != ParameterTable::Role::block)
                parameterState.addParameterListener (row.id, this);
    }

    TEVRAudioProcessor::~TEVRAudioProcessor() = default;

    const juce::String TEVRAudioProcessor::getName() const { return JucePlugin_Name; }

    double TEVRAudioProcessor::getTailLengthSeconds() const { return 0.0; }
    bool TEVRAudioProcessor::acceptsMidi() const { return false; }
    bool TEVRAudioProcessor::producesMidi() const { return false; }
    bool TEVRAudioProcessor::isMidiEffect() const { return false; }

    // The sound alone has no window: the plug-in adds its editor (plugin/ProcessorWithEditor.h).
    bool TEVRAudioProcessor::hasEditor() const { return false; }
    juce::AudioProcessorEditor* TEVRAudioProcessor::createEditor() { return nullptr; }

    // Some hosts cope badly with a count of zero, so one nameless program is reported, although
    // selecting it does nothing.
    int TEVRAudioProcessor::getNumPrograms() { return 1; }
    int TEVRAudioProcessor::getCurrentProgram() { return 0; }
    void TEVRAudioProcessor::setCurrentProgram (int) {}
    const juce::String TEVRAudioProcessor::getProgramName (int) { return {}; }
    void TEVRAudioProcessor::changeProgramName (int, const juce::String&) {}

    bool TEVRAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        const auto output = layouts.getMainOutputChannelSet();

        // A disabled output has an empty channel set, which is neither of these, so it is refused
        // here.
        if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
            return false;

        // Input and output must match: stereo to stereo passes, mono to stereo does not.
        return layouts.getMainInputChannelSet() == output;
    }
} // namespace tevr
