#pragma once

#include "../processor/EditorSize.h"

// The size a new editor opens at. The stored size comes from the host's saved state, which may
// be damaged: a width or height outside what a window can sensibly be (below the resize minimum,
// or beyond four times the design size) falls back to the design size instead of a degenerate
// or giant window. Every other size, even one off the panel's aspect ratio, comes back exactly.
namespace StoredEditorSize
{
    inline constexpr int minimumWidth = 500;
    inline constexpr int minimumHeight = 323;
    inline constexpr int maximumWidth = 4 * 775;
    inline constexpr int maximumHeight = 4 * 500;

    inline constexpr EditorSize sizeToOpenAt (EditorSize stored) noexcept
    {
        const bool usable = stored.width >= minimumWidth && stored.width <= maximumWidth &&
                            stored.height >= minimumHeight && stored.height <= maximumHeight;

        return usable ? stored : EditorSize{};
    }
} // namespace StoredEditorSize
