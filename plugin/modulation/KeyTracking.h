#pragma once

namespace jorv::qnt
{
// The settings of one key-track lane for a block.
struct KeyTrackRuntimeValues
{
    float page = 0.0f;
    float dest = 0.0f;
};
} // namespace jorv::qnt
