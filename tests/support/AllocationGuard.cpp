/*
 * Replaces the global allocation operators with versions built on malloc that count calls while a
 * guard is alive. Every operator forwards to a few helpers, which note the call in thread-local
 * counters before they touch the heap. A guard arms the counting, remembers the counters at its
 * start and reports the difference. Since that state belongs to one thread, a guard sees only its
 * own thread's calls and must be queried there.
 */
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals with constant initialisation: safe to touch from inside
// operator new at any point of a thread's life.
thread_local bool guardArmed = false;
// Never reset, only increased, so that nested guards can each subtract their own starting value.
thread_local std::size_t allocationCount = 0;
thread_local std::size_t deallocationCount = 0;

void noteAllocation() noexcept
{
    if (guardArmed)
        ++allocationCount;
}

// Deleting a null pointer frees nothing and is not counted.
void noteDeallocation(void* pointer) noexcept
{
    if (guardArmed && pointer != nullptr)
        ++deallocationCount;
}

void* allocate(std::size_t size) noexcept
{
    noteAllocation();
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    auto align = static_cast<std::size_t>(alignment);
    // posix_memalign rejects alignments below the size of a pointer: with 8-byte pointers, a
    // request for 4 is raised to 8.
    if (align < sizeof(void*))
        align = sizeof(void*);
    void* pointer = nullptr;
    if (posix_memalign(&pointer, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return pointer;
}

// free accepts memory from both malloc and posix_memalign, so every form of delete can end here
// and ignore its size and alignment.
void release(void* pointer) noexcept
{
    noteDeallocation(pointer);
    std::free(pointer);
}

void* allocateOrThrow(std::size_t size)
{
    if (void* pointer = allocate(size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    if (void* pointer = allocateAligned(size, alignment))
        return pointer;
    throw std::bad_alloc();
}
} // namespace

namespace jorv::qnt::test
{
// With 2 allocations before an inner guard and 1 inside it, the inner guard reports 1 and the
// outer 3.
ScopedAllocationGuard::ScopedAllocationGuard() noexcept
    : wasArmed(guardArmed), allocationsAtStart(allocationCount), deallocationsAtStart(deallocationCount)
{
    guardArmed = true;
}

// Puts back the earlier state instead of plain false, so an outer guard goes on counting.
ScopedAllocationGuard::~ScopedAllocationGuard() { guardArmed = wasArmed; }

std::size_t ScopedAllocationGuard::allocations() const noexcept { return allocationCount - allocationsAtStart; }
std::size_t ScopedAllocationGuard::deallocations() const noexcept { return deallocationCount - deallocationsAtStart; }
} // namespace jorv::qnt::test

//==============================================================================
// The replaced global allocation functions.

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
// The nothrow forms skip the throwing helper and pass a null result to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAligned(size, alignment); }

void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { release(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { release(pointer); }
