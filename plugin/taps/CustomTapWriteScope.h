#pragma once

#include "plugin/taps/CustomTapMap.h"

// The frame every writer of the custom tap map works in: the state lock is held
// and the writing flag set for the whole edit, so the tree listener does not
// reload members that are already current while the "CustomTapMap" subtree is
// written. Scopes nest (the lock is recursive and the previous flag is put
// back); the flag is restored and the lock released even if a tree write throws.
class jorv::qnt::CustomTapMap::WriteScope
{
public:
    explicit WriteScope(const Context& context)
        : lock(context.stateLock), flag(context.writingGuard), previousWriting(context.writingGuard)
    {
        flag = true;
    }

    ~WriteScope() { flag = previousWriting; }

    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    const juce::ScopedLock lock;
    bool& flag;
    const bool previousWriting;
};
