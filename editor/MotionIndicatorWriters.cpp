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

    if (jorv::qnt::ui::setSegmentedMotionIndicatorProperties(component, { left, linked, right }, clearArmed,
                                                             jorv::qnt::ui::SegmentedPhaseKey::firstPresentSegment))
        component.repaint();
}
