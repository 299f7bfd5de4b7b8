#pragma once

#include "plugin/core/ParameterPointers.h"
#include "plugin/engine/MainSideControlSnapshot.h"
#include "plugin/engine/PerSideValues.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>

namespace jorv::qnt
{
// The main/side store: delay, depth, speed, feedback and width (controls
// 0..4) as each side holds them (scope, value, virtual value, active flag),
// the seven root properties per control that store them, and the editor's
// width-lane drag with its published record.
//
// Threads: the writers, the loader and the drag run on the message thread
// (a host restoring state off it is ordered by the state lock). Every field
// is an atomic, so the audio thread and other readers read without a lock
// and without a data race; a read that mixes two writes lasts at most one
// block. The drag's record is version-counted (PerSideValues.h): one writer,
// wait-free readers.
//
// Guards: root-property writes hold the plug-in's state lock and raise its
// "writing the main/side store" flag, so the tree listener does not reload
// what was just written; the shared value's writes that only make the sides
// follow raise the motion recorder's quiet flag.
class MainSideControlStore
{
public:
    // What the store needs of the plug-in around it; every reference outlives it.
    struct Context
    {
        juce::ValueTree& stateRoot;
        juce::UndoManager& undoManager;
        juce::CriticalSection& stateLock;
        bool& writingGuard;
        std::atomic<bool>& motionSuppressRecording;
        const RawParameterPointers& parameters;
        // Sets a host parameter from a plain value, with or without a host gesture.
        std::function<void(const char* parameterId, float plainValue, bool withGesture)> setParameterPlainValue;
    };

    // One control as filed, before the parameters and the drag merge into it.
    struct StoredControl
    {
        int scope;
        float left, right, leftVirtual, rightVirtual;
        bool leftActive, rightActive;
    };

    explicit MainSideControlStore(Context context);

    //==========================================================================
    // Readers, any thread, no lock.
    // Parameters, the store and the drag merged into what the two sides play.
    MainSideControlSnapshot getMainSideControlSnapshot() const;
    // A side of delay to feedback is overridden when its enable switch is on
    // (the stored flag when the switch reads non-finite); a width lane when
    // its stored flag is set. The drag is not counted here.
    bool isMainSideControlActive(int control, int side) const noexcept;
    float storedSideValue(int control, int side) const noexcept;
    StoredControl getStoredControl(int control) const noexcept;
    WidthLaneGestureSnapshot readWidthLaneEditorGestureSnapshot() const noexcept { return widthLaneGesture.read(); }
    bool isWidthLaneGestureActive() const noexcept { return readWidthLaneEditorGestureSnapshot().active; }
    // The sides that play their own value, as the audio thread's merge reads
    // them once per block: bit side * 5 + control, a running drag counting
    // for both width lanes.
    static constexpr unsigned overrideBit(int side, int control) noexcept
    {
        return 1u << (side * numMainSideControls + control);
    }
    unsigned readSideOverrides() const noexcept;

    //==========================================================================
    // Loaders (constructor and restores): missing root properties added with
    // neutral values, and the store read from the root and the parameters.
    void initialiseMainSideControlState();
    void loadMainSideControlsFromState();

    // Writers, message thread: a control set for a scope (0 linked, 1 left,
    // 2 right), or returned to linked.
    void setMainSideControlValueForScope(int control, int scope, float value, bool withGesture);
    void clearMainSideControlOverrides(int control, bool withGesture);
    // A Shift-move of a control's shared value that carries its active sides
    // along: the scope returns to linked, the shared value is set, and each
    // side active in the starting point takes its new virtual value (kept in
    // -127..254; the side plays it clamped to 0..127). No host gestures.
    void moveMainSideControlWithSides(int control, float linked, float leftVirtual, float rightVirtual,
                                      bool leftActive, bool rightActive);
    // One side as recorded motion put it back (side 0 left, 1 right); the
    // caller writes the properties once for all it restored.
    void fileRecordedSide(int control, int side, int scope, float value, float virtualValue, bool active) noexcept;
    // Writes one control's seven root properties from the store (the drag
    // wins for width). Callers hold the state lock and raise the writing flag.
    void storeMainSideControlToState(int control);

    //==========================================================================
    // The editor's width-lane drag (WidthLaneGesture.cpp): each step of a drag
    // that scales the lanes with the width, and its end. The editor's
    // destructor calls endWidthLaneGestureOfClosingEditor, which ends a drag
    // the editor could not finish and does nothing otherwise.
    void setWidthAndLaneChoreographyFromEditor(float width, float laneLeft, float laneRight);
    void endWidthLaneChoreographyGestureFromEditor();
    void endWidthLaneGestureOfClosingEditor();
    // One width lane (side 1 left, 2 right) back to following the width: the
    // lane centred and inactive, its parameter written with a host gesture.
    void rejoinWidthLaneFromEditor(int side);
    // The editor's plain width edit: the width set (88 when lost, clamped to
    // 0..127) and both lanes rejoined to it, centred and inactive, the record
    // published inactive with them; the lane writes are not recorded as motion.
    void rejoinWidthLanesToWidthFromEditor(float width, bool withGesture);
    // A whole-state restore ends a running drag without filing it.
    void abandonWidthLaneGesture() noexcept;

private:
    // The locked, guarded write of one control's properties.
    void storeMainSideControlUnderStateLock(int control);
    // Sets one control's store: the scope, both sides' values (the virtual
    // values equal to them) and both active flags.
    void fileMainSideControl(int control, int scope, float left, float right, bool leftActive, bool rightActive) noexcept;

    Context context;
    std::array<std::atomic<int>, numMainSideControls> mainSideScope {};
    std::array<std::atomic<float>, numMainSideControls> mainSideLeftValue {}, mainSideRightValue {};
    std::array<std::atomic<float>, numMainSideControls> mainSideLeftVirtualValue {}, mainSideRightVirtualValue {};
    std::array<std::atomic<bool>, numMainSideControls> mainSideLeftActive {}, mainSideRightActive {};
    WidthLaneGestureRecord widthLaneGesture;
};
} // namespace jorv::qnt
