#pragma once

#include "plugin/core/ParameterPointers.h"
#include "plugin/core/PublishedRecord.h"
#include "plugin/modulation/MorphCornerSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

namespace jorv::qnt
{
struct BlockContext;
class CustomTapMap;

// The XY morph corners: four captures of the patch's 164 plain values, whether
// each holds a capture, their "MorphCapture" subtree in the state, and their
// hand-over to the audio thread.
//
// Threads: the message thread (and a host restoring state from another thread)
// calls the writers; the two arrays are guarded by the state lock (StateGuards),
// which every writer takes. Each writer publishes the arrays through a
// version-counted record (publishMorphCorners); the audio thread reads only
// that record, in copyMorphCornersForBlock, and never waits for it.
// The tree writes raise the state listener's guard flag, so the listener does
// not reload what this writer has just written.
class MorphCorners
{
public:
    MorphCorners(juce::AudioProcessorValueTreeState& state, juce::UndoManager& undoManager, juce::CriticalSection& stateLock,
                 bool& writingStateGuard, const RawParameterPointers& parameters, const CustomTapMap& tapMap);

    // The patch as it stands, as a capture; message thread.
    MorphCapture makeCurrentMorphCapture() const;
    // A randomised variation of `source` for the XY page's random action; one
    // seed always gives one capture. Pure, any thread.
    static MorphCapture makeRandomMorphCapture(const MorphCapture& source, juce::Random& random, float amount, bool skipSideOffsetGate);

    // Every corner holds the current patch, none captured.
    void initialiseMorphCorners();
    // The corners from the state tree (restores and direct tree edits).
    void loadMorphCapturesFromState();
    // Writes one corner's node of the subtree; leaves the arrays to the caller.
    void writeMorphCornerToState(int corner, const MorphCapture& values, bool captured);
    // A corner back to the current patch, uncaptured, as one undo step.
    void clearMorphCorner(int corner);
    // Files a corner the editor has just changed in the arrays: published and written captured.
    void commitMorphCornerCaptureState(int corner);
    // One value of a corner's capture from an editor edit, under the state
    // lock: the corner counts as captured from then on; file it with
    // commitMorphCornerCaptureState when the edit ends. A non-finite value is 0.
    void programMorphCornerValue(int corner, int slot, float value);
    // Hands the two arrays to the audio thread; called by every writer above.
    void publishMorphCorners();

    // The XY page's corner write (capture, random deal, reset): the corner's
    // values (non-finite as 0) and flag under the state lock, handed to the
    // audio thread as one publication, then its node of the subtree.
    void storeMorphCorner(int corner, const MorphCapture& values, bool captured);
    // The four corners and their flags as they stand, copied under the state
    // lock (a host may restore state on another thread meanwhile).
    MorphCornerSet copyMorphCorners() const;

    // Block start, audio thread: the corners the blend reads this block
    // (block.morphCorners) and block.morphCornersCopied.
    void copyMorphCornersForBlock(BlockContext& block) noexcept;

    // The arrays themselves, guarded by the state lock; the editor changes a
    // corner here and then calls commitMorphCornerCaptureState.
    std::array<MorphCapture, numMorphCorners> morphCornerValues {};
    std::array<bool, numMorphCorners> morphCornerCaptured {};

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::UndoManager& undoManager;
    juce::CriticalSection& stateLock;
    bool& writingMorphState;
    const RawParameterPointers& rawParameterPointers;
    const CustomTapMap& customTapMap;

    PublishedRecord<MorphCornerSet> publishedMorphCorners;
    MorphCornerSet audioMorphCorners;     // audio thread only
    std::uint32_t audioMorphCornersVersion = 0; // audio thread only

    JUCE_DECLARE_NON_COPYABLE(MorphCorners)
};
} // namespace jorv::qnt
