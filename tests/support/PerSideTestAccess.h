#pragma once

#include "plugin/core/JorvQNTProcessor.h"

// Reaches the per-side store, the width-lane gesture record and the stages of
// the modulation merge, so their rules can be checked with worked values.
struct JorvQNTPerSideTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    using BlockContext = jorv::qnt::BlockContext;
    using SampleFrame = jorv::qnt::SampleFrame;

    static auto& gestureRecord(Processor& p) { return p.widthLaneGesture; }
    static auto& ramps(Processor& p) { return p.engine.ramps; }
    static auto& dezippers(Processor& p) { return p.levelDezippers; }
    static float levelCoefficient(Processor& p) { return p.engine.coefficients.levelDezipper; }
    static auto& motionRecordArmed(Processor& p) { return p.motionRecordArmed; }
    static int motionChangesNoted(Processor& p) { return p.stateListenerCounts.motionChangesNoted; }

    struct Store
    {
        int scope;
        float left, right, leftVirtual, rightVirtual;
        bool leftActive, rightActive;
    };
    static Store store(Processor& p, int control)
    {
        const auto c = (size_t) control;
        return { p.mainSideScope[c].load(), p.mainSideLeftValue[c].load(), p.mainSideRightValue[c].load(),
                 p.mainSideLeftVirtualValue[c].load(), p.mainSideRightVirtualValue[c].load(), p.mainSideLeftActive[c].load(),
                 p.mainSideRightActive[c].load() };
    }

    static unsigned sideOverrides(Processor& p)
    {
        BlockContext block;
        p.readSideOverrides(block);
        return block.sideOverrides;
    }
    static float storedSideValue(Processor& p, int control, int side) { return p.readStoredSideValue(control, side); }

    // The merge from the shared sources to the two sides' values, as the sample loop runs it.
    static void merge(Processor& p, SampleFrame& frame, BlockContext& block)
    {
        p.runModulationSources(frame, block);
        p.mergePerSideValues(frame, block);
    }
    static bool levelModulationAtRest(Processor& p, const BlockContext& block) { return p.levelModulationAtRest(block); }
};
