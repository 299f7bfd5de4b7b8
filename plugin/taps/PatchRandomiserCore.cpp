// Core controls, switches and per-side values of a randomised patch.
#include "plugin/taps/PatchRandomiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace jorv::qnt
{
namespace
{
// The values are in the same units as the targets they are blended with. One row serves all five,
// which keeps the result close to a single sound.
struct Archetype
{
    float delay, depth, speed, mix, feedback;
};

// Six coherent sounds that order pulls the core targets toward.
constexpr std::array<Archetype, 6> orderArchetypes { {
    { 34, 82, 22, 78, 16 },
    { 58, 48, 42, 66, 28 },
    { 76, 34, 18, 72, 36 },
    { 42, 68, 64, 82, 12 },
    { 88, 54, 28, 62, 44 },
    { 50, 92, 36, 86, 20 },
} };

// Locks of the main/side controls delay, depth, speed, feedback and width.
constexpr std::array<int, 5> mainSideLocks { 0, 1, 2, 4, 5 };

// The exponent favours low feedback: with a ceiling of 64, a draw of 0.5 gives about 21 rather
// than 32.
float feedbackCurve(float ceiling, float u) noexcept { return ceiling * std::pow(u, 1.58f); }
} // namespace

int coreParameterIndexForId(const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    for (int i = 0; i < numCoreParameters; ++i)
        if (std::strcmp(coreParameterIds[(size_t) i], id) == 0)
            return i;
    return -1;
}

//==============================================================================
void PatchRandomiser::clearOverrides()
{
    // Control and lock numbers part ways after the third entry, because lock 3 belongs to mix:
    // control 3 is lock 4 and control 4 is lock 5. A locked control keeps its overrides.
    for (int c = 0; c < numMainSideControls; ++c)
        if (! locked(mainSideLocks[(size_t) c]))
            processor.getMainSideControlStore().clearMainSideControlOverrides(c, true);
}

void PatchRandomiser::drawFeatureTargets()
{
    const bool unsafe = frame.unsafe();
    const float L = frame.likelihood, chaos = frame.settings.chaos, order = frame.settings.order;

    // The six feature draws are taken before any branch, so each pick keeps its own draw whatever
    // the profile or the other picks turn out to be.
    const float d1 = draws.u();
    const float d2 = draws.u();
    const float d3 = draws.u();
    const float d4 = draws.u();
    const float d5 = draws.u();
    const float d6 = draws.u();

    float syncChance = clamp01(0.26f * L);
    // Order closes part of the distance to certainty, which cannot push the chance past 1: with L
    // and order both at 1, 0.26 becomes 0.26 + 0.74 * 0.28, about 0.47.
    if (frame.orderActive)
        syncChance = syncChance + (1.0f - syncChance) * std::min(1.0f, 0.28f * order);
    syncPick = d1 < (unsafe ? 0.34f : syncChance);
    twelveTapPick = d2 < (unsafe ? 0.78f : clamp01(0.57f * L));
    // The twelve-tap pick raises this chance, so it has to be settled first.
    const float crossChance = unsafe ? (twelveTapPick ? 0.66f : 0.48f) : clamp01((twelveTapPick ? 0.34f : 0.22f) * L);
    crossFeedbackPick = d3 < crossChance;
    driftPick = d4 < (unsafe ? 0.74f : clamp01(0.48f * L));
    deepPick = d5 < (unsafe ? 0.62f : clamp01(0.42f * L));
    wetPick = d6 < (unsafe ? 0.58f : clamp01(0.36f * L));

    // Cross feedback gets a lower ceiling, centred on 47 instead of 64. It is drawn even when the
    // unsafe branch below ignores it, and writePerSideValues uses it again for the side feedback.
    feedbackCeiling = crossFeedbackPick ? draws.range(47.0f, 9.0f) : draws.range(64.0f, 12.0f);

    const float feedbackDraw = draws.u();
    feedback = unsafe ? draws.unsafeZoneWith(feedbackDraw) : feedbackCurve(feedbackCeiling, feedbackDraw);
    depth = unsafe ? draws.unsafeZone() : (deepPick ? draws.range(71.0f, 21.0f) : draws.range(40.0f, 22.0f));
    mix = unsafe ? draws.unsafeZone() : (wetPick ? draws.range(75.0f, 13.0f) : draws.range(53.0f, 19.0f));

    if (frame.orderActive)
    {
        const auto& row = orderArchetypes[(size_t) draws.nextInt(6)];
        const float ua = draws.u();
        const float ub = draws.u();
        // Even at order 0 the pull is 0.28, rising to 0.86 at order 1. At 0.5 it is 0.57, so a
        // depth of 40 moves to about 64 when the row asks for 82.
        const float f = 0.28f + 0.58f * order;
        depth += (row.depth - depth) * f;
        mix += (row.mix - mix) * f;
        feedback += (row.feedback - feedback) * f;
        // Delay and speed have no target yet, so their row values are kept, slightly scattered,
        // for writeCoreParameters to blend in.
        delayArchetype = row.delay + 4.5f * (2.0f * ua - 1.0f);
        speedArchetype = row.speed + 5.5f * (2.0f * ub - 1.0f);
    }

    if (frame.chaosActive)
    {
        const float hit = draws.u();
        if (hit < std::min(1.0f, (unsafe ? 0.38f : 0.22f) * chaos))
        {
            const float ceiling = std::clamp(feedbackCeiling, 0.0f, 127.0f);
            const float u2 = draws.u();
            const float u3 = draws.u();
            // Aims at the bottom or the top 16 percent of the ceiling: with a ceiling of 50 that
            // is 0 to 8 or 42 to 50. The blend below then covers 0.28 to 0.8 of the way as chaos
            // goes from 0 to 1.
            const float extreme = u2 < 0.5f ? 0.16f * ceiling * u3 : 0.84f * ceiling + 0.16f * ceiling * u3;
            feedback += (extreme - feedback) * (0.28f + 0.52f * chaos);
        }
        depth = draws.excursion(depth, 0.16f);
        mix = draws.excursion(mix, 0.12f);
    }

    gainCompensationPick = false;
    if (! unsafe)
    {
        // Judged on the final depth, feedback and mix, so it must come after the order and chaos
        // changes. A heavy patch gets nearly twice the chance of gain compensation; the unsafe
        // profile leaves it off and takes no draw.
        const bool heavy = crossFeedbackPick || twelveTapPick || depth > 70.0f || feedback > 44.0f || mix > 76.0f;
        const float weight = heavy ? 0.82f : 0.42f;
        gainCompensationPick = draws.u() < clamp01(weight * L);
    }
}

// Every target is drawn whether or not its lock keeps the parameter, so a
// lock never shifts the draws of later steps.
void PatchRandomiser::writeCoreParameters()
{
    const bool unsafe = frame.unsafe();
    const float L = frame.likelihood, order = frame.settings.order;

    if (! locked(lockSwitches))
        discreteWrite("syncMode", syncPick);

    // The draw is taken ahead of the branch, so each way of shaping the delay uses the same random
    // number.
    const float delayDraw = draws.u();
    float delay = unsafe ? draws.unsafeZoneWith(delayDraw)
                         : (syncPick ? draws.rangeWith(58.0f, 24.0f, delayDraw) : draws.rangeWith(52.0f, 32.0f, delayDraw));
    // At order 0.5 the blend is 0.4, so a delay of 60 with an archetype value of 35 becomes 50.
    if (frame.orderActive)
        delay += (delayArchetype - delay) * (0.18f + 0.44f * order);
    if (! locked(0))
        continuousWrite("delay", delay);

    // Depth, mix and feedback were already drawn in drawFeatureTargets, together with the choices
    // that depend on them; they are only written here.
    if (! locked(1))
        continuousWrite("depth", depth);

    float speed = unsafe ? draws.unsafeZone() : (syncPick ? draws.range(63.0f, 29.0f) : draws.range(47.0f, 39.0f));
    if (frame.orderActive)
        speed += (speedArchetype - speed) * (0.22f + 0.44f * order);
    if (! locked(2))
        continuousWrite("speed", speed);

    if (! locked(3))
        continuousWrite("mix", mix);
    if (! locked(4))
        continuousWrite("feedback", feedback);

    float width = unsafe ? draws.unsafeZone() : draws.range(86.5f, 40.5f);
    width = draws.excursion(width, 0.12f);
    if (! locked(5))
        continuousWrite("width", width);

    // A cut of the low end is the exception: most patches keep the highpass low.
    auto highpassTarget = [&](float chance, float centre, float halfWidth, float scale, float power)
    {
        if (unsafe)
            return draws.unsafeZone();
        const float h = draws.u();
        if (h < clamp01(chance * L))
            return draws.range(centre, halfWidth);
        // The power keeps most results low: with a scale of 34 and a power of 1.8, a draw of 0.5
        // gives about 10.
        return scale * std::pow(draws.u(), power);
    };

    const float lowpass = unsafe ? draws.unsafeZone() : draws.range(99.5f, 27.5f);
    const float highpass = highpassTarget(0.2f, 50.0f, 22.0f, 34.0f, 1.8f);
    if (! locked(6))
        continuousWrite("lowpass", lowpass);
    if (! locked(7))
        continuousWrite("highpass", highpass);

    const float inputFilter = unsafe ? draws.unsafeZone() : draws.range(95.5f, 31.5f);
    const float inputHighpass = highpassTarget(0.24f, 46.0f, 28.0f, 28.0f, 1.9f);
    if (! locked(8))
        continuousWrite("inputFilter", inputFilter);
    // Lock numbers do not follow the order of writing: the input highpass is lock 10, while the
    // input below is lock 9.
    if (! locked(10))
        continuousWrite("inputHighpass", inputHighpass);

    const float input = unsafe ? draws.unsafeZone() : draws.range(85.0f, 13.0f);
    if (! locked(9))
        continuousWrite("input", input);

    // Outside the unsafe profile, a deep or wet patch gets a slightly higher and wider output
    // range.
    const float outputGain = unsafe ? draws.range(92.0f, 20.0f)
                                    : ((deepPick || wetPick) ? draws.range(87.0f, 9.0f) : draws.range(84.0f, 6.0f));
    if (! locked(11))
        continuousWrite("outputGain", outputGain);
}

void PatchRandomiser::writeSwitchesAndGrit()
{
    discreteWrite("twelveTap", twelveTapPick);
    discreteWrite("crossFeedback", crossFeedbackPick);
    discreteWrite("drift", driftPick);
    discreteWrite("gainCompensation", gainCompensationPick);
    // These three are switched off outright, whatever the pull, while the four switches above go
    // through the gate in discreteWrite.
    write("feedbackSuperTame", 0.0f);
    write("crossFeedbackWild", 0.0f);
    write("driftWild", 0.0f);

    const float chaos = frame.settings.chaos;
    float grit = 0.0f;
    if (frame.unsafe())
    {
        grit = draws.unsafeZone();
        grit = draws.excursion(grit, 0.24f);
    }
    else
    {
        float chance = clamp01(0.3f * frame.likelihood);
        // Chaos adds to the chance in the same way as order does for sync: with both likelihood
        // and chaos at 1, 0.3 becomes about 0.54.
        if (frame.chaosActive)
            chance = chance + (1.0f - chance) * std::min(1.0f, 0.34f * chaos);
        const float g = draws.u();
        if (g < clamp01(chance))
        {
            const float top = deepPick ? 54.0f + 48.0f * chaos : 36.0f + 44.0f * chaos;
            // Turns the limits 8 and top into a centre and a half-width: without a deep pick and
            // with chaos at 0, top is 36, which gives 22 and 14.
            grit = draws.range((8.0f + top) / 2.0f, (top - 8.0f) / 2.0f);
            grit = draws.excursion(grit, 0.18f);
        }
    }
    // A missed chance still writes, with 0 as the target, so at a pull of 0.5 an old grit of 40
    // falls to 20.
    continuousWrite("outputGrit", grit);
}

void PatchRandomiser::writePerSideValues()
{
    struct SideRange
    {
        float centre, halfWidth;
    };
    // Delay, depth and speed repeat the ranges used for the main controls outside the unsafe
    // profile, so a change to one place needs the same change in the other.
    const std::array<SideRange, 3> ranges { {
        syncPick ? SideRange { 58.0f, 24.0f } : SideRange { 52.0f, 32.0f },
        deepPick ? SideRange { 71.0f, 21.0f } : SideRange { 40.0f, 22.0f },
        syncPick ? SideRange { 63.0f, 29.0f } : SideRange { 47.0f, 39.0f },
    } };

    auto writeSides = [this](int control, int lock, float left, float right)
    {
        if (frame.pull > 0.0001f && decisions.sides && ! locked(lock))
        {
            sideWrite(control, 1, left);
            sideWrite(control, 2, right);
        }
    };

    // Both sides' draws are taken, left then right, whether or not they are written.
    auto drawSides = [this](auto&& targetOf)
    {
        if (frame.unsafe())
        {
            const float left = draws.unsafeZone();
            return std::pair<float, float> { left, draws.unsafeZone() };
        }
        const float u1 = draws.u();
        const float u2 = draws.u();
        return std::pair<float, float> { targetOf(u1), targetOf(u2) };
    };

    // For the first three controls the control number is also the lock number. Feedback is handled
    // after the loop because it is control 3 with lock 4 and uses a curve instead of a range.
    for (int c = 0; c < 3; ++c)
    {
        const auto& range = ranges[(size_t) c];
        const auto [left, right] = drawSides([&](float u) { return draws.rangeWith(range.centre, range.halfWidth, u); });
        writeSides(c, c, left, right);
    }

    const auto [left, right] = drawSides([this](float u) { return feedbackCurve(feedbackCeiling, u); });
    writeSides(3, 4, left, right);
}

//==============================================================================
void PatchRandomiser::jitterCore()
{
    // The index serves as both parameter and lock number. A locked parameter takes no draw, and
    // 63.5, the middle of 0 to 127, stands in for an unreadable value.
    for (int i = 0; i < numCoreParameters; ++i)
        if (! locked(i))
            jitter(coreParameterIds[(size_t) i], 63.5f, frame.smallJitter);
}

void PatchRandomiser::jitterGritAndSwitches()
{
    jitter("outputGrit", 0.0f, frame.smallJitter);
    // The weight of 0.35 is multiplied by the frame's step chance, so a switch is seldom touched,
    // and a step against the end of its range leaves it as it was.
    mutateStep("syncMode", 0.0f, 0.35f);
    mutateStep("twelveTap", 0.0f, 0.35f);
    mutateStep("crossFeedback", 0.0f, 0.35f);
    write("crossFeedbackWild", 0.0f);
    mutateStep("drift", 0.0f, 0.35f);
    write("driftWild", 0.0f);
    write("feedbackSuperTame", 0.0f);
    mutateStep("gainCompensation", 1.0f, 0.35f);
}

void PatchRandomiser::jitterPerSide()
{
    for (int c = 0; c < 4; ++c)
    {
        const auto index = (size_t) c;
        // Without a split, only controls that had an override when the call began are moved; the
        // others go on following the main control and take no draws.
        if (locked(sideControlLocks[index]) || ! (split || startSides.leftActive[index] || startSides.rightActive[index]))
            continue;

        // Read afresh for each control, because jitterCore has already moved the main values that
        // a side without an override follows.
        const auto sides = processor.getMainSideControlStore().getMainSideControlSnapshot();
        const float left = sides.leftEffectiveValues[index], right = sides.rightEffectiveValues[index];
        const float u1 = draws.u();
        const float u2 = draws.u();
        if (frame.pull > 0.0001f && decisions.sides)
        {
            // sideWrite applies the pull on top, so the real move is smaller than the jitter: an
            // offset of 6 at a pull of 0.5 moves the side by 3.
            sideWrite(c, 1, left + frame.smallJitter * (2.0f * u1 - 1.0f));
            sideWrite(c, 2, right + frame.smallJitter * (2.0f * u2 - 1.0f));
        }
    }
}
} // namespace jorv::qnt
