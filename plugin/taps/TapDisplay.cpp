#include "plugin/taps/TapDisplay.h"

#include "plugin/engine/AudioEngine.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/taps/CustomTapMap.h"

#include <limits>

namespace jorv::qnt
{
// Reads without a lock what the audio thread may be writing: each value is
// read whole, so a snapshot can mix two blocks, which the next refresh mends.
TapDisplaySnapshot getTapDisplaySnapshot(const CustomTapMap& customTapMap, const MainSideControlStore& mainSideStore,
                                         const AudioEngine& audioEngine, const RawParameterPointers& parameters)
{
    constexpr float missing = std::numeric_limits<float>::quiet_NaN();
    const auto& p = parameters;

    TapDisplayInputs inputs;
    inputs.map = customTapMap.getCustomTapSnapshot();
    inputs.block = audioEngine.readModulationDisplayBlock();
    inputs.mainSide = mainSideStore.getMainSideControlSnapshot();
    inputs.delay = readParameter(p.delay, missing);
    inputs.depth = readParameter(p.depth, missing);
    inputs.speed = readParameter(p.speed, missing);
    inputs.syncMode = readParameter(p.syncMode, missing);
    inputs.twelveTap = readParameter(p.twelveTap, missing);
    inputs.crossFeedback = readParameter(p.crossFeedback, missing);
    inputs.drift = readParameter(p.drift, missing);
    inputs.driftWild = readParameter(p.driftWild, missing);
    inputs.gainCompensation = readParameter(p.gainCompensation, missing);
    inputs.tempoBpm = static_cast<double>(audioEngine.getCurrentBpm());
    inputs.phases = audioEngine.readOscillatorPhases();
    return buildTapDisplaySnapshot(inputs);
}
} // namespace jorv::qnt
