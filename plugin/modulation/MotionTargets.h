#pragma once

#include <array>

namespace jorv::qnt
{
// The custom tap map's six motion-capable values, in motion-target index order
// (kind 5): spread, skew, then the four side offsets. They are not host parameters.
inline constexpr std::array<const char*, 6> motionCustomTapIds {
    "customTapSpread", "customTapSkew", "customTapSpreadLeft", "customTapSpreadRight", "customTapSkewLeft", "customTapSkewRight"
};
} // namespace jorv::qnt
