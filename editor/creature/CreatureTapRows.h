#pragma once

#include "plugin/taps/TapDisplaySnapshot.h"

#include <algorithm>
#include <cmath>

// How the creature reads one row of the tap display: the values of the map
// that plays (the custom map while it is on, else the built-in pattern), and
// the level the tap is heard at (that level times the twelve-tap weight, 0
// for a muted custom tap).
namespace jorv::qnt::ui::creature
{
inline bool isTapMuted(const TapDisplaySnapshot& taps, const TapDisplaySnapshot::TapRow& row) noexcept
{
    return taps.active && row.muted;
}

// The tap's level in the value set that plays, 0..1 unclamped as stored.
inline float activeTapLevel(const TapDisplaySnapshot& taps, const TapDisplaySnapshot::TapRow& row) noexcept
{
    if (taps.active && std::isfinite(row.customTap.level))
        return row.customTap.level;
    return std::isfinite(row.builtInTap.level) ? row.builtInTap.level : 0.0f;
}

inline float effectiveTapLevel(const TapDisplaySnapshot& taps, const TapDisplaySnapshot::TapRow& row) noexcept
{
    if (isTapMuted(taps, row))
        return 0.0f;
    const float level = activeTapLevel(taps, row) * row.builtInWeight;
    return std::isfinite(level) ? level : 0.0f;
}

inline float activeTapPhase(const TapDisplaySnapshot& taps, const TapDisplaySnapshot::TapRow& row) noexcept
{
    const float p = taps.active ? row.customTap.phase : row.builtInTap.phase;
    if (! std::isfinite(p))
        return 0.0f;
    return p - std::floor(p);
}

// The delay multiplier the tap plays at: the custom tap's effective position
// while the map is on, the built-in pattern's otherwise.
inline float tapDisplayPosition(const TapDisplaySnapshot& taps, const TapDisplaySnapshot::TapRow& row) noexcept
{
    if (taps.active)
        return std::isfinite(row.positionRatio) ? row.positionRatio : row.customTap.position;
    return std::isfinite(row.builtInTap.position) ? row.builtInTap.position : 0.5f;
}
} // namespace jorv::qnt::ui::creature
