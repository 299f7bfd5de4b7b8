#pragma once

#include "plugin/core/ParameterIds.h"

#include <juce_core/juce_core.h>

// What the SPREAD and SKEW controls reach for a scope (0 linked, 1 left,
// 2 right): their modulation destination, their motion target and their
// morph capture slot.
namespace jorv::qnt::tapglobal
{
// The scope's tag: "L+R", "L" or "R" (out-of-range scopes clamped first).
inline juce::String customTapScopeName(int scope)
{
    const int s = clampedMainSideScope(scope);
    return s == 1 ? "L" : (s == 2 ? "R" : "L+R");
}

inline int destination(bool isSpread, int scope)
{
    static constexpr int spreadDestinations[] { 12, 14, 15 };
    static constexpr int skewDestinations[] { 13, 16, 17 };
    return (isSpread ? spreadDestinations : skewDestinations)[clampedMainSideScope(scope)];
}

inline juce::String motionId(bool isSpread, int scope)
{
    static const char* const spreadIds[] { "customTapSpread", "customTapSpreadLeft", "customTapSpreadRight" };
    static const char* const skewIds[] { "customTapSkew", "customTapSkewLeft", "customTapSkewRight" };
    return (isSpread ? spreadIds : skewIds)[clampedMainSideScope(scope)];
}

// Where a morph corner's capture keeps the amount of a scope: the globals at
// 84 (spread) and 85 (skew), the side offsets at 160..163 (spread left,
// spread right, skew left, skew right).
inline int morphSlot(bool isSpread, int scope)
{
    static constexpr int spreadSlots[] { 84, 160, 161 };
    static constexpr int skewSlots[] { 85, 162, 163 };
    return (isSpread ? spreadSlots : skewSlots)[clampedMainSideScope(scope)];
}
} // namespace jorv::qnt::tapglobal
