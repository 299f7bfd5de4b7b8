/*
 * Connects the rail's callbacks to the control store, the edit history and the readout. The start
 * handler must run before any value change and the end handler after the last, since the history
 * action is prepared in one and committed in the other. The rail counts its sides 0 and 1, while
 * the store and the readout take side + 1, so left is 1 and right is 2.
 */
#include "editor/JorvQNTEditor.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/EditorHistory.h"

// The width-lane rail wired to "laneLeft" and "laneRight": each drag is one
// lane edit and one history step, with the lane's host gesture around it.

namespace
{
using jorv::qnt::mainSideWidthControl;
constexpr const char* railLaneIds[] { "laneLeft", "laneRight" };

// Any value but 1 becomes 0, which keeps the index into railLaneIds in range.
int railSide(int side) { return side == 1 ? 1 : 0; }
} // namespace

void JorvQNTAudioProcessorEditor::configureLaneRail()
{
    laneRail.onGestureStart = [this](int side)
    {
        const int s = railSide(side);
        coreGestureActive = true;
        programmedMorphCorner = -1;
        connection.getEditorHistory().prepareEditorHistoryAction();
        // Emptied before the lane's gesture begins, so no entry from an earlier gesture is carried
        // into this drag.
        gestureParameters.clear();
        beginCoreGestureOnce(railLaneIds[s]);
        showMainSidePadReadout(mainSideWidthControl, s + 1, s == 0 ? laneRail.leftLane : laneRail.rightLane, true);
    };

    laneRail.onValueChange = [this](int side, float value)
    {
        const int s = railSide(side);
        connection.getMainSideControlStore().setMainSideControlValueForScope(mainSideWidthControl, s + 1, value, false);
        showMainSidePadReadout(mainSideWidthControl, s + 1, value, coreGestureActive);
        updateCoreControlLabels();
    };

    laneRail.onGestureEnd = [this](int side)
    {
        const int s = railSide(side);
        // The host gesture is closed before the history action is committed, and the pads and rail
        // are then reread from the processor so that they show its state.
        endCoreGestureParameters();
        coreGestureActive = false;
        programmedMorphCorner = -1;
        connection.getEditorHistory().commitEditorHistoryAction(s == 0 ? "Edit lane L" : "Edit lane R");
        releaseReadoutAfter(700.0);
        refreshMainSidePadsFromProcessor();
        refreshLaneRailFromProcessor();
        updateCoreTooltips();
        updateCoreControlLabels();
    };

    laneRail.onHover = [this](int side)
    {
        const int s = railSide(side);
        showMainSidePadReadout(mainSideWidthControl, s + 1, s == 0 ? laneRail.leftLane : laneRail.rightLane, false);
        updateCoreControlLabels();
    };

    laneRail.onLabelsChanged = [this]
    {
        releaseReadoutAfter(360.0);
        updateCoreControlLabels();
    };

    laneRail.onPopupMenu = [this](int side, juce::Component& anchor)
    {
        showChorusDestinationModulationAssignmentMenu(chorusDestinationForMainSideScope(mainSideWidthControl, railSide(side) + 1),
                                                      anchor);
    };
}
