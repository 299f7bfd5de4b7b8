#pragma once

#include <array>

namespace jorv::qnt
{
// One XY morph corner: 164 plain values (core controls, switches, the six
// LFOs, the custom tap map).
inline constexpr int morphCaptureSize = 164;
using MorphCapture = std::array<float, morphCaptureSize>;

// The four corners and whether each holds a capture, as handed to the audio thread.
struct MorphCornerSet
{
    std::array<MorphCapture, 4> values {};
    std::array<bool, 4> captured {};
};
} // namespace jorv::qnt
