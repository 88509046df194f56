#include "tools/presets/Vst3PresetFile.h"

// The preset-file code of the VST3 SDK that JUCE ships, compiled here in full as JUCE's own VST3
// wrapper compiles it: no other part of this program holds the SDK.
#include <juce_core/system/juce_CompilerWarnings.h>
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <stdexcept>

namespace tevr
{

    juce::MemoryBlock createVst3PresetFile (const juce::MemoryBlock& componentState)
    {
        using namespace Steinberg;

        // The class ID that JUCE's VST3 wrapper gives the plug-in's component (JuceVST3Component,
        // without VST2 replacement): hosts load a preset only into the class it names.
        const FUID componentClassId (0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

        auto stateCopy = componentState;
        IPtr<MemoryStream> component (new MemoryStream (stateCopy.getData(), (TSize) stateCopy.getSize()), false);
        IPtr<MemoryStream> file (new MemoryStream(), false);

        if (!Vst::PresetFile::savePreset (file, componentClassId, component))
            throw std::runtime_error ("the VST3 SDK could not write the preset");

        return {file->getData(), (size_t) file->getSize()};
    }
} // namespace tevr
