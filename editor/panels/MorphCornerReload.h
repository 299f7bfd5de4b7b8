#pragma once

#include "plugin/modulation/MorphCornerSet.h"
#include "plugin/taps/CustomTapTypes.h"

// What reloading an XY corner into the patch makes of the corner's tap-map
// slots (83..163). Pure, any thread.
namespace jorv::qnt::ui
{
// The tap map a corner holds, read with the reload's rules: globals and side
// offsets clamped to -1..1, the two amounts to 0..1, each tap's position to
// 0.05..2.35, its phase wrapped into 0..1, a polarity too close to 0 as 1, a
// movement shape rounded (halves away from 0) into 0..2; a non-finite value
// counts as 0 for the map-wide values and as the tap's neutral value (position
// 1, level 0, phase 0, polarity 1, shape 0) for a tap. The editing scopes,
// which a corner does not hold, are kept from `current`.
CustomTapSnapshot customTapMapFromMorphCapture(const MorphCapture& corner, const CustomTapSnapshot& current) noexcept;
} // namespace jorv::qnt::ui
