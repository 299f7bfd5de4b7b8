#include "plugin/core/JorvQNTProcessor.h"

// The motion recorder's entry points. Stubs until the recorder is built: the
// listeners already hand changes and baselines over here.

void JorvQNTAudioProcessor::noteMotionParameterChangeFromState(const juce::String&, float) {}

void JorvQNTAudioProcessor::upsertMotionBaselineLocked(const juce::String&, const MotionTarget&, float, bool) {}

// Until the recorder keeps lanes, a motion target never has one: it is
// supported, and shows no motion, no recording and phase 0.
JorvQNTAudioProcessor::MotionLanePresentation JorvQNTAudioProcessor::getMotionLanePresentation(const juce::String& parameterId) const
{
    MotionLanePresentation presentation;
    presentation.supported = isMotionTargetSupported(parameterId);
    return presentation;
}
