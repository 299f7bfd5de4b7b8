#include "plugin/core/JorvQNTProcessor.h"

using namespace jorv::qnt;

void JorvQNTAudioProcessor::initialiseMorphCorners()
{
    publishMorphCorners();
}

void JorvQNTAudioProcessor::loadMorphCapturesFromState()
{
    publishMorphCorners();
}

// Message thread: hands the four corners to the audio thread as one copy.
void JorvQNTAudioProcessor::publishMorphCorners() noexcept
{
    MorphCornerSet set;
    set.values = morphCornerValues;
    set.captured = morphCornerCaptured;
    publishedMorphCorners.publishWhenFree(set);
}

// Audio thread, block start: the corners while "morphActive" is on; otherwise
// no corner counts as captured. A block that meets a publication under way
// blends nothing rather than wait.
void JorvQNTAudioProcessor::copyMorphCornersForBlock(BlockContext& block) const noexcept
{
    const float active = readParameter(rawParameterPointers.morphActive, 0.0f);
    block.morphCorners.captured = {};
    if (active >= 0.5f && ! publishedMorphCorners.tryRead(block.morphCorners, 4))
        block.morphCorners.captured = {};
    const auto& captured = block.morphCorners.captured;
    block.morphCornersCopied = active >= 0.5f && (captured[0] || captured[1] || captured[2] || captured[3]);
}
