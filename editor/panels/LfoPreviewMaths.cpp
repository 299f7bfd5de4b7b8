/*
 * Works out the numbers behind the LFO preview, without drawing anything. lfoPreviewSamples walks
 * one cycle from the phase start and takes each point through the wave or one-shot, the offset,
 * the interlace gate and the depth. RND goes through lfoRndStepValue instead, which eases between
 * steps, while the other waves get their slew from a filter run over the finished samples. The
 * positions passed down already include the phase start, so one-shots and gates subtract it again.
 */
#include "editor/panels/LfoPreviewMaths.h"

#include "plugin/core/ParameterLayout.h"
#include "plugin/core/TempoGrids.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
namespace
{
float lfoPreviewClamp(float v, float lo, float hi) noexcept
{
    // std::clamp would hand a NaN straight back, so anything not finite is caught first and
    // becomes the low end.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

// The synced division row of a 0..127 value: row 0 below 1.
int lfoPreviewDivisionRow(float v) noexcept
{
    if (! std::isfinite(v) || v < 1.0f)
        return 0;
    // Stretches 1..127 evenly over rows 0..32: 64 gives 63 * 32 / 126 = row 16, and 127 gives row
    // 32.
    const float row = (std::min(v, 127.0f) - 1.0f) * (32.0f / 126.0f);
    return std::clamp(static_cast<int>(std::round(row)), 0, 32);
}

double lfoPreviewDivisionLength(float v) noexcept
{
    const auto& row = tempoDivisionGrid[static_cast<size_t>(lfoPreviewDivisionRow(v))];
    return static_cast<double>(row.numerator) / static_cast<double>(row.denominator);
}

double lfoPreviewMultiplierAmount(const LfoPreviewSettings& s) noexcept
{
    return static_cast<double>(lfoMultiplierAmountForIndex(std::round(s.multiplierIndex)));
}
} // namespace

float lfoWrap01(float x) noexcept
{
    // A tiny negative x can round up to exactly 1.0 in float, so callers that make an index of the
    // result must bound it themselves.
    return std::isfinite(x) ? x - std::floor(x) : 0.0f;
}

float lfoPhaseStart(const LfoPreviewSettings& s) noexcept
{
    return std::isfinite(s.phase) ? std::clamp(s.phase / 127.0f, 0.0f, 1.0f) : 0.0f;
}

float lfoWaveShapeValue(int wave, float u) noexcept
{
    switch (wave)
    {
        case lfoSinWave: return std::sin(6.2831855f * u);
        case lfoSawWave: return 2.0f * u - 1.0f;
        case lfoSqrWave: return u < 0.5f ? 1.0f : -1.0f;
        case lfoExpWave: return 1.0f - std::pow(1.0f - u, 2.25f);
        case lfoRmpWave: return u;
        default: break;
    }
    // The triangle starts at 0 and passes 1 at u = 0.25, 0 at 0.5 and -1 at 0.75. A wave number
    // without a case above, RND included, lands here too.
    if (u < 0.25f)
        return 4.0f * u;
    if (u < 0.75f)
        return 2.0f - 4.0f * u;
    return 4.0f * u - 4.0f;
}

float lfoOneShotWaveValueAt(const LfoPreviewSettings& s, float x) noexcept
{
    x = lfoPreviewClamp(x, 0.0f, 1.0f);
    const float p = lfoPhaseStart(s);
    // Subtracting the start value makes the shot begin at 0, and the clamp cuts the overshoot: TRI
    // from phase 0.25 starts at 1, so x = 0.5 gives -1 - 1 = -2, held to -1.
    if (p > 1.0e-6f)
        return std::clamp(lfoWaveShapeValue(s.wave, lfoWrap01(x + p)) - lfoWaveShapeValue(s.wave, lfoWrap01(p)), -1.0f, 1.0f);
    // From the very start RMP and EXP reach their top at x = 1; the others wrap back to 0.
    if (s.wave == lfoRmpWave || s.wave == lfoExpWave)
        return std::clamp(lfoWaveShapeValue(s.wave, x), -1.0f, 1.0f);
    return std::clamp(lfoWaveShapeValue(s.wave, lfoWrap01(x)) - lfoWaveShapeValue(s.wave, 0.0f), -1.0f, 1.0f);
}

float lfoRawPreviewValueAt(const LfoPreviewSettings& s, float x, bool includeHold) noexcept
{
    if (s.trigger == lfoHoldTrigger && ! includeHold)
        return 0.0f;
    if (s.trigger == lfoOneTrigger || s.trigger == lfoHalfTrigger)
    {
        // Taking the phase start off x leaves the distance travelled. Half stops at 0.5 and keeps
        // that value for the rest of the cycle.
        const float t = std::isfinite(x) ? std::clamp(lfoWrap01(x - lfoPhaseStart(s)), 0.0f, 1.0f) : 0.0f;
        const float limit = s.trigger == lfoOneTrigger ? 1.0f : 0.5f;
        return lfoOneShotWaveValueAt(s, std::min(t, limit));
    }
    return lfoWaveShapeValue(s.wave, lfoWrap01(x));
}

double lfoInterlaceGateCount(const LfoPreviewSettings& s) noexcept
{
    double c = 0.0;
    if (! s.sync)
    {
        c = 1.0 + 31.0 * std::min(1.0, static_cast<double>(s.interlace) / 127.0);
    }
    else if (s.speed > 0.0f)
    {
        const double cycle = lfoPreviewDivisionLength(s.speed);
        // The multiplier divides the cycle length, and multiplying the gate instead gives the same
        // ratio: a cycle of 1 with gates of 1/8 at x2 has 1 / 0.25 = 4 gates.
        const double gate = lfoPreviewDivisionLength(s.interlace) * lfoPreviewMultiplierAmount(s);
        c = gate > 0.0 ? std::clamp(cycle / gate, 0.0, 192.0) : 0.0;
    }
    return std::max(c, 1.0);
}

bool lfoInterlaceGateOpenAt(const LfoPreviewSettings& s, float x) noexcept
{
    if (! (std::isfinite(s.interlace) && s.interlace > 0.0f))
        return true;
    if (! std::isfinite(x))
        return true;
    const double c = lfoInterlaceGateCount(s);
    const double t = std::clamp(static_cast<double>(lfoWrap01(x - lfoPhaseStart(s))), 0.0, 1.0);
    const double g = c * t;
    return g - std::floor(g) < 0.5;
}

double lfoRndRandomValue(int lfoIndex, int step) noexcept
{
    const double i = static_cast<double>(lfoIndex);
    // A fixed hash, so the same LFO and step give the same value and the pattern stays put from
    // one redraw to the next.
    const double v = std::sin((97.0 * i + static_cast<double>(step) + 1.0) * 12.9898 + (i + 1.0) * 78.233) * 43758.5453123;
    return (v - std::floor(v)) * 2.0 - 1.0;
}

float lfoRndStepValue(const LfoPreviewSettings& s, float x, bool withSlew) noexcept
{
    // Only the size of the depth counts here, so a negative depth does not turn RND over as it
    // does the other waves in lfoPreviewValue.
    const float amount = std::min(1.0f, std::abs(s.depth / 127.0f));
    const float offset = s.offset / 127.0f;
    const auto positionIn = [](float at) { return std::isfinite(at) ? std::clamp(lfoWrap01(at), 0.0f, 1.0f) : 0.0f; };
    const auto stepOf = [](float position) { return std::clamp(static_cast<int>(std::floor(position * 8.0f)), 0, 7); };
    const auto valueAt = [&](float at) {
        if (! lfoInterlaceGateOpenAt(s, at))
            return 0.0f;
        const auto r = static_cast<float>(lfoRndRandomValue(s.lfoIndex, stepOf(positionIn(at))));
        return std::clamp(std::clamp(r + offset, -1.0f, 1.0f) * amount, -1.0f, 1.0f);
    };

    const float here = valueAt(x);
    const float slew = lfoSlewFraction(s);
    if (! withSlew || slew <= 1.0e-4f)
        return here;
    const float position = positionIn(x);
    const float e = std::clamp(position * 8.0f - static_cast<float>(stepOf(position)), 0.0f, 1.0f);
    // The part of a step spent easing, about 0.56 of it at half slew and 0.86 at full, so a step
    // settles before the next begins.
    const float w = std::clamp(0.78f * std::pow(slew, 0.7f) + 0.08f, 0.06f, 0.92f);
    if (e >= w)
        return here;
    // Lands just before the current step, with step 0 wrapping round to step 7. The gate is tested
    // there too, so the easing may start from a closed gate's 0.
    float previous = lfoWrap01(x - (e + 0.0001f) / 8.0f);
    previous = std::isfinite(previous) ? std::clamp(previous, 0.0f, 1.0f) : 0.0f;
    const float q = std::clamp(e / w, 0.0f, 1.0f);
    const float before = valueAt(previous);
    return std::clamp(before + (here - before) * q * q * (3.0f - 2.0f * q), -1.0f, 1.0f);
}

float lfoPreviewValue(const LfoPreviewSettings& s, float pos, bool includeHold) noexcept
{
    // A closed gate gives 0 and drops the offset as well, not only the wave.
    const float g = lfoInterlaceGateOpenAt(s, pos)
                        ? std::clamp(lfoRawPreviewValueAt(s, pos, includeHold) + s.offset / 127.0f, -1.0f, 1.0f)
                        : 0.0f;
    const float d = std::clamp(s.depth / 127.0f, -1.0f, 1.0f);
    return std::clamp(g * d, -1.0f, 1.0f);
}

double lfoPreviewRateHz(const LfoPreviewSettings& s) noexcept
{
    if (! (std::isfinite(s.speed) && s.speed > 0.0f))
        return 0.0;
    const double m = lfoPreviewMultiplierAmount(s);
    if (! s.sync)
    {
        // Free speed is exponential: 0.035 Hz near 0, rising to 0.035 * 320 = 11.2 Hz at 127,
        // before the multiplier.
        const double base = 0.035 * std::pow(320.0, std::min(1.0, static_cast<double>(s.speed) / 127.0));
        return std::clamp(base * m, 0.0005, 80.0);
    }
    const double length = lfoPreviewDivisionLength(s.speed);
    // Four beats last 240 / tempoBpm seconds, so a 1/4 division at 120 BPM gives 120 / 60 = 2 Hz
    // at x1.
    const double unclamped = m * s.tempoBpm / (240.0 * length);
    const double base = std::clamp(s.tempoBpm / (240.0 * length), 0.0005, 80.0);
    return std::min(unclamped, std::clamp(m * base, 0.0005, 80.0));
}

double lfoPreviewWindowSeconds(const LfoPreviewSettings& s) noexcept
{
    return s.sync ? 240.0 / s.tempoBpm : 2.0;
}

float lfoSlewFraction(const LfoPreviewSettings& s) noexcept
{
    return lfoPreviewClamp(s.slew / 127.0f, 0.0f, 1.0f);
}

bool lfoSlewActive(const LfoPreviewSettings& s) noexcept
{
    return lfoSlewFraction(s) > 1.0e-4f;
}

std::array<float, lfoRndStepsPerCycle> lfoRndStairValues(const LfoPreviewSettings& s) noexcept
{
    std::array<float, lfoRndStepsPerCycle> values {};
    const float p = lfoPhaseStart(s);
    for (int j = 0; j < lfoRndStepsPerCycle; ++j)
        values[(size_t) j] = lfoRndStepValue(s, lfoWrap01((static_cast<float>(j) + 0.5f) / 8.0f + p), false);
    return values;
}

void lfoPreviewSamples(const LfoPreviewSettings& s, float plotWidth, std::vector<float>& raw, std::vector<float>& cached)
{
    raw.clear();
    cached.clear();
    const float width = std::max(plotWidth, 1.0f);
    const float p = lfoPhaseStart(s);
    const bool slew = lfoSlewActive(s);

    if (s.wave == lfoRndWave)
    {
        if (! slew)
            return;
        const int m = std::clamp(static_cast<int>(std::round(3.0f * width)), 128, 640);
        for (int j = 0; j <= m; ++j)
            cached.push_back(lfoRndStepValue(s, lfoWrap01(static_cast<float>(j) / static_cast<float>(m) + p), true));
        return;
    }

    const int n = std::clamp(static_cast<int>(std::round(4.0f * width)), 128, 8192);
    raw.reserve((size_t) n + 1);
    for (int j = 0; j <= n; ++j)
    {
        const float pos = std::clamp(lfoWrap01(static_cast<float>(j) / static_cast<float>(n) + p), 0.0f, 1.0f);
        raw.push_back(lfoPreviewValue(s, pos, false));
    }
    if (! slew)
    {
        cached = raw;
        return;
    }

    const double fraction = static_cast<double>(lfoSlewFraction(s));
    // The time constant in seconds grows with the square of the slew: about 0.126 at half, 0.5 at
    // full.
    const double tau = std::max(0.0015 + 0.4985 * fraction * fraction, 0.0001);
    const double hz = lfoPreviewRateHz(s);
    const double period = hz > 1.0e-4 ? 1.0 / std::min(hz, 80.0) : std::max(lfoPreviewWindowSeconds(s), 0.001);
    // The share of the remaining distance covered per sample: at 1 Hz with n = 400 and tau = 0.5
    // it is 1 - exp(-0.005), about 0.005. The lower bound keeps the curve moving when samples lie
    // very close in time.
    const double k = std::clamp(1.0 - std::exp(-(period / n) / tau), 0.001, 1.0);
    cached.reserve(raw.size());
    double smoothed = raw.front();
    cached.push_back(raw.front());
    for (size_t j = 1; j < raw.size(); ++j)
    {
        smoothed += (static_cast<double>(raw[j]) - smoothed) * k;
        cached.push_back(static_cast<float>(smoothed));
    }
}
} // namespace jorv::qnt::ui
