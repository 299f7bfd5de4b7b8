#pragma once

#include "plugin/core/JorvQNTProcessor.h"

// The frame every writer of the custom tap map works in: the state lock is held
// and `writingCustomTapState` set for the whole edit, so the tree listener does
// not reload members that are already current while the "CustomTapMap" subtree
// is written. Scopes nest (the lock is recursive and the previous flag is put
// back); the flag is restored and the lock released even if a tree write throws.
class JorvQNTAudioProcessor::CustomTapWriteScope
{
public:
    explicit CustomTapWriteScope(JorvQNTAudioProcessor& owner)
        : lock(owner.stateLock), processor(owner), previousWriting(owner.writingCustomTapState)
    {
        processor.writingCustomTapState = true;
    }

    ~CustomTapWriteScope() { processor.writingCustomTapState = previousWriting; }

    CustomTapWriteScope(const CustomTapWriteScope&) = delete;
    CustomTapWriteScope& operator=(const CustomTapWriteScope&) = delete;

private:
    const juce::ScopedLock lock;
    JorvQNTAudioProcessor& processor;
    const bool previousWriting;
};
