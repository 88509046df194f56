#pragma once

#include <cstddef>

namespace tevr
{

    // Counts heap allocations and releases made on the calling thread while a ScopedCounting
    // is alive. Other threads are never counted, so a test can allocate freely elsewhere.
    namespace AllocationCounter
    {
        struct Counts
        {
            std::size_t allocations = 0;
            std::size_t releases = 0;
        };

        class ScopedCounting
        {
        public:
            ScopedCounting() noexcept;
            ~ScopedCounting() noexcept;

            ScopedCounting (const ScopedCounting&) = delete;
            ScopedCounting& operator= (const ScopedCounting&) = delete;
        };

        Counts get() noexcept;
        void clear() noexcept;
    } // namespace AllocationCounter
} // namespace tevr
