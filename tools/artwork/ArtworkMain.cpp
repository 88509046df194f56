// Draws the two panel images and writes them as PNG files into the given folder:
//     tevr-artwork <folder> [preview folder]
// <folder> is the project's resources/ folder to regenerate them. The optional previews show
// both images on the panel's black, the emblem enlarged, for looking at them.
#include "tools/artwork/Artwork.h"

#include <iostream>

using namespace tevr;

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (!stream.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, stream);
    }

    juce::Image onBlack (const juce::Image& image, int scale)
    {
        juce::Image preview (juce::Image::RGB, image.getWidth() * scale, image.getHeight() * scale, true);
        juce::Graphics g (preview);
        g.fillAll (juce::Colours::black);
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) scale));
        return preview;
    }
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: tevr-artwork <output folder> [preview folder]\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const auto emblem = Artwork::drawEmblem();
    const auto wordmark = Artwork::drawWordmark();

    bool ok = writePng (emblem, folder.getChildFile ("logo.png")) &&
              writePng (wordmark, folder.getChildFile ("wordmark.png"));

    if (ok && argc == 3)
    {
        const juce::File previews (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        previews.createDirectory();
        ok = writePng (onBlack (emblem, 6), previews.getChildFile ("logo-preview.png")) &&
             writePng (onBlack (wordmark, 1), previews.getChildFile ("wordmark-preview.png"));
    }

    if (!ok)
    {
        std::cerr << "tevr-artwork: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
