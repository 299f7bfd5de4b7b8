#pragma once

#include "plugin/core/ParameterIds.h"

#include <array>
#include <atomic>
#include <cmath>

namespace juce { class AudioProcessorValueTreeState; }

namespace jorv::qnt
{
using ParameterValuePointer = std::atomic<float>*;

// One pointer per parameter to its atomic plain value, resolved once in the
// constructor from the parameter table. The audio thread reads parameters
// only through these.
struct RawParameterPointers
{
    // By parameter-table row (host order).
    std::array<ParameterValuePointer, numParameterRows> byRow {};

    ParameterValuePointer delay {}, depth {}, speed {}, mix {}, feedback {}, feedbackTame {}, feedbackSuperTame {},
        width {}, lowpass {}, highpass {}, inputFilter {}, inputHighpass {}, inputFilterMode {}, input {}, outputGain {},
        syncMode {}, twelveTap {}, crossFeedback {}, crossFeedbackWild {}, drift {}, driftWild {}, gainCompensation {},
        monoMode {}, outputGrit {}, morphX {}, morphY {}, morphDepth {}, morphPerlinRate {}, morphPerlinDepth {},
        morphPerlinRoughness {}, morphActive {}, rndScope {}, rndAmount {}, rndSeed {}, rndOrder {}, rndChaos {};

    // By main/side control 0..4; the width (4) enable slots stay null.
    std::array<ParameterValuePointer, numMainSideControls> mainSideLeft {}, mainSideRight {};
    std::array<ParameterValuePointer, numMainSideControls> mainSideLeftActive {}, mainSideRightActive {};
    ParameterValuePointer keyTrackHold {};

    struct Lfo
    {
        std::array<ParameterValuePointer, numLfoColumns> columns {}; // lfoParameterIds order
        ParameterValuePointer sync {}, playReset {};
    };
    std::array<Lfo, numLfos> lfos {};

    struct Envelope
    {
        ParameterValuePointer source {};
        std::array<ParameterValuePointer, 4> destinations {}, amounts {};
        ParameterValuePointer threshold {}, attack {}, hold {}, release {}, sensitivity {}, trigger {};
        std::array<ParameterValuePointer, numLfos> triggerLfos {};
    } envelope;

    struct KeyTrack
    {
        std::array<ParameterValuePointer, numKeyTrackColumns> columns {};          // keyTrackParameterIds order
        std::array<ParameterValuePointer, numKeyTrackExtendedColumns> extended {}; // Channel, Transpose
    };
    std::array<KeyTrack, numKeyTrackLanes> keyTracks {};

    // The core controls in core-index order (aliases of the single pointers above).
    std::array<ParameterValuePointer, numCoreParameters> core {};

    void resolve(juce::AudioProcessorValueTreeState& state);
};

// Reads a plain value; a missing parameter or a non-finite value reads as fallback.
inline float readParameter(const ParameterValuePointer pointer, float fallback) noexcept
{
    if (pointer == nullptr)
        return fallback;
    const float value = pointer->load(std::memory_order_relaxed);
    return std::isfinite(value) ? value : fallback;
}
} // namespace jorv::qnt
