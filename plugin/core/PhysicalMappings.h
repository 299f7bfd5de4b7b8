#pragma once

#include "plugin/core/Rounding.h"
#include "plugin/core/TempoGrids.h"
#include "plugin/engine/FastMath.h"

#include <algorithm>
#include <cmath>

// Physical meaning of plain parameter values. The audio engine, the modulation
// engine and every readout use these same formulas, so what the user reads is
// what the engine does. 32-bit arithmetic unless a comment says otherwise.
namespace jorv::qnt::mapping
{
// Fraction x = clamp(v / 127, 0, 1) of a 0..127 value; non-finite reads as 0.
inline float fraction(float v) noexcept
{
    if (! std::isfinite(v))
        return 0.0f;
    return std::clamp(v / 127.0f, 0.0f, 1.0f);
}

// fraction of each lane, bit for bit (a finite value divided by 127 stays
// finite, so the test for finite values can follow the division).
inline fastmath::Float4 fractions(fastmath::Float4 v) noexcept
{
    return fastmath::clampFiniteOrZero(v / 127.0f, 0.0f, 1.0f);
}

// Host tempo as readouts and the engine use it: finite clamped 20..300, else 120.
inline double effectiveTempo(double bpm) noexcept
{
    return std::isfinite(bpm) ? std::clamp(bpm, 20.0, 300.0) : 120.0;
}

inline constexpr float minDelayMs = 0.68f;
inline constexpr float maxDelayMs = 36.68f;

// The curves of "delay" and "depth": x^1.72 and x^1.24 of their fractions,
// each through fastmath::powOfPositive, the power the engine uses wherever
// it works out these curves.
inline constexpr float delayCurveExponent = 1.72f;
inline constexpr float depthCurveExponent = 1.24f;

// "delay" from its curve x^1.72: 0.68 + 36 x^1.72 ms.
inline float delayTimeMsOfCurve(float curve) noexcept
{
    return minDelayMs + 36.0f * curve;
}

inline float delayTimeMs(float v) noexcept
{
    return delayTimeMsOfCurve(fastmath::powOfPositive(fraction(v), delayCurveExponent));
}

// Delay sync row: nearest(clamp(v, 0, 127) * 19/127), rows 0..19.
inline int delaySyncRow(float v) noexcept
{
    const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 127.0f) : 0.0f;
    return std::clamp(static_cast<int>(nearestEven(c * 0.1496063f)), 0, 19);
}

// Whole-note length of a grid row in milliseconds at a tempo (64-bit).
inline double divisionMs(const TempoDivision& row, double bpm) noexcept
{
    return static_cast<double>(row.numerator) / static_cast<double>(row.denominator) * 4.0 * 60.0 / effectiveTempo(bpm) * 1000.0;
}

// Synced delay time: the row's length clamped to 0.68..36.68 ms.
inline float syncedDelayTimeMs(float v, double bpm) noexcept
{
    const double ms = divisionMs(delaySyncDivisionGrid[static_cast<size_t>(delaySyncRow(v))], bpm);
    return static_cast<float>(std::clamp(ms, static_cast<double>(minDelayMs), static_cast<double>(maxDelayMs)));
}

// Comb frequency of a delay time: 1000 / t Hz when t > 0.0001 ms, else 0.
inline float combFrequencyHz(float delayMs) noexcept
{
    return delayMs > 0.0001f ? 1000.0f / delayMs : 0.0f;
}

// "depth" from its curve x_p^1.24 and the fraction x_d of "delay":
// (0.9 + 11 x_d) * x_p^1.24 ms.
inline float modulationDepthMsOfCurve(float curve, float delayFraction) noexcept
{
    return (0.9f + 11.0f * delayFraction) * curve;
}

inline float modulationDepthMs(float depth, float delay) noexcept
{
    return modulationDepthMsOfCurve(fastmath::powOfPositive(fraction(depth), depthCurveExponent), fraction(delay));
}

// Free tap-motion rate of "speed" s > 0: 0.035 * 320^min(1, s/127) Hz; 0
// otherwise. Its curve 320^x of the fraction x (min(1, s/127) for s > 0) is
// 2^(x log2 320), as the engine works it out while "speed" moves (for each
// lane of x, both sides' at once).
inline fastmath::Float4 tapMotionCurves(fastmath::Float4 x) noexcept
{
    return fastmath::exp2Clamped(x * 8.32192809f); // log2(320)
}

inline float tapMotionCurve(float x) noexcept
{
    return tapMotionCurves(fastmath::broadcast(x))[0];
}

inline float freeTapMotionRateOfCurve(float curve) noexcept
{
    return 0.035f * curve;
}

inline float freeTapMotionRateHz(float s) noexcept
{
    if (! (std::isfinite(s) && s > 0.0f))
        return 0.0f;
    return freeTapMotionRateOfCurve(tapMotionCurve(fraction(s)));
}

// Rate row without off position: nearest(clamp(v, 0, 127) * 32/127), rows 0..32.
inline int rateRow(float v) noexcept
{
    const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 127.0f) : 0.0f;
    return std::clamp(static_cast<int>(nearestEven(c * 0.2519685f)), 0, 32);
}

// Rate row with off position: -1 (off) for v not positive finite; 0 < v < 1 is row 0;
// otherwise nearest((min(v, 127) - 1) * 32/126), rows 0..32.
inline int rateRowWithOff(float v) noexcept
{
    if (! (std::isfinite(v) && v > 0.0f))
        return -1;
    if (v < 1.0f)
        return 0;
    return std::clamp(static_cast<int>(nearestEven((std::min(v, 127.0f) - 1.0f) * 0.25396827f)), 0, 32);
}

// Plain value that the row rules above map back to a given row of tempoDivisionGrid:
// with the off position 1..127 spread the 33 rows (3.9375 per row), without it 0..127 (3.96875).
inline float rateRowValue(int row, bool offAtZero) noexcept
{
    const float r = static_cast<float>(std::clamp(row, 0, 32));
    return offAtZero ? r * 3.9375f + 1.0f : r * 3.96875f;
}

// Synced rate of a grid row: 1 / cycle clamped 0.0005..80 Hz (cycle in 64-bit);
// 0 when the row length or the cycle is not a positive finite number.
inline float syncedRateHz(const TempoDivision& row, double bpm) noexcept
{
    const double wholeNotes = static_cast<double>(row.numerator) / static_cast<double>(row.denominator);
    if (! (wholeNotes > 0.0))
        return 0.0f;
    const double cycle = wholeNotes * 4.0 * 60.0 / effectiveTempo(bpm);
    if (! (std::isfinite(cycle) && cycle > 0.0))
        return 0.0f;
    return static_cast<float>(std::clamp(1.0 / cycle, 0.0005, 80.0));
}

// Synced tap-motion rate of "speed" (rate row without off position).
inline float syncedTapMotionRateHz(float v, double bpm) noexcept
{
    return syncedRateHz(tempoDivisionGrid[static_cast<size_t>(rateRow(v))], bpm);
}

// "lowpass": 180 + (max(0.43 sr, 181) - 180) x^2.35 Hz.
inline float feedbackLowpassHz(float v, double sampleRate) noexcept
{
    const float top = std::max(0.43f * static_cast<float>(sampleRate), 181.0f);
    return 180.0f + (top - 180.0f) * std::pow(fraction(v), 2.35f);
}

// "highpass": 18 + (max(min(0.18 sr, 3200), 24) - 18) x^2.1 Hz.
inline float feedbackHighpassHz(float v, double sampleRate) noexcept
{
    const float top = std::max(std::min(0.18f * static_cast<float>(sampleRate), 3200.0f), 24.0f);
    return 18.0f + (top - 18.0f) * std::pow(fraction(v), 2.1f);
}

// "inputFilter" and "inputHighpass": 8 * (max(0.43 sr, 9) / 8)^(x^0.75) Hz.
inline float inputFilterHz(float v, double sampleRate) noexcept
{
    const float top = std::max(0.43f * static_cast<float>(sampleRate), 9.0f);
    return 8.0f * std::pow(top / 8.0f, std::pow(fraction(v), 0.75f));
}

inline constexpr float muteThreshold = 0.00001f;

inline bool isGainMuted(float v) noexcept { return ! std::isfinite(v) || v <= muteThreshold; }

// "input": -60 dB when x <= 0.00001, else 72 x^0.454 - 60 dB (callers check isGainMuted first).
inline float inputGainDb(float v) noexcept
{
    const float x = fraction(v);
    return x <= 0.00001f ? -60.0f : 72.0f * std::pow(x, 0.454f) - 60.0f;
}

// "outputGain": a = min(v, 127); a <= 85 gives 60 (a/85)^0.454 - 60 dB, above gives (a - 85)/42 * 18 dB.
inline float outputGainDb(float v) noexcept
{
    const float a = std::min(std::isfinite(v) ? v : 0.0f, 127.0f);
    if (a <= 85.0f)
        return 60.0f * std::pow(std::max(a, 0.0f) / 85.0f, 0.454f) - 60.0f;
    return (a - 85.0f) / 42.0f * 18.0f;
}

// Inverses of the gain laws for typed decibels (exponent 2.2026432 = 1 / 0.454).
// Levels at or below -60 dB, and non-finite levels, give 0 (mute).
inline constexpr float gainLawInverseExponent = 2.2026432f;

inline float inputGainValueForDb(float db) noexcept
{
    if (! std::isfinite(db) || db <= -60.0f)
        return 0.0f;
    const float x = std::clamp((db + 60.0f) / 72.0f, 0.0f, 1.0f);
    return std::clamp(127.0f * std::pow(x, gainLawInverseExponent), 0.0f, 127.0f);
}

inline float outputGainValueForDb(float db) noexcept
{
    if (! std::isfinite(db) || db <= -60.0f)
        return 0.0f;
    if (db <= 0.0f)
        return std::clamp(85.0f * std::pow(std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f), gainLawInverseExponent), 0.0f, 85.0f);
    return std::clamp(std::min(db, 18.0f) / 18.0f * 42.0f + 85.0f, 85.0f, 127.0f);
}

// Envelope times and levels.
inline float envAttackMs(float v) noexcept { return 0.25f + 249.75f * std::pow(fraction(v), 2.15f); }
inline float envHoldMs(float v) noexcept { const float x = fraction(v); return 1000.0f * x * x; }
inline float envReleaseMs(float v) noexcept { const float x = fraction(v); return 6.0f + 1494.0f * x * x; }
inline float envThresholdPercent(float v) noexcept { return 100.0f * fraction(v); }
inline float detectorGainDb(float v) noexcept { return 48.0f * fraction(v) - 24.0f; }

// Inverse of the detector gain: below -24 dB gives 0, above +24 dB the top; non-finite counts as 0 dB.
inline float detectorGainValueForDb(float db) noexcept
{
    const float d = std::isfinite(db) ? db : 0.0f;
    if (d < -24.0f)
        return 0.0f;
    return std::clamp((std::min(d, 24.0f) + 24.0f) * 2.6458333f, 0.0f, 127.0f);
}

// Linear gain of a level in dB.
inline float decibelsToGain(float db) noexcept { return std::pow(10.0f, db / 20.0f); }
} // namespace jorv::qnt::mapping
