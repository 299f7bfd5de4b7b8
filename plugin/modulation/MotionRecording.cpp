#include "plugin/core/JorvQNTProcessor.h"

// The motion recorder's entry points. Stubs until the recorder is built: the
// listeners already hand changes and baselines over here.

void JorvQNTAudioProcessor::noteMotionParameterChangeFromState(const juce::String&, float) {}

void JorvQNTAudioProcessor::upsertMotionBaselineLocked(const juce::String&, const MotionTarget&, float, bool) {}
