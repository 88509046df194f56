#include "processor/FactoryPresets.h"

#include <iomanip>
#include <sstream>

namespace tevr
{

    namespace FactoryPresets
    {
        juce::StringArray getSettings (const Preset& preset)
        {
            juce::StringArray settings;

            for (size_t i = 0; i < numParameters; ++i)
            {
                // Nine significant digits give back the same float when read.
                std::ostringstream value;
                value << std::setprecision (9) << preset.values[i];
                settings.add (juce::String (ParameterIDs::all[i]) + "=" + value.str());
            }

            return settings;
        }
    } // namespace FactoryPresets
} // namespace tevr
