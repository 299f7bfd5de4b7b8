/*
 * Turns mouse events on the LFO value chips into parameter writes, with a label, a rotary and a
 * parameter sharing one chip index. A left press only prepares a drag; the host gesture opens at
 * the first real change, and the release closes it through endChipPress before the history step is
 * committed. Since the parameter is written directly, the rotary is set without notification and
 * the motion plane is then refreshed from the controls. The drag fields are shared by the handlers
 * and are valid only while chipDragActive is set.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/PopupClick.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/modulation/MotionTargets.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The six value chips as the user plays them: a vertical drag edits (180 px
// for the whole range, 720 with Shift), Shift-click zeroes, a right-click
// resets, a double-click opens exact entry, Ctrl-click primes motion
// recording and Ctrl+Shift-click clears the recorded motion. Each drag is one
// host gesture and one history step named after the control, whatever LFO.
namespace
{
using Panel = JorvQNTEditorTypes::LfoPanel;

// The word the history names a chip's actions with: "depth" for DEPTH -/+.
juce::String chipControlWord(int chip)
{
    return juce::String(Panel::chipCaptions[(size_t) chip]).toLowerCase().replace("-/+", "").trim();
}

// OFFSET and DEPTH -/+ snap to exactly 0 near the centre while dragged.
bool chipLatchesAtZero(int chip)
{
    return chip == Panel::offsetChip || chip == Panel::depthChip;
}
} // namespace

// Steps are counted from the minimum, not from zero. The second clamp matters when the range is
// not a whole number of steps: from 0 to 10 in steps of 4, a value of 10 rounds to 12 and is
// brought back to 10. An interval of 0 means no snapping.
double JorvQNTEditorTypes::LfoPanel::fitToRotary(const juce::Slider& rotary, double value)
{
    const double minimum = rotary.getMinimum(), maximum = rotary.getMaximum();
    double v = juce::jlimit(minimum, maximum, value);
    const double interval = rotary.getInterval();
    if (interval > 0.0)
        v = juce::jlimit(minimum, maximum, minimum + interval * std::round((v - minimum) / interval));
    return v;
}

// A chip's children, such as its open text editor, count as the chip itself. Gives -1 for anything
// else, including null.
int JorvQNTEditorTypes::LfoPanel::chipIndexFor(const juce::Component* component) const
{
    for (int i = 0; i < numChips; ++i)
    {
        const auto& chip = chips[(size_t) i];
        if (component == &chip || (component != nullptr && chip.isParentOf(component)))
            return i;
    }
    return -1;
}

void JorvQNTEditorTypes::LfoPanel::mouseDown(const juce::MouseEvent& event)
{
    const int chip = chipIndexFor(event.eventComponent);
    // A press inside an open entry places the caret; it must not take the focus away.
    if (chip >= 0 && event.eventComponent != &chips[(size_t) chip] && chips[(size_t) chip].isBeingEdited())
        return;

    // Focus to the window first, so an entry open on another chip is applied before this press goes on.
    if (auto* top = getTopLevelComponent(); top != nullptr && top->isShowing())
        top->grabKeyboardFocus();

    // The focus has already moved here, so a press outside the chips also applies an open entry.
    if (chip < 0)
        return;
    const auto& mods = event.mods;
    auto& label = chips[(size_t) chip];
    auto& rotary = rotaries[(size_t) chip];
    // The parameter slots from speedSlot on must keep the same order as the chips, as the index is
    // simply added.
    const char* id = parameterIds[(size_t) (speedSlot + chip)];

    if (mods.isLeftButtonDown() && ! jorv::qnt::ui::isPopupClick(mods))
    {
        // A handled clear ends the press before any drag is set up. If the parameter is no motion
        // target, the call returns false and the press goes on as an ordinary drag.
        if (mods.isCommandDown() && mods.isShiftDown() && clearMotionTargetsFromEditor({ id, nullptr }, chipCaptions[(size_t) chip]))
            return;
        // Done before any value moves, so the baseline is taken ahead of the edit. JUCE's command
        // key is Ctrl on Windows and Linux and Cmd on macOS.
        if (mods.isCommandDown())
            primeMotionTargetFromEditor(id);

        draggedChip = chip;
        chipDragActive = true;
        chipGestureOpen = false;
        chipDragChanged = false;
        // Measured relative to the chip, as the event may come from another component; mouseDrag
        // converts its position the same way.
        chipDragStartY = event.getEventRelativeTo(&label).position.y;
        chipDragStartValue = rotary.getValue();
        showPanelReadout(sliderReadoutText(rotary, chipCaptions[(size_t) chip]), true);
        repaint();
        return;
    }

    if (jorv::qnt::ui::isPopupClick(mods))
    {
        // The blob-control menu, whose first entry is this reset, when the editor offers one.
        if (onBlobControlMenuRequest)
            onBlobControlMenuRequest(id, chipCaptions[(size_t) chip], label);
        else
            resetChip(chip);
    }
}

void JorvQNTEditorTypes::LfoPanel::resetChip(int chip)
{
    if (chip < 0 || chip >= numChips)
        return;
    auto& rotary = rotaries[(size_t) chip];
    // Speed returns to the LFO's own default, the other chips to 0, each fitted to what the rotary
    // can hold.
    const double target = fitToRotary(rotary, chip == speedChip ? defaultSpeed : 0.0);
    // A chip already at its target gets no write and no history step, only a fresh readout.
    if (std::abs(rotary.getValue() - target) > 1.0e-4)
    {
        auto& history = connection.getEditorHistory();
        // The order counts: prepare before the write, commit after it, so the step spans the
        // change.
        history.prepareEditorHistoryAction();
        setParameterValue(parameterIds[(size_t) (speedSlot + chip)], (float) target);
        rotary.setValue(target, juce::dontSendNotification);
        updateMotionPlaneFromControls();
        history.commitEditorHistoryAction("Reset LFO " + chipControlWord(chip));
    }
    showPanelReadout(sliderReadoutText(rotary, chipCaptions[(size_t) chip]), false);
    repaint();
}

// The value comes from the total travel since the press, so rounding does not build up between
// events. Over a range of 254, moving 45 px up adds 63.5 before snapping, or 15.875 with Shift.
// Pressing or releasing Shift in mid-drag rescales the whole travel, not just what follows.
void JorvQNTEditorTypes::LfoPanel::mouseDrag(const juce::MouseEvent& event)
{
    if (! chipDragActive || draggedChip < 0)
        return;
    const int chip = draggedChip;
    auto& label = chips[(size_t) chip];
    auto& rotary = rotaries[(size_t) chip];
    const bool shift = event.mods.isShiftDown();

    const float y = event.getEventRelativeTo(&label).position.y;
    const double range = std::max(rotary.getMaximum() - rotary.getMinimum(), 0.0001);
    const double rate = shift ? 0.25 : 1.0;
    double v = fitToRotary(rotary, chipDragStartValue + (double) (chipDragStartY - y) / 180.0 * range * rate);
    if (chipLatchesAtZero(chip))
    {
        // Within 5 of the centre a drag lands on 0: 4 becomes 0, 6 stays. Shift turns this off, so
        // the small values can be reached.
        if (! std::isfinite(v) || (! shift && std::abs(v) <= 5.0))
            v = 0.0;
        v = fitToRotary(rotary, juce::jlimit(-127.0, 127.0, v));
    }

    // Compared with the rotary's present value, so moves that snap to the same step send nothing.
    if (std::abs(v - rotary.getValue()) > 1.0e-5)
    {
        auto* parameter = parameters.getParameter(parameterIds[(size_t) (speedSlot + chip)]);
        // Opened here rather than on the press, so a plain click gives the host no empty gesture.
        if (! chipGestureOpen)
        {
            if (parameter != nullptr)
                parameter->beginChangeGesture();
            chipGestureOpen = true;
        }
        if (parameter != nullptr && std::isfinite(v))
        {
            // Hosts take values from 0 to 1. The second comparison skips the write when the
            // parameter already holds this value, even though the rotary did not.
            const float normalised = juce::jlimit(0.0f, 1.0f, parameter->convertTo0to1((float) v));
            if (std::isfinite(normalised) && std::abs(normalised - parameter->getValue()) > 1.0e-5f)
                parameter->setValueNotifyingHost(normalised);
        }
        rotary.setValue(v, juce::dontSendNotification);
        updateMotionPlaneFromControls();
        chipDragChanged = true;
    }
    showPanelReadout(sliderReadoutText(rotary, chipCaptions[(size_t) chip]), true);
    repaint();
}

// Closes the gesture on the same parameter that opened it, so it must read draggedChip before
// clearing it. The flags are cleared too, so a second call, as from mouseDoubleClick after
// mouseUp, does not end the gesture twice.
void JorvQNTEditorTypes::LfoPanel::endChipPress()
{
    if (chipGestureOpen && draggedChip >= 0)
        if (auto* parameter = parameters.getParameter(parameterIds[(size_t) (speedSlot + draggedChip)]))
            parameter->endChangeGesture();
    draggedChip = -1;
    chipDragActive = chipGestureOpen = chipDragChanged = false;
}

void JorvQNTEditorTypes::LfoPanel::mouseUp(const juce::MouseEvent& event)
{
    if (! chipDragActive || draggedChip < 0)
        return;
    const int chip = draggedChip;
    auto& rotary = rotaries[(size_t) chip];
    // Copied first because endChipPress clears the flag. It stays true for a drag that came back
    // to its starting value.
    const bool changed = chipDragChanged;
    endChipPress();

    auto& history = connection.getEditorHistory();
    if (changed)
    {
        history.commitEditorHistoryAction("Edit LFO " + chipControlWord(chip));
    }
    else if (event.mods.isShiftDown() && chip != speedChip && std::abs(rotary.getValue()) > 1.0e-4)
    {
        // A Shift-click that did not drag. Speed is left out: it has its own default rather than a
        // centre at 0.
        history.prepareEditorHistoryAction();
        setParameterValue(parameterIds[(size_t) (speedSlot + chip)], 0.0f);
        rotary.setValue(0.0, juce::dontSendNotification);
        updateMotionPlaneFromControls();
        history.commitEditorHistoryAction("Center LFO " + chipControlWord(chip));
    }
    showPanelReadout(sliderReadoutText(rotary, chipCaptions[(size_t) chip]), false);
    updateMotionPlaneFromControls();
    repaint();
}

void JorvQNTEditorTypes::LfoPanel::mouseDoubleClick(const juce::MouseEvent& event)
{
    const int chip = chipIndexFor(event.eventComponent);
    if (jorv::qnt::ui::isPopupClick(event.mods) || chip < 0)
        return;
    auto& label = chips[(size_t) chip];
    // Inside an open entry the double-click belongs to the text editor.
    if (event.eventComponent != &label && label.isBeingEdited())
        return;
    // The second press of the double-click may have opened a gesture: it ends without a history step.
    endChipPress();

    auto& rotary = rotaries[(size_t) chip];
    // The entry opens on the rotary's current value, not on whatever text the label last held, and
    // is fully selected so that typing replaces it.
    label.setText(rotary.getTextFromValue(rotary.getValue()).toUpperCase(), juce::dontSendNotification);
    label.showEditor();
    if (auto* editor = label.getCurrentTextEditor())
        editor->selectAll();
    showPanelReadout(sliderReadoutText(rotary, chipCaptions[(size_t) chip]), true);
    repaint();
}

// Arms the recorder if needed, then sets the baseline for this one parameter. Ids that are no
// motion target are ignored and do not arm it.
void JorvQNTEditorTypes::LfoPanel::primeMotionTargetFromEditor(const char* parameterId)
{
    if (parameterId == nullptr || ! jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(parameterId)))
        return;
    auto& recorder = connection.getMotionRecorder();
    if (! recorder.isMotionRecordArmed())
    {
        recorder.setMotionRecordArmed(true);
        if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
            editor->updateMotionStatus();
    }
    recorder.primeMotionRecordingBaseline(parameterId);
}

// Returns whether any id was a motion target, not whether anything was erased; mouseDown relies on
// this to end the press even when there was nothing to clear. Unused places in ids are null.
bool JorvQNTEditorTypes::LfoPanel::clearMotionTargetsFromEditor(const std::array<const char*, 2>& ids, juce::StringRef label)
{
    auto& recorder = connection.getMotionRecorder();
    bool attempted = false, cleared = false;
    for (const auto* id : ids)
    {
        if (id == nullptr || ! jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(id)))
            continue;
        // The call stands left of the || so that it still runs for the second id after the first
        // was cleared.
        cleared = recorder.clearMotionForParameter(id) || cleared;
        attempted = true;
    }
    if (! attempted)
        return false;

    const auto text = juce::String(cleared ? "MOTION CLEARED / LFO " : "MOTION CLEAR EMPTY / LFO ") + juce::String(lfoNumber)
                      + " " + juce::String(label).toUpperCase();
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
    {
        editor->updateMotionStatus();
        editor->showReadoutMessage(text, false);
        editor->repaint();
    }
    repaint();
    return true;
}
