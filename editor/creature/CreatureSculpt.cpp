/*
 * Turns mouse events on the panel into a pending press, then a gesture. mouseDown only notes which
 * tap or side was hit; mouseDrag promotes that note to a tap sculpt or body gesture, and mouseUp
 * or a double click ends whichever is running. While a sculpt runs, each move is worked out afresh
 * from the values and angle stored at its start, and the result goes to the custom tap map. The
 * glow fields fed during the drag are handed to the release fields when it ends.
 */
#include "editor/creature/CreatureMaths.h"
#include "editor/creature/CreaturePlayPanel.h"

#include "plugin/core/ValueTexts.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

// Presses on the creature and the tap sculpt: a tap peak dragged by 4 px or
// more moves that custom tap, circling round its body side or sideways, each
// drag one history step. A press on a side goes on to a body gesture
// (CreatureBodyGesture.cpp).

using namespace jorv::qnt::ui::creature;

namespace
{
constexpr float dragStartDistance = 4.0f;
constexpr float minimumPosition = 0.05f, maximumPosition = 2.35f;
// Half a turn round the side's centre moves the position 1.52 pi / 4.523894, about 1.056.
constexpr float turnSpan = 4.523894f, positionPerTurnSpan = 1.52f;
// A sideways pull of 0.34 of the panel width, or of 80 px if that is more, moves the position by
// this much.
constexpr float sidewaysPosition = 0.42f;
// Shift scales the whole offset since the press, not just the latest move, so pressing or
// releasing it mid-drag shifts the position at once.
constexpr float fineScale = 0.32f;
constexpr float clickPulse = 0.42f;

// Angle in 0..2 pi; as y grows downwards on screen, it increases clockwise.
float angleAround(juce::Point<float> p, juce::Point<float> centre) noexcept
{
    float a = std::atan2(p.y - centre.y, p.x - centre.x);
    if (a < 0.0f)
        a += twoPi;
    return a;
}
} // namespace

void CreaturePlayPanel::cancelPresses()
{
    pressedTapIndex = -1;
    pressedBodySide = -1;
    pressPosition = {};
}

void CreaturePlayPanel::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // May fail in a host's embedded window; nothing depends on it.
    if (auto* top = getTopLevelComponent(); top != nullptr && top->isShowing())
        top->grabKeyboardFocus();
    const auto p = e.position;
    lastMousePosition = p;
    // The hit tests below read the model's geometry, so it is rebuilt for the current bounds
    // first.
    rebuildModel(getLocalBounds().toFloat().reduced(1.0f));
    cancelPresses();

    const int side = resolvedBodySideAt(p);
    // Tested ahead of the taps and sides, so with the modifier held a press starts no gesture;
    // cancelPresses has already dropped the previous one.
    if (isMotionClearModifierDown && isMotionClearModifierDown())
    {
        runMotionClearPress(side);
        return;
    }

    // A peak wins over the body side beneath it.
    if (const int tap = tapPeakAt(p); tap >= 0)
    {
        pressedTapIndex = tap;
        pressPosition = p;
        hoverTapIndex = tap;
        hoverBodySide = -1;
        wakeAnimation();
        repaint();
        return;
    }

    if (side < 0)
        return;
    pressedBodySide = side;
    pressPosition = p;
    hoverTapIndex = -1;
    // The resolved side can differ from what bodySideAt finds at the point; the press still
    // belongs to the resolved side, so its readout is set and announced here without marking it as
    // hovered.
    if (bodySideAt(p) == side)
    {
        hoverBodySide = side;
        return;
    }
    hoverBodySide = -1;
    hoverReadoutText = bodyControlReadout(side);
    announceBodySide(side);
}

void CreaturePlayPanel::mouseDrag(const juce::MouseEvent& e)
{
    lastMousePosition = e.position;
    // Running gestures come before the distance test, so dragging back to within 4 px of the press
    // still updates them.
    if (tapSculptActive)
    {
        updateTapSculptGesture(e);
        return;
    }
    if (bodyGestureActive)
    {
        updateBodyParameterGesture(e);
        return;
    }
    const bool farEnough = e.position.getDistanceFrom(pressPosition) >= dragStartDistance;
    if (pressedTapIndex >= 0 && farEnough)
    {
        // The start may decline, for example when the peak is gone. tapSculptActive then stays
        // false and the update returns at once, and as the press is already cancelled, later moves
        // do nothing.
        startTapSculptGesture(pressedTapIndex);
        updateTapSculptGesture(e);
    }
    else if (pressedBodySide >= 0 && farEnough)
    {
        startBodyParameterGesture(pressedBodySide, e);
    }
}

void CreaturePlayPanel::mouseUp(const juce::MouseEvent& e)
{
    // The index is still set only if no sculpt was started, as starting one cancels the press. A
    // plain click thus gets this small pulse, while a finished drag gets at least 0.82 from
    // endTapSculptGesture.
    if (pressedTapIndex >= 0 && pressedTapIndex < numTaps)
        tapReleasePulse[(size_t) pressedTapIndex] = std::max(tapReleasePulse[(size_t) pressedTapIndex], clickPulse);
    cancelPresses();
    endTapSculptGesture();
    endBodyParameterGesture();
    updateHover(e.position);
}

void CreaturePlayPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;
    cancelPresses();
    endTapSculptGesture();
    endBodyParameterGesture();
    updateHover(e.position);
}

void CreaturePlayPanel::startTapSculptGesture(int tap)
{
    // Saved before cancelPresses, which resets pressPosition to the origin.
    gestureAnchor = pressPosition;
    cancelPresses();
    if (tap < 0 || tap >= numTaps || ! tapPeaks[(size_t) tap].present || playConnection == nullptr)
        return;

    const auto& peak = tapPeaks[(size_t) tap];
    const auto& row = tapSnapshot.taps[(size_t) tap];
    // Starts from whichever map is in force, so the drag continues from the tap's current
    // position. A value that isn't finite falls back to the peak's, then to a fixed default.
    const auto& values = tapSnapshot.active ? row.customTap : row.builtInTap;
    const float position = std::isfinite(values.position) ? values.position : peak.position;
    const float level = std::isfinite(values.level) ? values.level : peak.level;
    const float phase = std::isfinite(values.phase) ? values.phase : peak.phase;

    sculptTapIndex = tap;
    hoverTapIndex = tap;
    tapSculptActive = true;
    sculptStartPosition = std::isfinite(position) ? std::clamp(position, minimumPosition, maximumPosition) : 1.0f;
    sculptStartLevel = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    sculptStartPhase = std::isfinite(phase) ? phaseFraction(phase) : 0.0f;
    sculptStartAngle = angleAround(gestureAnchor, bodyCentres[(size_t) peak.side]);

    // The history action opens before the custom map is switched on, so the switch belongs to the
    // same step as the drag; endTapSculptGesture commits it.
    playConnection->getEditorHistory().prepareEditorHistoryAction();
    playConnection->setPendingEditDescription("Sculpt tap " + tapName(tap));
    playConnection->getCustomTapMap().setCustomTapMapActive(true);

    // Set by hand so that feedGestureGlow measures the first move from the press point, and so
    // that kickReleaseGlow doesn't return early on release.
    dragMoved = true;
    gestureCoreIndex = -1;
    gesturePoint = gesturePreviousPoint = gestureAnchor;
    dragStrength = peak.muted ? 0.42f : 0.66f;
    dragEnergy = std::max(dragEnergy, 0.08f);

    gestureReadoutText = tapReadout(tap);
    tellEditor(-1, 0, gestureReadoutText, true);
}

void CreaturePlayPanel::feedGestureGlow(juce::Point<float> point, bool fine, float coarseStrength, float fineStrength)
{
    auto from = gesturePreviousPoint;
    if (! dragMoved)
    {
        dragMoved = true;
        dragEnergy = std::max(dragEnergy, 0.08f);
        from = point;
    }
    const float W = (float) getWidth();
    const float speed = std::clamp(from.getDistanceFrom(point) / std::max(0.12f * W, 1.0f), 0.0f, 1.0f);
    // The energy jumps up with speed and fades by 0.58 per event. At a width of 1000, a 60 px move
    // gives 0.5; an event without movement then leaves 0.29.
    dragEnergy = std::max(speed, 0.58f * dragEnergy);
    gesturePoint = gesturePreviousPoint = point;
    dragStrength = std::clamp(0.22f * dragEnergy + (fine ? fineStrength : coarseStrength), 0.0f, 1.0f);
}

void CreaturePlayPanel::updateTapSculptGesture(const juce::MouseEvent& e)
{
    const int t = sculptTapIndex;
    if (! tapSculptActive || t < 0 || t >= numTaps || ! tapPeaks[(size_t) t].present || playConnection == nullptr)
        return;
    const auto& peak = tapPeaks[(size_t) t];
    const bool fine = e.mods.isShiftDown();
    const float W = (float) getWidth();

    // Both angles lie in 0..2 pi, so their difference can cross the seam: from 6.2 to 0.1 is -6.1,
    // folded to about 0.18. A turn past half way round counts as the shorter turn the other way.
    float turn = std::fmod(angleAround(e.position, bodyCentres[(size_t) peak.side]) - sculptStartAngle, twoPi);
    if (turn > pi)
        turn -= twoPi;
    else if (turn < -pi)
        turn += twoPi;
    // Mirrors the sides: clockwise raises the position on side 1, anticlockwise on side 0.
    if (peak.side == 0)
        turn = -turn;

    // On side 1 at width 1000, a quarter turn adds 0.528 and 34 px to the right adds 0.042. From
    // 1.0 that gives 1.570, or 1.182 with Shift.
    float position = sculptStartPosition
                     + (turn / turnSpan * positionPerTurnSpan + (e.position.x - gestureAnchor.x) / std::max(0.34f * W, 80.0f) * sidewaysPosition)
                           * (fine ? fineScale : 1.0f);
    position = std::isfinite(position) ? std::clamp(position, minimumPosition, maximumPosition) : 1.0f;
    playConnection->getCustomTapMap().setCustomTapPosition(t, position);

    feedGestureGlow(e.position, fine, 0.80f, 0.52f);
    gestureCoreIndex = -1;

    // Level and phase are the start values, as the drag changes position alone.
    gestureReadoutText = tapName(t) + " POSITION " + jorv::qnt::formatFixed(position, 3) + " LEVEL "
                         + jorv::qnt::formatFixed(sculptStartLevel, 2) + " MOD PHASE " + jorv::qnt::formatFixed(sculptStartPhase, 2)
                         + (peak.muted ? " muted" : "");
    tellEditor(-1, 0, gestureReadoutText, true);
    repaint();
}

void CreaturePlayPanel::kickReleaseGlow(float l, juce::Point<float> wobblePoint)
{
    if (! dragMoved)
        return;
    const float f = dragStrength, h = dragEnergy;
    releaseGlowPoint = gesturePoint;
    releaseWobblePoint = wobblePoint;
    releaseGlowTarget = releaseWobbleTarget = gestureCoreIndex;
    // Each release value is raised, not replaced, so a stronger glow still fading from an earlier
    // release isn't cut short.
    releaseGlow = std::max(releaseGlow, clampUnit((0.72f + 0.18f * l) * f + (0.28f + 0.08f * l) * h));
    releaseSplash = std::max(releaseSplash, clampUnit((0.92f + 0.10f * l) * h));
    releaseWobble = std::max(releaseWobble, clampUnit((0.28f + 0.42f * l) * f + (0.52f + 0.24f * l) * h + 0.12f * l));
    releaseWobbleSpeed = std::max(releaseWobbleSpeed, clampUnit(h + 0.42f * l));
    releaseWobblePhase = 0.0f;
    dragMoved = false;
    gestureCoreIndex = -1;
    dragStrength = 0.0f;
}

void CreaturePlayPanel::endTapSculptGesture()
{
    if (! tapSculptActive)
        return;
    const int t = sculptTapIndex;
    float lift = 0.0f;
    auto wobblePoint = gesturePoint;
    // If the peak vanished during the drag, the release glow stays at the last drag point with no
    // lift, and the history action is still committed below.
    if (t >= 0 && t < numTaps && tapPeaks[(size_t) t].present)
    {
        const auto& peak = tapPeaks[(size_t) t];
        lift = 0.10f + 0.16f * peak.level + 0.08f * peak.weight;
        tapReleasePulse[(size_t) t] = std::max(tapReleasePulse[(size_t) t], 0.82f + 0.4f * lift);
        wobblePoint = peak.restPoint;
    }
    kickReleaseGlow(std::clamp(lift, 0.0f, 0.42f), wobblePoint);

    tapSculptActive = false;
    sculptTapIndex = -1;
    gestureReadoutText.clear();
    if (playConnection != nullptr)
        playConnection->getEditorHistory().commitEditorHistoryAction("Sculpt tap");

    tellEditor(-1, 0, hoverTapIndex >= 0 ? hoverReadoutText : juce::String(), false);
    repaint();
}
