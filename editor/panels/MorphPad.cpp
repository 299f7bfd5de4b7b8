/*
 * Turns mouse gestures on the pad into X and Y parameter changes, and animates the point that
 * shows the modulated position. A press is sorted in a fixed order: popup click, motion clear,
 * arming of motion recording, then an ordinary drag. `padDragActive` links the two halves: it
 * marks the open parameter gestures and also makes the follower jump straight to its target. On
 * each tick the follower moves first, the trail samples it, and the changed area is repainted
 * last.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MorphPanel.h"

#include "editor/style/ComponentProperties.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/PopupClick.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionTargets.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The pad the page draws itself: its gestures (one "Edit XY pad" step from
// press to release, the centring double-click, the motion gestures), the
// follower of the effective point with its trail, and the 16 ms tick that
// runs exactly while the page shows.

namespace morphpad = jorv::qnt::ui::morphpad;

juce::Rectangle<int> JorvQNTEditorTypes::MorphPanel::padBounds() const
{
    return morphpad::padBounds(getWidth(), getHeight());
}

void JorvQNTEditorTypes::MorphPanel::mouseDown(const juce::MouseEvent& event)
{
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();

    if (jorv::qnt::ui::isPopupClick(event))
    {
        if (onBlobControlMenuRequest && event.eventComponent != nullptr)
            onBlobControlMenuRequest(*event.eventComponent);
        return;
    }

    // Outlives the release, unlike `clearConsumedPress`. JUCE delivers a double-click after the
    // second mouse-up, when `clearConsumedPress` is already false again, so this flag is what
    // stops a clearing click from also centring the pad.
    lastPressClearedMotion = false;
    // Positions are converted to this component because the event may come from a child.
    const auto point = event.getEventRelativeTo(this).position;
    const auto pad = padBounds();
    if (! event.mods.isLeftButtonDown() || ! morphpad::inHitZone(pad, point))
        return;

    const bool clearGesture = event.mods.isShiftDown() && event.mods.isCommandDown();
    if (clearGesture || (bool) getProperties()[jorv::qnt::ui::motionIndicatorClearPreviewProperty])
    {
        const int segment = jorv::qnt::ui::motionClearAffordanceSegmentAtBounds(*this, pad.toFloat(), point);
        // Segment 0 clears X and segment 2 clears Y. The || chain stops at the first clear that
        // handles the press, so both axes are cleared together only when the full gesture hits
        // neither segment. If nothing handles it, the press goes on as a normal one.
        const bool cleared = (segment == 0 && clearSinglePadMotionFromEditor(parameterIds[1], "X"))
                             || (segment == 2 && clearSinglePadMotionFromEditor(parameterIds[2], "Y"))
                             || (clearGesture && clearPadMotionFromEditor());
        if (cleared)
        {
            lastPressClearedMotion = true;
            return;
        }
    }

    // Arms recording and primes a baseline for each supported axis. This precedes
    // setPositionFromEvent, so the baseline is primed before the press moves the parameter.
    if (event.mods.isCommandDown())
    {
        auto& recorder = connection.getMotionRecorder();
        bool anySupported = false;
        for (const char* id : { parameterIds[1], parameterIds[2] })
        {
            if (id == nullptr || ! jorv::qnt::isMotionTargetSupported(id))
                continue;
            anySupported = true;
            if (! recorder.isMotionRecordArmed())
                recorder.setMotionRecordArmed(true);
            recorder.primeMotionRecordingBaseline(id);
        }
        if (anySupported)
        {
            if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
                editor->updateMotionStatus();
            refreshMotionIndicators();
        }
    }

    beginPadGesture();
    setPositionFromEvent(event);
}

void JorvQNTEditorTypes::MorphPanel::mouseDrag(const juce::MouseEvent& event)
{
    if (! clearConsumedPress && padDragActive)
        setPositionFromEvent(event);
}

// A press used for clearing never opened a gesture, so its release just resets the flags and
// commits no history step.
void JorvQNTEditorTypes::MorphPanel::mouseUp(const juce::MouseEvent&)
{
    if (clearConsumedPress)
    {
        clearConsumedPress = false;
        padDragActive = false;
        repaint();
        return;
    }
    endPadGesture();
}

// The first release has ended its own gesture, so centring opens a new one and forms its own
// history step. 63.5 is the middle of 0..127.
void JorvQNTEditorTypes::MorphPanel::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (lastPressClearedMotion || ! morphpad::inHitZone(padBounds(), event.getEventRelativeTo(this).position))
        return;
    beginPadGesture();
    setParameterValue(parameterIds[1], 63.5f, false);
    setParameterValue(parameterIds[2], 63.5f, false);
    endPadGesture();
}

void JorvQNTEditorTypes::MorphPanel::setPositionFromEvent(const juce::MouseEvent& event)
{
    const auto point = event.getEventRelativeTo(this).position;
    if (! std::isfinite(point.x) || ! std::isfinite(point.y))
        return;
    const auto pad = padBounds();
    // The hit zone matters only before a drag starts. Once dragging, the pointer may leave the
    // pad, and valueAt holds the value at the edge.
    if (! padDragActive && ! morphpad::inHitZone(pad, point))
        return;
    const auto value = morphpad::valueAt(pad, point);
    setParameterValue(parameterIds[1], value.x, ! padDragActive);
    setParameterValue(parameterIds[2], value.y, ! padDragActive);
    showPadReadout(value.x, value.y, padDragActive);
}

// Returns at once if a gesture is open, which keeps begin and end calls paired for the host. The
// history is prepared before the first value changes.
void JorvQNTEditorTypes::MorphPanel::beginPadGesture()
{
    if (padDragActive)
        return;
    connection.getEditorHistory().prepareEditorHistoryAction();
    for (const char* id : { parameterIds[1], parameterIds[2] })
        if (auto* parameter = id != nullptr ? parameters.getParameter(id) : nullptr)
            parameter->beginChangeGesture();
    padDragActive = true;
}

void JorvQNTEditorTypes::MorphPanel::endPadGesture()
{
    if (! padDragActive)
        return;
    for (const char* id : { parameterIds[1], parameterIds[2] })
        if (auto* parameter = id != nullptr ? parameters.getParameter(id) : nullptr)
            parameter->endChangeGesture();
    // Cleared before the readout so that a later call finds no open gesture. The final readout
    // takes the knob values, not the last pointer position.
    padDragActive = false;
    connection.getEditorHistory().commitEditorHistoryAction("Edit XY pad");
    showPadReadout((float) xRotary.getValue(), (float) yRotary.getValue(), false);
}

void JorvQNTEditorTypes::MorphPanel::showPadReadout(float x, float y, bool sticky)
{
    showPanelReadout("XY PAD X " + jorv::qnt::formatFixed(x, 1) + " / Y " + jorv::qnt::formatFixed(y, 1), sticky);
}

juce::String JorvQNTEditorTypes::MorphPanel::positionText(juce::Point<float> base, juce::Point<float> effective)
{
    using jorv::qnt::formatFixed;
    return "X " + formatFixed(base.x, 1) + "   Y " + formatFixed(base.y, 1) + "   eff " + formatFixed(effective.x, 1) + "/"
           + formatFixed(effective.y, 1);
}

//==============================================================================
// Motion clears. Neither is an edit-history step.

bool JorvQNTEditorTypes::MorphPanel::clearSinglePadMotionFromEditor(const char* parameterId, const char* axisLabel)
{
    if (parameterId == nullptr || ! jorv::qnt::isMotionTargetSupported(parameterId))
        return false;
    clearConsumedPress = true;
    const bool cleared = connection.getMotionRecorder().clearMotionForParameter(parameterId);
    const auto text = juce::String(cleared ? "MOTION CLEARED / XY " : "MOTION CLEAR EMPTY / XY ") + juce::String(axisLabel).toUpperCase();
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
    {
        editor->updateMotionStatus();
        editor->showReadoutMessage(text, false);
        editor->repaint();
    }
    refreshMotionIndicators();
    repaint();
    return true;
}

bool JorvQNTEditorTypes::MorphPanel::clearPadMotionFromEditor()
{
    const char* x = parameterIds[1];
    const char* y = parameterIds[2];
    const bool xSupported = x != nullptr && jorv::qnt::isMotionTargetSupported(x);
    const bool ySupported = y != nullptr && jorv::qnt::isMotionTargetSupported(y);
    if (! xSupported && ! ySupported)
        return false;
    clearConsumedPress = true;
    auto& recorder = connection.getMotionRecorder();
    // Two separate statements, so Y is cleared even when X already succeeded; joining the calls
    // with || would skip it.
    const bool xCleared = xSupported && recorder.clearMotionForParameter(x);
    const bool yCleared = ySupported && recorder.clearMotionForParameter(y);
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
    {
        editor->updateMotionStatus();
        editor->showReadoutMessage(xCleared || yCleared ? "MOTION CLEARED / XY BLOB" : "MOTION CLEAR EMPTY / XY BLOB", false);
        editor->repaint();
    }
    refreshMotionIndicators();
    repaint();
    return true;
}

void JorvQNTEditorTypes::MorphPanel::refreshMotionIndicators()
{
    auto& recorder = connection.getMotionRecorder();
    const auto presentation = [&recorder](const char* id) {
        return id != nullptr ? recorder.getMotionLanePresentation(id) : jorv::qnt::MotionLanePresentation {};
    };
    auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>();
    const bool clearArmed = editor != nullptr && editor->isMotionClearGestureHeld();
    // X on the left segment, Y on the right; the linked one stays empty.
    if (jorv::qnt::ui::setSegmentedMotionIndicatorProperties(*this, { presentation(parameterIds[1]), {}, presentation(parameterIds[2]) },
                                                             clearArmed, jorv::qnt::ui::SegmentedPhaseKey::leftUnchanged))
        repaint(padArea());
}

//==============================================================================
// The follower and its timer.

void JorvQNTEditorTypes::MorphPanel::updateDisplayedEffectivePosition(float x, float y)
{
    // The faster follow applies while a Perlin knob is held and until the stored deadline passes.
    // A pad drag goes further and snaps the point.
    const bool quick = anyPerlinRotaryHeld() || nowMs() < fastFollowUntilMs;
    follower.update({ x, y }, padDragActive, quick);
}

void JorvQNTEditorTypes::MorphPanel::resetPadFollower()
{
    for (auto& point : trail)
        point.alpha = 0.0f;
    trailWriteIndex = 0;
    // Makes the next sample a new starting point, so the trail does not begin at the position from
    // before the reset.
    hasLastTrailSample = false;
    follower.reset();
    fastFollowUntilMs = 0.0;
}

void JorvQNTEditorTypes::MorphPanel::advanceTrail()
{
    const auto p = morphpad::pixelFor(padBounds(), follower.displayed);
    if (! std::isfinite(p.x) || ! std::isfinite(p.y))
        return;
    // A new mark starts at 0.72, so it fades out in about 12 ticks, or 16 during a drag: roughly
    // 190 and 260 ms.
    const float fade = padDragActive ? 0.045f : 0.06f;
    for (auto& point : trail)
        point.alpha = std::max(point.alpha - fade, 0.0f);
    if (! hasLastTrailSample)
    {
        lastTrailSample = p;
        hasLastTrailSample = true;
        return;
    }
    // The last sample stays put until the point is at least 1.15 pixels away, so slow movement
    // adds up instead of being lost. The mark is placed at the old sample, which keeps the trail
    // behind the point, and the index wraps to overwrite the oldest mark.
    if (p.getDistanceFrom(lastTrailSample) >= 1.15f)
    {
        trail[(size_t) trailWriteIndex] = { lastTrailSample.x, lastTrailSample.y, 0.72f };
        trailWriteIndex = (trailWriteIndex + 1) % (int) trail.size();
        lastTrailSample = p;
    }
}

// A valid display block supplies both the set and the modulated position. Without one, the knobs
// stand in for both, so the two points coincide.
void JorvQNTEditorTypes::MorphPanel::timerCallback()
{
    const auto snapshot = connection.readModulationDisplayBlock();
    juce::Point<float> target;
    if (snapshot.valid)
    {
        basePosition = { snapshot.xyBase[0], snapshot.xyBase[1] };
        target = { snapshot.xyModulated[0], snapshot.xyModulated[1] };
    }
    else
    {
        basePosition = { (float) xRotary.getValue(), (float) yRotary.getValue() };
        target = basePosition;
    }
    updateDisplayedEffectivePosition(target.x, target.y);
    advanceTrail();
    updateCornerButtons();
    repaintPadWhereChanged();
}

void JorvQNTEditorTypes::MorphPanel::visibilityChanged()
{
    if (isShowing())
    {
        refreshMotionIndicators();
        startTimer(16);
        return;
    }
    stopTimer();
    // The follower is reset only when the page itself is hidden. If it is visible inside a hidden
    // parent, the timer stops but the point and trail are kept.
    if (! isVisible())
    {
        resetPadFollower();
        repaint();
    }
}

// Covers the page joining or leaving a window without a change to its own visible flag, which
// visibilityChanged would not report. Starting a running timer just restarts its interval.
void JorvQNTEditorTypes::MorphPanel::parentHierarchyChanged()
{
    if (isShowing())
        startTimer(16);
    else
        stopTimer();
}

void JorvQNTEditorTypes::MorphPanel::modifierKeysChanged(const juce::ModifierKeys&)
{
    updateCornerButtons();
    // Ctrl+Shift shows the pad's clear crosses; the shell's tick marks only the main view.
    refreshMotionIndicators();
    repaint();
}
