#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

namespace tevr
{

    /** The processor as the plug-in's formats create it: the sound with its window. The engine
        alone (tevr-render, the Python module) has none.
    */
    class ProcessorWithEditor final : public TEVRAudioProcessor
    {
    public:
        bool hasEditor() const override { return true; }
        juce::AudioProcessorEditor* createEditor() override { return new TEVRAudioProcessorEditor (*this); }
    };
} // namespace tevr
