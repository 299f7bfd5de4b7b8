#include "plugin/engine/TapMapGlide.h"

#include "plugin/core/Rounding.h"
#include "plugin/engine/FastMath.h"
#include "plugin/taps/CustomTapRules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jorv::qnt
{
namespace
{
std::uint32_t bitsOf(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Every field the same bit for bit (so 0 and -0 differ, and a NaN equals
// itself): what one glide step of a tap depends on, and what it produces.
bool sameTapBits(const CustomTap& a, const CustomTap& b) noexcept
{
    return (bitsOf(a.position) == bitsOf(b.position)) & (bitsOf(a.level) == bitsOf(b.level))
         & (bitsOf(a.phase) == bitsOf(b.phase)) & (bitsOf(a.polarity) == bitsOf(b.polarity))
         & (a.movementShape == b.movementShape) & (a.muted == b.muted) & (a.side == b.side);
}

// One step of a tap towards goal; true when each glided value equals its
// target afterwards.
bool stepTap(CustomTap& tap, const CustomTap& goal, float g) noexcept
{
    tap.position = taprule::position(glideTowards(tap.position, goal.position, g));

    // A muted tap fades out before it is skipped; an unmuted one fades in from 0.
    const float levelGoal = goal.muted ? 0.0f : goal.level;
    tap.level = taprule::level(glideTowards(tap.level, levelGoal, g));

    // The phase takes the short way round the circle.
    float difference = goal.phase - tap.phase;
    difference -= fastmath::floor(difference + 0.5f);
    float phase = tap.phase + difference * g;
    if (phase == tap.phase || std::fabs(phase - goal.phase) < 0.000001f)
        phase = goal.phase;
    tap.phase = wrapCycle(phase);

    tap.polarity = clampFinite(glideTowards(tap.polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);
    tap.movementShape = taprule::shape(goal.movementShape);
    tap.muted = goal.muted && tap.level <= 0.0001f;
    tap.side = goal.side;

    return tap.position == goal.position && tap.level == levelGoal && tap.phase == goal.phase && tap.polarity == goal.polarity;
}
} // namespace

void TapMapGlide::restart(CustomTapSnapshot& glided, const CustomTapSnapshot& target) noexcept
{
    glided = target;
    lastTarget = target;
    settled = true;
    lastTargetSelfEqual = sameTapMap(lastTarget, lastTarget);
    tapRest = {};
    allTapsUnchanged = false;
    allTapsSettled = false;
}

bool TapMapGlide::isAtRest(const CustomTapSnapshot& target) const noexcept
{
    if (! settled)
        return false;
    // Usually the target is the last one byte for byte: then every field
    // compares equal to itself, which only a NaN does not.
    if (std::memcmp(static_cast<const void*>(&target), static_cast<const void*>(&lastTarget), sizeof target) == 0)
        return lastTargetSelfEqual;
    return sameTapMap(target, lastTarget);
}

void TapMapGlide::advance(CustomTapSnapshot& glided, const CustomTapSnapshot& target, float g) noexcept
{
    if (! isAtRest(target))
        step(glided, target, g);
}

void TapMapGlide::step(CustomTapSnapshot& map, const CustomTapSnapshot& target, float g) noexcept
{
    // The six globals (-1..1) and the two amounts (0..1) as two sets of four
    // lanes (spread, skew, the spread offsets; the skew offsets, the
    // amounts): glideTowards and the rules of taprule::global and
    // taprule::amount lane by lane, bit for bit.
    using fastmath::Float4;
    const auto glide = [g](Float4 value, Float4 goal, Float4 lowest) noexcept {
        Float4 next = value + (goal - value) * g;
        next = fastmath::select((next == value) | (fastmath::abs(next - goal) < 0.000001f), goal, next);
        return fastmath::keep(fastmath::isFinite(next), fastmath::clamp(next, lowest, fastmath::broadcast(1.0f)));
    };
    const Float4 firstGoals { target.spread, target.skew, target.spreadLeftOffset, target.spreadRightOffset };
    const Float4 first = glide(Float4 { map.spread, map.skew, map.spreadLeftOffset, map.spreadRightOffset }, firstGoals, fastmath::broadcast(-1.0f));
    const Float4 secondGoals { target.skewLeftOffset, target.skewRightOffset, target.alternatePolarity, target.jitter };
    const Float4 second = glide(Float4 { map.skewLeftOffset, map.skewRightOffset, map.alternatePolarity, map.jitter }, secondGoals, Float4 { -1.0f, -1.0f, 0.0f, 0.0f });
    map.spread = first[0];
    map.skew = first[1];
    map.spreadLeftOffset = first[2];
    map.spreadRightOffset = first[3];
    map.skewLeftOffset = second[0];
    map.skewRightOffset = second[1];
    map.alternatePolarity = second[2];
    map.jitter = second[3];
    bool allSettled = fastmath::allLanes((first == firstGoals) & (second == secondGoals));

    // Most samples change no tap's target. (The taps are compared as bytes,
    // padding included; padding that differs only sends each tap through the
    // field by field test.)
    const bool tapTargetsHeld = std::memcmp(target.taps.data(), lastTarget.taps.data(), sizeof target.taps) == 0;
    // With every tap's target held and every tap left unchanged by its last
    // step, the loop below would skip them all.
    if (! (tapTargetsHeld && allTapsUnchanged))
    {
        bool unchanged = true, tapsSettled = true;
        for (size_t t = 0; t < map.taps.size(); ++t)
        {
            auto& rest = tapRest[t];
            const auto& goal = target.taps[t];
            // A step towards the goal of the last one, from where that step left
            // the tap unchanged, leaves it unchanged again.
            if (! (rest.unchanged && (tapTargetsHeld || sameTapBits(goal, lastTarget.taps[t]))))
            {
                auto& tap = map.taps[t];
                const CustomTap before = tap;
                rest.settled = stepTap(tap, goal, g);
                rest.unchanged = sameTapBits(tap, before);
                std::memcpy(&lastTarget.taps[t], &goal, sizeof goal);
            }
            unchanged = unchanged && rest.unchanged;
            tapsSettled = tapsSettled && rest.settled;
        }
        allTapsUnchanged = unchanged;
        allTapsSettled = tapsSettled;
    }
    allSettled = allSettled && allTapsSettled;

    map.active = target.active;
    map.spreadScope = target.spreadScope;
    map.skewScope = target.skewScope;
    updateCustomTapEffectiveValues(map);

    // The taps of the target are in lastTarget already (a skipped tap's bit
    // for bit); the fields before them are copied as they are.
    std::memcpy(static_cast<void*>(&lastTarget), &target, offsetof(CustomTapSnapshot, taps));
    settled = allSettled;
    // Only a settled glide asks (isAtRest).
    if (settled)
        lastTargetSelfEqual = sameTapMap(lastTarget, lastTarget);
}
} // namespace jorv::qnt
