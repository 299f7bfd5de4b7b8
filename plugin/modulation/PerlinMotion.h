#pragma once

#include <array>
#include <cstdint>

// Perlin motion: a slow gradient-noise drift of the XY pad position.
namespace jorv::qnt
{
struct PerlinMotionState
{
    double perlinTime = 0.0; // noise time in cycles
    float perlinFrequency = 0.0f;
    bool perlinFrequencyInitialised = false;
    float perlinOffsetX = 0.0f, perlinOffsetY = 0.0f; // -63.5..63.5
    float perlinLastRate = 0.0f, perlinLastDepth = 0.0f, perlinLastRoughness = 0.0f;
    bool perlinSettingsInitialised = false;
    std::int32_t perlinRateRiseHold = 0, perlinChangeHold = 0;
};

// The sample rate and the glide coefficients of the motion, prepared per rate.
struct PerlinRates
{
    double sampleRate = 0.0;
    float offsetGlide = 1.0f;     // c(12 ms)
    float offsetFastGlide = 1.0f; // c(6 ms)
    float rateGlide = 1.0f;       // c(50 ms)
    float rateFastGlide = 1.0f;   // c(10 ms)

    static PerlinRates forSampleRate(double sampleRate) noexcept;
};

// One-dimensional gradient noise at u with a seed, -1..1.
float gradientNoise(double u, std::uint32_t seed) noexcept;

// Advances the motion one sample and adds its offsets to xy[0] ("morphX") and
// xy[1] ("morphY"), both then clamped 0..127. xy[2..5] are clamped 0..127;
// xy[3..5] are the Perlin rate, depth and roughness.
void advancePerlinMotion(PerlinMotionState& state, std::array<float, 6>& xy, const PerlinRates& rates) noexcept;

// Advances the motion count samples with the pad's inputs held at xy, as
// count calls of advancePerlinMotion on copies of xy would.
void advancePerlinMotionHeld(PerlinMotionState& state, const std::array<float, 6>& xy, const PerlinRates& rates, int count) noexcept;
} // namespace jorv::qnt
