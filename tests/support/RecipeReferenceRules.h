/*
 * Holds a tap map and its result as plain values, the rules that bring numbers into range, and a
 * wrapper that counts random draws. The rules keep no state. Draws borrows its generator by
 * reference, so the generator must outlive it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

// The recipe reference's values, value rules and counted draws (see
// RecipeReference.h).
namespace jorv::qnt::test::recipe_reference
{
using Six = std::array<float, 6>;

struct Tap
{
    float position = 1.0f, level = 0.0f, phase = 0.0f, polarity = 1.0f;
    int shape = 0;
    bool muted = false;
};

struct Map
{
    bool active = false;
    float spread = 0.0f, skew = 0.0f;
    float spreadLeftOffset = 0.0f, spreadRightOffset = 0.0f, skewLeftOffset = 0.0f, skewRightOffset = 0.0f;
    int scope = 0;
    float alternatePolarity = 0.0f, jitter = 0.0f;
    std::array<Tap, 12> taps {};
};

struct Result
{
    Map map;
    std::string description;
    int draws = 0;
};

// The finite test comes first: clamping alone would turn NaN into 0.05 and infinity into 2.35,
// where both give 1 here.
inline float positionRule(float x) { return std::isfinite(x) ? std::min(2.35f, std::max(0.05f, x)) : 1.0f; }
inline float levelRule(float x) { return std::isfinite(x) ? std::min(1.0f, std::max(0.0f, x)) : 0.0f; }
inline float globalRule(float x) { return std::isfinite(x) ? std::min(1.0f, std::max(-1.0f, x)) : 0.0f; }
inline float amountRule(float x) { return levelRule(x); }
inline float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

inline float phaseRule(float x)
{
    if (! std::isfinite(x))
        return 0.0f;
    float y = x - std::floor(x);
    if (y < 0.0f)
        y += 1.0f;
    // A tiny negative input such as -1e-9 rounds to exactly 1 after the subtraction, so it becomes
    // 0 and results stay below 1.
    return y >= 1.0f ? 0.0f : y;
}

inline float polarityRule(float x)
{
    if (! std::isfinite(x))
        return 1.0f;
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    return std::abs(x) < 0.0001f ? 1.0f : x;
}

// Counts every step of the generator it hands out.
struct Draws
{
    juce::Random& random;
    int count = 0;

    float r() { ++count; return random.nextFloat(); }
    int integer(int n) { ++count; return random.nextInt(n); }
    bool boolean() { ++count; return random.nextBool(); }
    float U(float a, float b)
    {
        const float width = b - a;
        const float x = r();
        return a + width * x;
    }
    float sign() { return 2.0f * r() - 1.0f; }
    float signedStep(float low, float width)
    {
        // Separate statements fix the draw order, which one expression would leave unspecified.
        // Draws of 0.25 then 0.5 with low 0.1 and width 0.2 give -0.5 * 0.2 = -0.1.
        const float s = sign();
        const float x = r();
        return s * (low + width * x);
    }
};
} // namespace jorv::qnt::test::recipe_reference
