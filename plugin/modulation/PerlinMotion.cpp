#include "plugin/modulation/PerlinMotion.h"
#include "plugin/core/MathBasics.h"

#include "plugin/engine/EngineState.h"
#include "plugin/taps/PatchRandomiserFrame.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
float gradient(std::uint32_t lattice, std::uint32_t seed) noexcept
{
    return static_cast<float>(static_cast<double>(lowbias32(lattice + seed)) / 4294967295.0 * 2.0 - 1.0);
}

// The base octave alone, or with two rougher octaves mixed in by r.
float motionNoise(double u, float r, std::uint32_t base, std::uint32_t upper, std::uint32_t middle) noexcept
{
    const float n = gradientNoise(u, base);
    if (r <= 0.0001f)
        return n;
    const float mixed = n + 0.46f * r * gradientNoise(2.83 * u + 19.317, middle)
                      + 0.28f * r * r * gradientNoise(7.17 * u + 83.629, upper);
    return std::clamp(mixed / (1.0f + 0.24f * r + 0.14f * r * r), -1.0f, 1.0f);
}

float glideOffset(float offset, float target, float k) noexcept
{
    float next = offset + (target - offset) * k;
    if (! std::isfinite(next) || std::fabs(target - next) <= 0.00001f)
        next = target;
    return next;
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
    const double whole = std::floor(u);
    const float f = static_cast<float>(u - whole);
    const auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
    const float a = gradient(i, seed) * f;
    const float b = gradient(i + 1u, seed) * (f - 1.0f);
    const float fade = f * f * f * (f * (6.0f * f - 15.0f) + 10.0f);
    return std::clamp((a + (b - a) * fade) * 1.85f, -1.0f, 1.0f);
}

namespace
{
// The drift while the depth is up: the noise frequency glides, the noise time
// runs, and both offsets glide toward the noise at the depth. Out of line so
// that the per-sample LFO router, into which the rest of the motion is
// inlined, stays small enough to be inlined into the modulation merge: with
// the noise inside, it was not, and every modulated sample paid for the call
// (callgrind figures in the commit that split this off).
[[gnu::noinline]] void driftTowardsNoise(PerlinMotionState& s, float rate, float depth, float roughness, float offsetK,
                                         const PerlinRates& rates) noexcept
{
    const double fs = rates.sampleRate;
    const float frequency = 0.002f * std::pow(3999.99976f, std::clamp(rate / 127.0f, 0.0f, 1.0f));
    if (! s.perlinFrequencyInitialised)
    {
        s.perlinFrequency = frequency;
        s.perlinFrequencyInitialised = true;
    }
    else
    {
        const bool rising = s.perlinRateRiseHold > 0 && frequency > s.perlinFrequency;
        const float k = rising ? std::max(rates.rateGlide, rates.rateFastGlide) : rates.rateGlide;
        s.perlinFrequency += (frequency - s.perlinFrequency) * k;
        if (! std::isfinite(s.perlinFrequency) || std::fabs(frequency - s.perlinFrequency) <= 0.000001f)
            s.perlinFrequency = frequency;
    }
    s.perlinTime += static_cast<double>(std::clamp(s.perlinFrequency, 0.0f, 20.0f)) / fs;
    if (s.perlinTime > 100000.0)
        s.perlinTime = std::fmod(s.perlinTime, 1000.0);

    const double t = s.perlinTime;
    const float r = std::clamp(roughness / 127.0f, 0.0f, 1.0f);
    const float nX = motionNoise(t, r, 79225u, 85824u, 94296u);
    const float nY = motionNoise(t + 37.173, r, 149120u, 146617u, 132001u);
    const float amplitude = std::min(1.0f, depth / 127.0f) * 63.5f;
    const float targetX = std::clamp(finiteOr(amplitude * nX, 0.0f), -63.5f, 63.5f);
    const float targetY = std::clamp(finiteOr(amplitude * nY, 0.0f), -63.5f, 63.5f);
    s.perlinOffsetX = glideOffset(s.perlinOffsetX, targetX, offsetK);
    s.perlinOffsetY = glideOffset(s.perlinOffsetY, targetY, offsetK);
}
} // namespace

void advancePerlinMotion(PerlinMotionState& s, std::array<float, 6>& xy, const PerlinRates& rates) noexcept
{
    for (size_t i = 2; i < xy.size(); ++i)
        xy[i] = std::clamp(finiteOr(xy[i], i == 3 ? 63.5f : 0.0f), 0.0f, 127.0f);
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

    // A rise of the rate or a change of depth or roughness glides faster for 90 ms.
    // The hold's length is worked out only for a change that starts one: the
    // rounding cost some 44 instructions in every modulated sample (callgrind,
    // "modulated": about 13M of the run), mostly with nothing changing.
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

    const float offsetK = s.perlinChangeHold > 0 ? std::max(rates.offsetGlide, rates.offsetFastGlide) : rates.offsetGlide;
    if (depth > 0.0001f)
    {
        driftTowardsNoise(s, rate, depth, roughness, offsetK, rates);
    }
    else
    {
        // Off: what is left glides out and vanishes below 0.00001.
        const auto decay = [offsetK](float offset) {
            const float next = offset - offset * offsetK;
            return std::isfinite(next) && std::fabs(next) >= 0.00001f ? next : 0.0f;
        };
        s.perlinOffsetX = decay(s.perlinOffsetX);
        s.perlinOffsetY = decay(s.perlinOffsetY);
    }

    xy[0] = std::clamp(finiteOr(xy[0] + s.perlinOffsetX, 0.0f), 0.0f, 127.0f);
    xy[1] = std::clamp(finiteOr(xy[1] + s.perlinOffsetY, 0.0f), 0.0f, 127.0f);
    if (s.perlinRateRiseHold > 0)
        --s.perlinRateRiseHold;
    if (s.perlinChangeHold > 0)
        --s.perlinChangeHold;
}

namespace
{
// Whether a step with these pad inputs changes no bit of the state: a usable
// sample rate, the depth off, nothing left to glide out, no hold counting
// down, and the inputs those the last step saw.
bool restsWith(const PerlinMotionState& s, const std::array<float, 6>& xy, const PerlinRates& rates) noexcept
{
    const auto clamped = [&xy](size_t i) { return std::clamp(finiteOr(xy[i], i == 3 ? 63.5f : 0.0f), 0.0f, 127.0f); };
    const auto gone = [](float offset) { return offset == 0.0f && ! std::signbit(offset); };
    const bool usableRate = std::isfinite(rates.sampleRate) && rates.sampleRate > 0.0;
    return usableRate && s.perlinSettingsInitialised && gone(s.perlinOffsetX) && gone(s.perlinOffsetY) && s.perlinRateRiseHold == 0
        && s.perlinChangeHold == 0 && clamped(4) <= 0.0001f && clamped(3) == s.perlinLastRate && clamped(4) == s.perlinLastDepth
        && clamped(5) == s.perlinLastRoughness;
}
} // namespace

void advancePerlinMotionHeld(PerlinMotionState& s, const std::array<float, 6>& xy, const PerlinRates& rates, int count) noexcept
{
    // A motion at rest stays there: every modulated patch without Perlin
    // motion skips the steps between control points ("modulated" -6 % instructions, callgrind).
    for (int k = 0; k < count && ! restsWith(s, xy, rates); ++k)
    {
        auto held = xy;
        advancePerlinMotion(s, held, rates);
    }
}
} // namespace jorv::qnt
