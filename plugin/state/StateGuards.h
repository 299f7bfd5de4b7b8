#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace jorv::qnt
{
class StateStore;

// The state store's lock and the writers' guards, which the models that write
// the tree (tap map, main/side store, morph corners, motion recorder) take by
// reference. StateStore.h says who holds each and when.
struct StateGuards
{
    juce::CriticalSection stateLock;
    // Raised by a writer while it changes its own subtree, so the tree
    // listener does not load the change back half-written. Message thread.
    bool writingCustomTapState = false;
    bool writingMainSideState = false;
    bool writingMorphState = false;
    // Raised by restores and by writers that set parameters: no motion is
    // recorded meanwhile. Read by the parameter listener on any thread.
    std::atomic<bool> motionSuppressRecording { false };
};

// The guards of a store, for code that holds the store without its header.
StateGuards& guardsOf(StateStore& store) noexcept;
} // namespace jorv::qnt
