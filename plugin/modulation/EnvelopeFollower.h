#pragma once

#include <array>

namespace jorv::qnt
{
// The envelope follower's settings of one block, and of one sample once the
// envelope-page LFOs and motion lanes have moved them.
struct EnvRuntimeValues
{
    float source = 0.0f;
    std::array<float, 4> destinations {};
    std::array<float, 4> amounts {};
    float threshold = 20.0f;
    float sensitivity = 63.5f;
    float attack = 18.0f;
    float hold = 0.0f;
    float release = 54.0f;
    float trigger = 0.0f;
    std::array<bool, 6> lfoTriggers {};
};
} // namespace jorv::qnt
