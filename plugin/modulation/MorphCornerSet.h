#pragma once

#include <array>

// The four XY morph corners: each a capture of 164 plain values describing a
// patch (core controls, switches, the six LFOs, the custom tap map).
namespace jorv::qnt
{
inline constexpr int numMorphCorners = 4;
inline constexpr int morphCaptureSize = 164;
inline constexpr int numMorphSlots = morphCaptureSize;

using MorphCapture = std::array<float, morphCaptureSize>;

// The four corners and whether each holds a capture, as handed to the audio thread.
struct MorphCornerSet
{
    std::array<MorphCapture, numMorphCorners> values {};
    std::array<bool, numMorphCorners> captured {};
};

// Slot layout of a capture.
namespace morphslot
{
inline constexpr int firstUtility = 12;       // inputFilterMode, twelveTap, crossFeedback, drift, gainCompensation
inline constexpr int firstLfo = 17;           // 11 per LFO, lfoParameterIds column order
inline constexpr int tapMapActive = 83;
inline constexpr int spread = 84, skew = 85, alternatePolarity = 86, jitter = 87;
inline constexpr int firstTap = 88;           // position, level, phase, polarity per tap
inline constexpr int firstMovementShape = 136;
inline constexpr int firstMuted = 148;
inline constexpr int spreadLeftOffset = 160, spreadRightOffset = 161, skewLeftOffset = 162, skewRightOffset = 163;
} // namespace morphslot
} // namespace jorv::qnt
