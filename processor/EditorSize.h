#pragma once

#include <atomic>

namespace tevr
{

    // The editor window size as last sized. Stored as one atomic pair so that a state save on the
    // host's thread never combines a width and a height from different moments.
    struct EditorSize
    {
        // The panel's design size: all editor geometry is given in these units, and a new instance
        // opens at it.
        static constexpr int designWidth = 775;
        static constexpr int designHeight = 500;

        int width = designWidth;
        int height = designHeight;
    };

    class AtomicEditorSize
    {
    public:
        EditorSize load() const noexcept { return size.load(); }
        void store (EditorSize newSize) noexcept { size.store (newSize); }

    private:
        std::atomic<EditorSize> size{EditorSize{}};
        static_assert (std::atomic<EditorSize>::is_always_lock_free);
    };
} // namespace tevr
