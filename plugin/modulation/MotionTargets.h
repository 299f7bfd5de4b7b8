#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace jorv::qnt
{
// What a motion lane moves: a kind and up to two indexes within it.
struct MotionTarget
{
    int kind = 0; // 0 none, 1 core, 2 LFO, 3 XY morph, 4 envelope, 5 custom-tap global, 6 per-side
    int primary = -1;
    int secondary = -1;
};

// The target an ID names (kind 0 for none). Pure, any thread.
MotionTarget motionTargetForParameterId(juce::StringRef parameterId);
bool isMotionTargetSupported(const juce::String& parameterId);
bool isMotionTargetValid(const MotionTarget& target) noexcept;
// The host parameter a target of kinds 1..4 and 6 writes; null for kind 5.
const char* motionTargetParameterId(const MotionTarget& target) noexcept;

// The custom tap map's six motion-capable values, in motion-target index order
// (kind 5): spread, skew, then the four side offsets. They are not host parameters.
inline constexpr std::array<const char*, 6> motionCustomTapIds {
    "customTapSpread", "customTapSkew", "customTapSpreadLeft", "customTapSpreadRight", "customTapSkewLeft", "customTapSkewRight"
};
} // namespace jorv::qnt
