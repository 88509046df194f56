// Writes the factory presets in each plug-in format's own form, at build time:
//   tevr-presets vst3 FOLDER   one .vstpreset per preset, named after it, in FOLDER/<maker>/<plug-in>/
//                              as under ~/.vst3/presets (stale ones removed)
//   tevr-presets lv2 BUNDLE    presets.ttl into the built LV2 bundle, listed in its manifest,
//                              and the plug-in's and its ports' descriptions into its dsp.ttl
#include "tools/presets/Lv2Metadata.h"
#include "tools/presets/PresetState.h"
#include "tools/presets/Vst3PresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <set>
#include <stdexcept>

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

    void mendLv2Bundle (const juce::File& bundle)
    {
        const auto dsp = bundle.getChildFile ("dsp.ttl");
        const auto manifest = bundle.getChildFile ("manifest.ttl");

        if (!dsp.existsAsFile() || !manifest.existsAsFile())
            throw std::runtime_error (bundle.getFullPathName().toStdString() +
                                      " holds no dsp.ttl and manifest.ttl (run after JUCE's LV2 helper)");

        const auto mendedDsp = Lv2Metadata::withPluginFacts (dsp.loadFileAsString());

        std::vector<Lv2Metadata::PresetState> states;
        for (const auto& preset : FactoryPresets::all)
            states.push_back ({preset, createPresetState (preset)});

        const auto presets = Lv2Metadata::createPresetsTtl (states);
        const auto mendedManifest = Lv2Metadata::withFactoryPresets (manifest.loadFileAsString());

        // The manifest last: it is what points hosts at the presets.
        replaceFile (dsp, mendedDsp);
        replaceFile (bundle.getChildFile ("presets.ttl"), presets);
        replaceFile (manifest, mendedManifest);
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
            mendLv2Bundle (target);

        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "tevr-presets: " << error.what() << "\n";
        return 1;
    }
}
