#include "plugin/engine/AudioEngine.h"

// The output stage's places in the sample loop and after it. The state, the
// grit and the published meters live in chorus.output (engine/OutputChain.h).

// input analysis for the activity view, the input-active flag and the
// transient the feedback duck reads.
void jorv::qnt::AudioEngine::analyseInputSample(SampleFrame& frame, BlockContext& block) noexcept
{
    chorus.output.analyseInput(frame.inL, frame.inR, block.stereoInput);
}

// both meters and the activity record of the block.
void jorv::qnt::AudioEngine::publishMetersAndActivity(const BlockContext& block) noexcept
{
    chorus.endBlock(block.numSamples);
}
