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
} // namespace jorv::qnt
