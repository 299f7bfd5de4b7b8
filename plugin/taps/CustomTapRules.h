#pragma once

#include "plugin/taps/CustomTapTypes.h"

#include <algorithm>
#include <cmath>

// The value rules every reader and writer of the custom tap map applies, so a
// value from a setter, a loaded state, a recipe or the randomiser always lands
// in range and a non-finite value becomes a harmless default.
namespace jorv::qnt::taprule
{
// Spread, skew and their four side offsets.
inline float global(float x) noexcept { return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; }

// Alternate polarity and jitter.
inline float amount(float x) noexcept { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; }

inline float position(float x) noexcept { return std::isfinite(x) ? std::clamp(x, 0.05f, 2.35f) : 1.0f; }

inline float level(float x) noexcept { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; }

// Wraps into [0, 1).
inline float phase(float x) noexcept
{
    if (! std::isfinite(x))
        return 0.0f;

    auto wrapped = x - std::floor(x);
    if (wrapped < 0.0f)
        wrapped += 1.0f;

    // For a tiny negative x the exact result lies just below 1 and rounds to
    // 1.0f; that point is the start of the next cycle.
    if (wrapped >= 1.0f)
        wrapped = 0.0f;

    return wrapped;
}

// A polarity never gets close enough to 0 to silence a tap by accident.
inline float polarity(float x) noexcept
{
    if (! std::isfinite(x))
        return 1.0f;
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;
    if (std::abs(x) < 0.0001f)
        return 1.0f;
    return x;
}

// Movement shapes, and the spread / skew editing scopes where they are loaded or snapshotted.
inline int shape(int x) noexcept { return std::clamp(x, 0, 2); }

inline int tapIndex(int x) noexcept { return std::clamp(x, 0, numCustomTaps - 1); }

// The side of a tap follows from its index alone.
inline int sideOfTap(int index) noexcept { return index >= numCustomTapsPerSide ? 1 : 0; }
} // namespace jorv::qnt::taprule

namespace jorv::qnt
{
// The tap of the built-in pattern at that index (index rule applied).
CustomTap defaultCustomTap(int index) noexcept;

// Inactive, every global, scope and amount 0, every tap its default tap.
CustomTapSnapshot defaultCustomTapMap() noexcept;

// A copy with every field passed through its rule, each tap's side set from its
// index, and the effective per-side values recomputed.
CustomTapSnapshot sanitisedCustomTapSnapshot(const CustomTapSnapshot& source) noexcept;

// Re-sanitises the scopes and the six globals in place and recomputes the four
// effective per-side values (global plus side offset). Taps, amounts and
// `active` are left alone. Safe on any thread: no lock, no allocation.
void updateCustomTapEffectiveValues(CustomTapSnapshot& map) noexcept;
} // namespace jorv::qnt
