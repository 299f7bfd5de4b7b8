/*
 * Supplies the default tap map and brings a given map into range. Defaults come from pattern
 * tables, while a copied map has its fields put through the taprule functions. Both routes end in
 * updateCustomTapEffectiveValues, which cleans the globals and offsets and then derives the
 * per-side values, so code that changes one of them must run it again before the effective values
 * are used.
 */
#include "plugin/taps/CustomTapRules.h"

#include "plugin/engine/FastMath.h"
#include "plugin/engine/TapTables.h"

namespace jorv::qnt
{
CustomTap defaultCustomTap(int index) noexcept
{
    const auto tapIndex = taprule::tapIndex(index);
    const auto side = taprule::sideOfTap(tapIndex);
    // Each side reuses the same six table slots: index 8 is on side 1 and takes slot 2. Positions
    // and levels match across the sides, while phase and polarity come from separate tables.
    const auto slot = static_cast<std::size_t>(tapIndex % numCustomTapsPerSide);

    CustomTap tap;
    tap.position = taprule::position(tapRatios[slot]);
    tap.level = taprule::level(tapGains[slot]);
    tap.phase = taprule::phase(side == 0 ? leftTapPhases[slot] : rightTapPhases[slot]);
    tap.polarity = taprule::polarity(side == 0 ? leftTapPolarity[slot] : rightTapPolarity[slot]);
    tap.movementShape = 0;
    tap.muted = false;
    tap.side = side;
    return tap;
}

CustomTapSnapshot defaultCustomTapMap() noexcept
{
    CustomTapSnapshot map;
    for (int i = 0; i < numCustomTaps; ++i)
        map.taps[static_cast<std::size_t>(i)] = defaultCustomTap(i);
    updateCustomTapEffectiveValues(map);
    return map;
}

CustomTapSnapshot sanitisedCustomTapSnapshot(const CustomTapSnapshot& source) noexcept
{
    CustomTapSnapshot result;
    result.active = source.active;
    // Copied raw, since the call at the end cleans them; the source's effective values are left
    // out because they are recomputed there.
    result.spread = source.spread;
    result.skew = source.skew;
    result.spreadLeftOffset = source.spreadLeftOffset;
    result.spreadRightOffset = source.spreadRightOffset;
    result.skewLeftOffset = source.skewLeftOffset;
    result.skewRightOffset = source.skewRightOffset;
    result.spreadScope = source.spreadScope;
    result.skewScope = source.skewScope;
    result.alternatePolarity = taprule::amount(source.alternatePolarity);
    result.jitter = taprule::amount(source.jitter);

    for (int i = 0; i < numCustomTaps; ++i)
    {
        const auto& in = source.taps[static_cast<std::size_t>(i)];
        auto& out = result.taps[static_cast<std::size_t>(i)];
        out.position = taprule::position(in.position);
        out.level = taprule::level(in.level);
        out.phase = taprule::phase(in.phase);
        out.polarity = taprule::polarity(in.polarity);
        out.movementShape = taprule::shape(in.movementShape);
        out.muted = in.muted;
        out.side = taprule::sideOfTap(i);
    }

    // The globals and scopes pass their rules here, with the effective values.
    updateCustomTapEffectiveValues(result);
    return result;
}

void updateCustomTapEffectiveValues(CustomTapSnapshot& map) noexcept
{
    using fastmath::Float4;
    map.spreadScope = taprule::shape(map.spreadScope);
    map.skewScope = taprule::shape(map.skewScope);

    // taprule::global lane by lane, bit for bit: the clamp keeps a -0 and a
    // subnormal as they are, and a lane that is not finite becomes +0.
    const auto global = [](Float4 x) noexcept { return fastmath::keep(fastmath::isFinite(x), fastmath::clamp(x, -1.0f, 1.0f)); };

    // Lanes: spread left, spread right, skew left, skew right.
    const Float4 globals = global(Float4 { map.spread, map.spread, map.skew, map.skew });
    const Float4 offsets = global(Float4 { map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset, map.skewRightOffset });
    // The sum of two clean terms can still leave the range, so it is clamped again. A spread of
    // 0.8 with a left offset of 0.5 gives 1.0, yet the stored offset stays 0.5, so lowering the
    // spread to 0.2 gives 0.7. A NaN spread counts as 0 and leaves the offset in effect; adding
    // first would lose it.
    const Float4 effective = global(globals + offsets);

    map.spread = globals[0];
    map.skew = globals[2];
    map.spreadLeftOffset = offsets[0];
    map.spreadRightOffset = offsets[1];
    map.skewLeftOffset = offsets[2];
    map.skewRightOffset = offsets[3];
    map.effectiveSpreadLeft = effective[0];
    map.effectiveSpreadRight = effective[1];
    map.effectiveSkewLeft = effective[2];
    map.effectiveSkewRight = effective[3];
}
} // namespace jorv::qnt
