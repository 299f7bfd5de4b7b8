#pragma once

#include <algorithm>
#include <cmath>

// One drawn LFO cycle written out plainly from the preview rules, in double
// precision, for the motion-plane tests to compare with: the six waves, the
// one-shots, the interlace gates (free running), the RND steps without slew,
// and the free and synced preview rates.
namespace jorv::qnt::test
{
struct PreviewReferenceSettings
{
    int wave = 0;    // 0 TRI, 1 SIN, 2 SAW, 3 SQR, 4 EXP, 5 RMP, 6 RND
    int trigger = 0; // 0 Free, 1 Trig, 2 Hold, 3 One, 4 Half
    double interlace = 0.0, depth = 0.0, offset = 0.0, phase = 0.0;
    int lfo = 0;     // 0..5
};

inline double previewRefFrac(double x) { return x - std::floor(x); }

inline double previewRefWave(int wave, double u)
{
    constexpr double twoPi = 6.283185307179586;
    switch (wave)
    {
        case 0: return u < 0.25 ? 4.0 * u : (u < 0.75 ? 2.0 - 4.0 * u : 4.0 * u - 4.0);
        case 1: return std::sin(twoPi * u);
        case 2: return 2.0 * u - 1.0;
        case 3: return u < 0.5 ? 1.0 : -1.0;
        case 4: return 1.0 - std::pow(1.0 - u, 2.25);
        default: return u;
    }
}

inline double previewRefOneShot(const PreviewReferenceSettings& s, double x)
{
    const double p = std::clamp(s.phase / 127.0, 0.0, 1.0);
    if (p > 1e-6)
        return std::clamp(previewRefWave(s.wave, previewRefFrac(x + p)) - previewRefWave(s.wave, p), -1.0, 1.0);
    if (s.wave == 4 || s.wave == 5)
        return previewRefWave(s.wave, x);
    return std::clamp(previewRefWave(s.wave, previewRefFrac(x)) - previewRefWave(s.wave, 0.0), -1.0, 1.0);
}

inline double previewRefRaw(const PreviewReferenceSettings& s, double x, bool includeHold)
{
    const double p = std::clamp(s.phase / 127.0, 0.0, 1.0);
    if (s.trigger == 2 && ! includeHold)
        return 0.0;
    if (s.trigger == 3 || s.trigger == 4)
        return previewRefOneShot(s, std::min(previewRefFrac(x - p), s.trigger == 3 ? 1.0 : 0.5));
    return previewRefWave(s.wave, previewRefFrac(x));
}

inline bool previewRefGateOpenFree(const PreviewReferenceSettings& s, double x)
{
    if (s.interlace <= 0.0)
        return true;
    const double gates = 1.0 + 31.0 * std::min(1.0, s.interlace / 127.0);
    const double p = std::clamp(s.phase / 127.0, 0.0, 1.0);
    return previewRefFrac(gates * previewRefFrac(x - p)) < 0.5;
}

inline double previewRefValue(const PreviewReferenceSettings& s, double pos, bool includeHold)
{
    const double gated = previewRefGateOpenFree(s, pos) ? std::clamp(previewRefRaw(s, pos, includeHold) + s.offset / 127.0, -1.0, 1.0) : 0.0;
    return std::clamp(gated * std::clamp(s.depth / 127.0, -1.0, 1.0), -1.0, 1.0);
}

inline double previewRefRndRandom(int lfo, int step)
{
    const double v = std::sin((97.0 * lfo + step + 1.0) * 12.9898 + (lfo + 1.0) * 78.233) * 43758.5453123;
    return previewRefFrac(v) * 2.0 - 1.0;
}

inline double previewRefRndStep(const PreviewReferenceSettings& s, double x)
{
    if (! previewRefGateOpenFree(s, x))
        return 0.0;
    const int step = std::clamp((int) std::floor(previewRefFrac(x) * 8.0), 0, 7);
    const double amount = std::min(1.0, std::abs(s.depth / 127.0));
    return std::clamp(std::clamp(previewRefRndRandom(s.lfo, step) + s.offset / 127.0, -1.0, 1.0) * amount, -1.0, 1.0);
}

inline double previewRefFreeHz(double speed, double multiplier)
{
    if (speed <= 0.0)
        return 0.0;
    return std::clamp(0.035 * std::pow(320.0, std::min(1.0, speed / 127.0)) * multiplier, 0.0005, 80.0);
}

// Synced: one division of `wholeNotes` at `bpm`, times the multiplier.
inline double previewRefSyncedHz(double wholeNotes, double bpm, double multiplier)
{
    return std::clamp(multiplier * bpm / (240.0 * wholeNotes), 0.0005, 80.0);
}
} // namespace jorv::qnt::test
