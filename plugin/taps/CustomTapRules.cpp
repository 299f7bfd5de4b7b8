#include "plugin/taps/CustomTapRules.h"

#include "plugin/engine/TapTables.h"

namespace jorv::qnt
{
CustomTap defaultCustomTap(int index) noexcept
{
    const auto tapIndex = taprule::tapIndex(index);
    const auto side = taprule::sideOfTap(tapIndex);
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
    map.spreadScope = taprule::shape(map.spreadScope);
    map.skewScope = taprule::shape(map.skewScope);

    map.spread = taprule::global(map.spread);
    map.skew = taprule::global(map.skew);
    map.spreadLeftOffset = taprule::global(map.spreadLeftOffset);
    map.spreadRightOffset = taprule::global(map.spreadRightOffset);
    map.skewLeftOffset = taprule::global(map.skewLeftOffset);
    map.skewRightOffset = taprule::global(map.skewRightOffset);

    map.effectiveSpreadLeft = taprule::global(map.spread + map.spreadLeftOffset);
    map.effectiveSpreadRight = taprule::global(map.spread + map.spreadRightOffset);
    map.effectiveSkewLeft = taprule::global(map.skew + map.skewLeftOffset);
    map.effectiveSkewRight = taprule::global(map.skew + map.skewRightOffset);
}
} // namespace jorv::qnt
