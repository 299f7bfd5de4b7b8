#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// The tap display's motion of one tap, written again from its rules alone (no
// plug-in code), for a map that is on and a patch that is not synced: its delay
// now, its sweep over one modulation cycle and its trail.
namespace jorv::qnt::test::tap_display_reference
{
struct Tap
{
    float position = 1.0f, phase = 0.0f;
    int shape = 0;
};

struct Side
{
    float delay = 0.0f, depth = 0.0f, speed = 0.0f; // plain 0..127
    float effectiveSpread = 0.0f, effectiveSkew = 0.0f;
    float modulationPhase = 0.0f;
};

struct Patch
{
    float jitter = 0.0f, drift = 0.0f, driftWild = 0.0f, driftPhase = 0.0f;
};

struct Row
{
    float delayMs = 0.0f, minDelayMs = 0.0f, maxDelayMs = 0.0f;
    std::array<float, 7> trail {};
};

constexpr double twoPi = 6.283185307179586;

inline double wrap(double x)
{
    double y = x - std::floor(x);
    return y >= 1.0 ? 0.0 : y;
}

inline double clampTo(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

inline double delayTimeMs(double delay) { return 0.68 + 36.0 * std::pow(clampTo(delay / 127.0, 0.0, 1.0), 1.72); }

inline double depthMs(double delay, double depth)
{
    return (0.9 + 11.0 * clampTo(delay / 127.0, 0.0, 1.0)) * std::pow(clampTo(depth / 127.0, 0.0, 1.0), 1.24);
}

inline double rateHz(double speed) { return speed > 0.0 ? 0.035 * std::pow(320.0, std::min(speed / 127.0, 1.0)) : 0.0; }

// The tap's delay in ms at a modulation phase and a drift phase.
inline double delayAt(int slot, int side, const Tap& tap, const Side& s, const Patch& patch, double phase, double driftPhase)
{
    const double j = slot;
    const double jitterWave = std::sin(twoPi * (0.173 * j + (0.071 * j + 0.29) * driftPhase + (side == 0 ? 0.23 : 0.63)));
    const double speedShare = clampTo(s.speed / 127.0, 0.0, 1.0);
    const double p = wrap(tap.phase + phase);
    double wave = std::sin(twoPi * p);
    if (tap.shape == 1)
        wave = 1.0 - 4.0 * std::abs(wrap(p + 0.25) - 0.5);
    else if (tap.shape == 2)
        wave = std::tanh(4.0 * std::sin(twoPi * p)) / std::tanh(4.0);

    const double ratio = clampTo(1.0 + (tap.position - 1.0) * (1.0 + 0.72 * s.effectiveSpread) + 0.42 * s.effectiveSkew
                                     + 0.035 * patch.jitter * jitterWave,
                                 0.05, 2.35);
    const double wobble = std::sin(twoPi * (2.713 * phase + (side == 0 ? 0.11 : 0.37)));
    const double driftWave = std::sin(twoPi * (0.113 * j + (0.19 * j + 0.73) * driftPhase + (side == 0 ? 0.07 : 0.41)));
    const double driftTerm = patch.drift * (1.0 + 1.35 * patch.driftWild) * driftWave;
    const double modulation = wave + 0.11 * (j + 1.0) * speedShare * wobble + 0.42 * driftTerm;
    const double base = delayTimeMs(s.delay) * ratio * (1.0 + 0.018 * driftTerm);
    return clampTo(depthMs(s.delay, s.depth) * modulation + base, 0.22, 78.0);
}

inline Row row(int slot, int side, const Tap& tap, const Side& s, const Patch& patch)
{
    Row r;
    r.delayMs = (float) delayAt(slot, side, tap, s, patch, s.modulationPhase, patch.driftPhase);
    double lo = 78.0, hi = 0.22;
    for (int k = 0; k < 48; ++k)
    {
        const double d = delayAt(slot, side, tap, s, patch, k / 48.0, patch.driftPhase);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    r.minDelayMs = (float) lo;
    r.maxDelayMs = (float) hi;
    // One trail step is 30 ms; the drift oscillator runs at 0.071 Hz.
    const double rate = rateHz(s.speed);
    for (int k = 0; k < 7; ++k)
        r.trail[(size_t) k] = (float) delayAt(slot, side, tap, s, patch, wrap(s.modulationPhase - 0.030 * k * rate),
                                              wrap(patch.driftPhase - 0.071 * 0.030 * k));
    return r;
}
} // namespace jorv::qnt::test::tap_display_reference
