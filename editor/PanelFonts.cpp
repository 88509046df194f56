/*
 * Chooses the fixed-pitch typefaces for the panel's lettering and builds fonts from them. menlo()
 * takes its face from a name looked up once per process, while caption() uses JUCE's default
 * monospaced face at a fixed height of 15.
 */
#include "editor/PanelFonts.h"

namespace tevr
{

    namespace PanelFonts
    {
        juce::String menloTypefaceName()
        {
            // The static keeps the first answer, because listing the installed typefaces is slow.
            // A font installed later is not noticed until the process restarts.
            static const juce::String name = []
            {
                const auto installed = juce::Font::findAllTypefaceNames();

                // The order is the preference: the first installed name wins.
                for (auto* candidate : {"Menlo", "DejaVu Sans Mono", "Bitstream Vera Sans Mono", "Liberation Mono"})
                    if (installed.contains (candidate))
                        return juce::String (candidate);

                return juce::Font::getDefaultMonospacedFontName();
            }();

            return name;
        }

        juce::Font menlo (float height, int styleFlags, float extraKerning)
        {
            juce::Font font (menloTypefaceName(), height, styleFlags);
            font.setExtraKerningFactor (extraKerning);
            return font;
        }

        juce::Font caption (float extraKerning)
        {
            juce::Font font (juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::plain);
            font.setHorizontalScale (1.0f);
            font.setExtraKerningFactor (extraKerning);
            return font;
        }
    } // namespace PanelFonts
} // namespace tevr
