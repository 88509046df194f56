// Paints the editor of a new processor at the design size and at double size and writes the
// pictures as PNG files into the given folder:
//     tevr-screenshots <folder>                                 editor-<w>x<h>.png (docs/, the README)
//     tevr-screenshots --vst3-snapshots <folder> <class ID>     <class ID>_snapshot.png and
//                                                               <class ID>_snapshot_2.0x.png, the
//                                                               pictures VST3 hosts show in their browsers
#include "plugin/ProcessorWithEditor.h"

#include <iostream>

using namespace tevr;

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

    juce::String sizeName (EditorSize size) { return juce::String (size.width) + "x" + juce::String (size.height); }
} // namespace

int main (int argc, char* argv[])
{
    const bool snapshots = argc == 4 && juce::String (argv[1]) == "--vst3-snapshots";

    if (argc != 2 && !snapshots)
    {
        std::cerr << "usage: tevr-screenshots <output folder>\n"
                     "       tevr-screenshots --vst3-snapshots <output folder> <VST3 class ID>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[snapshots ? 2 : 1]));
    folder.createDirectory();

    // The window scales as one picture, so the double-size editor is the 2x snapshot.
    const EditorSize design;
    const EditorSize doubled{2 * design.width, 2 * design.height};
    const auto name = [&] (EditorSize size)
    {
        if (!snapshots)
            return "editor-" + sizeName (size) + ".png";

        return juce::String (argv[3]) + (size.width == design.width ? "_snapshot.png" : "_snapshot_2.0x.png");
    };

    ProcessorWithEditor processor;
    const bool ok = writeScreenshot (processor, design, folder.getChildFile (name (design))) &&
                    writeScreenshot (processor, doubled, folder.getChildFile (name (doubled)));

    if (!ok)
    {
        std::cerr << "tevr-screenshots: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
