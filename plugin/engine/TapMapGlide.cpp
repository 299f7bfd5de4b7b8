#include "plugin/engine/TapMapGlide.h"

#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jorv::qnt
{
namespace
{
// A glided value kept to lo..hi; fallback when not finite.
double keptTo(double x, float lo, float hi, float fallback) noexcept
{
    return std::isfinite(x) ? std::clamp(x, static_cast<double>(lo), static_cast<double>(hi)) : static_cast<double>(fallback);
}

// One step of a phase towards goal the short way round the circle, wrapped
// into [0, 1) (0 when not finite).
double glidePhase(double value, double goal, double g) noexcept
{
    double difference = goal - value;
    difference -= std::floor(difference + 0.5);
    double phase = value + difference * g;
    if (std::fabs(phase - goal) < 0.000001)
        phase = goal;
    if (! std::isfinite(phase))
        return 0.0;
    const double wrapped = phase - std::floor(phase);
    return wrapped < 1.0 ? wrapped : 0.0;
}

// A phase in [0, 1) as float: one just below 1 rounds to 1, which is 0.
float phaseAsFloat(double phase) noexcept
{
    const auto rounded = static_cast<float>(phase);
    return rounded < 1.0f ? rounded : 0.0f;
}

// Whether two doubles hold the same bits.
bool sameBits(double a, double b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

void TapMapGlide::restart(CustomTapSnapshot& glided, const CustomTapSnapshot& target) noexcept
{
    glided = target;
    globals = { target.spread, target.skew, target.spreadLeftOffset, target.spreadRightOffset,
                target.skewLeftOffset, target.skewRightOffset, target.alternatePolarity, target.jitter };
    for (size_t i = 0; i < taps.size(); ++i)
    {
        const auto& tap = target.taps[i];
        taps[i] = { tap.position, tap.level, tap.phase, tap.polarity };
    }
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
    // The six globals (-1..1) and the two amounts (0..1): glideTowards and
    // the rules of taprule::global and taprule::amount.
    float* const mapGlobals[] { &map.spread, &map.skew, &map.spreadLeftOffset, &map.spreadRightOffset,
                                &map.skewLeftOffset, &map.skewRightOffset, &map.alternatePolarity, &map.jitter };
    const float goalGlobals[] { target.spread, target.skew, target.spreadLeftOffset, target.spreadRightOffset,
                                target.skewLeftOffset, target.skewRightOffset, target.alternatePolarity, target.jitter };
    bool allSettled = true;
    for (size_t i = 0; i < globals.size(); ++i)
    {
        const float lowest = i < 6 ? -1.0f : 0.0f;
        globals[i] = keptTo(glideTowards(globals[i], goalGlobals[i], g), lowest, 1.0f, 0.0f);
        *mapGlobals[i] = static_cast<float>(globals[i]);
        allSettled = allSettled && *mapGlobals[i] == goalGlobals[i];
    }

    // Most samples change no tap's target. (The taps are compared as bytes,
    // padding included; padding that differs only sends the taps through
    // another step, which changes nothing.) A step towards the goals of the
    // last one, from where that step left every tap unchanged, leaves them
    // unchanged again.
    const bool tapTargetsHeld = std::memcmp(target.taps.data(), lastTarget.taps.data(), sizeof target.taps) == 0;
    if (! (tapTargetsHeld && allTapsUnchanged))
    {
        bool unchanged = true, tapsSettled = true;
        for (size_t i = 0; i < taps.size(); ++i)
        {
            auto& state = taps[i];
            auto& tap = map.taps[i];
            const auto& goal = target.taps[i];
            const TapState before = state;
            const float levelGoal = goal.muted ? 0.0f : goal.level;

            state.position = keptTo(glideTowards(state.position, goal.position, g), 0.05f, 2.35f, 1.0f); // taprule::position
            state.level = keptTo(glideTowards(state.level, levelGoal, g), 0.0f, 1.0f, 0.0f);             // taprule::level
            state.phase = glidePhase(state.phase, goal.phase, g);
            state.polarity = keptTo(glideTowards(state.polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);

            tap.position = static_cast<float>(state.position);
            tap.level = static_cast<float>(state.level);
            tap.phase = phaseAsFloat(state.phase);
            tap.polarity = static_cast<float>(state.polarity);

            const std::int32_t shape = taprule::shape(goal.movementShape);
            const bool muted = goal.muted && tap.level <= 0.0001f;
            unchanged = unchanged && sameBits(state.position, before.position) && sameBits(state.level, before.level)
                     && sameBits(state.phase, before.phase) && sameBits(state.polarity, before.polarity)
                     && shape == tap.movementShape && muted == tap.muted && goal.side == tap.side;
            tap.movementShape = shape;
            tap.muted = muted;
            tap.side = goal.side;
            tapsSettled = tapsSettled && tap.position == goal.position && tap.level == levelGoal && tap.phase == goal.phase
                       && tap.polarity == goal.polarity;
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
