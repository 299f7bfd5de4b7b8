#pragma once

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
// Coefficient of a first-order section: 1 - e^(-2 pi fc / sr), kept below 1 so
// the section can never turn into a pure integrator. A cutoff or rate that is
// not a positive finite number gives a closed section (0).
inline float onePoleCoefficient(float cutoffHz, double sampleRate) noexcept
{
    if (! (std::isfinite(cutoffHz) && std::isfinite(sampleRate) && sampleRate > 0.0))
        return 0.0f;
    const double c = 1.0 - std::exp(-2.0 * 3.14159265358979323846 * static_cast<double>(cutoffHz) / sampleRate);
    return std::clamp(static_cast<float>(c), 0.0f, 0.9998f);
}

// One first-order filter section as a plain record: the feedback filters use
// `state1` only (low-pass) or both states (two-state high-pass), the input
// filter strings three of them together.
struct OnePoleSection
{
    double sampleRate = 44100.0;
    float coefficient = 0.0f;
    float cutoffHz = -1.0f; // -1 until the first coefficient is computed
    float state1 = 0.0f;
    float state2 = 0.0f;

    void setCutoff(float hz) noexcept
    {
        cutoffHz = hz;
        coefficient = onePoleCoefficient(hz, sampleRate);
    }

    // Recomputes only when the cutoff actually moved: per-sample callers pay
    // for the exponential only on a change.
    void setCutoffIfChanged(float hz) noexcept
    {
        if (hz != cutoffHz)
            setCutoff(hz);
    }

    void prepare(double rate, float hz) noexcept
    {
        sampleRate = rate;
        setCutoff(hz);
        clear();
    }

    void clear() noexcept
    {
        state1 = 0.0f;
        state2 = 0.0f;
    }
};
} // namespace jorv::qnt
