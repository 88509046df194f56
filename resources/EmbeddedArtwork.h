#pragma once

#include "BinaryData.h"

namespace tevr
{

    // The two panel images under the names the panel uses. The PNG files are drawn by
    // tools/artwork (target tevr-artwork) and committed here.
    namespace EmbeddedArtwork
    {
        inline const char* const& logoPng = BinaryData::logo_png;
        inline constexpr int logoPngSize = BinaryData::logo_pngSize;

        inline const char* const& wordmarkPng = BinaryData::wordmark_png;
        inline constexpr int wordmarkPngSize = BinaryData::wordmark_pngSize;
    } // namespace EmbeddedArtwork
} // namespace tevr
