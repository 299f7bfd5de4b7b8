/*
 * Connects one pad's callbacks to the main/side control store, the edit history and the readout. A
 * gesture start opens the history action and the parameter gestures, value changes write to the
 * store, and the gesture end closes both. The start also decides the kind of gesture:
 * widthShiftScaling and the three stored start values tell the later moves whether to scale the
 * lanes or rejoin them. Scope 0 is the width, 1 the left lane and 2 the right lane throughout.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/LaneReadoutText.h"
#include "editor/WidthLaneScaling.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The WIDTH pad wired to width and its two lanes: a plain width edit rejoins
// the lanes (and the displayed lanes glide home), a lane edit overrides one
// lane, a Shift-drag of the width scales both lanes with it; each gesture is
// one edit-history step.

namespace
{
using jorv::qnt::clampedMainSideScope;
using jorv::qnt::mainSideWidthControl;
constexpr int widthCoreIndex = 5;
using jorv::qnt::ui::laneRejoinEase;
using jorv::qnt::ui::laneRejoinSettle;
using jorv::qnt::ui::laneTargetForWidth;
// Indexed by scope minus one, so left must stay first; scope 0 has no entry and is handled before
// each lookup.
constexpr const char* laneIds[] { "laneLeft", "laneRight" };

juce::String widthMotionId(int scope)
{
    const int s = clampedMainSideScope(scope);
    return s == 0 ? "width" : laneIds[s - 1];
}
} // namespace

void JorvQNTAudioProcessorEditor::configureWidthLanePad()
{
    // The callbacks below keep a reference to this member, not to a local object, so it stays
    // valid after this method returns.
    auto& pad = widthPad;
    pad.setName("WIDTH");
    pad.setTooltip("WIDTH pad / green WIDTH is simple linked stereo spread; blue L and yellow R override one tap lane; "
                   "normal green drag rejoins L/R to WIDTH; Shift-drag WIDTH scales active L/R offsets");
    pad.laneMode = true;
    pad.linkedEditRejoins = false;
    pad.shiftDragEnabled = true;
    pad.shiftClickWaitsForDrag = true;

    pad.shiftDragStartValues = [this]
    {
        const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
        return std::array<float, 2> { s.leftValues[mainSideWidthControl], s.rightValues[mainSideWidthControl] };
    };

    // Of the three start values, the outer two are the lanes; the middle one is not used. Moving
    // the width from 88 to 97.75 covers a quarter of the 39 left to 127, so a lane that began at 0
    // goes to 31.75. The value callback uses the same function, which keeps the pad's mapping and
    // the stored lanes in agreement.
    pad.shiftDragMapping = [](float w1, float w0, const std::array<float, 3>& start)
    {
        return std::array<float, 2> { jorv::qnt::ui::laneScaledWithWidth(w1, w0, start[0]),
                                      jorv::qnt::ui::laneScaledWithWidth(w1, w0, start[2]) };
    };

    pad.onModifierClick = [this, &pad](int scope, const juce::ModifierKeys& mods)
    {
        return padMotionModifierClick(widthMotionId(scope), pad, mods);
    };

    pad.onShiftClick = [this](int)
    {
        showReadoutMessage("WIDTH SHIFT-CLICK OFF / SHIFT-DRAG SCALES LANES", false);
    };

    pad.onSideDoubleClick = [this](int scope)
    {
        const int s = clampedMainSideScope(scope);
        // The width itself has no override to drop, so a double click there is reported as not
        // handled.
        if (s == 0)
            return false;
        programmedMorphCorner = -1;
        // The history action is prepared before the store changes and committed after it, so the
        // rejoin becomes one step.
        connection.getEditorHistory().prepareEditorHistoryAction();
        connection.getMainSideControlStore().rejoinWidthLaneFromEditor(s);
        connection.getEditorHistory().commitEditorHistoryAction(s == 1 ? "L rejoin width" : "R rejoin width");
        // Taken after the rejoin, so the readout shows the lane's new value and not the override
        // just removed.
        const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
        showReadoutMessage(jorv::qnt::ui::laneReadoutText(s - 1, s == 1 ? snapshot.leftValues[mainSideWidthControl]
                                                                        : snapshot.rightValues[mainSideWidthControl]),
                           false);
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
        refreshTapOverviewFromProcessor();
        repaint();
        return true;
    };

    pad.onGestureStart = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        coreGestureActive = true;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        gestureParameters.clear();
        widthShiftScaling = false;
        // Stops a glide left by an earlier gesture, so its old lane positions do not carry over
        // into this one.
        laneRejoinGlide = {};

        if (s != 0)
            beginCoreGestureOnce(laneIds[s - 1]);
        else
        {
            beginCoreGestureOnce("width");
            const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
            if (pad.isShiftDragging())
            {
                // Each later move is computed from these fixed values and not from the previous
                // move. Errors therefore do not add up, and dragging back to the starting width
                // gives the starting lanes again.
                widthShiftStartWidth = snapshot.sharedValues[mainSideWidthControl];
                widthShiftStartLaneLeft = snapshot.leftValues[mainSideWidthControl];
                widthShiftStartLaneRight = snapshot.rightValues[mainSideWidthControl];
                widthShiftScaling = true;
                // Scaling writes both lanes whether or not they are overridden, so both need an
                // open gesture. A plain width edit, below, opens just the overridden lanes, the
                // ones the rejoin will change.
                beginCoreGestureOnce(laneIds[0]);
                beginCoreGestureOnce(laneIds[1]);
            }
            else
            {
                if (snapshot.leftActive[mainSideWidthControl])
                    beginCoreGestureOnce(laneIds[0]);
                if (snapshot.rightActive[mainSideWidthControl])
                    beginCoreGestureOnce(laneIds[1]);
            }
        }
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), true);
    };

    pad.onValueChange = [this](int scope, float value, bool shiftMove)
    {
        // While the pads are being synchronised from the stored values, a change is not a user's
        // edit and must not be written back.
        if (syncingSidePads)
            return;
        const int s = clampedMainSideScope(scope);
        if (s != 0)
            connection.getMainSideControlStore().setMainSideControlValueForScope(mainSideWidthControl, s, value, false);
        else
        {
            // The width is also written to the morph corner being programmed; lane edits are not.
            writeActiveMorphCornerCoreValue(widthCoreIndex, value);
            // Both conditions are needed: the start values are captured only when the gesture
            // began as a Shift-drag. Any other width move drops the overrides.
            if (shiftMove && widthShiftScaling)
                connection.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(
                    value, jorv::qnt::ui::laneScaledWithWidth(value, widthShiftStartWidth, widthShiftStartLaneLeft),
                    jorv::qnt::ui::laneScaledWithWidth(value, widthShiftStartWidth, widthShiftStartLaneRight));
            else
                clearWidthLaneOverridesForNormalEditorGesture(value, false);
        }
        showMainSidePadReadout(mainSideWidthControl, s, value, coreGestureActive);
        updateCoreControlLabels();
        refreshTapOverviewFromProcessor();
    };

    pad.onGestureEnd = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        endCoreGestureParameters();
        // Copied before the flag is cleared, because the history step's name below still depends
        // on it.
        const bool scaled = widthShiftScaling;
        if (scaled)
        {
            widthShiftScaling = false;
            connection.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();
        }
        coreGestureActive = false;
        commitActiveMorphCornerProgramEdit();
        connection.getEditorHistory().commitEditorHistoryAction(scaled ? "Scale lanes with width"
                                                        : (s == 0 ? "Edit width" : (s == 1 ? "Edit lane L" : "Edit lane R")));
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), false);
        releaseReadoutAfter(700.0);
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
        refreshTapOverviewFromProcessor();
    };

    pad.onHover = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), false);
        updateCoreControlLabels();
    };

    pad.onLabelsChanged = [this]
    {
        releaseReadoutAfter(360.0);
        updateCoreControlLabels();
    };

    pad.onPopupMenu = [this](int scope, juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(chorusDestinationForMainSideScope(mainSideWidthControl, scope), anchor);
    };

    pad.setWantsKeyboardFocus(true);
    pad.addMouseListener(this, false);
    pad.setVisible(true);
}

void JorvQNTAudioProcessorEditor::clearWidthLaneOverridesForNormalEditorGesture(float width, bool withGesture)
{
    // Read before the rejoin below, which gives up the overrides; afterwards the positions the
    // glide should start from could no longer be read here.
    const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
    const bool leftActive = snapshot.leftActive[mainSideWidthControl], rightActive = snapshot.rightActive[mainSideWidthControl];
    if (laneRejoinGlide.active || leftActive || rightActive)
    {
        const float target = laneTargetForWidth(width);
        // An overridden lane starts its glide from its stored value, provided it is further than
        // laneRejoinSettle from the target. With no override left but a glide still running, the
        // positions reached so far are kept and only the target follows the width.
        if (leftActive || rightActive)
        {
            laneRejoinGlide.left = snapshot.leftValues[mainSideWidthControl];
            laneRejoinGlide.right = snapshot.rightValues[mainSideWidthControl];
            laneRejoinGlide.leftOn = leftActive && std::abs(laneRejoinGlide.left - target) > laneRejoinSettle;
            laneRejoinGlide.rightOn = rightActive && std::abs(laneRejoinGlide.right - target) > laneRejoinSettle;
            laneRejoinGlide.active = laneRejoinGlide.leftOn || laneRejoinGlide.rightOn;
        }
        if (laneRejoinGlide.active)
        {
            // Covers 0.42 of the remaining distance. At width 88 the target is 19.5, so a lane at
            // 63.5 moves 18.48 and is shown at 45.02 after this step.
            if (laneRejoinGlide.leftOn)
                laneRejoinGlide.left += (target - laneRejoinGlide.left) * laneRejoinEase;
            if (laneRejoinGlide.rightOn)
                laneRejoinGlide.right += (target - laneRejoinGlide.right) * laneRejoinEase;
        }
    }

    // The store takes the rejoin at once; the glide values above do not enter this call.
    connection.getMainSideControlStore().rejoinWidthLanesToWidthFromEditor(width, withGesture);

    refreshMainSidePadsFromProcessor();
    updateCoreTooltips();
    updateCoreControlLabels();
    refreshTapOverviewFromProcessor();
}
