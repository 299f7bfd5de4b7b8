#pragma once

#include "plugin/core/JorvQNTProcessor.h"

// Reaches the stages of the modulation merge and sets the engine's parameter
// ramps they start from, so their rules can be checked with worked values.
struct JorvQNTPerSideTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;

    static auto& ramps(Processor& p) { return p.engine.ramps; }

    // The merge from the shared sources to the two sides' values, as the sample loop runs it.
    static void merge(Processor& p, SampleFrame& frame, BlockContext& block)
    {
        p.runModulationSources(frame, block);
        p.mergePerSideValues(frame, block);
    }
    static bool levelModulationAtRest(Processor& p, const BlockContext& block) { return p.levelModulationAtRest(block); }
};
