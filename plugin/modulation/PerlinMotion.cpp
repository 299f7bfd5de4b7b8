#include "plugin/modulation/PerlinMotion.h"
#include "plugin/core/MathBasics.h"

#include "plugin/engine/EngineState.h"
#include "plugin/taps/PatchRandomiserFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jorv::qnt
{
namespace
{
float gradient(std::uint32_t lattice, std::uint32_t seed) noexcept
{
    return static_cast<float>(static_cast<double>(lowbias32(lattice + seed)) / 4294967295.0 * 2.0 - 1.0);
}

// One octave's lattice cell and the gradients at its two ends. The noise time
// moves at most 20 cells a second (143 in the roughest octave), so a run of
// samples mostly stays in one cell and hashes its gradients once.
struct LatticeCell
{
    std::uint32_t seed = 0;
    double whole = std::numeric_limits<double>::quiet_NaN(); // no cell yet
    float below = 0.0f, above = 0.0f;

    float noiseAt(double u) noexcept
    {
        if (! (u >= whole && u < whole + 1.0)) // floor(u) is no longer whole
        {
            whole = std::floor(u);
            const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
            below = gradient(i, seed);
            above = gradient(i + 1u, seed);
        }
        const float f = static_cast<float>(u - whole);
        const float a = below * f;
        const float b = above * (f - 1.0f);
        const float fade = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
        return std::clamp((a + (b - a) * fade) * 1.85f, -1.0f, 1.0f);
    }
};

// One axis of the drift: the base octave alone, or with two rougher octaves mixed in by r.
struct AxisNoise
{
    LatticeCell base, middle, upper;

    float at(double u, float r) noexcept
    {
        const float n = base.noiseAt(u);
        if (r <= 0.0001f)
            return n;
        const float mixed = n + 0.46f * r * middle.noiseAt(2.83 * u + 19.317) + 0.28f * r * r * upper.noiseAt(7.17 * u + 83.629);
        return std::clamp(mixed / (1.0f + 0.24f * r + 0.14f * r * r), -1.0f, 1.0f);
    }
};

float glideOffset(float offset, float target, float k) noexcept
{
    float next = offset + (target - offset) * k;
    if (! std::isfinite(next) || std::fabs(target - next) <= 0.00001f)
        next = target;
    return next;
}

void countDownHolds(PerlinMotionState& s, std::int32_t samples) noexcept
{
    s.perlinRateRiseHold -= std::min(s.perlinRateRiseHold, samples);
    s.perlinChangeHold -= std::min(s.perlinChangeHold, samples);
}

// The drift while the depth is up, count samples: the noise frequency glides,
// the noise time runs, and both offsets glide toward the noise at the depth.
// What depends only on the held inputs (the frequency's power, the roughness,
// the amplitude) is worked out once for the run, the lattice gradients once a
// cell; the glides, the time and the holds still step every sample, as the
// offsets follow every sample's noise ("full" -8.7 % instructions, callgrind).
void drift(PerlinMotionState& s, float rate, float depth, float roughness, const PerlinRates& rates, int count) noexcept
{
    const double fs = rates.sampleRate;
    const float frequency = 0.002f * std::pow(3999.99976f, std::clamp(rate / 127.0f, 0.0f, 1.0f));
    const float r = std::clamp(roughness / 127.0f, 0.0f, 1.0f);
    const float amplitude = std::min(1.0f, depth / 127.0f) * 63.5f;
    const float fastRateGlide = std::max(rates.rateGlide, rates.rateFastGlide);
    const float fastOffsetGlide = std::max(rates.offsetGlide, rates.offsetFastGlide);
    AxisNoise noiseX { { 79225u }, { 94296u }, { 85824u } };
    AxisNoise noiseY { { 149120u }, { 132001u }, { 146617u } };

    for (int n = 0; n < count; ++n)
    {
        if (! s.perlinFrequencyInitialised)
        {
            s.perlinFrequency = frequency;
            s.perlinFrequencyInitialised = true;
        }
        else
        {
            const bool rising = s.perlinRateRiseHold > 0 && frequency > s.perlinFrequency;
            const float k = rising ? fastRateGlide : rates.rateGlide;
            s.perlinFrequency += (frequency - s.perlinFrequency) * k;
            if (! std::isfinite(s.perlinFrequency) || std::fabs(frequency - s.perlinFrequency) <= 0.000001f)
                s.perlinFrequency = frequency;
        }
        s.perlinTime += static_cast<double>(std::clamp(s.perlinFrequency, 0.0f, 20.0f)) / fs;
        if (s.perlinTime > 100000.0)
            s.perlinTime = std::fmod(s.perlinTime, 1000.0);

        const double t = s.perlinTime;
        const float targetX = std::clamp(finiteOr(amplitude * noiseX.at(t, r), 0.0f), -63.5f, 63.5f);
        const float targetY = std::clamp(finiteOr(amplitude * noiseY.at(t + 37.173, r), 0.0f), -63.5f, 63.5f);
        const float offsetK = s.perlinChangeHold > 0 ? fastOffsetGlide : rates.offsetGlide;
        s.perlinOffsetX = glideOffset(s.perlinOffsetX, targetX, offsetK);
        s.perlinOffsetY = glideOffset(s.perlinOffsetY, targetY, offsetK);
        countDownHolds(s, 1);
    }
}

// Depth off, count samples: what is left glides out and vanishes below
// 0.00001. Once both offsets are gone, a step changes nothing but the holds
// (and a zero's sign, which adds nothing to the pad), so a motion at rest
// takes the rest of the run at once.
void decay(PerlinMotionState& s, const PerlinRates& rates, int count) noexcept
{
    const float fastOffsetGlide = std::max(rates.offsetGlide, rates.offsetFastGlide);
    const auto decayed = [](float offset, float k) {
        const float next = offset - offset * k;
        return std::isfinite(next) && std::fabs(next) >= 0.00001f ? next : 0.0f;
    };
    for (int n = 0; n < count; ++n)
    {
        if (s.perlinOffsetX == 0.0f && s.perlinOffsetY == 0.0f)
        {
            countDownHolds(s, count - n);
            return;
        }
        const float offsetK = s.perlinChangeHold > 0 ? fastOffsetGlide : rates.offsetGlide;
        s.perlinOffsetX = decayed(s.perlinOffsetX, offsetK);
        s.perlinOffsetY = decayed(s.perlinOffsetY, offsetK);
        countDownHolds(s, 1);
    }
}

// Clamps the pad's inputs xy[2..5] 0..127 (a non-finite rate counts as 63.5).
void clampPadInputs(std::array<float, 6>& xy) noexcept
{
    for (size_t i = 2; i < xy.size(); ++i)
        xy[i] = std::clamp(finiteOr(xy[i], i == 3 ? 63.5f : 0.0f), 0.0f, 127.0f);
}

// Advances the motion count samples (at least one) with the clamped inputs held.
void advance(PerlinMotionState& s, const std::array<float, 6>& xy, const PerlinRates& rates, int count) noexcept
{
    const float rate = xy[3];
    const float depth = xy[4];
    const float roughness = xy[5];
    const double fs = rates.sampleRate;
    if (! (std::isfinite(fs) && fs > 0.0))
    {
        s.perlinOffsetX = s.perlinOffsetY = 0.0f;
        s.perlinRateRiseHold = s.perlinChangeHold = 0;
        s.perlinFrequencyInitialised = s.perlinSettingsInitialised = false;
        return;
    }

    // A rise of the rate or a change of depth or roughness glides faster for
    // 90 ms. Only the run's first sample can start a hold: the later ones see
    // the inputs the first one kept as the last.
    if (s.perlinSettingsInitialised)
    {
        const auto hold = [fs] { return static_cast<std::int32_t>(std::max(1.0, std::round(0.09 * fs))); };
        if (rate > s.perlinLastRate + 0.025f)
            s.perlinRateRiseHold = std::max(s.perlinRateRiseHold, hold());
        if (std::fabs(depth - s.perlinLastDepth) > 0.025f || std::fabs(roughness - s.perlinLastRoughness) > 0.025f)
            s.perlinChangeHold = std::max(s.perlinChangeHold, hold());
    }
    s.perlinLastRate = rate;
    s.perlinLastDepth = depth;
    s.perlinLastRoughness = roughness;
    s.perlinSettingsInitialised = true;

    if (depth > 0.0001f)
        drift(s, rate, depth, roughness, rates, count);
    else
        decay(s, rates, count);
}
} // namespace

PerlinRates PerlinRates::forSampleRate(double sampleRate) noexcept
{
    PerlinRates rates;
    rates.sampleRate = sampleRate;
    rates.offsetGlide = SmoothingCoefficients::smoothing(0.012, sampleRate);
    rates.offsetFastGlide = SmoothingCoefficients::smoothing(0.006, sampleRate);
    rates.rateGlide = SmoothingCoefficients::smoothing(0.050, sampleRate);
    rates.rateFastGlide = SmoothingCoefficients::smoothing(0.010, sampleRate);
    return rates;
}

float gradientNoise(double u, std::uint32_t seed) noexcept
{
    return LatticeCell { seed }.noiseAt(u);
}

void advancePerlinMotion(PerlinMotionState& s, std::array<float, 6>& xy, const PerlinRates& rates) noexcept
{
    clampPadInputs(xy);
    advance(s, xy, rates, 1);
    xy[0] = std::clamp(finiteOr(xy[0] + s.perlinOffsetX, 0.0f), 0.0f, 127.0f);
    xy[1] = std::clamp(finiteOr(xy[1] + s.perlinOffsetY, 0.0f), 0.0f, 127.0f);
}

void advancePerlinMotionHeld(PerlinMotionState& s, const std::array<float, 6>& xy, const PerlinRates& rates, int count) noexcept
{
    auto held = xy;
    clampPadInputs(held);
    if (count > 0)
        advance(s, held, rates, count);
}
} // namespace jorv::qnt
