/*
 * Carries a body drag from press to release as one open, update, close sequence.
 * startBodyParameterGesture picks the two target ids, stores their start values, opens the history
 * action and host gestures, then runs the first update itself. Each updateBodyParameterGesture
 * recomputes both values from the fixed anchor and start values, writes them, and reads them back
 * for readout and previews. endBodyParameterGesture closes what the start opened, using the same
 * stored ids. The setter and parameterPlainRange hide whether a target is a side control, a custom
 * tap amount or an ordinary parameter.
 */
#include "editor/creature/CreaturePlayPanel.h"
#include "editor/creature/CreatureTargetIds.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

// A body side dragged by 4 px or more plays its two blob targets: across for
// X, up for Y, about 303 px for a target's whole range (five times that with
// Shift), each gesture one history step. With the motion-clear modifier a
// press clears the recorded motion of the side's targets instead.

using namespace jorv::qnt::ui::creature;

namespace
{
constexpr float sweepPerPixel = 0.0033f;
constexpr float fineSweep = 0.2f;
constexpr float dominantPreviewStrength = 0.3f, otherPreviewStrength = 0.18f;
constexpr float fallbackRange = 127.0f;

// Passes on the change as well as both end values, and sets explicitValues to mark that from and
// to are filled in.
CreaturePlayPanel::PlayDropPreview previewOf(const juce::String& id, float delta, float strength, float from, float to)
{
    CreaturePlayPanel::PlayDropPreview preview;
    preview.coreIndex = coreIndexForBlobTarget(id);
    preview.scope = mainSideScopeForSpecialBlobTarget(id);
    preview.delta = delta;
    preview.strength = strength;
    preview.fromValue = from;
    preview.toValue = to;
    preview.explicitValues = true;
    return preview;
}
} // namespace

// Returns true only when the press was used up by the clear. On false nothing in the panel has
// changed, so the caller can still treat the press as an ordinary one.
bool CreaturePlayPanel::runMotionClearPress(int side)
{
    if (side < 0 || ! onClearBlobMotion)
        return false;
    // Side 0 owns target slots 0 and 1, side 1 owns slots 2 and 3, with X first in each pair.
    // startBodyParameterGesture uses the same numbering.
    const auto x = blobControlTargetId(2 * side), y = blobControlTargetId(2 * side + 1);
    // Both spellings of each target go to the callback, because a drag made while recording is
    // armed uses the mapped id and not the plain one.
    if (! onClearBlobMotion({ x, motionRecordingBlobGestureTargetId(x), y, motionRecordingBlobGestureTargetId(y) }))
        return false;

    // Running gestures are closed before the hover fields are set: endBodyParameterGesture
    // announces the side hovered until then, and the lines below have to have the last word.
    cancelPresses();
    endTapSculptGesture();
    endBodyParameterGesture();
    hoverTapIndex = -1;
    hoverBodySide = side;
    hoverReadoutText = bodyControlReadout(side);
    // The editor has just shown whether anything was cleared; the side's
    // readout would replace that message before anyone could read it.
    announceBodySide(side, false);
    return true;
}

// Leaves without opening anything when the side is not 0 or 1, there is no connection, or neither
// target can be played. One playable target is enough, and the other id is still kept for the
// readout.
void CreaturePlayPanel::startBodyParameterGesture(int side, const juce::MouseEvent& e)
{
    // Anchored at the press and not at the current position, so the pixels spent reaching the drag
    // threshold count. Copied before cancelPresses so that it cannot depend on what that call does
    // to the press.
    gestureAnchor = pressPosition;
    cancelPresses();
    if ((side != 0 && side != 1) || playConnection == nullptr)
        return;

    auto x = blobControlTargetId(2 * side), y = blobControlTargetId(2 * side + 1);
    // The ids are swapped before they are checked and stored, so validity, start values and host
    // gestures all refer to the target that will be written.
    if (playConnection->getMotionRecorder().isMotionRecordArmed())
    {
        x = motionRecordingBlobGestureTargetId(x);
        y = motionRecordingBlobGestureTargetId(y);
    }
    const auto playable = [this](const juce::String& id) { return id != "none" && playConnection->isBlobControlTargetIdValid(id); };
    if (! playable(x) && ! playable(y))
        return;
    // Routed targets are written through the side control store, so they get no host gesture. The
    // end method repeats this exact test to keep begin and end paired.
    auto* parameterX = isMainSideRoutedBlobTarget(x) ? nullptr : findParameter(x);
    auto* parameterY = isMainSideRoutedBlobTarget(y) ? nullptr : findParameter(y);

    gestureTargetIdX = x;
    gestureTargetIdY = y;
    gestureBodySide = side;
    hoverBodySide = side;
    bodyGestureActive = true;

    const auto plainOf = [](juce::RangedAudioParameter* p) { return p != nullptr ? p->convertFrom0to1(p->getValue()) : 0.0f; };
    // Read once per gesture. Later updates add the total distance to these values, so rounding or
    // clamping in one update does not build up in the next.
    gestureStartValueX = readParameterPlainValueForBodySide(x, plainOf(parameterX), side);
    gestureStartValueY = readParameterPlainValueForBodySide(y, plainOf(parameterY), side);

    // Prepared ahead of the first write, and committed in endBodyParameterGesture after the host
    // gestures have ended.
    playConnection->getEditorHistory().prepareEditorHistoryAction();
    if (parameterX != nullptr)
        parameterX->beginChangeGesture();
    // Both axes may name the same parameter, and its gesture must then be opened only once.
    if (parameterY != nullptr && parameterY != parameterX)
        parameterY->beginChangeGesture();
    if (isCustomTapBlobTarget(x) || isCustomTapBlobTarget(y))
        playConnection->setPendingEditDescription("Sculpt blob controls");

    dragMoved = true;
    const int coreX = coreIndexForBlobTarget(x);
    // X supplies the first focus if it has a core index, otherwise Y does. The update below
    // replaces it with the dominant axis.
    gestureCoreIndex = coreX >= 0 ? coreX : coreIndexForBlobTarget(y);
    gesturePoint = gesturePreviousPoint = gestureAnchor;
    dragStrength = 0.58f;
    dragEnergy = std::max(dragEnergy, 0.08f);

    // The drag has already moved when it gets here, so the same event is applied at once instead
    // of waiting for the next mouse move.
    updateBodyParameterGesture(e);
}

void CreaturePlayPanel::updateBodyParameterGesture(const juce::MouseEvent& e)
{
    if (! bodyGestureActive)
        return;
    const bool fine = e.mods.isShiftDown();
    const int side = gestureBodySide;
    const auto& x = gestureTargetIdX;
    const auto& y = gestureTargetIdY;

    // A range of 0, which "none" gives, makes that axis's delta 0 however far the mouse goes.
    const float rangeX = parameterPlainRange(x, 0.0f), rangeY = parameterPlainRange(y, 0.0f);
    // Screen y grows downwards, so dy is turned round to make an upward drag raise the value.
    const float dx = e.position.x - gestureAnchor.x, dy = gestureAnchor.y - e.position.y;
    const float k = fine ? fineSweep : 1.0f;
    // 100 px across a range of 127 gives 100 * 127 * 0.0033, about 41.9. With Shift the whole
    // distance from the anchor is scaled by 0.2, giving about 8.4.
    const float deltaX = dx * rangeX * sweepPerPixel * k, deltaY = dy * rangeY * sweepPerPixel * k;
    // Dividing by the range compares shares of travel, so a target spanning 2 can win over one
    // spanning 127. With 40 px across and 30 px up the shares are 0.132 and 0.099, and X leads. A
    // tie goes to X.
    const bool xDominant = std::abs(deltaX / std::max(rangeX, 0.0001f)) >= std::abs(deltaY / std::max(rangeY, 0.0001f));
    const int focus = coreIndexForBlobTarget(xDominant ? x : y);

    const bool same = x == y;
    float valueX = 0.0f, valueY = 0.0f;
    if (same)
    {
        // One target on both axes takes the sum of both movements. Two separate writes would each
        // start from the same value, and the second would wipe out the first.
        const float written = gestureStartValueX + deltaX + deltaY;
        setParameterPlainValueForBodySide(x, written, side, false);
        valueX = valueY = readParameterPlainValueForBodySide(x, written, side);
    }
    else
    {
        const float writtenX = gestureStartValueX + deltaX, writtenY = gestureStartValueY + deltaY;
        setParameterPlainValueForBodySide(x, writtenX, side, false);
        setParameterPlainValueForBodySide(y, writtenY, side, false);
        // Read back after both writes because the setter clamps: the readout and previews should
        // show what was stored, not what was asked for.
        valueX = readParameterPlainValueForBodySide(x, writtenX, side);
        valueY = readParameterPlainValueForBodySide(y, writtenY, side);
    }

    feedGestureGlow(e.position, fine, 0.74f, 0.5f);
    gestureCoreIndex = focus;

    gestureReadoutText = "L+R " + bodyAxisReadout("X", x, valueX) + "  " + bodyAxisReadout("Y", y, valueY);

    std::array<PlayDropPreview, 2> previews {};
    if (same)
    {
        previews[0] = previewOf(x, deltaX + deltaY, dominantPreviewStrength, gestureStartValueX, valueX);
    }
    else
    {
        const auto px = previewOf(x, deltaX, 0.0f, gestureStartValueX, valueX);
        const auto py = previewOf(y, deltaY, 0.0f, gestureStartValueY, valueY);
        // The leading axis always goes in slot 0 with the stronger preview. Strengths are set
        // after the ordering, which is why both were built with 0.
        previews[0] = xDominant ? px : py;
        previews[1] = xDominant ? py : px;
        previews[0].strength = dominantPreviewStrength;
        previews[1].strength = otherPreviewStrength;
    }

    const int mask = playTargetMaskForParameterId(x) | playTargetMaskForParameterId(y);
    tellEditor(focus, mask, gestureReadoutText, true, previews);
    repaint();
}

// Does nothing without an active gesture, so runMotionClearPress can call it unconditionally.
void CreaturePlayPanel::endBodyParameterGesture()
{
    if (! bodyGestureActive)
        return;
    kickReleaseGlow(0.0f, gesturePoint);

    // Looked up again from the stored ids, so this has to come before the ids are cleared below.
    auto* parameterX = isMainSideRoutedBlobTarget(gestureTargetIdX) ? nullptr : findParameter(gestureTargetIdX);
    auto* parameterY = isMainSideRoutedBlobTarget(gestureTargetIdY) ? nullptr : findParameter(gestureTargetIdY);
    if (parameterX != nullptr)
        parameterX->endChangeGesture();
    if (parameterY != nullptr && parameterY != parameterX)
        parameterY->endChangeGesture();

    // The state is reset before the commit and the announcement, so code reached from those calls
    // no longer sees a gesture in progress.
    bodyGestureActive = false;
    gestureBodySide = -1;
    gestureTargetIdX.clear();
    gestureTargetIdY.clear();
    gestureReadoutText.clear();
    if (playConnection != nullptr)
        playConnection->getEditorHistory().commitEditorHistoryAction("Sculpt blob controls");

    if (hoverBodySide >= 0)
    {
        announceBodySide(hoverBodySide);
        return;
    }
    tellEditor(-1, 0, {}, false);
    repaint();
}

// Tries the kinds of target in a fixed order: routed side control, special side control, custom
// tap amount, then ordinary parameter. The first match takes the write and returns.
void CreaturePlayPanel::setParameterPlainValueForBodySide(juce::StringRef target, float value, int side, bool)
{
    if (playConnection == nullptr)
        return;
    juce::String id(target);
    // A drag begun while armed arrives with an id that is already mapped. Mapping it again must
    // give the same id, or the write would miss the parameter whose gesture was opened.
    if (playConnection->getMotionRecorder().isMotionRecordArmed())
        id = motionRecordingBlobGestureTargetId(id);

    auto& store = playConnection->getMainSideControlStore();
    if ((side == 0 || side == 1) && isMainSideRoutedBlobTarget(id))
    {
        // The finite test comes first because clamp lets NaN through. Here a non-finite value is
        // stored as 0, while the other kinds of target ignore it; 130 becomes 127.
        const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 127.0f) : 0.0f;
        store.setMainSideControlValueForScope(mainSideControlIndexForRoutedTarget(id), mainSideScopeForSpecialBlobTarget(id), v, false);
        return;
    }

    const auto linked = linkedBlobGestureTargetId(id);
    if (! std::isfinite(value) || linked == "none")
        return;
    if (const int control = mainSideControlIndexForSpecialBlobTarget(linked); control >= 0)
    {
        store.setMainSideControlValueForScope(control, mainSideScopeForSpecialBlobTarget(linked), std::clamp(value, 0.0f, 127.0f), true);
        return;
    }
    auto& taps = playConnection->getCustomTapMap();
    if (linked == "customTapSpread" || linked == "customTapSkew")
    {
        // The tap map is switched on before the amount is set. The limits of -1 and 1 match the
        // range of 2 reported by parameterPlainRange.
        taps.setCustomTapMapActive(true);
        if (linked == "customTapSpread")
            taps.setCustomTapSpread(std::clamp(value, -1.0f, 1.0f));
        else
            taps.setCustomTapSkew(std::clamp(value, -1.0f, 1.0f));
        return;
    }
    auto* parameter = findParameter(id);
    if (parameter == nullptr)
        return;
    const float normalised = parameter->convertTo0to1(value);
    if (! std::isfinite(normalised))
        return;
    const float v = std::clamp(normalised, 0.0f, 1.0f);
    // Skips the host notification when nothing really changes, for example while the mouse moves
    // on past the end of the range.
    if (std::abs(v - parameter->getValue()) > 0.00001f)
        parameter->setValueNotifyingHost(v);
}

// Gives the distance from a target's lowest to highest plain value, which scales the drag. Only
// "none" yields 0; an unknown parameter or an unusable span falls back to 127 so that the drag
// still moves something.
float CreaturePlayPanel::parameterPlainRange(juce::StringRef target, float) const
{
    const juce::String id(target);
    if (id == "none")
        return 0.0f;
    if (isCustomTapBlobTarget(id))
        return 2.0f;
    const int control = mainSideControlIndexForSpecialBlobTarget(id);
    // A side control borrows the span of the parameter listed under its index, since its own id is
    // not the one to look up.
    auto* parameter = findParameter(control >= 0 ? juce::String(jorv::qnt::mainSideControlParameterIds[(size_t) control]) : id);
    if (parameter == nullptr)
        return fallbackRange;
    // The absolute value also covers a parameter whose plain values run downwards.
    const float span = std::abs(parameter->convertFrom0to1(1.0f) - parameter->convertFrom0to1(0.0f));
    return std::isfinite(span) && span > 0.0001f ? span : fallbackRange;
}
