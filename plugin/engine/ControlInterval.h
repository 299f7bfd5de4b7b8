#pragma once

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
// The control stages (ramps' values, the modulation merge, the per-side
// values and what the input stage, the engines and the output stage derive
// from them) run at control points: every controlInterval samples, and in
// addition at a block's first sample and at every sample with a MIDI event.
// Between two points every continuous value moves linearly from the value of
// one point to the value of the next one (the driver looks one interval
// ahead), so a value is where the per-sample order puts it at every point and
// never lags behind it; switches and discrete values change at points only.
//
// The interval is the smallest power of two that brings the control rate
// (sampleRate / interval) down to 4 kHz or below, which keeps it above 2 kHz:
// 8 at 22.05 and 32 kHz, 16 at 44.1 and 48 kHz, 32 at 88.2 and 96 kHz, 64 at
// 176.4 and 192 kHz, up to maxControlInterval at the highest rates.
inline constexpr int maxControlInterval = 256;
inline constexpr double highestControlRate = 4000.0;

inline int controlIntervalFor(double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite(sampleRate))
        return 16;
    int interval = 1;
    while (interval < maxControlInterval && sampleRate / interval > highestControlRate)
        interval *= 2;
    return interval;
}

// The interval a block runs with: `requested` as set from the message thread
// (0 or less: the rate's own interval; 1: every sample a control point).
inline int effectiveControlInterval(int requested, double sampleRate) noexcept
{
    return requested <= 0 ? controlIntervalFor(sampleRate) : std::min(requested, maxControlInterval);
}

// A one-pole step y += c (x - y), taken n times towards the same x, in one:
// y += (1 - (1 - c)^n) (x - y).
inline float coefficientOver(float c, int n) noexcept
{
    if (n == 1)
        return c;
    return 1.0f - static_cast<float>(std::pow(1.0 - static_cast<double>(c), static_cast<double>(std::max(n, 0))));
}

// The same n steps towards an x that moves linearly, sample by sample, from
// x0 (its value one step before the first) to x: y becomes
// y + (1 - r^n)(x - y) - g (x - x0), r = 1 - c, with
// g = r (1 - n r^(n-1) + (n-1) r^n) / (n c) returned here (0 for n 1; in
// double, as the bracket is a small difference of numbers near n).
inline float rampCoefficientOver(float c, int n) noexcept
{
    if (n <= 1 || ! (c > 0.0f) || c >= 1.0f)
        return 0.0f;
    const double cd = static_cast<double>(c), r = 1.0 - cd, dn = static_cast<double>(n);
    const double rn1 = std::pow(r, dn - 1.0);
    return static_cast<float>(r * (1.0 - dn * rn1 + (dn - 1.0) * rn1 * r) / (dn * cd));
}

// How many samples the control stages advance at the current control point
// (since the previous one), and the one-pole coefficients of the merge's
// glides over that many samples.
struct ControlStep
{
    int samples = 1;
    int pointIndex = 0;         // the point's sample in its block
    float levelDezipper = 1.0f; // the level de-zippers' c(36 ms) over `samples`
    float levelDezipperRamp = 0.0f; // and their rampCoefficientOver for an input moving between points
    float envelope = 1.0f;      // the MIDI control glides' c(30 ms) over `samples`

    void set(int n, float levelDezipperPerSample, float envelopePerSample) noexcept
    {
        if (n == samples && levelDezipperPerSample == levelDezipperBase && envelopePerSample == envelopeBase)
            return;
        samples = n;
        levelDezipperBase = levelDezipperPerSample;
        envelopeBase = envelopePerSample;
        levelDezipper = coefficientOver(levelDezipperPerSample, n);
        levelDezipperRamp = rampCoefficientOver(levelDezipperPerSample, n);
        envelope = coefficientOver(envelopePerSample, n);
    }

private:
    float levelDezipperBase = -1.0f, envelopeBase = -1.0f;
};
} // namespace jorv::qnt
