#include "plugin/engine/TapMapGlide.h"

#include "plugin/taps/CustomTapRules.h"

#include <algorithm>
#include <cmath>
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

// A phase difference taken the short way round, into [-0.5, 0.5).
double shortWayRound(double difference) noexcept
{
    return difference - std::floor(difference + 0.5);
}

// Whether x is finite and within lo..hi, so that no step keeps it there.
bool inside(double x, float lo, float hi) noexcept
{
    return x >= static_cast<double>(lo) && x <= static_cast<double>(hi);
}

// A one-pole at y after the steps of `steps`, the k-th towards
// a + delta * k: x + r^n (y - x) - G (x - a), x = a + delta * n. Where a
// step that starts on its goal ends within 0.000001 of the next, the steps
// land: one on its start lands on every goal in turn and ends on x; a goal
// that holds still is reached when r^n (y - a) is within 0.000001; otherwise
// (rare) the steps go one by one.
double glideAlongLine(double y, double a, double delta, const TapMapGlide::Steps& steps) noexcept
{
    const double x = a + delta * steps.steps;
    if (std::fabs(delta * (1.0 - steps.g)) < 0.000001)
    {
        if (y == a)
            return x;
        if (delta == 0.0)
        {
            const double left = steps.decay * (y - a);
            return std::fabs(left) < 0.000001 ? a : a + left;
        }
        for (int k = 1; k <= steps.steps; ++k)
            y = glideTowards(y, a + delta * k, steps.g);
        return y;
    }
    return x + steps.decay * (y - x) - steps.ramp * (x - a);
}
} // namespace

TapMapGlide::Steps TapMapGlide::Steps::of(float g, int steps) noexcept
{
    const int n = std::max(steps, 0);
    const double gd = static_cast<double>(g), r = 1.0 - gd, dn = static_cast<double>(n);
    Steps result { n, gd, std::pow(r, dn), 0.0 };
    // rampCoefficientOver's bracket, kept in double.
    if (n > 1 && gd > 0.0 && gd < 1.0)
    {
        const double rn1 = std::pow(r, dn - 1.0);
        result.ramp = r * (1.0 - dn * rn1 + (dn - 1.0) * rn1 * r) / (dn * gd);
    }
    return result;
}

// The glided tap as the map holds it: its values rounded to float, the
// goal's shape and side, muted once the goal mutes it and it has faded out.
// True where each value equals its goal.
bool TapMapGlide::storeTap(CustomTap& tap, const TapState& state, const CustomTap& goal) noexcept
{
    tap.position = static_cast<float>(state.position);
    tap.level = static_cast<float>(state.level);
    tap.phase = phaseAsFloat(state.phase);
    tap.polarity = static_cast<float>(state.polarity);
    tap.movementShape = taprule::shape(goal.movementShape);
    tap.muted = goal.muted && tap.level <= 0.0001f;
    tap.side = goal.side;
    const float levelGoal = goal.muted ? 0.0f : goal.level;
    return tap.position == goal.position && tap.level == levelGoal && tap.phase == goal.phase && tap.polarity == goal.polarity;
}

bool TapMapGlide::glideToPoint(CustomTapSnapshot& map, const CustomTapSnapshot& from, const CustomTapSnapshot& to, const Steps& steps) noexcept
{
    if (steps.steps <= 1)
        return false;
    const double perStep = 1.0 / static_cast<double>(steps.steps);
    const float fromGlobals[] { from.spread, from.skew, from.spreadLeftOffset, from.spreadRightOffset,
                                from.skewLeftOffset, from.skewRightOffset, from.alternatePolarity, from.jitter };
    const float toGlobals[] { to.spread, to.skew, to.spreadLeftOffset, to.spreadRightOffset,
                              to.skewLeftOffset, to.skewRightOffset, to.alternatePolarity, to.jitter };
    const auto lowestGlobal = [](size_t i) { return i < 6 ? -1.0f : 0.0f; };
    for (size_t i = 0; i < globals.size(); ++i)
        if (! (inside(globals[i], lowestGlobal(i), 1.0f) && inside(fromGlobals[i], lowestGlobal(i), 1.0f) && inside(toGlobals[i], lowestGlobal(i), 1.0f)))
            return false;
    // Taps whose targets hold still stay as they are only where every value
    // sits on its target (the glide along a line that does not move lands
    // exactly on it or leaves it short), whatever the number of steps: after
    // a glide that left them so, the same targets and coefficient leave them
    // so again, and they are skipped (callgrind, processBlock: "motion"
    // -9.8 % instructions, "full" -5.9 %, "automated-all" -3.2 %).
    const bool tapsStill = std::memcmp(from.taps.data(), to.taps.data(), sizeof to.taps) == 0;
    const bool skipTaps = tapsStill && tapsHeld && heldG == steps.g && std::memcmp(to.taps.data(), lastTarget.taps.data(), sizeof to.taps) == 0;

    // Each step turns a phase by its difference from that step's goal the
    // short way round; while the goals stay within 0.45 of the phase (the
    // distance at the start plus the goals' whole turn) no step's way round
    // is in doubt, and the phase glides as a number. A level's goals lie on
    // one line only while the tap's mute holds at the point.
    for (size_t i = 0; i < (skipTaps ? 0 : taps.size()); ++i)
    {
        const auto& state = taps[i];
        const auto &a = from.taps[i], &b = to.taps[i];
        const float levelA = a.muted ? 0.0f : a.level, levelB = b.muted ? 0.0f : b.level;
        if (! (a.muted == b.muted && inside(state.position, 0.05f, 2.35f) && inside(a.position, 0.05f, 2.35f) && inside(b.position, 0.05f, 2.35f)
               && inside(state.level, 0.0f, 1.0f) && inside(levelA, 0.0f, 1.0f) && inside(levelB, 0.0f, 1.0f)
               && inside(state.polarity, -1.0f, 1.0f) && inside(a.polarity, -1.0f, 1.0f) && inside(b.polarity, -1.0f, 1.0f)
               && std::isfinite(state.phase) && std::isfinite(a.phase) && std::isfinite(b.phase)))
            return false;
        if (std::fabs(shortWayRound(static_cast<double>(a.phase) - state.phase)) + std::fabs(shortWayRound(static_cast<double>(b.phase) - a.phase)) >= 0.45)
            return false;
    }

    // The numbers along their lines; the switches, scopes, shapes and sides
    // are the last step's, to's.
    bool reached = true;
    float* const mapGlobals[] { &map.spread, &map.skew, &map.spreadLeftOffset, &map.spreadRightOffset,
                                &map.skewLeftOffset, &map.skewRightOffset, &map.alternatePolarity, &map.jitter };
    for (size_t i = 0; i < globals.size(); ++i)
    {
        const double a = fromGlobals[i];
        globals[i] = glideAlongLine(globals[i], a, (toGlobals[i] - a) * perStep, steps);
        *mapGlobals[i] = static_cast<float>(globals[i]);
        reached = reached && *mapGlobals[i] == toGlobals[i];
    }
    bool tapsAtTargets = true;
    const auto glideTap = [&](size_t i) __attribute__((always_inline)) {
        auto& state = taps[i];
        const auto &a = from.taps[i], &b = to.taps[i];
        const float levelA = a.muted ? 0.0f : a.level, levelB = b.muted ? 0.0f : b.level;
        state.position = glideAlongLine(state.position, a.position, (static_cast<double>(b.position) - a.position) * perStep, steps);
        state.level = glideAlongLine(state.level, levelA, (static_cast<double>(levelB) - levelA) * perStep, steps);
        state.polarity = glideAlongLine(state.polarity, a.polarity, (static_cast<double>(b.polarity) - a.polarity) * perStep, steps);
        const double behind = shortWayRound(static_cast<double>(a.phase) - state.phase);
        const double turn = shortWayRound(static_cast<double>(b.phase) - a.phase);
        const double phase = a.phase + glideAlongLine(-behind, 0.0, turn * perStep, steps);
        state.phase = phase - std::floor(phase);
        if (! (state.phase < 1.0))
            state.phase = 0.0;

        tapsAtTargets = storeTap(map.taps[i], state, b) && tapsAtTargets;
    };
    if (! tapsStill)
    {
        for (size_t i = 0; i < taps.size(); ++i)
            glideTap(i);
        tapsHeld = false;
        tapsReached = tapsAtTargets;
    }
    else if (! skipTaps)
    {
        bool unchanged = true;
        for (size_t i = 0; i < taps.size(); ++i)
        {
            const TapState before = taps[i];
            const CustomTap tapBefore = map.taps[i];
            glideTap(i);
            const auto& tap = map.taps[i];
            unchanged = unchanged && std::memcmp(&taps[i], &before, sizeof before) == 0 && tap.movementShape == tapBefore.movementShape
                        && tap.muted == tapBefore.muted && tap.side == tapBefore.side;
        }
        tapsHeld = unchanged;
        tapsReached = tapsAtTargets;
        heldG = steps.g;
    }
    reached = reached && tapsReached;
    map.active = to.active;
    map.spreadScope = to.spreadScope;
    map.skewScope = to.skewScope;
    jorv::qnt::updateCustomTapEffectiveValues(map);
    noteTarget(to, reached);
    return true;
}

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
    noteTarget(target, true);
    tapsHeld = false;
}

void TapMapGlide::noteTarget(const CustomTapSnapshot& target, bool reached) noexcept
{
    lastTarget = target;
    settled = reached;
    // Only a settled glide asks (isAtRest).
    if (settled)
        lastTargetSelfEqual = sameTapMap(lastTarget, lastTarget);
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
    bool reached = true;
    for (size_t i = 0; i < globals.size(); ++i)
    {
        const float lowest = i < 6 ? -1.0f : 0.0f;
        globals[i] = keptTo(glideTowards(globals[i], goalGlobals[i], g), lowest, 1.0f, 0.0f);
        *mapGlobals[i] = static_cast<float>(globals[i]);
        reached = reached && *mapGlobals[i] == goalGlobals[i];
    }

    for (size_t i = 0; i < taps.size(); ++i)
    {
        auto& state = taps[i];
        const auto& goal = target.taps[i];
        const float levelGoal = goal.muted ? 0.0f : goal.level;

        state.position = keptTo(glideTowards(state.position, goal.position, g), 0.05f, 2.35f, 1.0f); // taprule::position
        state.level = keptTo(glideTowards(state.level, levelGoal, g), 0.0f, 1.0f, 0.0f);             // taprule::level
        state.phase = glidePhase(state.phase, goal.phase, g);
        state.polarity = keptTo(glideTowards(state.polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);

        reached = storeTap(map.taps[i], state, goal) && reached;
    }

    map.active = target.active;
    map.spreadScope = target.spreadScope;
    map.skewScope = target.skewScope;
    jorv::qnt::updateCustomTapEffectiveValues(map);
    noteTarget(target, reached);
    tapsHeld = false;
}
} // namespace jorv::qnt
