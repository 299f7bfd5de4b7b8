#pragma once

#include <cstddef>

// Counts heap allocations and frees made by the current thread while a guard
// is armed. The test executables replace the global operator new and delete
// (every variant) with counting versions; nothing is counted while no guard is
// armed, so other threads and the test's own set-up are never seen.
namespace jorv::qnt::test
{
class ScopedAllocationGuard
{
public:
    ScopedAllocationGuard() noexcept;
    ~ScopedAllocationGuard();

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

    ScopedAllocationGuard(const ScopedAllocationGuard&) = delete;
    ScopedAllocationGuard& operator=(const ScopedAllocationGuard&) = delete;

private:
    bool wasArmed;
    std::size_t allocationsAtStart;
    std::size_t deallocationsAtStart;
};
} // namespace jorv::qnt::test
