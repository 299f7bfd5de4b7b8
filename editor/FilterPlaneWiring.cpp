/*
 * Turns a filter plane's callbacks into parameter writes, history steps and readout texts. Three
 * of the four callbacks share the flag behind wiring.gestureFlag and the plane's own
 * gestureTarget: the start raises the flag and opens host gestures, a value change passes through
 * clamping, the host, the morph corner and the plane, and the end closes what was opened and
 * clears the flag. Each callback holds its own copy of wiring but refers to the plane and the
 * editor, so both must outlive it. The target has to stay the same from start to end, because each
 * stage reads it afresh.
 */
#include "editor/JorvQNTEditor.h"

#include "plugin/core/ValueTexts.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The two filter planes wired to their parameter pairs: a band drag moves
// both edges and an edge drag one, each gesture one edit-history step inside
// host change gestures on what it moves; Command presses prime or clear
// motion recording of the edge on the clicked half.

namespace
{
using Target = JorvQNTEditorTypes::FilterPlane::GestureTarget;

// Both tests are inequalities, so a band drag passes each of them while an edge drag passes just
// its own.
bool movesUpper(Target target) { return target != Target::lowerEdge; }
bool movesLower(Target target) { return target != Target::upperEdge; }
juce::String dec1(float value) { return jorv::qnt::formatFixed(value, 1); }
} // namespace

// writtenEdges is 0 for both edges, 1 for the upper alone and 2 for the lower alone; a single edge
// takes precedence over filterMode. With both, LP 100 and HP 40 in mode 1 on the feedback plane
// read centre 70.0 and width 60.0, and a mode other than 1 or 2 reads as LPF.
juce::String JorvQNTAudioProcessorEditor::filterPlaneReadoutText(const FilterPlaneWiring& wiring, float lowpass,
                                                                 float highpass, int writtenEdges, int filterMode)
{
    const juce::String prefix(wiring.readoutPrefix);
    if (writtenEdges == 1)
        return prefix + "LP " + dec1(lowpass);
    if (writtenEdges == 2)
        return prefix + "HP " + dec1(highpass);
    if (! wiring.feedbackPlane)
        return prefix + "HP " + dec1(highpass) + "  /  LP " + dec1(lowpass) + "  /  WIDTH " + dec1(lowpass - highpass);
    if (filterMode == 1)
        return prefix + "BPF  /  " + dec1((lowpass + highpass) * 0.5f) + "  /  HP " + dec1(highpass) + " LP "
             + dec1(lowpass) + " WIDTH " + dec1(lowpass - highpass);
    return filterMode == 2 ? prefix + "HPF  /  " + dec1(highpass) : prefix + "LPF  /  " + dec1(lowpass);
}

void JorvQNTAudioProcessorEditor::configureFilterPlane(FilterPlane& plane, const FilterPlaneWiring& wiring)
{
    const auto parameter = [this](const char* id) { return connection.getValueTreeState().getParameter(id); };

    plane.onModifierClick = [this, &plane, wiring](const juce::MouseEvent& event)
    {
        const auto mods = event.mods;
        const juce::String id = event.position.x < (float) plane.getWidth() * 0.5f ? wiring.lowerId : wiring.upperId;
        // Shift with Command is tested before Command alone, which it would also satisfy. Priming
        // still returns false, so just the clearing branch can report anything else.
        if (mods.isShiftDown() && mods.isCommandDown() && ! mods.isRightButtonDown())
            return clearMotionTargetFromEditor(id, &plane);
        if (mods.isCommandDown() && jorv::qnt::isMotionTargetSupported(id))
            connection.getMotionRecorder().primeMotionRecordingBaseline(id);
        return false;
    };

    plane.onGestureStart = [this, &plane, wiring, parameter]
    {
        // A second start before the end is ignored, which keeps the history step and the host
        // gestures from being opened twice.
        if (*wiring.gestureFlag)
            return;
        *wiring.gestureFlag = true;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        if (auto* p = parameter(wiring.upperId); p != nullptr && movesUpper(plane.gestureTarget))
            p->beginChangeGesture();
        if (auto* p = parameter(wiring.lowerId); p != nullptr && movesLower(plane.gestureTarget))
            p->beginChangeGesture();
    };

    plane.onValueChange = [this, &plane, wiring, parameter](float lowpass, float highpass)
    {
        const float lp = juce::jlimit(0.0f, 127.0f, lowpass);
        // The upper edge is settled first and then caps the lower one: LP 40 with HP 60 gives 40
        // for both.
        const float hp = juce::jlimit(0.0f, lp, highpass);
        const bool gesture = *wiring.gestureFlag;
        // Without an open gesture the target is not consulted and both edges are written.
        const bool writeUpper = ! gesture || movesUpper(plane.gestureTarget);
        const bool writeLower = ! gesture || movesLower(plane.gestureTarget);
        const auto write = [&](const char* id, int coreIndex, float incoming, float clamped)
        {
            auto* p = parameter(id);
            if (p == nullptr)
                return;
            if (! std::isnan(incoming))
            {
                const float normalised = juce::jlimit(0.0f, 1.0f, p->convertTo0to1(clamped));
                // A normalised change of 0.00001 or less is not sent to the host, but the corner
                // write below still runs.
                if (std::isfinite(normalised) && std::abs(normalised - p->getValue()) > 0.00001f)
                    p->setValueNotifyingHost(normalised);
            }
            writeActiveMorphCornerCoreValue(coreIndex, clamped);
        };
        if (writeUpper)
            write(wiring.upperId, wiring.upperCoreIndex, lowpass, lp);
        if (writeLower)
            write(wiring.lowerId, wiring.lowerCoreIndex, highpass, hp);

        // The feedback plane's mode follows from its edges; the other plane keeps the mode it has.
        const int mode = wiring.feedbackPlane ? FilterPlane::filterModeFor(lp, hp) : plane.filterMode;
        if (std::abs(lp - plane.lowPass) > 0.0001f || std::abs(hp - plane.highPass) > 0.0001f
            || mode != plane.filterMode)
        {
            plane.lowPass = lp;
            plane.highPass = hp;
            plane.filterMode = mode;
            plane.repaint();
        }
        updateCoreControlLabels();
        const int writtenEdges = gesture && writeUpper != writeLower ? (writeUpper ? 1 : 2) : 0;
        showReadoutMessage(filterPlaneReadoutText(wiring, lp, hp, writtenEdges, plane.filterMode), true);
    };

    plane.onGestureEnd = [this, &plane, wiring, parameter]
    {
        if (! *wiring.gestureFlag)
            return;
        if (auto* p = parameter(wiring.upperId); p != nullptr && movesUpper(plane.gestureTarget))
            p->endChangeGesture();
        if (auto* p = parameter(wiring.lowerId); p != nullptr && movesLower(plane.gestureTarget))
            p->endChangeGesture();
        *wiring.gestureFlag = false;
        // The corner is filed before the history commit, so that its edit falls inside the same
        // step.
        commitActiveMorphCornerProgramEdit();
        connection.getEditorHistory().commitEditorHistoryAction(wiring.historyName);
        releaseReadoutAfter(700.0);
    };
}
