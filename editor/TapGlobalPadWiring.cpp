/*
 * Carries pad and knob edits into the custom tap map, and into the morph corner being programmed,
 * through setTapGlobalValueForScope. The start handlers open a history action, the change handlers
 * write, and the end handlers settle the final value and commit, while tapGlobalGestureActive
 * tells the steps between whether a gesture is running. Each control has its own pair of editor
 * flags that bring the kind of the last linked move from the pad's value handler to its release.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/TapGlobalTargets.h"

#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>

// The SPREAD and SKEW tap pads wired to the custom tap map's global amounts
// and their side offsets: the linked column sets the global (and reunites the
// sides unless Shift carries them along), a side column sets that side's
// effective amount; a gesture is one history step, and a release near zero
// snaps the amount to zero unless it was a Shift-move.

namespace
{
using jorv::qnt::clampedMainSideScope;
} // namespace

// The value is the amount the scope should end up with, limited to -1..1, and a non-finite one
// counts as 0. Map and corner are both written here, so a caller needs no second call to keep them
// in step.
void JorvQNTAudioProcessorEditor::setTapGlobalValueForScope(bool isSpread, int scope, float value, bool shiftMove)
{
    const int s = clampedMainSideScope(scope);
    const float v = std::isfinite(value) ? juce::jlimit(-1.0f, 1.0f, value) : 0.0f;
    const auto write = [this, isSpread](int writeScope, float amount)
    {
        if (isSpread)
            connection.getCustomTapMap().setCustomTapSpreadForScope(writeScope, amount);
        else
            connection.getCustomTapMap().setCustomTapSkewForScope(writeScope, amount);
    };
    // Taken before any write, because a side is stored relative to the global in force at this
    // moment.
    const auto t = connection.getCustomTapMap().getCustomTapSnapshot();
    const float global = isSpread ? t.spread : t.skew;

    // The morph corner being programmed takes the global, or the side's
    // offset from it as asked for (unclamped).
    const auto programCorner = [this, isSpread, s](float slotValue)
    {
        const int corner = activeMorphCornerForProgramming();
        if (corner < 0 || corner > 3)
            return;
        connection.getMorphCorners().programMorphCornerValue(corner, jorv::qnt::tapglobal::morphSlot(isSpread, s),
                                                             std::isfinite(slotValue) ? slotValue : 0.0f);
        programmedMorphCorner = corner;
    };

    if (s != 0)
    {
        // With the global at 0.25, asking the left side for 0.75 stores an offset of 0.5. With the
        // global at -1 and a side at 1 the offset is 2, so it may lie outside the amount's own
        // range.
        write(s, v - global);
        programCorner(v - global);
        return;
    }
    // A plain linked edit reunites the sides; a Shift-move carries them along.
    if (shiftMove)
        connection.getCustomTapMap().moveCustomTapGlobalKeepingSides(isSpread, v);
    else
        write(0, v);
    // Read back after the write, so the corner takes the global the map now holds rather than the
    // one asked for.
    programCorner(isSpread ? connection.getCustomTapMap().getCustomTapSnapshot().spread
                           : connection.getCustomTapMap().getCustomTapSnapshot().skew);
}

// Joins the control name, the scope tag, the amount and a phrase for its direction into one
// upper-case line. A name other than the two known ones gets no phrase and does not count as
// split.
void JorvQNTAudioProcessorEditor::showTapGlobalPadReadout(const juce::String& name, int scope, float amount, bool held)
{
    const auto n = name.trim();
    const bool spread = n.equalsIgnoreCase("Spread"), skew = n.equalsIgnoreCase("Skew");
    juce::String descriptor;
    if (spread)
        descriptor = std::abs(amount) <= 0.025f ? "taps centred" : (amount > 0.0f ? "taps fan out" : "taps pull in");
    else if (skew)
        descriptor = std::abs(amount) <= 0.025f ? "tap timing centred" : (amount > 0.0f ? "taps lean late" : "taps lean early");
    const bool split = spread ? spreadPad.hasSideSplit() : (skew && skewPad.hasSideSplit());

    auto text = n + " " + jorv::qnt::tapglobal::customTapScopeName(scope) + " " + jorv::qnt::formatFixed(amount, 2);
    if (descriptor.isNotEmpty())
        text << " / " << descriptor;
    if (split)
        text = "SPLIT / " + text + (scope <= 0 ? " / L+R reunifies sides" : " / L+R lane reunifies");
    text = text.toUpperCase();

    showReadoutMessage(text, held);
    // The hide time is set only if this very message is the one on show; a held message gets none
    // here.
    if (! held && readoutMessage == text)
        readoutMessageHideAtMs = millisecondClock() + 900.0;
}

// The handlers outlast this call and keep references to the pad, the knob and the two flags, so
// all of these must live as long as the pad can call back. The names are copied into the handlers.
void JorvQNTAudioProcessorEditor::configureTapGlobalPad(TapGlobalPad& pad, bool isSpread)
{
    const juce::String readoutName = isSpread ? "Spread" : "Skew";
    const juce::String historyName = isSpread ? "Edit tap spread" : "Edit tap skew";
    auto& linkedEdited = isSpread ? spreadLinkedEdited : skewLinkedEdited;
    auto& shiftMoved = isSpread ? spreadShiftMove : skewShiftMove;
    auto& knob = isSpread ? spreadSlider : skewSlider;

    pad.onModifierClick = [this, &pad, isSpread](int scope, const juce::ModifierKeys& mods)
    {
        return padMotionModifierClick(jorv::qnt::tapglobal::motionId(isSpread, scope), pad, mods);
    };

    pad.onGlobalGestureStart = [this, &pad, &linkedEdited, &shiftMoved, readoutName, historyName](int scope)
    {
        const int s = clampedMainSideScope(scope);
        tapGlobalGestureActive = true;
        programmedMorphCorner = -1;
        // Cleared at the press, so that a gesture which moves nothing does not inherit the flags
        // of the one before.
        linkedEdited = shiftMoved = false;
        connection.getEditorHistory().prepareEditorHistoryAction();
        connection.getUndoManager().beginNewTransaction(historyName);
        showTapGlobalPadReadout(readoutName, s, TapGlobalPad::amountOfPadValue(pad.valueForScope(s)), true);
        updateCoreControlLabels();
    };

    pad.onGlobalValueChange = [this, &linkedEdited, &shiftMoved, &knob, isSpread, readoutName](int scope, float amount, bool shiftMove)
    {
        // A change that arrives while the controls are being updated is dropped, or the update
        // would be written back as an edit.
        if (updatingTapGlobalControls)
            return;
        const int s = clampedMainSideScope(scope);
        connection.getCustomTapMap().setCustomTapMapActive(true);
        if (s == 0)
        {
            // Each linked change overwrites the Shift flag, so the last move decides what the
            // release does: letting go of Shift and dragging on turns the gesture into a plain
            // edit.
            linkedEdited = true;
            shiftMoved = shiftMove;
        }
        setTapGlobalValueForScope(isSpread, s, amount, shiftMove);
        // Set without notification, or the knob's own handler would write the same edit again, to
        // the map's scope.
        knob.setValue(amount, juce::dontSendNotification);
        showTapGlobalPadReadout(readoutName, s, amount, tapGlobalGestureActive);
        updateCoreControlLabels();
    };

    pad.onGlobalGestureEnd = [this, &pad, &linkedEdited, &shiftMoved, &knob, isSpread, readoutName, historyName](int scope)
    {
        const int s = clampedMainSideScope(scope);
        // After a plain linked edit the pad's final linked value is written once more, so map and
        // knob end on what the pad holds. A side edit, or a press that moved nothing, skips this.
        if (s == 0 && linkedEdited && ! shiftMoved)
        {
            const float linked = TapGlobalPad::amountOfPadValue(pad.linkedValue);
            setTapGlobalValueForScope(isSpread, 0, linked, false);
            knob.setValue(linked, juce::dontSendNotification);
        }

        // A release near zero lands on zero.
        const float a = TapGlobalPad::amountOfPadValue(pad.valueForScope(s));
        // An amount of 0.08 becomes 0 and 0.12 stays; on the pad's scale the snap reaches 6.35
        // units either side of 63.5. The Shift flag has to be read before the next line clears it.
        const float result = std::abs(a) > 0.1f || shiftMoved ? a : 0.0f;
        linkedEdited = shiftMoved = false;
        tapGlobalGestureActive = false;
        // Only a real snap writes again. For a side the target is an effective amount of zero, so
        // with the global at 0.4 that side is left with an offset of -0.4.
        if (std::abs(result - a) > 0.0001f)
        {
            setTapGlobalValueForScope(isSpread, s, result, false);
            knob.setValue(result, juce::dontSendNotification);
            refreshTapGlobalKnobsFromProcessor();
        }
        commitActiveMorphCornerProgramEdit();
        connection.getEditorHistory().commitEditorHistoryAction(historyName);
        showTapGlobalPadReadout(readoutName, scope, TapGlobalPad::amountOfPadValue(pad.valueForScope(s)), false);
        releaseReadoutAfter(700.0);
        refreshTapGlobalKnobsFromProcessor();
        updateCoreControlLabels();
    };

    pad.onGlobalPopupMenu = [this, isSpread](int scope, juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(jorv::qnt::tapglobal::destination(isSpread, scope), anchor);
    };

    pad.onHover = [this, &pad, readoutName](int scope)
    {
        showTapGlobalPadReadout(readoutName, scope, TapGlobalPad::amountOfPadValue(pad.valueForScope(clampedMainSideScope(scope))),
                                false);
        updateCoreControlLabels();
    };

    pad.onLabelsChanged = [this]
    {
        releaseReadoutAfter(360.0);
        updateCoreControlLabels();
    };

    pad.addMouseListener(this, false);
    pad.setVisible(true);
    installTapGlobalKnobHandlers(knob, isSpread);
}

// The SPREAD and SKEW knobs edit the scope the map was last given, so after a
// side edit on the pad the knob edits that side. Edits outside a drag (the
// double-click default, wheel, keys) are named undo steps of their own.
void JorvQNTAudioProcessorEditor::installTapGlobalKnobHandlers(juce::Slider& knob, bool isSpread)
{
    const juce::String historyName = isSpread ? "Edit tap spread" : "Edit tap skew";
    // Looked up at every call, since a pad edit can change the map's scope after the handlers are
    // installed.
    const auto mapScope = [this, isSpread]
    {
        const auto t = connection.getCustomTapMap().getCustomTapSnapshot();
        return juce::jlimit(0, 2, (int) (isSpread ? t.spreadScope : t.skewScope));
    };

    knob.onDragStart = [this, &knob, historyName]
    {
        tapGlobalGestureActive = true;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        connection.getUndoManager().beginNewTransaction(historyName);
        showCoreDragReadout(knob, true);
    };

    knob.onValueChange = [this, &knob, isSpread, historyName, mapScope]
    {
        if (updatingTapGlobalControls)
            return;
        if (! tapGlobalGestureActive)
            connection.getUndoManager().beginNewTransaction(historyName);
        connection.getCustomTapMap().setCustomTapMapActive(true);
        // The knob passes no Shift-move, so turning it in the linked scope reunites the sides even
        // with Shift held.
        setTapGlobalValueForScope(isSpread, mapScope(), (float) knob.getValue(), false);
        showCoreDragReadout(knob, tapGlobalGestureActive);
    };

    knob.onDragEnd = [this, &knob, isSpread, historyName, mapScope]
    {
        const int s = mapScope();
        const float v = (float) knob.getValue();
        // Shift counts here if it is down at the moment of release, whereas the pad goes by its
        // last linked move. Without it 0.05 lands on 0.
        const float result = juce::jlimit(-1.0f, 1.0f, std::abs(v) > 0.1f || realtimeModifiers().isShiftDown() ? v : 0.0f);
        if (std::abs(result - v) > 0.0001f)
        {
            setTapGlobalValueForScope(isSpread, s, result, false);
            knob.setValue(result, juce::dontSendNotification);
            refreshTapGlobalKnobsFromProcessor();
        }
        tapGlobalGestureActive = false;
        commitActiveMorphCornerProgramEdit();
        connection.getEditorHistory().commitEditorHistoryAction(historyName);
        if (dragReadoutSlider != nullptr)
        {
            dragReadoutSticky = false;
            dragReadoutHideAtMs = millisecondClock() + 700.0;
        }
    };
}
