// The aarch64 side of the qemu tests: loads the aarch64 VST3 or LV2 as a host does and writes
// the same report as the native tests (HostReport.h), then restores the x86-64 build's state.
//   tevr_arm64_host vst3 <bundle> <folder> <native report folder>
//   tevr_arm64_host lv2 <bundle> <URI> <folder> <native report folder>
//     (the native folder's input.raw is the test input, its state.bin the state to restore)
#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/hosts/HostReport.h"

using namespace tevr;

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "tevr_arm64_host: %s\n", message.toRawUTF8());
        return 1;
    }

    int report (juce::AudioPluginFormat& format, const juce::String& fileOrId, const juce::File& folder,
                const juce::File& nativeFolder, const HostReport::Layouts& layouts)
    {
        juce::MemoryBlock inputData;
        if (!nativeFolder.getChildFile ("input.raw").loadFileAsData (inputData))
            return fail ("cannot read the test input in " + nativeFolder.getFullPathName());
        const auto* first = static_cast<const float*> (inputData.getData());
        const HostReport::Input samples (first, first + inputData.getSize() / sizeof (float));

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, fileOrId);
        if (types.isEmpty())
            return fail (fileOrId + ": no plug-in found");

        const HostReport::Instantiate fresh = [&]
        {
            juce::String error;
            return format.createInstanceFromDescription (*types[0], HostTestSignal::sampleRate,
                                                         HostTestSignal::blockSize, error);
        };

        auto error = HostReport::write (*types[0], fresh, samples, folder, layouts);
        if (error.isEmpty())
            error = HostReport::restore (fresh, nativeFolder.getChildFile ("state.bin"), folder);
        return error.isEmpty() ? 0 : fail (error);
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 4 && args[0] == "vst3")
    {
        juce::VST3PluginFormat format;
        return report (format, args[1], juce::File (args[2]), juce::File (args[3]), HostReport::layouts);
    }

    if (args.size() == 5 && args[0] == "lv2")
    {
        // JUCE's LV2 host finds a bundle by URI among the folders it has searched.
        juce::LV2PluginFormat format;
        const juce::File bundle (args[1]);
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true,
                                      false);
        return report (format, args[2], juce::File (args[3]), juce::File (args[4]), HostReport::stereoOnly);
    }

    std::fprintf (stderr, "usage: tevr_arm64_host vst3 BUNDLE FOLDER NATIVE-FOLDER | lv2 BUNDLE URI FOLDER "
                          "NATIVE-FOLDER\n");
    return 2;
}
