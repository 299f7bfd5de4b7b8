#pragma once

#include "plugin/engine/FastMath.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <cmath>

namespace jorv::qnt
{
// One glide step of value towards target with coefficient g; lands exactly on
// the target once within 0.000001. Kept in double: a float step below half a
// unit in the last place would stall about 2e-5 short of the target at
// 48 kHz, and a slowly moving target would then be followed by whatever
// rounding did rather than by the glide.
inline double glideTowards(double value, double target, double g) noexcept
{
    constexpr double snapDistance = 0.000001;
    const double next = value + (target - value) * g;
    return std::fabs(next - target) < snapDistance ? target : next;
}

// x wrapped into [0, 1) (a phase in cycles); 0 when not finite.
inline float wrapCycle(float x) noexcept
{
    if (! std::isfinite(x))
        return 0.0f;
    x -= fastmath::floor(x);
    return x < 1.0f ? x : 0.0f;
}

// The per-sample glide of the custom tap map towards the sample's map: the
// six globals, the two amounts and every tap's position, level, phase and
// polarity move with one coefficient; a muted tap fades out before it counts
// as muted. The glide's own state is kept in double (see glideTowards); the
// map holds it rounded to float.
class TapMapGlide
{
public:
    // The glided map restarts at target (taken as it is, without a step).
    void restart(CustomTapSnapshot& glided, const CustomTapSnapshot& target) noexcept;

    // One step of glided towards target, nothing once the map has settled on
    // that target; then the scopes and active flag of target and the
    // effective per-side values of the glided globals.
    void advance(CustomTapSnapshot& glided, const CustomTapSnapshot& target, float g) noexcept;

    // True when every glided value equals its target in target and a step
    // towards it would therefore change nothing.
    bool isAtRest(const CustomTapSnapshot& target) const noexcept;

    // What `steps` glide steps with coefficient g come to: r^steps
    // (r = 1 - g) and the ramp term of a goal moving in a straight line
    // (rampCoefficientOver, in double).
    struct Steps
    {
        int steps = 0;
        double g = 1.0, decay = 1.0, ramp = 0.0;

        static Steps of(float g, int steps) noexcept;
    };

    // The samples since the previous control point at once, the point's own
    // included: `steps.steps` steps of glided, the k-th towards the map k /
    // steps.steps of the way from `from` to `to` (tapMapBetween), the last
    // towards `to` itself, each value as a one-pole following a straight line
    // in closed form; the same map and rest as advance step by step, up to
    // rounding. False, with nothing changed, where a step would keep a value
    // to its range, a phase's short way round is in doubt, a tap's mute
    // changes at the point or there is a single step: then the steps go one
    // by one. map is the map the glide last left.
    bool glideToPoint(CustomTapSnapshot& map, const CustomTapSnapshot& from, const CustomTapSnapshot& to, const Steps& steps) noexcept;

private:
    // The glided values in double: the six globals and the two amounts in the
    // order of CustomTapSnapshot, and each tap's position, level, phase and
    // polarity.
    struct TapState
    {
        double position, level, phase, polarity;
    };
    std::array<double, 8> globals {};
    std::array<TapState, numCustomTaps> taps {};

    void step(CustomTapSnapshot& glided, const CustomTapSnapshot& target, float g) noexcept;
    static bool storeTap(CustomTap& tap, const TapState& state, const CustomTap& goal) noexcept;
    // After a step or a glide to a point: `target` is the map the glide went
    // towards, reached whether every glided value equals its value there.
    void noteTarget(const CustomTapSnapshot& target, bool reached) noexcept;

    CustomTapSnapshot lastTarget {}; // the target of the last step
    bool settled = false;
    bool lastTargetSelfEqual = false; // sameTapMap(lastTarget, lastTarget), set whenever settled is
    // Whether the last glide to a point went with coefficient heldG towards
    // taps that held still (lastTarget's) and left every bit of the taps as
    // it was, and whether each glided tap value equalled its target then.
    bool tapsHeld = false, tapsReached = false;
    double heldG = 0.0;
};
} // namespace jorv::qnt
