#include "plugin/core/JorvQNTProcessor.h"

#include <limits>

// Reads without a lock what the audio thread may be writing: each value is
// read whole, so a snapshot can mix two blocks, which the next refresh mends.
JorvQNTAudioProcessor::TapDisplaySnapshot JorvQNTAudioProcessor::getTapDisplaySnapshot() const
{
    constexpr float missing = std::numeric_limits<float>::quiet_NaN();
    const auto& p = rawParameterPointers;

    jorv::qnt::TapDisplayInputs inputs;
    inputs.map = customTapMap.getCustomTapSnapshot();
    inputs.block = audioEngine.readModulationDisplayBlock();
    inputs.mainSide = mainSideStore.getMainSideControlSnapshot();
    inputs.delay = jorv::qnt::readParameter(p.delay, missing);
    inputs.depth = jorv::qnt::readParameter(p.depth, missing);
    inputs.speed = jorv::qnt::readParameter(p.speed, missing);
    inputs.syncMode = jorv::qnt::readParameter(p.syncMode, missing);
    inputs.twelveTap = jorv::qnt::readParameter(p.twelveTap, missing);
    inputs.crossFeedback = jorv::qnt::readParameter(p.crossFeedback, missing);
    inputs.drift = jorv::qnt::readParameter(p.drift, missing);
    inputs.driftWild = jorv::qnt::readParameter(p.driftWild, missing);
    inputs.gainCompensation = jorv::qnt::readParameter(p.gainCompensation, missing);
    inputs.tempoBpm = static_cast<double>(audioEngine.getCurrentBpm());
    inputs.phases = audioEngine.readOscillatorPhases();
    return jorv::qnt::buildTapDisplaySnapshot(inputs);
}
