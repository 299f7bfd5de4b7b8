#pragma once

#include "plugin/core/ParameterIds.h"

#include <juce_core/juce_core.h>

// What the SPREAD and SKEW controls reach for a scope (0 linked, 1 left,
// 2 right): their modulation destination and their motion target.
namespace jorv::qnt::tapglobal
{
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
} // namespace jorv::qnt::tapglobal
