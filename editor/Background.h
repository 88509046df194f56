#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tevr
{

    // The painted front panel, always drawn in its 775 by 500 design size; the editor scales it
    // together with the controls.
    class Background : public juce::Component
    {
    public:
        Background();
        ~Background() override;

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        juce::Image logoImage;
        juce::Image wordmarkImage;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Background)
    };
} // namespace tevr
