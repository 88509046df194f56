// Writes the factory presets in each plug-in format's own form, and the LV2 bundle's description,
// at build time:
//   tevr-presets vst3 FOLDER   one .vstpreset per preset, named after it, in FOLDER/<maker>/<plug-in>/
//                              as under ~/.vst3/presets (stale ones removed)
//   tevr-presets lv2 BUNDLE    every Turtle file of the built LV2 bundle: the plug-in, its ports,
//                              its editor and its presets (any other .ttl removed)
#include "tools/presets/Lv2Metadata.h"
#include "tools/presets/PresetState.h"
#include "tools/presets/Vst3PresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <set>
#include <stdexcept>

using namespace tevr;

namespace
{
    void replaceFile (const juce::File& target, const juce::String& text)
    {
        if (!target.replaceWithText (text, false, false, "\n"))
            throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
    }

    void writeVst3Presets (const juce::File& base)
    {
        const auto folder = base.getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);

        if (!folder.createDirectory())
            throw std::runtime_error ("cannot create " + folder.getFullPathName().toStdString());

        std::set<juce::String> written;

        for (const auto& preset : FactoryPresets::all)
        {
            const auto target = folder.getChildFile (juce::String (preset.name) + ".vstpreset");

            const auto file = createVst3PresetFile (createPresetState (preset));

            if (!target.replaceWithData (file.getData(), file.getSize()))
                throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());

            written.insert (target.getFileName());
        }

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            if (written.count (file.getFileName()) == 0)
                file.deleteFile();
    }

    void writeLv2Bundle (const juce::File& bundle)
    {
        const auto binaries = bundle.findChildFiles (juce::File::findFiles, false, "*.so");

        if (binaries.size() != 1)
            throw std::runtime_error (bundle.getFullPathName().toStdString() +
                                      " is not an LV2 bundle with one plug-in binary (run after linking it)");

        const TEVRAudioProcessor processor;
        std::vector<Lv2Metadata::PresetState> states;
        for (const auto& preset : FactoryPresets::all)
            states.push_back ({preset, createPresetState (preset)});

        const auto files = Lv2Metadata::createBundle (binaries[0].getFileName(), processor, states);

        // Only these: no Turtle written by JUCE's LV2 helper, nor left from an earlier build, is kept.
        std::set<juce::String> names;
        for (const auto& file : files)
            names.insert (file.name);

        for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
            if (names.count (file.getFileName()) == 0 && !file.deleteFile())
                throw std::runtime_error ("cannot remove " + file.getFullPathName().toStdString());

        for (const auto& file : files)
            replaceFile (bundle.getChildFile (file.name), file.text);
    }
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 3 || (juce::String (argv[1]) != "vst3" && juce::String (argv[1]) != "lv2"))
    {
        std::cerr << "usage: tevr-presets vst3 FOLDER | tevr-presets lv2 BUNDLE\n";
        return 1;
    }

    try
    {
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

        if (juce::String (argv[1]) == "vst3")
            writeVst3Presets (target);
        else
            writeLv2Bundle (target);

        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "tevr-presets: " << error.what() << "\n";
        return 1;
    }
}
