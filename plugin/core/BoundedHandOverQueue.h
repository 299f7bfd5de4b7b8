#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace jorv::qnt
{
// A fixed ring of at most Capacity items handed from one producer thread to
// one consumer at a time, oldest first, without a lock and without
// allocating. push refuses an item while the ring is full (the caller decides
// what a refused item means); pop hands back the oldest item and leaves a
// default item in its slot, so what the item holds is let go at once.
template <typename T, std::size_t Capacity>
class BoundedHandOverQueue
{
    static_assert(Capacity > 0, "a queue holds at least one item");

public:
    static constexpr std::size_t capacity = Capacity;

    // Producer side.
    bool push(const T& item)
    {
        const auto tail = written.load(std::memory_order_relaxed);
        if (tail - taken.load(std::memory_order_acquire) >= Capacity)
            return false;
        slots[tail % Capacity] = item;
        written.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool pop(T& item)
    {
        const auto head = taken.load(std::memory_order_relaxed);
        if (head == written.load(std::memory_order_acquire))
            return false;
        auto& slot = slots[head % Capacity];
        item = std::move(slot);
        slot = T {};
        taken.store(head + 1, std::memory_order_release);
        return true;
    }

    // Either side; a moment's view while the other side works.
    bool empty() const noexcept { return size() == 0; }
    std::size_t size() const noexcept
    {
        const auto head = taken.load(std::memory_order_acquire);
        return written.load(std::memory_order_acquire) - head;
    }

private:
    std::array<T, Capacity> slots {};
    std::atomic<std::size_t> written { 0 }; // items ever pushed
    std::atomic<std::size_t> taken { 0 };   // items ever popped
};
} // namespace jorv::qnt
