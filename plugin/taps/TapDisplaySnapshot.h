#pragma once

#include "plugin/engine/MainSideControlSnapshot.h"
#include "plugin/modulation/ModulationDisplayBlock.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <limits>

namespace jorv::qnt
{
// Everything the tap panels and the creature paint the taps from: the map as
// it sounds now, delay, depth and speed per side as plain values, milliseconds
// and hertz, the switches that change the pattern, the oscillator phases, and
// for each of the twelve slots its taps, its delay now, its sweep over one
// modulation cycle and a short trail of recent delays.
struct TapDisplaySnapshot
{
    struct TapRow
    {
        CustomTap builtInTap;
        CustomTap customTap;
        float positionRatio = 1.0f;
        float builtInDelayMs = 0.0f;
        float customDelayMs = 0.0f;
        float baseDelayMs = 0.0f;
        float delayMs = 0.0f;
        float minDelayMs = 0.0f, maxDelayMs = 0.0f;
        std::array<float, 7> trailDelayMs {}; // 0, 30, ... 180 ms ago
        float modulation = 0.0f;
        float builtInWeight = 0.0f;
        float polarity = 1.0f;
        bool extraTap = false;
        bool muted = false;
    };

    bool active = false;
    float spread = 0.0f, skew = 0.0f;
    float spreadLeftOffset = 0.0f, spreadRightOffset = 0.0f, skewLeftOffset = 0.0f, skewRightOffset = 0.0f;
    float effectiveSpreadLeft = 0.0f, effectiveSpreadRight = 0.0f, effectiveSkewLeft = 0.0f, effectiveSkewRight = 0.0f;
    std::int32_t spreadScope = 0, skewScope = 0;
    float alternatePolarity = 0.0f, jitter = 0.0f;
    float delay = 0.0f, depth = 0.0f, speed = 0.0f;
    float delayLeft = 0.0f, delayRight = 0.0f;
    float depthLeft = 0.0f, depthRight = 0.0f;
    float speedLeft = 0.0f, speedRight = 0.0f;
    float widthLeft = 0.0f, widthRight = 0.0f;
    float liveWidthLeft = 0.0f, liveWidthRight = 0.0f;
    float delayMs = 0.0f, depthMs = 0.0f, speedHz = 0.0f;
    float delayMsLeft = 0.0f, delayMsRight = 0.0f;
    float depthMsLeft = 0.0f, depthMsRight = 0.0f;
    float speedHzLeft = 0.0f, speedHzRight = 0.0f;
    float twelveTap = 0.0f, crossFeedback = 0.0f, drift = 0.0f, driftWild = 0.0f, gainCompensation = 0.0f;
    float modulationPhase = 0.0f, modulationPhaseLeft = 0.0f, modulationPhaseRight = 0.0f, driftPhase = 0.0f;
    std::array<TapRow, numCustomTaps> taps {};
};

// What the snapshot is built from. A parameter that is missing reads NaN.
struct TapDisplayInputs
{
    CustomTapSnapshot map;
    ModulationDisplayValues block;
    MainSideControlSnapshot mainSide;
    float delay = std::numeric_limits<float>::quiet_NaN();
    float depth = std::numeric_limits<float>::quiet_NaN();
    float speed = std::numeric_limits<float>::quiet_NaN();
    float syncMode = std::numeric_limits<float>::quiet_NaN();
    float twelveTap = std::numeric_limits<float>::quiet_NaN();
    float crossFeedback = std::numeric_limits<float>::quiet_NaN();
    float drift = std::numeric_limits<float>::quiet_NaN();
    float driftWild = std::numeric_limits<float>::quiet_NaN();
    float gainCompensation = std::numeric_limits<float>::quiet_NaN();
    double tempoBpm = 120.0;
    OscillatorPhases phases;
};

// Pure: the same inputs give the same snapshot. Whatever the inputs, every
// delay lies within 0.22..78 ms and every modulation within -2.65..2.65.
TapDisplaySnapshot buildTapDisplaySnapshot(const TapDisplayInputs& inputs) noexcept;
} // namespace jorv::qnt
