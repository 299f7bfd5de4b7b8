/*
 * Maps grit values to cutoffs and back on a curve that is logarithmic in frequency, and finds the
 * menu choice nearest to a value. gritMappingFor fixes the curve's ends for a sample rate; the
 * choices and the tick are then worked out from that mapping, so they shift with the rate.
 */
#include "editor/GritMenu.h"

#include "plugin/core/ValueTexts.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt::ui
{
GritMapping gritMappingFor(double sampleRate) noexcept
{
    GritMapping m;
    m.sampleRate = std::isfinite(sampleRate) ? (float) sampleRate : 44100.0f;
    // Checked again after the narrowing, as a finite double can be too large for a float.
    if (! std::isfinite(m.sampleRate))
        m.sampleRate = 44100.0f;
    const float clamped = std::clamp(m.sampleRate, 8000.0f, 768000.0f);
    m.hi = std::min(clamped, 35700.0f);
    // Low rates pull the bottom end down too: at 8000 Hz, hi is 8000 and lo is 3600 instead of
    // 4200.
    m.lo = std::min(0.45f * m.hi, 4200.0f);
    m.ratio = std::max(m.hi / m.lo, 1.0f);
    return m;
}

float GritMapping::cutoffForValue(float value) const noexcept
{
    if (! std::isfinite(value))
        return sampleRate;
    const float u = std::clamp(value / 127.0f, 0.0f, 1.0f);
    if (u <= 0.0001f)
        return sampleRate;
    // Value 127 gives lo, and small values approach hi. The exponent 0.84745765 in valueForCutoff
    // is 1 / 1.18, which undoes this one.
    return lo * std::pow(ratio, 1.0f - std::pow(u, 1.18f));
}

float GritMapping::valueForCutoff(float cutoff) const noexcept
{
    if (ratio <= 1.0001f)
        return 0.02f;
    const float f = std::isfinite(cutoff) ? std::clamp(cutoff, lo, hi) : hi;
    const float z = 1.0f - std::log(f / lo) / std::log(ratio);
    // The floor of 0.02 keeps the highest cutoff distinct from off: 0.02 / 127 is about 0.00016,
    // just above the 0.0001 at which cutoffForValue returns the sample rate.
    return std::clamp(127.0f * std::pow(std::clamp(z, 0.0f, 1.0f), 0.84745765f), 0.02f, 127.0f);
}

juce::String gritCutoffText(float hertz)
{
    const float khz = hertz / 1000.0f;
    return jorv::qnt::formatFixed(khz, khz >= 10.0f ? 1 : 2) + " kHz";
}

std::array<float, numGritChoices> gritChoiceValues(const GritMapping& mapping) noexcept
{
    return { 0.0f, mapping.valueForCutoff(35700.0f), mapping.valueForCutoff(29700.0f), 22.0f, 52.0f, 86.0f, 127.0f };
}

int tickedGritChoice(const GritMapping& mapping, float g) noexcept
{
    if (g <= 0.0001f)
        return 0;
    const auto values = gritChoiceValues(mapping);
    for (int d = 1; d < numGritChoices; ++d)
    {
        const bool mustBePositive = d <= 2;
        if ((! mustBePositive || values[(size_t) d] > 0.0f) && std::abs(g - values[(size_t) d]) < 0.35f)
            return d;
    }

    // With no close match, distance is measured in hertz, not in value. At 44.1 kHz, 37 lies
    // midway between 22 and 52, but its cutoff of about 21.7 kHz is nearer to 16.9 than to 27.2,
    // so 52 is ticked.
    const float e = mapping.cutoffForValue(g);
    int best = -1;
    float bestDistance = 0.0f;
    for (int d = 1; d < numGritChoices; ++d)
    {
        const float distance = std::abs(e - mapping.cutoffForValue(values[(size_t) d]));
        if (! std::isfinite(distance))
            continue;
        if (best < 0 || distance < bestDistance)
        {
            best = d;
            bestDistance = distance;
        }
    }
    return std::max(best, 0);
}
} // namespace jorv::qnt::ui
