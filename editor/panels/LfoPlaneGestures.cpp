/*
 * Connects the motion plane's callbacks to the plugin's parameters. wireMotionPlane installs them;
 * a start then opens host gestures, value changes write parameters and rotaries, and the end
 * closes the gestures and commits the history step. planeTargetParameters is the shared table that
 * turns a target into parameter slots for all of these. planeGestureActive and planeGestureTarget
 * hold the open gesture, and the chip painting reads them too.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/PopupClick.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// What the page does with the motion plane's gestures: which parameters a
// target moves, one host gesture per parameter for as long as the plane's
// gesture is open (however often the plane reports a start or an end), one
// "Edit LFO motion plane" step at its end, and motion capture by Ctrl-press.
namespace
{
using Plane = JorvQNTEditorTypes::LfoPanel::LfoMotionPlane;
using Panel = JorvQNTEditorTypes::LfoPanel;

// The panel's parameter slots a target edits (-1 none), and what a motion clear calls them.
struct PlaneTargetParameters
{
    std::array<int, 2> slots;
    const char* label;
};

// Start, value change, end and motion capture all take their slots from here, so a target begins,
// moves and ends the same parameters.
PlaneTargetParameters planeTargetParameters(Plane::GestureTarget target)
{
    switch (target)
    {
        case Plane::speedDepthTarget: return { { Panel::speedSlot, Panel::depthSlot }, "SPEED+DEPTH" };
        case Plane::offsetTarget: return { { Panel::offsetSlot, -1 }, "OFFSET" };
        case Plane::offsetPhaseTarget: return { { Panel::offsetSlot, Panel::phaseSlot }, "OFFSET+PHASE" };
        case Plane::interlaceTarget: return { { Panel::interlaceSlot, -1 }, "INTERLACE" };
    }
    // An unlisted target has no slots: a gesture for it touches no parameter, though it is still
    // marked as open until its end.
    return { { -1, -1 }, "MOTION" };
}

// The motion strip's segments: 0 SPEED, 1 OFFSET, 2 DEPTH.
bool planeSegmentParameter(int segment, int& slot, const char*& label)
{
    static constexpr std::array<std::pair<int, const char*>, 3> segments { { { Panel::speedSlot, "SPEED" },
                                                                              { Panel::offsetSlot, "OFFSET" },
                                                                              { Panel::depthSlot, "DEPTH" } } };
    // On false, slot and label are left as the caller set them.
    if (segment < 0 || segment > 2)
        return false;
    slot = segments[(size_t) segment].first;
    label = segments[(size_t) segment].second;
    return true;
}

// Only a plain left press captures motion; a popup click never does.
bool isMotionPress(const juce::ModifierKeys& mods)
{
    return mods.isLeftButtonDown() && ! mods.isRightButtonDown() && ! jorv::qnt::ui::isPopupClick(mods);
}
} // namespace

void JorvQNTEditorTypes::LfoPanel::wireMotionPlane()
{
    // The callbacks hold a plain pointer to the panel, so they must not be called after the panel
    // is gone.
    motionPlane.onGestureStart = [this](LfoMotionPlane::GestureTarget t) { planeGestureStart(t); };
    motionPlane.onValueChange = [this](float speed, float interlace, float depth, float offset, float phase,
                                       LfoMotionPlane::GestureTarget t) {
        planeValueChange(speed, interlace, depth, offset, phase, t);
    };
    motionPlane.onGestureEnd = [this](LfoMotionPlane::GestureTarget t) { planeGestureEnd(t); };
    motionPlane.onGesturePrime = [this](LfoMotionPlane::GestureTarget t, const juce::ModifierKeys& mods) {
        return planeGesturePrime(t, mods);
    };
    motionPlane.onMotionClearSegment = [this](int segment, const juce::ModifierKeys& mods) {
        return planeMotionClearSegment(segment, mods);
    };
}

// With Ctrl (Command on macOS) held, a press primes every parameter of the target for motion
// capture; adding Shift clears their motion instead. Any other press returns false with nothing
// done.
bool JorvQNTEditorTypes::LfoPanel::planeGesturePrime(LfoMotionPlane::GestureTarget target, const juce::ModifierKeys& mods)
{
    if (! isMotionPress(mods) || ! mods.isCommandDown())
        return false;
    const auto set = planeTargetParameters(target);
    // An unused slot is -1 and must not index the array, so it becomes a null id.
    const auto idFor = [this](int slot) { return slot >= 0 ? parameterIds[(size_t) slot] : nullptr; };
    if (mods.isShiftDown())
        return clearMotionTargetsFromEditor({ idFor(set.slots[0]), idFor(set.slots[1]) }, set.label);
    for (const int slot : set.slots)
        if (slot >= 0)
            primeMotionTargetFromEditor(parameterIds[(size_t) slot]);
    // Priming returns false just like an ordinary press. Only the clearing branch can return true.
    return false;
}

bool JorvQNTEditorTypes::LfoPanel::planeMotionClearSegment(int segment, const juce::ModifierKeys& mods)
{
    int slot = -1;
    const char* label = nullptr;
    if (! isMotionPress(mods) || ! planeSegmentParameter(segment, slot, label))
        return false;
    // A segment stands for a single parameter, so the second id stays null.
    return clearMotionTargetsFromEditor({ parameterIds[(size_t) slot], nullptr }, label);
}

void JorvQNTEditorTypes::LfoPanel::planeGestureStart(LfoMotionPlane::GestureTarget target)
{
    // A repeated start while a gesture is open would begin the parameters a second time, with only
    // one end to match.
    if (planeGestureActive)
        return;
    planeGestureActive = true;
    // The first target is kept for the whole gesture, because planeGestureEnd needs it to close
    // exactly the parameters opened here.
    planeGestureTarget = target;
    for (const int slot : planeTargetParameters(target).slots)
        if (slot >= 0)
            if (auto* parameter = parameters.getParameter(parameterIds[(size_t) slot]))
                parameter->beginChangeGesture();
}

// The plane reports all five values each time, but only the slots of the given target are written.
// The remaining values are ignored.
void JorvQNTEditorTypes::LfoPanel::planeValueChange(float speed, float interlace, float depth, float offset, float phase,
                                                     LfoMotionPlane::GestureTarget target)
{
    // The array follows the order of the arguments, not of the slots; valueFor translates between
    // the two.
    const double fitted[] { fitToRotary(rotaries[speedChip], speed), fitToRotary(rotaries[interlaceChip], interlace),
                            fitToRotary(rotaries[depthChip], depth), fitToRotary(rotaries[offsetChip], offset),
                            fitToRotary(rotaries[phaseChip], phase) };
    const auto valueFor = [&](int slot) {
        switch (slot)
        {
            case speedSlot: return fitted[0];
            case interlaceSlot: return fitted[1];
            case depthSlot: return fitted[2];
            case offsetSlot: return fitted[3];
            default: return fitted[4];
        }
    };
    for (const int slot : planeTargetParameters(target).slots)
    {
        if (slot < 0)
            continue;
        const double v = valueFor(slot);
        if (auto* parameter = parameters.getParameter(parameterIds[(size_t) slot]); parameter != nullptr && std::isfinite(v))
        {
            const float normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1((float) v));
            // The host works with values from 0 to 1. A difference of 0.00001 or less is not sent,
            // so a pointer that reports the same position again causes no host change.
            if (std::abs(normalised - parameter->getValue()) > 1.0e-5f)
                parameter->setValueNotifyingHost(normalised);
        }
        // Subtracting speedSlot turns a slot into a chip index, which works only while the slots
        // from speedSlot on follow the order of the rotaries. No notification is sent because the
        // parameter has already been written above.
        rotaries[(size_t) (slot - speedSlot)].setValue(v, juce::dontSendNotification);
    }
    // The rotaries have to be set first: this update works from the controls, and the readouts
    // below take their text from them.
    updateMotionPlaneFromControls();

    if (target == LfoMotionPlane::offsetPhaseTarget)
    {
        showPanelReadout(planeOffsetPhaseReadout(), true);
        return;
    }
    const auto text = [this](int chip) {
        auto& rotary = rotaries[(size_t) chip];
        return rotary.getTextFromValue(rotary.getValue()).toUpperCase();
    };
    showPanelReadout("LFO " + juce::String(lfoNumber) + " SPEED " + text(speedChip) + " / DEPTH " + text(depthChip)
                         + " / OFFSET " + text(offsetChip) + " / INTERLACE " + text(interlaceChip),
                     true);
}

juce::String JorvQNTEditorTypes::LfoPanel::planeOffsetPhaseReadout()
{
    auto& offset = rotaries[offsetChip];
    auto& phase = rotaries[phaseChip];
    return "LFO " + juce::String(lfoNumber) + " OFS " + offset.getTextFromValue(offset.getValue()).toUpperCase() + " / PHASE "
           + phase.getTextFromValue(phase.getValue()).toUpperCase();
}

// Closes the gesture in the reverse sense of planeGestureStart. An end without an open gesture is
// ignored, so it neither ends a parameter twice nor commits another history step.
void JorvQNTEditorTypes::LfoPanel::planeGestureEnd(LfoMotionPlane::GestureTarget target)
{
    if (! planeGestureActive)
        return;
    // Uses the target stored at the start, not the one passed in, so every begun parameter gets
    // its end even if the two differ.
    for (const int slot : planeTargetParameters(planeGestureTarget).slots)
        if (slot >= 0)
            if (auto* parameter = parameters.getParameter(parameterIds[(size_t) slot]))
                parameter->endChangeGesture();
    planeGestureActive = false;
    // Committed after the parameter gestures are closed, so a drag that moved two parameters is
    // one history action.
    connection.getEditorHistory().commitEditorHistoryAction("Edit LFO motion plane");

    // The last readout passes false where the ones during the drag pass true. A speed and depth
    // gesture ends with the depth line alone.
    if (target == LfoMotionPlane::offsetPhaseTarget)
        showPanelReadout(planeOffsetPhaseReadout(), false);
    else if (target == LfoMotionPlane::offsetTarget)
        showPanelReadout(sliderReadoutText(rotaries[offsetChip], "OFFSET"), false);
    else if (target == LfoMotionPlane::interlaceTarget)
        showPanelReadout(sliderReadoutText(rotaries[interlaceChip], "INTERLACE"), false);
    else
        showPanelReadout(sliderReadoutText(rotaries[depthChip], "DEPTH -/+"), false);
}
