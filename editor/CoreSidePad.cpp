/*
 * Turns pointer input on a three-column pad into linked, left and right values from 0 to 127. A
 * press picks the scope, setFromPoint converts the position into values and reports them through
 * onValueChange, and release closes the gesture; the editor feeds values back through setValues
 * and setVirtualSideValues. Virtual values may run past the visible range so that a shift drag
 * keeps the distance between the sides. While gestureRunning is set, refreshes leave the scope
 * alone, so they cannot switch the side under the pointer. When split sides are joined again, a
 * timer runs a short fade.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/style/PopupClick.h"
#include "plugin/core/ParameterIds.h"

#include <cmath>

// The side pad's zones, values and gestures: press, drag, release,
// double-click and hover, the refresh from the editor and the rejoin fade.
// Its drawing lives in CoreSidePadPainting.cpp.

namespace
{
using jorv::qnt::clampedMainSideScope;
constexpr float zoneInset = 4.0f;
constexpr float trackInset = 4.0f;
constexpr double rejoinFadeMs = 360.0;
constexpr float laneCentre = 63.5f;

float clampedSide(float value) { return juce::jlimit(0.0f, 127.0f, value); }
// The range leaves one full travel on either side of 0 to 127: a side at 0 moved down by 127
// reaches -127, and one at 127 moved up by 127 reaches 254.
float clampedVirtual(float value) { return juce::jlimit(-127.0f, 254.0f, value); }

// A lane value near the bottom, the centre or the top snaps onto it.
float snappedLaneValue(float v)
{
    // 5 gives 0, 60 gives 63.5, 122 gives 127 and 30 stays 30. A value that is not finite also
    // ends at 0.
    if (! std::isfinite(v) || v < 0.0f || std::abs(v) <= 5.5f)
        return 0.0f;
    v = clampedSide(v);
    if (std::abs(v - laneCentre) <= 5.5f)
        return laneCentre;
    if (std::abs(v - 127.0f) <= 5.5f)
        return 127.0f;
    return v;
}
} // namespace

JorvQNTEditorTypes::CoreSidePad::CoreSidePad()
{
    setWantsKeyboardFocus(true);
}

JorvQNTEditorTypes::CoreSidePad::~CoreSidePad()
{
    stopTimer();
}

// Returns a reference, so callers can assign through it. Scope 1 is the left value, 2 the right
// one and 0 the linked one.
float& JorvQNTEditorTypes::CoreSidePad::valueForScope(int scopeToRead)
{
    const int s = clampedMainSideScope(scopeToRead);
    return s == 1 ? leftValue : (s == 2 ? rightValue : linkedValue);
}

float& JorvQNTEditorTypes::CoreSidePad::virtualValueForScope(int scopeToRead)
{
    const int s = clampedMainSideScope(scopeToRead);
    return s == 1 ? leftVirtualValue : (s == 2 ? rightVirtualValue : linkedVirtualValue);
}

//==============================================================================
// Zones and values.

int JorvQNTEditorTypes::CoreSidePad::scopeForPosition(float point) const
{
    const float zoneWidth = (float) getWidth() - 2.0f * zoneInset;
    if (zoneWidth <= 0.0f || getHeight() - 4 <= 0)
        return 0;
    // On a pad 100 pixels wide the zones span 92 pixels, so left ends at x = 36.2 and right begins
    // at x = 63.8. A pad too small to have zones counts as linked.
    const float x = juce::jlimit(0.0f, 1.0f, (point - zoneInset) / zoneWidth);
    if (x < 0.35f)
        return 1;
    return x > 0.65f ? 2 : 0;
}

int JorvQNTEditorTypes::CoreSidePad::zoneWithHysteresis(juce::Point<float> point, const juce::ModifierKeys& mods) const
{
    const float zoneWidth = (float) getWidth() - 2.0f * zoneInset;
    const bool areaEmpty = zoneWidth <= 0.0f || getHeight() - 4 <= 0;
    // Shift and command drags keep the side they began on, and so does a lane drag once it runs,
    // so sideways movement cannot switch sides.
    if (mods.isShiftDown() || shiftDrag || commandDrag || (laneMode && gestureRunning) || areaEmpty)
        return scope;

    const float x = juce::jlimit(0.0f, 1.0f, (point.x - zoneInset) / zoneWidth);
    switch (clampedMainSideScope(scope))
    {
        case 1:
            // Leaving a side takes more movement than entering it: left holds up to 0.42 although
            // its plain border is 0.35, and linked gives way only below 0.29 or above 0.71. This
            // stops the scope from flickering when the pointer rests on a border.
            return x <= 0.42f ? 1 : scopeForPosition(point.x);
        case 2:
            return x >= 0.58f ? 2 : scopeForPosition(point.x);
        default:
            return x < 0.29f ? 1 : (x > 0.71f ? 2 : 0);
    }
}

float JorvQNTEditorTypes::CoreSidePad::steppedValue(float value) const
{
    // Very fine steps, and a step of zero, leave the value as it is, which also avoids a division
    // by zero.
    if (valueStep <= 0.0101f)
        return value;
    const float steps = value / valueStep;
    // Halves round away from zero on both sides, so virtual values below zero step evenly too:
    // with a step of 0.5, 3.26 becomes 3.5 and -3.26 becomes -3.5.
    return (float) (steps < 0.0f ? -std::floor(-steps + 0.5f) : std::floor(steps + 0.5f)) * valueStep;
}

float JorvQNTEditorTypes::CoreSidePad::valueOfPoint(juce::Point<float> point) const
{
    const float trackHeight = (float) getHeight() - 2.0f * trackInset;
    if (trackHeight <= 0.0f || getWidth() - 12 <= 0)
        return 0.0f;
    // The track runs from bottom to top: at a height of 108 it is 100 pixels long, and y = 29
    // gives 75 / 100 * 127 = 95.25.
    const float v = juce::jlimit(0.0f, 1.0f, ((float) getHeight() - trackInset - point.y) / trackHeight) * 127.0f;
    // Stepping can overshoot the top, as a step of 10 turns 127 into 130, so the result is clamped
    // again.
    return clampedSide(steppedValue(v));
}

bool JorvQNTEditorTypes::CoreSidePad::sideCountsAsSplit(bool active, float side, float linked) const
{
    // In lane mode an active side counts as split even when it equals the linked value. Elsewhere
    // differences up to 0.05 are ignored, so 64.03 against 64 is not a split.
    return active && (laneMode || std::abs(side - linked) > 0.05f);
}

bool JorvQNTEditorTypes::CoreSidePad::hasSideSplit() const
{
    if (laneMode)
        return leftActive || rightActive;
    const auto sideSplit = [this](bool active, float side, float sideVirtual)
    {
        // The virtual values are compared as well, because a side pushed past the end can look
        // equal after clamping: linked at 127 and a side at 140 virtual both show 127.
        return active && (std::abs(side - linkedValue) > 0.05f || std::abs(sideVirtual - linkedVirtualValue) > 0.05f);
    };
    return sideSplit(leftActive, leftValue, leftVirtualValue) || sideSplit(rightActive, rightValue, rightVirtualValue);
}

void JorvQNTEditorTypes::CoreSidePad::deriveScopeFromSides(float left, float right, float linked)
{
    // Reads leftActive and rightActive, so callers must store the new flags first. If the current
    // side is still split it stays selected; otherwise left is preferred over right.
    const bool leftSplit = sideCountsAsSplit(leftActive, left, linked);
    const bool rightSplit = sideCountsAsSplit(rightActive, right, linked);
    if (! leftSplit && ! rightSplit)
        scope = 0;
    else if (! ((scope == 1 && leftSplit) || (scope == 2 && rightSplit)))
        scope = leftSplit ? 1 : 2;
}

//==============================================================================
// Refresh from the editor.

void JorvQNTEditorTypes::CoreSidePad::setValues(float linked, float left, float right, bool leftIsActive, bool rightIsActive)
{
    linked = clampedSide(linked);
    left = clampedSide(left);
    right = clampedSide(right);

    // Compared before anything is stored, since the next lines overwrite the values and flags it
    // looks at.
    const bool unchanged = std::abs(linked - linkedValue) <= 0.0001f && std::abs(left - leftValue) <= 0.0001f
                        && std::abs(right - rightValue) <= 0.0001f && leftIsActive == leftActive
                        && rightIsActive == rightActive;
    leftActive = leftIsActive;
    rightActive = rightIsActive;

    const int previousScope = scope;
    if (! gestureRunning)
        deriveScopeFromSides(left, right, linked);
    const bool scopeChanged = scope != previousScope;
    // A new scope makes the remembered column stale, but under the pointer it still says what is
    // being hovered and is kept.
    if (scopeChanged && ! pointerIsOver())
        hoverScope = -1;

    linkedValue = linked;
    leftValue = left;
    rightValue = right;
    // Values that moved take their virtual values with them; values that held
    // keep theirs, so a refresh that sets both on every tick repaints only
    // when one of them changed.
    if (! unchanged)
    {
        linkedVirtualValue = linked;
        leftVirtualValue = left;
        rightVirtualValue = right;
    }
    if (! unchanged || scopeChanged)
        repaint();
}

// Call this after setValues, which resets the virtual values to the clamped ones whenever
// something changed.
void JorvQNTEditorTypes::CoreSidePad::setVirtualSideValues(float leftVirtual, float rightVirtual)
{
    // A NaN passes through juce::jlimit, so it is replaced before clamping.
    leftVirtual = clampedVirtual(std::isfinite(leftVirtual) ? leftVirtual : 0.0f);
    rightVirtual = clampedVirtual(std::isfinite(rightVirtual) ? rightVirtual : 0.0f);

    const int previousScope = scope;
    if (! gestureRunning)
        deriveScopeFromSides(leftVirtual, rightVirtual, linkedValue);
    // Measured before the members are overwritten, so a refresh with the same values does not
    // repaint.
    const bool moved = std::abs(leftVirtual - leftVirtualValue) > 0.0001f
                    || std::abs(rightVirtual - rightVirtualValue) > 0.0001f;
    leftVirtualValue = leftVirtual;
    rightVirtualValue = rightVirtual;
    linkedVirtualValue = linkedValue;
    if (moved || scope != previousScope)
        repaint();
}

//==============================================================================
// Drag steps.

void JorvQNTEditorTypes::CoreSidePad::notify(float value, bool shiftMove)
{
    repaint();
    if (onValueChange)
        onValueChange(scope, value, shiftMove);
}

void JorvQNTEditorTypes::CoreSidePad::rejoinSidesTo(float value)
{
    // The split is tested before the sides are overwritten; afterwards there would be no
    // difference left to fade from.
    if (hasSideSplit())
        startRejoinFade();
    leftValue = rightValue = leftVirtualValue = rightVirtualValue = value;
    leftActive = rightActive = false;
}

void JorvQNTEditorTypes::CoreSidePad::setFromPoint(juce::Point<float> point, const juce::ModifierKeys& mods)
{
    scope = zoneWithHysteresis(point, mods);
    hoverScope = scope;
    // Taken before any value changes, because the branches below clear the split that decides
    // whether a fade starts.
    const bool wasSplit = hasSideSplit();

    if (scope == 0 && shiftDragEnabled && (mods.isShiftDown() || shiftDrag))
    {
        const float trackHeight = (float) getHeight() - 2.0f * trackInset;
        float linked = dragStartLinked;
        // The linked value moves by the distance from the press, not to the pointer. With a 100
        // pixel track and a start at 50, 10 pixels up adds 12.7 and gives 62.7.
        if (trackHeight > 0.0f)
            linked = clampedSide(steppedValue(
                clampedSide((dragStartPoint.y - point.y) / trackHeight * 127.0f + dragStartLinked)));
        linkedEdited = shiftDrag = true;
        linkedValue = linkedVirtualValue = linked;

        // The sides are worked out from the values at the press, not from the last step. A side
        // that starts at 120 and moves up by 12.7 has a virtual value of 132.7 and shows 127;
        // dragging back brings it to 120 again, so the spacing survives hitting the end. Indices 0
        // and 2 are left and right, with linked at 1.
        std::array<float, 2> sides { dragStartVirtual[0] + (linked - dragStartLinked),
                                     dragStartVirtual[2] + (linked - dragStartLinked) };
        // A mapping, when installed, replaces the equal shift above; its results pass through the
        // same finite check, stepping and clamping.
        if (shiftDragMapping)
            sides = shiftDragMapping(linked, dragStartLinked, dragStartVirtual);
        for (auto& side : sides)
            side = clampedVirtual(steppedValue(clampedVirtual(std::isfinite(side) ? side : 0.0f)));
        leftVirtualValue = sides[0];
        rightVirtualValue = sides[1];
        leftValue = clampedSide(steppedValue(clampedSide(sides[0])));
        rightValue = clampedSide(steppedValue(clampedSide(sides[1])));
        notify(linked, true);
        return;
    }

    float v = valueOfPoint(point);
    if (scope != 0)
    {
        // Only single lanes snap. The linked value in lane mode keeps its exact position.
        if (laneMode)
            v = snappedLaneValue(v);
        valueForScope(scope) = v;
        virtualValueForScope(scope) = v;
        (scope == 1 ? leftActive : rightActive) = true;
        notify(v, false);
        return;
    }

    linkedEdited = true;
    linkedValue = linkedVirtualValue = v;
    if (laneMode)
    {
        const float ratio = std::isfinite(v) ? v / 127.0f : 88.0f / 127.0f;
        // A higher linked value pulls both lanes lower: 0 puts them at 63.5, 63.5 at 31.75 and 127
        // at 0.
        const float target = ratio < 0.0f ? laneCentre : (1.0f - juce::jlimit(0.0f, 1.0f, ratio)) * laneCentre;
        // The first step after a split clears the active flags, so the running fade is what keeps
        // later steps gliding.
        const bool glide = wasSplit || rejoinFadeActive;
        if (wasSplit)
            startRejoinFade();
        // While gliding, each step covers 42 percent of the remaining way: from 63.5 towards 0 the
        // first step lands at 36.83. Without a glide the lanes go straight to the target.
        for (auto* side : { &leftValue, &rightValue })
            *side = glide ? *side + (target - *side) * 0.42f : target;
        leftVirtualValue = leftValue;
        rightVirtualValue = rightValue;
        leftActive = rightActive = false;
    }
    else if (linkedEditRejoins)
    {
        if (wasSplit)
            startRejoinFade();
        leftValue = rightValue = leftVirtualValue = rightVirtualValue = v;
        leftActive = rightActive = false;
    }
    notify(v, false);
}

//==============================================================================
// Mouse.

void JorvQNTEditorTypes::CoreSidePad::clearGestureFlags()
{
    // Reports nothing to onGestureEnd, so it fits only where no gesture was started or the gesture
    // has been closed already.
    gestureConsumed = shiftClickPending = commandDrag = gestureStarted = linkedEdited = shiftDrag = false;
    gestureRunning = false;
}

void JorvQNTEditorTypes::CoreSidePad::mouseDown(const juce::MouseEvent& event)
{
    if (gestureConsumed)
        return;
    const auto point = event.position;
    if (jorv::qnt::ui::isPopupClick(event))
    {
        scope = hoverScope = scopeForPosition(point.x);
        repaint();
        if (onPopupMenu)
            onPopupMenu(scope, *this);
        return;
    }
    if (! event.mods.isLeftButtonDown())
        return;

    // JUCE expects a component to be showing before it takes keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    scope = hoverScope = scopeForPosition(point.x);

    if (onModifierClick && onModifierClick(scope, event.mods))
    {
        // The rest of this press is ignored by mouseDrag until mouseUp clears the flag. A gesture
        // still open at this point is closed first, so its start does not stay without an end.
        gestureConsumed = true;
        commandDrag = false;
        const bool started = gestureStarted;
        gestureRunning = shiftClickPending = linkedEdited = shiftDrag = gestureStarted = false;
        if (started && onGestureEnd)
            onGestureEnd(scope);
        repaint();
        return;
    }

    if (event.mods.isShiftDown() && onShiftClick)
    {
        if (! shiftClickWaitsForDrag)
        {
            repaint();
            onShiftClick(scope);
            return;
        }
        // Whether this is a click or a drag is decided later: mouseDrag turns it into a drag after
        // enough movement, otherwise mouseUp reports the click.
        shiftClickPending = true;
    }

    commandDrag = event.mods.isCommandDown() && onModifierClick != nullptr;
    gestureRunning = true;
    gestureStarted = linkedEdited = false;
    // Only the linked zone can move both sides together. With linkedEditRejoins set and no split
    // there is no spacing to keep, so the press acts as a plain linked drag.
    shiftDrag = event.mods.isShiftDown() && shiftDragEnabled && scope == 0 && (hasSideSplit() || ! linkedEditRejoins);

    // These start values must be taken before setFromPoint runs, as it changes the values that a
    // relative drag is measured from.
    dragStartLinked = linkedValue;
    dragStartPoint = point;
    dragStartVirtual = { leftVirtualValue, linkedVirtualValue, rightVirtualValue };
    if (shiftDrag && shiftDragStartValues)
    {
        const auto starts = shiftDragStartValues();
        // Each side is replaced only by a finite start value; otherwise the recorded virtual value
        // stays.
        if (std::isfinite(starts[0]))
            dragStartVirtual[0] = clampedSide(starts[0]);
        if (std::isfinite(starts[1]))
            dragStartVirtual[2] = clampedSide(starts[1]);
    }

    if (! shiftClickPending)
    {
        // The gesture start is reported before the first value, so a listener receives start,
        // values and end in that order.
        gestureStarted = true;
        if (onGestureStart)
            onGestureStart(scope);
    }
    // A shift drag changes nothing on the press, because its movement is relative and begins at
    // zero.
    if (! shiftDrag && ! shiftClickPending)
        setFromPoint(point, event.mods);
}

void JorvQNTEditorTypes::CoreSidePad::mouseDrag(const juce::MouseEvent& event)
{
    if (gestureConsumed)
        return;
    const auto point = event.position;
    if (shiftClickPending)
    {
        // The distance is rounded first, so 3.4 pixels still count as a click and 3.6 start the
        // drag.
        if (juce::roundToInt(point.getDistanceFrom(dragStartPoint)) < 4)
            return;
        shiftClickPending = false;
        if (! gestureStarted)
        {
            gestureStarted = true;
            if (onGestureStart)
                onGestureStart(scope);
        }
    }
    if (! gestureRunning || jorv::qnt::ui::isPopupClick(event))
        return;
    // A drag event without movement is skipped until the first real edit, so a resting shift press
    // does not report a value.
    if (shiftDrag && ! linkedEdited && point == dragStartPoint)
        return;
    setFromPoint(point, event.mods);
}

void JorvQNTEditorTypes::CoreSidePad::mouseUp(const juce::MouseEvent&)
{
    if (gestureConsumed)
    {
        clearGestureFlags();
        repaint();
        return;
    }
    if (shiftClickPending)
    {
        clearGestureFlags();
        if (onShiftClick)
            onShiftClick(scope);
        repaint();
        return;
    }
    if (! gestureRunning)
    {
        commandDrag = false;
        hoverScope = -1;
        repaint();
        return;
    }

    // Cleared before the callback, so a refresh from onGestureEnd is free to derive the scope
    // again.
    gestureRunning = shiftClickPending = commandDrag = false;
    // A drag that passed through the linked zone ends linked.
    if (linkedEditRejoins && linkedEdited && ! shiftDrag)
        rejoinSidesTo(linkedValue);
    linkedEdited = shiftDrag = false;
    const bool started = gestureStarted;
    gestureStarted = false;
    if (started && onGestureEnd)
        onGestureEnd(scope);
    repaint();
}

void JorvQNTEditorTypes::CoreSidePad::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (gestureConsumed || ! event.mods.isLeftButtonDown() || jorv::qnt::ui::isPopupClick(event))
        return;
    scope = hoverScope = scopeForPosition(event.position.x);
    // A handler that returns true takes over the double-click, and the reset to the default below
    // is skipped.
    if (onSideDoubleClick && onSideDoubleClick(scope))
    {
        repaint();
        return;
    }

    // Without a default, a side goes back to the linked value and the linked value stays where it
    // is.
    const float target = hasDefault ? defaultValue : linkedValue;
    const bool wasSplit = hasSideSplit();
    valueForScope(scope) = target;
    virtualValueForScope(scope) = target;
    if (scope == 0 && linkedEditRejoins)
    {
        if (wasSplit)
            startRejoinFade();
        leftValue = rightValue = leftVirtualValue = rightVirtualValue = target;
        leftActive = rightActive = false;
    }
    else if (scope != 0)
        (scope == 1 ? leftActive : rightActive) = true;
    repaint();

    // One complete gesture, even without a drag.
    if (! gestureRunning && onGestureStart)
        onGestureStart(scope);
    if (onValueChange)
        onValueChange(scope, target, false);
    if (onGestureEnd)
        onGestureEnd(scope);
    gestureRunning = gestureStarted = false;
}

bool JorvQNTEditorTypes::CoreSidePad::pointerIsOver() const
{
    // Either sign is enough: the pad's own enter and exit events, or JUCE's mouse state, which
    // also covers a drag that has left the pad.
    return pointerInside || isMouseOverOrDragging(true);
}

void JorvQNTEditorTypes::CoreSidePad::mouseEnter(const juce::MouseEvent& event)
{
    pointerInside = true;
    if (! gestureRunning)
    {
        hoverScope = scopeForPosition(event.position.x);
        if (onHover)
            onHover(hoverScope);
    }
    repaint();
}

void JorvQNTEditorTypes::CoreSidePad::mouseMove(const juce::MouseEvent& event)
{
    pointerInside = true;
    if (gestureRunning)
        return;
    const int zone = scopeForPosition(event.position.x);
    if (zone != hoverScope)
    {
        hoverScope = zone;
        repaint();
    }
    // Reported on every move, even within one zone, while the repaint above waits for a change of
    // zone.
    if (onHover)
        onHover(zone);
}

void JorvQNTEditorTypes::CoreSidePad::mouseExit(const juce::MouseEvent&)
{
    pointerInside = false;
    hoverScope = -1;
    // During a drag the caption keeps its value, so the labels are refreshed only when no gesture
    // runs.
    if (gestureRunning)
        return;
    if (onLabelsChanged)
        onLabelsChanged();
    repaint();
}

//==============================================================================
// Rejoin fade.

void JorvQNTEditorTypes::CoreSidePad::startRejoinFade()
{
    rejoinFadeActive = true;
    // Starting again during a fade resets the clock, so the fade runs its full 360 ms from the
    // latest join.
    rejoinFadeStartMs = juce::Time::getMillisecondCounterHiRes();
    startTimer(16);
}

float JorvQNTEditorTypes::CoreSidePad::rejoinFadeAmount() const
{
    if (! rejoinFadeActive)
        return 0.0f;
    const double t = juce::jlimit(0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - rejoinFadeStartMs) / rejoinFadeMs);
    // Falls quickly at first and then slowly: 1 at the start, 0.5625 after 90 ms, 0.25 after 180
    // ms and 0 from 360 ms on.
    return (float) ((1.0 - t) * (1.0 - t));
}

void JorvQNTEditorTypes::CoreSidePad::timerCallback()
{
    if (! rejoinFadeActive)
    {
        stopTimer();
        return;
    }
    // The limit is reached at about 356 ms. The repaint below still runs once after the flag is
    // cleared, which draws the pad without the last trace of the fade.
    if (rejoinFadeAmount() <= 0.0001f)
    {
        rejoinFadeActive = false;
        stopTimer();
    }
    repaint();
}
