#pragma once

// Counts the window-property reads JUCE sends the X server while one of these
// lives. Such a read is a synchronous round trip; asking whether a component
// is showing makes one (is its window minimised?), so a count that stays at
// zero shows that code did not ask. Message thread only; one at a time.
namespace jorv::qnt::test
{
class ScopedWindowPropertyReadCounter
{
public:
    ScopedWindowPropertyReadCounter();
    ~ScopedWindowPropertyReadCounter();

    int count() const;
    void reset();

    ScopedWindowPropertyReadCounter(const ScopedWindowPropertyReadCounter&) = delete;
    ScopedWindowPropertyReadCounter& operator=(const ScopedWindowPropertyReadCounter&) = delete;
};
} // namespace jorv::qnt::test
