#include "plugin/core/JorvQNTProcessor.h"

void JorvQNTAudioProcessor::loadCustomTapMapFromState() {}
