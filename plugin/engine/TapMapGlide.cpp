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
using fastmath::Float4;
using fastmath::Int4;

// The position, level, phase and polarity of four taps, one vector per field
// with a lane per tap. They lead each tap's record in this order, so four
// records turn into these vectors by one transpose.
struct FourTaps
{
    Float4 position, level, phase, polarity;
};

static_assert(offsetof(CustomTap, position) == 0 && offsetof(CustomTap, level) == sizeof(float)
              && offsetof(CustomTap, phase) == 2 * sizeof(float) && offsetof(CustomTap, polarity) == 3 * sizeof(float));

FourTaps loadFourTaps(const CustomTap* taps) noexcept
{
    std::array<Float4, 4> rows;
    for (size_t i = 0; i < rows.size(); ++i)
        std::memcpy(&rows[i], &taps[i], sizeof(Float4));
    const auto columns = fastmath::transpose(rows[0], rows[1], rows[2], rows[3]);
    return { columns[0], columns[1], columns[2], columns[3] };
}

void storeFourTaps(CustomTap* taps, const FourTaps& values) noexcept
{
    const auto rows = fastmath::transpose(values.position, values.level, values.phase, values.polarity);
    for (size_t i = 0; i < rows.size(); ++i)
        std::memcpy(static_cast<void*>(&taps[i]), &rows[i], sizeof(Float4));
}

// fastmath::floor for each lane: from 2^23 on, and for NaN and infinities, x.
Float4 floorOfLanes(Float4 x) noexcept
{
    const Int4 bounded = fastmath::abs(x) < 8388608.0f;
    return fastmath::select(bounded, fastmath::floorBounded(fastmath::keep(bounded, x)), x);
}

// glideTowards for each lane.
Float4 glideLanes(Float4 value, Float4 goal, float g) noexcept
{
    const Float4 next = value + (goal - value) * g;
    return fastmath::select((next == value) | (fastmath::abs(next - goal) < 0.000001f), goal, next);
}

// clampFinite for each lane.
Float4 clampFiniteLanes(Float4 x, float lo, float hi, float fallback) noexcept
{
    return fastmath::select(fastmath::isFinite(x), fastmath::clamp(x, lo, hi), fastmath::broadcast(fallback));
}

// Whether each lane holds the same bits in a and b.
Int4 sameBits(Float4 a, Float4 b) noexcept
{
    return __builtin_bit_cast(Int4, a) == __builtin_bit_cast(Int4, b);
}

// What one step of four taps found.
struct FourTapsStep
{
    bool unchanged; // the step left every bit of the four taps as it was
    bool settled;   // each glided value equalled its target afterwards
};

// One step of four taps towards their goals, lane by lane bit for bit the
// step of each tap on its own: position, level, polarity and phase glide
// (the level towards 0 while the goal is muted, the phase the short way round
// the circle) and keep to their rules; a muted tap fades out before it counts
// as muted.
FourTapsStep stepFourTaps(CustomTap* taps, const CustomTap* goals, float g) noexcept
{
    const FourTaps before = loadFourTaps(taps);
    const FourTaps goal = loadFourTaps(goals);
    const Int4 goalMuted { goals[0].muted ? -1 : 0, goals[1].muted ? -1 : 0, goals[2].muted ? -1 : 0, goals[3].muted ? -1 : 0 };
    const Float4 levelGoal = fastmath::keep(~goalMuted, goal.level);

    FourTaps after;
    after.position = clampFiniteLanes(glideLanes(before.position, goal.position, g), 0.05f, 2.35f, 1.0f); // taprule::position
    after.level = clampFiniteLanes(glideLanes(before.level, levelGoal, g), 0.0f, 1.0f, 0.0f);            // taprule::level

    Float4 difference = goal.phase - before.phase;
    difference -= floorOfLanes(difference + 0.5f);
    Float4 phase = before.phase + difference * g;
    phase = fastmath::select((phase == before.phase) | (fastmath::abs(phase - goal.phase) < 0.000001f), goal.phase, phase);
    const Float4 wrapped = phase - floorOfLanes(phase); // wrapCycle
    after.phase = fastmath::keep(fastmath::isFinite(phase) & (wrapped < 1.0f), wrapped);

    after.polarity = clampFiniteLanes(glideLanes(before.polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);
    storeFourTaps(taps, after);

    bool othersUnchanged = true;
    for (size_t i = 0; i < 4; ++i)
    {
        auto& tap = taps[i];
        const auto& goalTap = goals[i];
        const std::int32_t shape = taprule::shape(goalTap.movementShape);
        const bool muted = goalTap.muted && tap.level <= 0.0001f;
        othersUnchanged = othersUnchanged && shape == tap.movementShape && muted == tap.muted && goalTap.side == tap.side;
        tap.movementShape = shape;
        tap.muted = muted;
        tap.side = goalTap.side;
    }

    const Int4 sameValues = sameBits(after.position, before.position) & sameBits(after.level, before.level)
                          & sameBits(after.phase, before.phase) & sameBits(after.polarity, before.polarity);
    const Int4 atGoal = (after.position == goal.position) & (after.level == levelGoal) & (after.phase == goal.phase)
                      & (after.polarity == goal.polarity);
    return { othersUnchanged && fastmath::allLanes(sameValues), fastmath::allLanes(atGoal) };
}
} // namespace

void TapMapGlide::restart(CustomTapSnapshot& glided, const CustomTapSnapshot& target) noexcept
{
    glided = target;
    lastTarget = target;
    settled = true;
    lastTargetSelfEqual = sameTapMap(lastTarget, lastTarget);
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
    // padding included; padding that differs only sends the taps through
    // another step, which changes nothing.)
    const bool tapTargetsHeld = std::memcmp(target.taps.data(), lastTarget.taps.data(), sizeof target.taps) == 0;
    // A step towards the goals of the last one, from where that step left
    // every tap unchanged, leaves them unchanged again. Otherwise all twelve
    // taps step, four at a time: a tap whose last step left it unchanged,
    // towards the same goal, comes out unchanged again, and stepping it costs
    // less than finding it out (callgrind, "full", where the morph moves every
    // tap's target at every sample: the glide's own instructions from about
    // 466M to 169M of the run).
    if (! (tapTargetsHeld && allTapsUnchanged))
    {
        static_assert(numCustomTaps % 4 == 0);
        bool unchanged = true, tapsSettled = true;
        for (size_t group = 0; group < map.taps.size(); group += 4)
        {
            const auto result = stepFourTaps(&map.taps[group], &target.taps[group], g);
            unchanged = unchanged && result.unchanged;
            tapsSettled = tapsSettled && result.settled;
        }
        std::memcpy(static_cast<void*>(lastTarget.taps.data()), target.taps.data(), sizeof target.taps);
        allTapsUnchanged = unchanged;
        allTapsSettled = tapsSettled;
    }
    allSettled = allSettled && allTapsSettled;

    map.active = target.active;
    map.spreadScope = target.spreadScope;
    map.skewScope = target.skewScope;
    jorv::qnt::updateCustomTapEffectiveValues(map);

    // The taps of the target are in lastTarget already (as bytes, or held
    // ones field by field); the fields before them are copied as they are.
    std::memcpy(static_cast<void*>(&lastTarget), &target, offsetof(CustomTapSnapshot, taps));
    settled = allSettled;
    // Only a settled glide asks (isAtRest).
    if (settled)
        lastTargetSelfEqual = sameTapMap(lastTarget, lastTarget);
}
} // namespace jorv::qnt
