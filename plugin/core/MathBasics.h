#pragma once

#include <cmath>

// Small arithmetic shared across the code.
namespace jorv::qnt
{
// 2 pi as a float (the same float as juce::MathConstants<float>::twoPi).
inline constexpr float twoPi = 6.2831853f;

// The value when it is a number, otherwise the fallback.
inline float finiteOr(float value, float fallback) noexcept { return std::isfinite(value) ? value : fallback; }

// The value held to 0..1 (NaN passes through: callers that may see one check first).
inline float clamp01(float x) noexcept { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
} // namespace jorv::qnt
