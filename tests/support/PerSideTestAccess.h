#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"

// Reaches the stages of the modulation merge and the side overrides they read,
// so their rules can be checked with worked values.
struct JorvQNTPerSideTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;

    static auto& ramps(Processor& p) { return p.engine.ramps; }
    static auto& dezippers(Processor& p) { return p.levelDezippers; }
    static float levelCoefficient(Processor& p) { return p.engine.coefficients.levelDezipper; }
    static auto& motionRecordArmed(Processor& p) { return p.getMotionRecorder().motionRecordArmed; }
    static int motionChangesNoted(Processor& p) { return p.getStateStore().getStateListenerCounts().motionChangesNoted; }

    static unsigned sideOverrides(Processor& p)
    {
        BlockContext block;
        p.readSideOverrides(block);
        return block.sideOverrides;
    }

    // The merge from the shared sources to the two sides' values, as the sample loop runs it.
    static void merge(Processor& p, SampleFrame& frame, BlockContext& block)
    {
        p.runModulationSources(frame, block);
        p.mergePerSideValues(frame, block);
    }
    static bool levelModulationAtRest(Processor& p, const BlockContext& block) { return p.levelModulationAtRest(block); }
};
