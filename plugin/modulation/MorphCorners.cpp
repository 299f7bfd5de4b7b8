#include "plugin/core/JorvQNTProcessor.h"

void JorvQNTAudioProcessor::initialiseMorphCorners() {}

void JorvQNTAudioProcessor::loadMorphCapturesFromState() {}
