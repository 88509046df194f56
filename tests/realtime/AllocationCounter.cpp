/*
 * Replaces the C allocator and the global operator new and delete for the whole program, so that a
 * test can count the heap calls of a stretch of code. Each replacement notes the call and then
 * forwards to glibc. A call counts only while a ScopedCounting lives on the calling thread; other
 * threads, including those started inside the scope, stay uncounted unless they open their own.
 * The totals are shared by all threads and keep growing until clear(), so a measurement clears
 * first, opens the scope, runs the code and reads get().
 */
#include "tests/realtime/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

using namespace tevr;

// glibc's own entry points, so that the replacements below can forward without recursing.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    // Plain thread-local in the executable: reading it never allocates, even inside malloc.
    thread_local bool counting = false;

    // Atomic because several threads may count at once. Relaxed increments are enough, since the
    // totals order no other data.
    std::atomic<std::size_t> allocations{0};
    std::atomic<std::size_t> releases{0};

    void noteAllocation() noexcept
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    // Releasing null frees nothing, so it does not count.
    void noteRelease (void* pointer) noexcept
    {
        if (counting && pointer != nullptr)
            releases.fetch_add (1, std::memory_order_relaxed);
    }

    void* allocate (std::size_t size)
    {
        // Noted before the attempt, so a request that fails counts too.
        noteAllocation();

        // operator new must return a non-null pointer even for size 0, while malloc (0) may return
        // null, which would look like failure here. Hence one byte is requested.
        if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        // glibc lets memalign blocks go back through the ordinary free, which is why the aligned
        // deletes can share release().
        if (auto* pointer = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return pointer;

        throw std::bad_alloc();
    }

    void release (void* pointer) noexcept
    {
        noteRelease (pointer);
        __libc_free (pointer);
    }
} // namespace

namespace tevr::AllocationCounter
{
    // The switch is a flag, not a depth: when scopes nest on a thread, the end of the inner one
    // stops counting for the outer one as well. Other threads' flags are untouched.
    ScopedCounting::ScopedCounting() noexcept { counting = true; }
    ScopedCounting::~ScopedCounting() noexcept { counting = false; }

    // Two separate loads, so the pair is consistent only while no other thread is counting.
    Counts get() noexcept { return {allocations.load(), releases.load()}; }

    void clear() noexcept
    {
        allocations = 0;
        releases = 0;
    }
} // namespace tevr::AllocationCounter

// JUCE's HeapBlock (audio buffers, arrays) goes through malloc rather than operator new, so the
// C allocator is replaced as well.
extern "C"
{
    // operator new calls glibc directly instead of this function, so one new counts once, not
    // twice. Size 0 and a null result pass through unchanged.
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }
    void* realloc (void* pointer, std::size_t size)
    {
        // Counts as one allocation and no release, whether the block moves or is resized in place.
        noteAllocation();
        return __libc_realloc (pointer, size);
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }
    void free (void* pointer) { release (pointer); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();

        if (auto* pointer = __libc_memalign (alignment, size))
        {
            *result = pointer;
            return 0;
        }

        // Failure is reported by the return value, and *result keeps what it held.
        return ENOMEM;
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // allocate() reports failure by throwing. The exception must be turned into null here, because
    // letting it leave a noexcept function would end the program.
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAligned (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// All forms of delete end in release(): glibc finds the block from the pointer alone, so the size
// and alignment arguments are not needed.
void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release (pointer); }
