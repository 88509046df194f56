#pragma once

#include "processor/EditorSize.h"

namespace tevr
{

    // How large the editor window may be. The host resizes it at the panel's own proportions down to
    // the minimum. The stored size comes from the host's saved state, which may be damaged: a width
    // or height outside what a window can sensibly be (below the minimum, or beyond four times the
    // design size) falls back to the design size instead of a degenerate or giant window. Every other
    // size, even one off the aspect ratio, comes back exactly.
    namespace EditorSizeLimits
    {
        inline constexpr int minimumWidth = 500;
        inline constexpr int minimumHeight = 323;
        inline constexpr int maximumWidth = 4 * EditorSize::designWidth;
        inline constexpr int maximumHeight = 4 * EditorSize::designHeight;
        inline constexpr double aspectRatio = (double) EditorSize::designWidth / (double) EditorSize::designHeight;

        inline constexpr EditorSize sizeToOpenAt (EditorSize stored) noexcept
        {
            const bool usable = stored.width >= minimumWidth && stored.width <= maximumWidth &&
                                stored.height >= minimumHeight && stored.height <= maximumHeight;

            return usable ? stored : EditorSize{};
        }
    } // namespace EditorSizeLimits
} // namespace tevr
