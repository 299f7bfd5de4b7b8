#include "plugin/core/JorvQNTProcessor.h"

// The output stage's places in the sample loop and after it. The state, the
// grit and the published meters live in chorus.output (engine/OutputChain.h).

// input analysis for the activity view, the input-active flag and the
// transient the feedback duck reads.
void JorvQNTAudioProcessor::analyseInputSample(SampleFrame& frame, BlockContext& block) noexcept
{
    chorus.output.analyseInput(frame.inL, frame.inR, block.stereoInput);
}

// the placed wet pair through trim, limit, grit, makeup, soft clip, mix and
// output gain; the idle rule may flush the wet path.
void JorvQNTAudioProcessor::runOutputStage(SampleFrame& frame, BlockContext&) noexcept
{
    const auto out = chorus.finishRunSample(frame.chunkIndex, frame.wetL, frame.wetR);
    frame.outL = out[0];
    frame.outR = out[1];
}

// both meters and the activity record of the block.
void JorvQNTAudioProcessor::publishMetersAndActivity(const BlockContext& block) noexcept
{
    chorus.endBlock(block.numSamples);
}
