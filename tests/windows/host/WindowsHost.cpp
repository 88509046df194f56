// The Windows side of the wine tests: loads the VST3 as a Windows host does and writes what it
// finds to files. Paths come as Windows paths (wine maps the Linux root to Z:).
//   tevr_windows_host report <inner .vst3 DLL> <folder> <Linux report folder>
//     (its input.raw is the test input to process, its state.bin the state to restore)
//   tevr_windows_host installed <file>
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/HostReport.h"

using namespace tevr;

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                            const juce::PluginDescription& description)
    {
        juce::String error;
        return format.createInstanceFromDescription (description, HostTestSignal::sampleRate, HostTestSignal::blockSize,
                                                     error);
    }

    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "tevr_windows_host: %s\n", message.toRawUTF8());
        return 1;
    }

    int report (const juce::String& pluginFile, const juce::File& folder, const juce::File& linuxFolder)
    {
        juce::MemoryBlock inputData;
        if (!linuxFolder.getChildFile ("input.raw").loadFileAsData (inputData))
            return fail ("cannot read the test input in " + linuxFolder.getFullPathName());
        const auto* first = static_cast<const float*> (inputData.getData());
        const HostReport::Input samples (first, first + inputData.getSize() / sizeof (float));

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, pluginFile);

        if (types.isEmpty())
            return fail (pluginFile + ": no plug-in found");

        const HostReport::Instantiate fresh = [&] { return instantiate (format, *types[0]); };
        auto error = HostReport::write (*types[0], fresh, samples, folder);
        if (error.isEmpty())
            error = HostReport::restore (fresh, linuxFolder.getChildFile ("state.bin"), folder);
        return error.isEmpty() ? 0 : fail (error);
    }

    // A VST3 preset file's state goes through the host's preset call; the parameters it leaves
    // tell whether it loaded.
    bool loadPreset (juce::AudioPluginInstance& plugin, const juce::File& file)
    {
        struct Loader : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
            juce::MemoryBlock data;
            bool loaded = false;
        } loader;

        if (!file.loadFileAsData (loader.data))
            return false;
        plugin.getExtensions (loader);
        return loader.loaded;
    }

    // What a Windows host finds after an install: the plug-in in the standard folders it scans,
    // and the preset files in the standard VST3 preset folders, each loaded into the plug-in.
    int installed (const juce::File& output)
    {
        juce::VST3PluginFormat format;
        juce::StringArray lines;
        const auto locations = format.getDefaultLocationsToSearch();
        lines.add ("searched: " + locations.toString());

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        for (const auto& file : format.searchPathsForPlugins (locations, true, false))
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, file);
            for (auto* type : types)
            {
                lines.add ("plug-in: " + type->name + " | " + type->manufacturerName + " | " + type->version + " | " +
                           file);
                if (plugin == nullptr)
                    plugin = instantiate (format, *type);
            }
        }

        if (plugin == nullptr)
            lines.add ("loaded: none");
        else
            lines.add ("loaded: " + plugin->getName());

        // The VST3 preset folders: the user's own, then the one for all users.
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        const juce::File programData (juce::SystemStats::getEnvironmentVariable ("PROGRAMDATA", {}));
        const juce::String subfolder = "VST3 Presets\\OMBRIVEL [audio]\\TEV-R v1.1";

        for (const auto& folder : {documents.getChildFile (subfolder), programData.getChildFile (subfolder)})
        {
            auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
            files.sort();
            for (const auto& file : files)
            {
                juce::String result = "not loaded";
                if (plugin != nullptr && loadPreset (*plugin, file))
                {
                    result = "loaded:";
                    for (auto* p : plugin->getParameters())
                        result << " " << p->getCurrentValueAsText();
                }
                lines.add ("preset: " + file.getFullPathName() + " | " + result);
            }
        }

        plugin.reset();
        return output.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n")
                   ? 0
                   : fail ("cannot write " + output.getFullPathName());
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 4 && args[0] == "report")
        return report (args[1], juce::File (args[2]), juce::File (args[3]));
    if (args.size() == 2 && args[0] == "installed")
        return installed (juce::File (args[1]));

    std::fprintf (stderr, "usage: tevr_windows_host report PLUGIN FOLDER LINUX-FOLDER | installed FILE\n");
    return 2;
}
