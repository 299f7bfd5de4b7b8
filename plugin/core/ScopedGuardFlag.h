#pragma once

#include <atomic>

namespace jorv::qnt
{
// Raises one of the state store's guard flags (writingCustomTapState,
// writingMainSideState, writingMorphState, motionSuppressRecording) for the
// life of a scope and then puts back the value it had before, rather than
// clearing it, so that a writer called from inside another writer's scope does
// not end the outer writer's guard early.
class ScopedGuardFlag
{
public:
    explicit ScopedGuardFlag(bool& flag) noexcept : plainFlag(&flag), previous(flag) { flag = true; }
    explicit ScopedGuardFlag(std::atomic<bool>& flag) noexcept : atomicFlag(&flag), previous(flag.exchange(true)) {}

    ~ScopedGuardFlag()
    {
        if (plainFlag != nullptr)
            *plainFlag = previous;
        else
            atomicFlag->store(previous);
    }

    ScopedGuardFlag(const ScopedGuardFlag&) = delete;
    ScopedGuardFlag& operator=(const ScopedGuardFlag&) = delete;

private:
    bool* plainFlag = nullptr;
    std::atomic<bool>* atomicFlag = nullptr;
    bool previous = false;
};
} // namespace jorv::qnt
