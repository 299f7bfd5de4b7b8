#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// An LFO in "Free" written out plainly from the oscillator's and the router's
// rules, in the single precision they are stated in, for tests to compare the
// processor's LFOs with: every wave but RND, no interlace and no slew.
namespace jorv::qnt::test
{
struct ReferenceLfoSettings
{
    int wave = 0;        // 0 TRI, 1 SIN, 2 SAW, 3 SQR, 4 EXP, 5 RMP
    float speed = 0.0f;  // 0..127
    int multiplier = 4;  // index of the rate multiplier, 4 is 1x
    float offset = 0.0f; // -127..127
    float depth = 0.0f;  // -127..127
    float phase = 0.0f;  // 127 is one whole cycle
};

inline float referenceWrap01(float x) { return std::isfinite(x) ? x - std::floor(x) : 0.0f; }

inline float referenceWave(int wave, float x)
{
    switch (wave)
    {
        case 1: return std::sin(6.2831855f * x);
        case 2: return 2.0f * x - 1.0f;
        case 3: return x < 0.5f ? 1.0f : -1.0f;
        case 4: return 1.0f - std::pow(1.0f - x, 2.25f);
        case 5: return x;
        default: break;
    }
    if (x < 0.25f)
        return 4.0f * x;
    if (x < 0.75f)
        return 2.0f - 4.0f * x;
    return 4.0f * x - 4.0f;
}

// The free rate in Hz before the 40 ms glide: 0.035 Hz x 320^(speed/127)
// times the multiplier, within 0.0005..80 Hz; speed 0 stops the LFO.
inline float referenceFreeRateHz(float speed, int multiplier)
{
    static constexpr std::array<float, 12> factors { 0.125f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
    if (! (speed > 0.0f))
        return 0.0f;
    const float base = 0.035f * std::pow(320.0f, std::min(1.0f, speed / 127.0f));
    return std::clamp(base * factors[(size_t) std::clamp(multiplier, 0, 11)], 0.0005f, 80.0f);
}

// Moves base towards the end of lo..127 in the direction of m by the
// fraction |m| of the distance.
inline float referenceBoundedFullRange(float base, float m, float lo)
{
    if (std::fabs(m) <= 0.000001f)
        return std::clamp(base, lo, 127.0f);
    const float b = std::clamp(base, lo, 127.0f);
    return std::clamp(b + m * (m >= 0.0f ? 127.0f - b : b - lo), lo, 127.0f);
}

struct ReferenceLfo
{
    double sampleRate = 48000.0;
    float cyclePhase = 0.0f;
    float rateHz = 0.0f;
    bool rateSet = false;
    float smoothedOutput = 0.0f;
    bool outputSet = false;

    static float depthFactor(const ReferenceLfoSettings& s) { return std::clamp(s.depth / 127.0f, -1.0f, 1.0f); }

    // The wave plus the offset at the current phase.
    float waveWithOffset(const ReferenceLfoSettings& s) const
    {
        const float m = std::clamp(s.phase / 127.0f, 0.0f, 1.0f);
        const float w = referenceWave(s.wave, referenceWrap01(m + cyclePhase));
        return std::clamp(w + std::clamp(s.offset / 127.0f, -1.0f, 1.0f), -1.0f, 1.0f);
    }

    // The output at the current phase, without stepping: the preview, which
    // leaves out the de-click stage.
    float value(const ReferenceLfoSettings& s) const { return waveWithOffset(s) * depthFactor(s); }

    // One sample: the rate glides with a 40 ms time constant, the output is
    // taken at the phase before it advances; SAW, SQR, EXP and RMP pass a
    // 24 ms de-click stage.
    float step(const ReferenceLfoSettings& s)
    {
        const float target = referenceFreeRateHz(s.speed, s.multiplier);
        if (! rateSet)
            rateHz = target, rateSet = true;
        else
        {
            const float glide = static_cast<float>(1.0 - std::exp(-1.0 / (0.040 * sampleRate)));
            rateHz += (target - rateHz) * glide;
            if (std::fabs(rateHz - target) <= 0.000001f)
                rateHz = target;
        }
        const float increment = std::clamp(rateHz, 0.0f, 80.0f) / static_cast<float>(sampleRate);
        const float x = waveWithOffset(s);
        cyclePhase = referenceWrap01(cyclePhase + increment);
        if (s.wave < 2 || ! outputSet)
        {
            smoothedOutput = x;
            outputSet = true;
        }
        else
        {
            const float declick = static_cast<float>(1.0 - std::exp(-1.0 / (0.024 * sampleRate)));
            smoothedOutput += (x - smoothedOutput) * declick;
            if (std::fabs(smoothedOutput - x) <= 0.000001f)
                smoothedOutput = x;
        }
        return std::clamp(smoothedOutput, -1.0f, 1.0f) * depthFactor(s);
    }
};
} // namespace jorv::qnt::test
