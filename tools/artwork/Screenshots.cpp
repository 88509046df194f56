// Paints the editor of a new processor at the design size and at double size and writes the
// pictures as PNG files into the given folder:
//     tevr-screenshots <folder>     (docs/ for the README)
#include "processor/PluginProcessor.h"

#include <iostream>

namespace
{
    bool writeScreenshot (TEVRAudioProcessor& processor, EditorSize size, const juce::File& file)
    {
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
    const bool ok = writeScreenshot (processor, {775, 500}, folder.getChildFile ("editor-775x500.png")) &&
                    writeScreenshot (processor, {1550, 1000}, folder.getChildFile ("editor-1550x1000.png"));

    if (!ok)
    {
        std::cerr << "tevr-screenshots: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
