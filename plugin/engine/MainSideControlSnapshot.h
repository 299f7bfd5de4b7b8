#pragma once

#include <array>

namespace jorv::qnt
{
// Delay, depth, speed, feedback and width as the two sides play them: the
// shared value, each side's own value, whether its override is active, and
// the scope the control was last set in. Indexed by main/side control 0..4.
struct MainSideControlSnapshot
{
    std::array<float, 5> sharedValues {};
    std::array<float, 5> leftEffectiveValues {}, rightEffectiveValues {};
    std::array<float, 5> leftValues {}, rightValues {};
    std::array<float, 5> leftVirtualValues {}, rightVirtualValues {};
    std::array<bool, 5> leftActive {}, rightActive {};
    std::array<int, 5> scopes {};
};

} // namespace jorv::qnt
