/*
 * Copies the recorder's lane presentations into component properties, from which the motion
 * indicators are drawn. Both methods ask the recorder for the lanes and pass them on with the
 * clear-armed flag; they differ in where that flag comes from and in how the segmented phase key
 * is chosen.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/style/ComponentProperties.h"
#include "plugin/modulation/MotionRecorder.h"

void JorvQNTAudioProcessorEditor::applySegmentedMotionIndicatorProperties(juce::Component& component,
                                                                          const juce::String& linkedId,
                                                                          const juce::String& leftId,
                                                                          const juce::String& rightId,
                                                                          bool clearArmed)
{
    // Asked in the order left, linked, right; an empty ID has no lane.
    const auto presentationFor = [this](const juce::String& id) {
        return id.isEmpty() ? jorv::qnt::MotionLanePresentation {} : connection.getMotionRecorder().getMotionLanePresentation(id);
    };
    const auto left = presentationFor(leftId);
    const auto linked = presentationFor(linkedId);
    const auto right = presentationFor(rightId);

    // The writer's result decides the repaint, so calling this repeatedly with unchanged lanes
    // costs no drawing.
    if (jorv::qnt::ui::setSegmentedMotionIndicatorProperties(component, { left, linked, right }, clearArmed,
                                                             jorv::qnt::ui::SegmentedPhaseKey::firstPresentSegment))
        component.repaint();
}

//==============================================================================
// The LFO page: one lane per value chip, and the motion plane's three lanes
// (SPEED, OFFSET, DEPTH as left, linked, right).
void JorvQNTEditorTypes::LfoPanel::refreshMotionIndicators()
{
    auto& recorder = connection.getMotionRecorder();
    // The editor is looked up through the parents, so a page not yet placed inside one shows its
    // indicators unarmed.
    auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>();
    const bool clearArmed = editor != nullptr && editor->isMotionClearGestureHeld();
    for (int chip = 0; chip < numChips; ++chip)
    {
        // Chips follow the order of parameterIds from speedSlot onward; chip 0 shows the speed
        // lane, and reordering one list without the other would mislabel lanes.
        const auto presentation = recorder.getMotionLanePresentation(parameterIds[(size_t) (speedSlot + chip)]);
        if (jorv::qnt::ui::setMotionIndicatorPropertiesForPresentation(chips[(size_t) chip], presentation, clearArmed))
            chips[(size_t) chip].repaint();
    }
    jorv::qnt::ui::setSegmentedMotionIndicatorProperties(
        motionPlane,
        { recorder.getMotionLanePresentation(parameterIds[speedSlot]), recorder.getMotionLanePresentation(parameterIds[offsetSlot]),
          recorder.getMotionLanePresentation(parameterIds[depthSlot]) },
        clearArmed, jorv::qnt::ui::SegmentedPhaseKey::leftUnchanged);
    // Unlike the chips, the plane is repainted on each call, whatever the writer reports.
    motionPlane.repaint();
}
