#pragma once

#include <array>

// The built-in six-voice tap pattern. The channel engines play it when the
// custom tap map is off, and the custom tap map starts from the same values.
// Voices 0..2 are the classic voices; 3..5 are the dense voices that the
// twelve-tap switch fades in.
namespace jorv::qnt
{
inline constexpr int numTapsPerSide = 6;

inline constexpr std::array<float, numTapsPerSide> tapRatios { 0.72f, 1.0f, 1.37f, 0.54f, 1.18f, 1.74f };
inline constexpr std::array<float, numTapsPerSide> tapGains { 0.43f, 0.34f, 0.27f, 0.18f, 0.15f, 0.12f };
inline constexpr std::array<float, numTapsPerSide> leftTapPhases { 0.0f, 0.34f, 0.68f, 0.19f, 0.52f, 0.87f };
inline constexpr std::array<float, numTapsPerSide> rightTapPhases { 0.51f, 0.83f, 0.17f, 0.73f, 0.04f, 0.39f };
inline constexpr std::array<float, numTapsPerSide> leftTapPolarity { 1.0f, -0.74f, 0.62f, -0.42f, 0.33f, -0.27f };
inline constexpr std::array<float, numTapsPerSide> rightTapPolarity { -0.68f, 1.0f, 0.72f, 0.39f, -0.31f, 0.25f };
} // namespace jorv::qnt
