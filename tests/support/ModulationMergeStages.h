#pragma once

#include "plugin/core/JorvQNTProcessor.h"

// Runs the stages of the modulation merge on the processor's audio engine and
// sets the parameter ramps they start from, so their rules can be checked with
// worked values.
struct ModulationMergeStages
{
    using Processor = JorvQNTAudioProcessor;
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;

    static auto& ramps(Processor& p) { return p.getAudioEngine().getEngineState().ramps; }

    // The merge from the shared sources to the two sides' values, as the sample loop runs it.
    static void merge(Processor& p, SampleFrame& frame, BlockContext& block)
    {
        p.getAudioEngine().runModulationSources(frame, block);
        p.getAudioEngine().mergePerSideValues(frame, block);
    }
    static bool levelModulationAtRest(Processor& p, const BlockContext& block) { return p.getAudioEngine().levelModulationAtRest(block); }
};
