#include "plugin/core/JorvQNTProcessor.h"

// The editor's width-lane gesture. Stub until the gesture is built: no gesture runs.
bool JorvQNTAudioProcessor::isWidthLaneGestureActive() const { return false; }

// Stub reader until the gesture record exists: no gesture is active.
JorvQNTAudioProcessor::WidthLaneGestureSnapshot JorvQNTAudioProcessor::readWidthLaneEditorGestureSnapshot() const noexcept
{
    return {};
}
