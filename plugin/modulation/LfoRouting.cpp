#include "plugin/core/JorvQNTProcessor.h"

// Whether a side plays its own value of a per-side control. No side is
// overridden until the per-side model reaches the audio thread.
bool JorvQNTAudioProcessor::mainSideControlActiveForChannel(int, int) const noexcept
{
    return false;
}
