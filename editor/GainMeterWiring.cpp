#include "editor/JorvQNTEditor.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The INPUT and OUTPUT meters wired as faders of their gain parameter: each
// gesture is one edit-history step inside one host change gesture; the hidden
// knob follows the value; Command presses prime or clear motion recording.

void JorvQNTAudioProcessorEditor::configureGainMeter(LevelMeter& meter, juce::Slider& knob, const char* parameterId,
                                                     int coreIndex, const juce::String& historyName)
{
    const juce::String id(parameterId);
    const auto parameter = [this, id] { return connection.getValueTreeState().getParameter(id); };

    meter.onGestureStart = [this, &knob, parameter]
    {
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        if (auto* p = parameter())
            p->beginChangeGesture();
        showReadoutMessage(coreDragReadoutTextFor(&knob), true);
    };

    meter.onValueChange = [this, &knob, parameter](float value)
    {
        const float start = (float) knob.getMinimum();
        value = value < start ? start : std::min((float) knob.getMaximum(), value);
        knob.setValue(value, juce::dontSendNotification);
        if (auto* p = parameter(); p != nullptr && std::isfinite(value))
        {
            const float normalised = juce::jlimit(0.0f, 1.0f, p->convertTo0to1(value));
            if (std::abs(normalised - p->getValue()) > 0.00001f)
                p->setValueNotifyingHost(normalised);
        }
        showReadoutMessage(coreDragReadoutTextFor(&knob), true);
    };

    meter.onGestureEnd = [this, &knob, parameter, historyName]
    {
        if (auto* p = parameter())
            p->endChangeGesture();
        programmedMorphCorner = -1;
        connection.getEditorHistory().commitEditorHistoryAction(historyName);
        showReadoutMessage(coreDragReadoutTextFor(&knob), false);
        updateGainMeterRecords();
    };

    meter.onPopupMenu = [this, coreIndex](juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(juce::jlimit(0, 11, coreIndex), anchor);
    };

    meter.onModifierClick = [this, &meter, id](const juce::MouseEvent& event)
    {
        const auto mods = event.mods;
        const bool clearChord = mods.isShiftDown() && mods.isCommandDown() && mods.isLeftButtonDown()
                             && ! mods.isRightButtonDown();
        if (clearChord)
            return clearMotionTargetFromEditor(id, &meter);
        if (mods.isCommandDown() && jorv::qnt::isMotionTargetSupported(id))
            connection.getMotionRecorder().primeMotionRecordingBaseline(id);
        return false;
    };
}
