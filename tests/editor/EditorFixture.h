#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// The editor's children in z-order, which the editor fixes by the order it adds them.
namespace Child
{
    enum : int
    {
        panel,
        gain,
        tsXgain,
        mode,
        bass,
        mid,
        treble,
        presence,
        bright,
        master,
        outVol,
        hq,
        renderHQ,
        legacyTone,
        count
    };
}

struct ControlCase
{
    int child;
    const char* parameterID;
    juce::Rectangle<int> designBounds;
};

inline const ControlCase controlCases[] = {
    {Child::tsXgain, ParameterIDs::tsXgain, {50, 327, 75, 75}},
    {Child::gain, ParameterIDs::gain, {150, 327, 75, 75}},
    {Child::bass, ParameterIDs::bass, {250, 327, 75, 75}},
    {Child::mid, ParameterIDs::mid, {350, 327, 75, 75}},
    {Child::treble, ParameterIDs::treble, {450, 327, 75, 75}},
    {Child::presence, ParameterIDs::presence, {550, 327, 75, 75}},
    {Child::master, ParameterIDs::master, {650, 327, 75, 75}},
    {Child::mode, ParameterIDs::mode, {350, 260, 100, 25}},
    {Child::bright, ParameterIDs::bright, {600, 260, 62, 24}},
    {Child::outVol, ParameterIDs::outVol, {718, 28, 46, 125}},
    {Child::hq, ParameterIDs::hq, {20, 460, 48, 32}},
    {Child::renderHQ, ParameterIDs::renderHQ, {100, 460, 104, 32}},
    {Child::legacyTone, ParameterIDs::legacyTone, {625, 450, 120, 50}},
};

// A processor whose editor is opened and closed the way a host does it.
class EditorFixture : public ::testing::Test
{
protected:
    ~EditorFixture() override { closeEditor(); }

    juce::AudioProcessorEditor& openEditor()
    {
        closeEditor();
        editor.reset (processor.createEditorIfNeeded());
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    juce::Component& child (int index) { return *editor->getChildComponent (index); }

    template<typename ControlType> ControlType& control (int index)
    {
        auto* c = dynamic_cast<ControlType*> (editor->getChildComponent (index));
        jassert (c != nullptr);
        return *c;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameterState.getParameter (id); }
    float raw (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    // What the host's window would show: the editor painted with all its children.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // Lets attachments and button clicks that were posted as messages arrive.
    static void dispatchMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TEVRAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

inline juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
