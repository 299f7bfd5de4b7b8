/*
 * Connects each side pad's callbacks to the parameters and to the store of per-side values. Scope
 * 0 is the linked pair, 1 the left side and 2 the right. A gesture runs from onGestureStart, which
 * prepares the history step and notes a baseline, through onValueChange, which opens host gestures
 * and writes, to onGestureEnd, which closes them and commits the step. The open parameters are
 * kept in gestureParameters, and the baselines in shiftDragBaselines, one per control. The readout
 * methods only turn the present state into text.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/LaneReadoutText.h"

#include "editor/RawParameterReads.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The DELAY, DEPTH, SPEED and FEEDBACK side pads wired to the processor's
// per-side controls: each pad gesture is one edit-history step with host
// change gestures opened on first need and all closed at its end, a Command
// press arms motion recording, and the readout follows the pad.

namespace
{
using namespace jorv::qnt;

int controlOf(int controlIndex) { return juce::jlimit(0, 4, controlIndex); }

// The core index of a per-side control: 0 delay, 1 depth, 2 speed, 4 feedback, 5 width.
int coreIndexOfControl(int controlIndex)
{
    // Core index 3 has no side pad, so the last two controls skip over it: 3 becomes 4 and 4
    // becomes 5.
    const int c = controlOf(controlIndex);
    return c <= 2 ? c : (c == 3 ? 4 : 5);
}

juce::String motionParameterIdForMainSideScope(int controlIndex, int scope)
{
    const auto c = (size_t) controlOf(controlIndex);
    switch (juce::jlimit(0, 2, scope))
    {
        case 1: return mainSideLeftParameterIds[c];
        case 2: return mainSideRightParameterIds[c];
        default: return mainSideControlParameterIds[c];
    }
}

float finiteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }
} // namespace

// Called on each value change of a drag, so the list is searched first and the host gets a single
// begin per parameter. A null or unknown id is ignored.
void JorvQNTAudioProcessorEditor::beginCoreGestureOnce(const char* parameterId)
{
    if (parameterId == nullptr)
        return;
    auto* parameter = connection.getValueTreeState().getParameter(parameterId);
    if (parameter == nullptr
        || std::find(gestureParameters.begin(), gestureParameters.end(), parameter) != gestureParameters.end())
        return;
    parameter->beginChangeGesture();
    gestureParameters.push_back(parameter);
}

// Ends each gesture that beginCoreGestureOnce opened, then empties the list so that none is ended
// twice and the next gesture can open them again.
void JorvQNTAudioProcessorEditor::endCoreGestureParameters()
{
    for (auto* parameter : gestureParameters)
        parameter->endChangeGesture();
    gestureParameters.clear();
}

// True tells the pad that the click was used up. That can come from the Command-Shift branch
// alone; a plain Command press arms recording and returns false, so the same press can go on to
// drag the value being recorded.
bool JorvQNTAudioProcessorEditor::padMotionModifierClick(const juce::String& id, juce::Component& pad,
                                                         const juce::ModifierKeys& mods)
{
    if (! mods.isLeftButtonDown() || mods.isPopupMenu() || id.isEmpty())
        return false;
    if (mods.isCommandDown() && mods.isShiftDown() && ! mods.isAltDown())
        return clearMotionTargetFromEditor(id, &pad);
    if (mods.isCommandDown())
    {
        if (! connection.getMotionRecorder().isMotionRecordArmed())
        {
            connection.getMotionRecorder().setMotionRecordArmed(true);
            updateMotionStatus();
        }
        // The baseline is primed before the drag changes the value, and just for ids that map to a
        // valid motion target.
        if (jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(id)))
            connection.getMotionRecorder().primeMotionRecordingBaseline(id);
    }
    return false;
}

void JorvQNTAudioProcessorEditor::openMainSideGestures(int control, int scope)
{
    // Host gestures open before a parameter's first write in the gesture: a
    // side step writes its side and enable, a linked step the shared value
    // and every active side it carries or rejoins.
    const auto c = (size_t) controlOf(control);
    if (scope == 1 || scope == 2)
    {
        beginCoreGestureOnce(scope == 1 ? mainSideLeftParameterIds[c] : mainSideRightParameterIds[c]);
        beginCoreGestureOnce(scope == 1 ? mainSideLeftActiveParameterIds[c] : mainSideRightActiveParameterIds[c]);
        return;
    }
    beginCoreGestureOnce(mainSideControlParameterIds[c]);
    // The active flags are read before onValueChange writes to the store, because a linked edit
    // clears the side overrides and the sides involved could no longer be told from the flags.
    const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
    if (s.leftActive[c])
    {
        beginCoreGestureOnce(mainSideLeftParameterIds[c]);
        beginCoreGestureOnce(mainSideLeftActiveParameterIds[c]);
    }
    if (s.rightActive[c])
    {
        beginCoreGestureOnce(mainSideRightParameterIds[c]);
        beginCoreGestureOnce(mainSideRightActiveParameterIds[c]);
    }
}

void JorvQNTAudioProcessorEditor::configureMainSidePad(CoreSidePad& pad, const juce::String& tooltip)
{
    const int control = controlOf(pad.controlIndex);
    const auto c = (size_t) control;
    pad.setName(mainSideControlParameterIds[c]);
    pad.setTooltip(tooltip);
    pad.linkedEditRejoins = true;
    pad.shiftDragEnabled = true;
    pad.setWantsKeyboardFocus(true);
    // The editor listens to the pad itself; false leaves out events from the pad's child
    // components.
    pad.addMouseListener(this, false);

    pad.onModifierClick = [this, &pad, control](int scope, const juce::ModifierKeys& mods)
    {
        return padMotionModifierClick(motionParameterIdForMainSideScope(control, scope), pad, mods);
    };

    pad.onGestureStart = [this, &pad, control, c](int scope)
    {
        coreGestureActive = true;
        programmedMorphCorner = -1;
        // The history is prepared before any value changes, so the step committed in onGestureEnd
        // spans the whole gesture.
        connection.getEditorHistory().prepareEditorHistoryAction();
        gestureParameters.clear();

        const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
        // The baseline freezes the shared value, both sides and their active flags at the start of
        // a linked gesture, ready for Shift being used during it.
        if (pad.gestureRunning && scope == 0 && pad.shiftDragEnabled)
            shiftDragBaselines[c] = { true, s.sharedValues[c], s.leftVirtualValues[c], s.rightVirtualValues[c],
                                      s.leftActive[c], s.rightActive[c] };
        showMainSidePadReadout(control, scope, pad.valueForScope(scope), true);
    };

    pad.onValueChange = [this, control, c](int scope, float value, bool shiftMove)
    {
        // While the pads are being synchronised their callbacks must not write, or a refresh from
        // the processor would come back as an edit.
        if (syncingSidePads)
            return;
        openMainSideGestures(control, scope);
        if (scope == 1 || scope == 2)
            connection.getMainSideControlStore().setMainSideControlValueForScope(control, scope, value, false);
        else if (! shiftMove)
        {
            if (std::isfinite(value))
                if (auto* parameter = connection.getValueTreeState().getParameter(mainSideControlParameterIds[c]))
                {
                    const float normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1(value));
                    // Differences up to 0.00001 of the normalised range are not sent, so a drag
                    // that stays in place doesn't notify the host again and again.
                    if (std::abs(normalised - parameter->getValue()) > 0.00001f)
                        parameter->setValueNotifyingHost(normalised);
                }
            // A linked drag without Shift ends the split: the shared value is written first, then
            // the overrides of both sides are cleared.
            connection.getMainSideControlStore().clearMainSideControlOverrides(control, false);
        }
        else
        {
            // A Shift move shifts both sides by the distance the linked value has moved since the
            // start. From 60 with sides at 50 and 80, a drag to 70 gives a delta of 10 and sides
            // at 60 and 90. Dragging back to 60 gives 50 and 80 again, since each move is measured
            // from the baseline and not from the last move.
            value = juce::jlimit(0.0f, 127.0f, finiteOrZero(value));
            const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
            auto start = shiftDragBaselines[c];
            // Without a stored baseline the current snapshot takes its place, so the delta is
            // counted from the present shared value.
            if (! start.valid)
                start = { true, s.sharedValues[c], s.leftVirtualValues[c], s.rightVirtualValues[c], s.leftActive[c],
                          s.rightActive[c] };
            const float delta = value - start.linked;
            float left = start.leftVirtual + delta, right = start.rightVirtual + delta;
            // A side that comes out as NaN or infinity falls back to its present value, and to 0
            // if that isn't finite either.
            if (! std::isfinite(left))
                left = finiteOrZero(s.leftValues[c]);
            if (! std::isfinite(right))
                right = finiteOrZero(s.rightValues[c]);
            // The active flags are those of the gesture's start, so moving the sides doesn't
            // change which of them are split.
            connection.getMainSideControlStore().moveMainSideControlWithSides(control, value, left, right, start.leftActive, start.rightActive);
        }
        showMainSidePadReadout(control, scope == 0 ? 0 : juce::jlimit(0, 2, scope), value, coreGestureActive);
        updateCoreControlLabels();
    };

    pad.onGestureEnd = [this, &pad, control, c](int scope)
    {
        // The baseline is dropped so that a later Shift move can't measure from this gesture's
        // start.
        shiftDragBaselines[c] = {};
        // Host gestures close before the history step is committed, after the last write of the
        // drag.
        endCoreGestureParameters();
        coreGestureActive = false;
        programmedMorphCorner = -1;
        const juce::String caption = jorv::qnt::coreParameterIds[(size_t) coreIndexOfControl(control)];
        connection.getEditorHistory().commitEditorHistoryAction("Edit " + caption.toLowerCase() + " side");
        showMainSidePadReadout(control, scope, pad.valueForScope(scope), false);
        releaseReadoutAfter(700.0);
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
    };

    pad.onHover = [this, &pad, control](int scope)
    {
        showMainSidePadReadout(control, scope, pad.valueForScope(scope), false);
        updateCoreControlLabels();
    };

    pad.onLabelsChanged = [this]
    {
        releaseReadoutAfter(360.0);
        updateCoreControlLabels();
    };

    pad.onPopupMenu = [this, control](int scope, juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(chorusDestinationForMainSideScope(control, scope), anchor);
    };

    pad.setVisible(true);
}

// Builds the readout line for one control and scope from a fresh snapshot. The value is passed in,
// so during a drag the text shows the pad's value, while the split state comes from the store.
void JorvQNTAudioProcessorEditor::showMainSidePadReadout(int controlIndex, int scope, float value, bool pinned)
{
    const int control = controlOf(controlIndex);
    const auto c = (size_t) control;
    scope = juce::jlimit(0, 2, scope);
    const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
    const bool split = s.leftActive[c] || s.rightActive[c];

    juce::String text;
    if (control == 4)
    {
        // laneReadoutText counts the sides from 0, so scope 1 becomes lane 0 and scope 2 lane 1.
        text = scope == 0 ? "WIDTH L+R " + formatFixed(value, 1) + " / LINKED STEREO SPREAD"
                                + " / NORMAL DRAG: REJOIN L/R / SHIFT-DRAG: SCALE L/R"
                          : ui::laneReadoutText(scope - 1, value);
    }
    else
    {
        const double bpm = connection.getCurrentBpm();
        const bool sync = ui::rawSwitchOn(connection.getValueTreeState(), "syncMode");
        // Depth is described together with the delay of the same scope, taken from index 0: the
        // left delay for L, the right one for R and the shared one for L+R.
        juce::String description;
        if (control == 0)
            description = jorv::qnt::describeDelay(value, bpm, sync);
        else if (control == 1)
            description = jorv::qnt::describeDepth(
                value, scope == 1 ? s.leftValues[0] : (scope == 2 ? s.rightValues[0] : s.sharedValues[0]));
        else if (control == 2)
            description = jorv::qnt::describeChorusSpeed(value, bpm, sync);
        else
            description = "Feedback " + formatFixed(value, 1)
                        + (isFeedbackTameEnabled() ? " / TAMED" : " / OPEN")
                        + " / recirculates taps; high values can ring";
        const juce::String caption = jorv::qnt::coreParameterIds[(size_t) coreIndexOfControl(control)];
        text = caption.toUpperCase() + " " + (scope == 1 ? "L" : (scope == 2 ? "R" : "L+R")) + " / " + description;
        // With either side active, the text is marked as split and ends with a hint on how to
        // rejoin, worded differently for the linked lane and a side lane.
        if (split)
            text = "SPLIT / " + text + (scope == 0 ? " / L+R reunifies sides" : " / L+R lane reunifies");
    }

    showReadoutMessage(text.toUpperCase(), pinned);
    // An unpinned text is hidden after 900 ms, but the time is set only if this text is the one on
    // show, so that another message isn't cut short. The comparison uses upper case because that
    // is how the text was passed on.
    if (! pinned && readoutMessage == text.toUpperCase())
        readoutMessageHideAtMs = millisecondClock() + 900.0;
}
