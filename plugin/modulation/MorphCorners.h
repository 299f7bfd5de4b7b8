#pragma once

#include <array>

// The four XY morph corners: each a capture of 164 plain values describing a
// patch (core controls, switches, the six LFOs, the custom tap map).
namespace jorv::qnt
{
inline constexpr int numMorphCorners = 4;
inline constexpr int numMorphSlots = 164;

using MorphCapture = std::array<float, numMorphSlots>;

// The corners as the audio thread copies them at block start.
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
