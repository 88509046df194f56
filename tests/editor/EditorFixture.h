#pragma once

#include "editor/ControlTable.h"
#include "plugin/ProcessorWithEditor.h"

#include <gtest/gtest.h>

namespace tevr
{

    // The editor's children in z-order: the panel at the back, then the controls in table order.
    namespace Child
    {
        constexpr int panel = 0;
        constexpr int count = 1 + (int) std::size (ControlTable::controls);

        inline int of (const char* parameterID)
        {
            for (int i = 0; i < count - 1; ++i)
                if (juce::String (ControlTable::controls[i].parameterID) == parameterID)
                    return 1 + i;

            jassertfalse;
            return -1;
        }

        inline const ControlTable::Control& rowOf (int child) { return ControlTable::controls[child - 1]; }

        // The children whose control has the given kind.
        inline std::vector<int> withKind (std::initializer_list<ControlTable::Kind> kinds)
        {
            std::vector<int> children;
            for (int child = 1; child < count; ++child)
                if (std::find (kinds.begin(), kinds.end(), rowOf (child).kind) != kinds.end())
                    children.push_back (child);
            return children;
        }
    } // namespace Child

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
        ProcessorWithEditor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    inline juce::uint32 argb (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
} // namespace tevr
