#include "plugin/core/JorvQNTProcessor.h"

// Motion lanes as the modulation merge plays them. Without a playing lane,
// no core or tap-map value moves and every per-side offset is 0.

void JorvQNTAudioProcessor::applyCoreMotionLanes(SampleFrame&, BlockContext&) noexcept
{
}

float JorvQNTAudioProcessor::sumPerSideMotionLaneOffsets(int, int) const noexcept
{
    return 0.0f;
}
