#include "editor/JorvQNTEditor.h"
#include "editor/WidthLaneScaling.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The WIDTH pad wired to width and its two lanes: a plain width edit rejoins
// the lanes (and the displayed lanes glide home), a lane edit overrides one
// lane, a Shift-drag of the width scales both lanes with it; each gesture is
// one edit-history step.

namespace
{
using jorv::qnt::clampedMainSideScope;
using jorv::qnt::mainSideWidthControl;
constexpr float laneRejoinEase = 0.42f;
constexpr float laneRejoinSettle = 0.24f;
constexpr const char* laneIds[] { "laneLeft", "laneRight" };


juce::String widthMotionId(int scope)
{
    const int s = clampedMainSideScope(scope);
    return s == 0 ? "width" : laneIds[s - 1];
}

// Where an inactive lane sits for a width: home at full width, centred at none.
float laneTargetForWidth(float width)
{
    const float w = std::isfinite(width) ? width : 88.0f;
    return (1.0f - juce::jlimit(0.0f, 1.0f, w / 127.0f)) * 63.5f;
}
} // namespace

void JorvQNTAudioProcessorEditor::configureWidthLanePad()
{
    auto& pad = widthPad;
    pad.setName("WIDTH");
    pad.setTooltip("WIDTH pad / green WIDTH is simple linked stereo spread; blue L and yellow R override one tap lane; "
                   "normal green drag rejoins L/R to WIDTH; Shift-drag WIDTH scales active L/R offsets");
    pad.laneMode = true;
    pad.linkedEditRejoins = false;
    pad.shiftDragEnabled = true;
    pad.shiftClickWaitsForDrag = true;

    pad.shiftDragStartValues = [this]
    {
        const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
        return std::array<float, 2> { s.leftValues[mainSideWidthControl], s.rightValues[mainSideWidthControl] };
    };

    pad.shiftDragMapping = [](float w1, float w0, const std::array<float, 3>& start)
    {
        return std::array<float, 2> { jorv::qnt::ui::laneScaledWithWidth(w1, w0, start[0]),
                                      jorv::qnt::ui::laneScaledWithWidth(w1, w0, start[2]) };
    };

    pad.onModifierClick = [this, &pad](int scope, const juce::ModifierKeys& mods)
    {
        return padMotionModifierClick(widthMotionId(scope), pad, mods);
    };

    pad.onShiftClick = [this](int)
    {
        showReadoutMessage("WIDTH SHIFT-CLICK OFF / SHIFT-DRAG SCALES LANES", false);
    };

    pad.onSideDoubleClick = [this](int scope)
    {
        const int s = clampedMainSideScope(scope);
        if (s == 0)
            return false;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        connection.getMainSideControlStore().rejoinWidthLaneFromEditor(s);
        connection.getEditorHistory().commitEditorHistoryAction(s == 1 ? "L rejoin width" : "R rejoin width");
        const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
        showMainSidePadReadout(mainSideWidthControl, s, s == 1 ? snapshot.leftValues[mainSideWidthControl]
                                                       : snapshot.rightValues[mainSideWidthControl], false);
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
        repaint();
        return true;
    };

    pad.onGestureStart = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        coreGestureActive = true;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        gestureParameters.clear();
        widthShiftGestureActive = false;
        shiftDragBaselines[mainSideWidthControl] = {};
        laneRejoinActive = laneRejoinLeftActive = laneRejoinRightActive = false;

        if (s != 0)
            beginCoreGestureOnce(laneIds[s - 1]);
        else
        {
            beginCoreGestureOnce("width");
            const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
            if (pad.isShiftDragging())
            {
                shiftDragBaselines[mainSideWidthControl] = { true, snapshot.sharedValues[mainSideWidthControl],
                                                     snapshot.leftValues[mainSideWidthControl],
                                                     snapshot.rightValues[mainSideWidthControl], true, true };
                widthShiftGestureActive = true;
                beginCoreGestureOnce(laneIds[0]);
                beginCoreGestureOnce(laneIds[1]);
            }
            else
            {
                if (snapshot.leftActive[mainSideWidthControl])
                    beginCoreGestureOnce(laneIds[0]);
                if (snapshot.rightActive[mainSideWidthControl])
                    beginCoreGestureOnce(laneIds[1]);
            }
        }
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), true);
    };

    pad.onValueChange = [this](int scope, float value, bool shiftMove)
    {
        if (syncingSidePads)
            return;
        const int s = clampedMainSideScope(scope);
        if (s != 0)
            connection.getMainSideControlStore().setMainSideControlValueForScope(mainSideWidthControl, s, value, false);
        else if (shiftMove && widthShiftGestureActive)
        {
            const auto& start = shiftDragBaselines[mainSideWidthControl];
            connection.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor(
                value, jorv::qnt::ui::laneScaledWithWidth(value, start.linked, start.leftVirtual),
                jorv::qnt::ui::laneScaledWithWidth(value, start.linked, start.rightVirtual));
        }
        else
            clearWidthLaneOverridesForNormalEditorGesture(value, false);
        showMainSidePadReadout(mainSideWidthControl, s, value, coreGestureActive);
        updateCoreControlLabels();
    };

    pad.onGestureEnd = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        endCoreGestureParameters();
        const bool scaled = widthShiftGestureActive;
        if (scaled)
        {
            widthShiftGestureActive = false;
            connection.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();
        }
        shiftDragBaselines[mainSideWidthControl] = {};
        coreGestureActive = false;
        programmedMorphCorner = -1;
        connection.getEditorHistory().commitEditorHistoryAction(scaled ? "Scale lanes with width"
                                                        : (s == 0 ? "Edit width" : (s == 1 ? "Edit lane L" : "Edit lane R")));
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), false);
        releaseReadoutAfter(700.0);
        refreshMainSidePadsFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
    };

    pad.onHover = [this, &pad](int scope)
    {
        const int s = clampedMainSideScope(scope);
        showMainSidePadReadout(mainSideWidthControl, s, pad.valueForScope(s), false);
        updateCoreControlLabels();
    };

    pad.onLabelsChanged = [this]
    {
        releaseReadoutAfter(360.0);
        updateCoreControlLabels();
    };

    pad.onPopupMenu = [this](int scope, juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(chorusDestinationForMainSideScope(mainSideWidthControl, scope), anchor);
    };

    pad.setWantsKeyboardFocus(true);
    pad.addMouseListener(this, false);
    pad.setVisible(true);
}

void JorvQNTAudioProcessorEditor::clearWidthLaneOverridesForNormalEditorGesture(float width, bool withGesture)
{
    const auto snapshot = connection.getMainSideControlStore().getMainSideControlSnapshot();
    const bool leftActive = snapshot.leftActive[mainSideWidthControl], rightActive = snapshot.rightActive[mainSideWidthControl];
    if (laneRejoinActive || leftActive || rightActive)
    {
        const float target = laneTargetForWidth(width);
        if (leftActive || rightActive)
        {
            laneRejoinLeftValue = snapshot.leftValues[mainSideWidthControl];
            laneRejoinRightValue = snapshot.rightValues[mainSideWidthControl];
            laneRejoinLeftActive = leftActive && std::abs(laneRejoinLeftValue - target) > laneRejoinSettle;
            laneRejoinRightActive = rightActive && std::abs(laneRejoinRightValue - target) > laneRejoinSettle;
            laneRejoinActive = laneRejoinLeftActive || laneRejoinRightActive;
            if (laneRejoinActive)
                laneRejoinStartMs = millisecondClock();
        }
        if (laneRejoinActive)
        {
            if (laneRejoinLeftActive)
                laneRejoinLeftValue += (target - laneRejoinLeftValue) * laneRejoinEase;
            if (laneRejoinRightActive)
                laneRejoinRightValue += (target - laneRejoinRightValue) * laneRejoinEase;
        }
    }

    const float w = juce::jlimit(0.0f, 127.0f, std::isfinite(width) ? width : 88.0f);
    connection.setParameterPlainValue("width", w, withGesture);
    connection.getMainSideControlStore().clearMainSideControlOverrides(mainSideWidthControl, withGesture);

    refreshMainSidePadsFromProcessor();
    updateCoreTooltips();
    updateCoreControlLabels();
}
