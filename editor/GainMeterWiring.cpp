/*
 * Installs five callbacks on a level meter so that dragging it drives a gain parameter through the
 * host. A gesture runs start, value changes, end: the start prepares the history before the host
 * gesture opens, each change updates knob, parameter and morph corner in that order, and the end
 * closes the host gesture before filing the corner and the step. The meter and the knob are held
 * by reference and must outlive the callbacks.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MotionClearChord.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The INPUT and OUTPUT meters wired as faders of their gain parameter: each
// gesture is one edit-history step inside one host change gesture; the hidden
// knob follows the value, and so does the XY morph corner being programmed;
// Command presses prime or clear motion recording.

void JorvQNTAudioProcessorEditor::configureGainMeter(LevelMeter& meter, juce::Slider& knob, const char* parameterId,
                                                     int coreIndex, const juce::String& historyName)
{
    // The id is copied into a string that the callbacks own, so they do not depend on how long the
    // caller's pointer stays valid.
    const juce::String id(parameterId);
    const auto parameter = [this, id] { return connection.getValueTreeState().getParameter(id); };

    meter.onGestureStart = [this, &knob, parameter]
    {
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        if (auto* p = parameter())
            p->beginChangeGesture();
        showCoreDragReadout(knob, true);
    };

    meter.onValueChange = [this, &knob, parameter, coreIndex](float value)
    {
        const float start = (float) knob.getMinimum();
        value = value < start ? start : std::min((float) knob.getMaximum(), value);
        // Set without notification, so the knob's own listeners do not answer with a second write
        // of the same value.
        knob.setValue(value, juce::dontSendNotification);
        if (auto* p = parameter(); p != nullptr && std::isfinite(value))
        {
            const float normalised = juce::jlimit(0.0f, 1.0f, p->convertTo0to1(value));
            // Skips the host when a drag reports practically the same position again.
            if (std::abs(normalised - p->getValue()) > 0.00001f)
                p->setValueNotifyingHost(normalised);
        }
        writeActiveMorphCornerCoreValue(coreIndex, std::isfinite(value) ? value : 0.0f);
        showCoreDragReadout(knob, true);
    };

    meter.onGestureEnd = [this, &knob, parameter, historyName]
    {
        if (auto* p = parameter())
            p->endChangeGesture();
        commitActiveMorphCornerProgramEdit();
        connection.getEditorHistory().commitEditorHistoryAction(historyName);
        showCoreDragReadout(knob, false);
    };

    meter.onPopupMenu = [this, coreIndex](juce::Component& anchor)
    {
        // An index outside 0..11 is pulled to the nearer end, so 12 opens the menu for 11.
        showChorusDestinationModulationAssignmentMenu(juce::jlimit(0, 11, coreIndex), anchor);
    };

    meter.onModifierClick = [this, &meter, id](const juce::MouseEvent& event)
    {
        if (jorv::qnt::ui::isMotionClearChord(event.mods))
            return clearMotionTargetFromEditor(id, &meter);
        if (event.mods.isCommandDown() && jorv::qnt::isMotionTargetSupported(id))
            connection.getMotionRecorder().primeMotionRecordingBaseline(id);
        return false;
    };
}
