#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The small functions the creature's shape and followers are written in.
namespace jorv::qnt::ui::creature
{
inline constexpr float pi = 3.14159265358979f;
inline constexpr float twoPi = 2.0f * pi;

inline float clampUnit(float x) noexcept { return std::clamp(x, 0.0f, 1.0f); }
inline float clampSigned(float x) noexcept { return std::clamp(x, -1.0f, 1.0f); }

// x held to 0..1, then x^2 (3 - 2x).
inline float smoothStep(float x) noexcept
{
    const float t = clampUnit(x);
    return t * t * (3.0f - 2.0f * t);
}

// A plain value 0..127 as 0..1.
inline float unitOfPlain(float v) noexcept { return clampUnit(v / 127.0f); }

// |a - b| reduced modulo 2 pi, then the shorter way round.
inline float angularDistance(float a, float b) noexcept
{
    float d = std::fmod(std::abs(a - b), twoPi);
    if (d > pi)
        d = twoPi - d;
    return d;
}

// The creature view's integer hash, as a float in [0, 1): the background's
// motes and the slime fields' seeds come from it, so every panel starts alike.
inline float hash01(std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return (float) (x & 0xFFFFFFu) / 16777216.0f;
}

inline float bell(float d, float width) noexcept
{
    const float r = d / width;
    return std::exp(-r * r);
}

// The fractional part of a phase in cycles, brought into 0..1; 0 when not finite.
inline float phaseFraction(float phase) noexcept
{
    if (! std::isfinite(phase))
        return 0.0f;
    const float f = std::fmod(phase, 1.0f);
    return f < 0.0f ? f + 1.0f : f;
}
} // namespace jorv::qnt::ui::creature
