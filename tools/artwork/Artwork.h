#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tevr
{

    // The two panel images, drawn from paths only.
    namespace Artwork
    {
        juce::Image drawEmblem();   // 70 by 70
        juce::Image drawWordmark(); // 773 by 412
    }                               // namespace Artwork
} // namespace tevr
