// Paints the editor of a new processor at the design size and at double size and writes the
// pictures as PNG files into the given folder:
//     tevr-screenshots <folder>     (docs/ for the README)
#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
    // Written as editor-<width>x<height>.png.
    bool writeScreenshot (TEVRAudioProcessor& processor, EditorSize size, const juce::File& folder)
    {
        const auto file =
            folder.getChildFile ("editor-" + juce::String (size.width) + "x" + juce::String (size.height) + ".png");

        processor.setEditorSize (size);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        processor.editorBeingDeleted (editor.get());
        editor.reset();

        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: tevr-screenshots <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    TEVRAudioProcessor processor;
    const EditorSize design;
    const bool ok = writeScreenshot (processor, design, folder) &&
                    writeScreenshot (processor, {2 * design.width, 2 * design.height}, folder);

    if (!ok)
    {
        std::cerr << "tevr-screenshots: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
