// The six LFOs of a randomised patch: which run, where they route, and their shapes and rates.
#include "plugin/taps/PatchRandomiser.h"

#include "plugin/core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
// The position of each name is the number written to the wave column, so the order must not
// change.
enum Wave { tri, sin, saw, sqr, expo, rmp, rnd };

// Multipliers and speeds in musical ratios, one row per order draw.
constexpr std::array<std::array<int, 6>, 5> ratioMultipliers { {
    { 4, 5, 6, 3, 7, 2 }, { 4, 6, 8, 2, 5, 7 }, { 3, 4, 5, 6, 7, 8 }, { 2, 4, 6, 8, 10, 5 }, { 5, 4, 7, 3, 8, 6 },
} };
// Row and column match ratioMultipliers: one row draw gives each LFO a multiplier and a speed that
// belong together.
constexpr std::array<std::array<float, 6>, 5> ratioSpeeds { {
    { 12, 18, 24, 36, 48, 72 }, { 8, 16, 32, 64, 24, 48 }, { 10, 15, 25, 40, 65, 105 }, { 18, 27, 36, 54, 72, 108 }, { 6, 12, 24, 42, 84, 21 },
} };

// Repeats are weights for an even draw over twelve entries: 5 comes up three times in twelve, 8
// once.
constexpr std::array<int, 12> lfoParameterTargets { 5, 5, 7, 8, 9, 6, 6, 7, 9, 5, 10, 10 };

// Page 0 is the cleared state, and pages 2..7 address LFOs 0..5 as targets.
constexpr int lfoChorusPage = 1, lfoXyPage = 8;

// Favours the abrupt end: rnd 24%, sqr 18%, saw 16%, rmp 14%, expo 12%, tri 9%, sin 7%.
int wildWave(float u) noexcept
{
    if (u < 0.24f) return rnd;
    if (u < 0.42f) return sqr;
    if (u < 0.58f) return saw;
    if (u < 0.72f) return rmp;
    if (u < 0.84f) return expo;
    if (u < 0.93f) return tri;
    return sin;
}

// Nearly the reverse weighting: sin 24% and tri 21% lead, with rnd last at 6%.
int plainWave(float u) noexcept
{
    if (u < 0.24f) return sin;
    if (u < 0.45f) return tri;
    if (u < 0.60f) return expo;
    if (u < 0.73f) return rmp;
    if (u < 0.85f) return saw;
    if (u < 0.94f) return sqr;
    return rnd;
}

int trigFromLadder(float u) noexcept
{
    if (u < 0.64f) return 0;
    if (u < 0.78f) return 1;
    if (u < 0.88f) return 2;
    if (u < 0.96f) return 3;
    return 4;
}

// The bands give none 14%, one 24%, two 26%, three 18%, four 11%, five 5.5% and six 1.5%.
int activeLfoCount(float u) noexcept
{
    if (u < 0.14f) return 0;
    if (u < 0.38f) return 1;
    if (u < 0.64f) return 2;
    if (u < 0.82f) return 3;
    if (u < 0.93f) return 4;
    if (u < 0.985f) return 5;
    return 6;
}

float raisedByChaos(float p, float k, const RandomiserFrame& f) noexcept
{
    // Closes a share of the gap to 1, so the chance never falls. With p = 0.24, k = 0.54 and chaos
    // 1 it is 0.24 + 0.76 * 0.54 = 0.65.
    return f.chaosActive ? clamp01(p + (1.0f - p) * std::min(1.0f, k * f.settings.chaos)) : p;
}
} // namespace

// Duplicates in these three tables are weights. Their sizes are repeated as literals in the
// nextInt() calls here and in the envelope step, so a resized table needs those changed too.
const std::array<int, 16> randomPerSideTargets { 20, 21, 22, 23, 24, 25, 18, 19, 20, 21, 24, 25, 26, 27, 0, 0 };
const std::array<int, 10> randomSpreadSkewTargets { 14, 15, 16, 17, 12, 13, 14, 15, 16, 17 };
// Destination 9 is absent and so is never picked from this table; 1, 2 and 4 are twice as likely
// as the others.
const std::array<int, 14> randomCoreTargets { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 10, 0, 4, 11 };

int randomLfoMultiplierFromDraw(int profile, float u) noexcept
{
    int lo = 2, hi = 6;
    if (profile == randomLight)
        lo = 3, hi = 5;
    else if (profile == randomWild)
        lo = 1, hi = 8;
    // Gives each integer in lo..hi an equal share. With the default 2..6, u = 0.5 gives 2 +
    // floor(2.5) = 4; the min covers u = 1.
    return std::min(hi, lo + static_cast<int>(std::floor(u * static_cast<float>(hi - lo + 1))));
}

float PatchRandomiser::sideFamilyChance() const noexcept
{
    // Unsafe is excluded because its decisions always set sideRouting, which would otherwise hide
    // its higher 0.68 below.
    if (decisions.sideRouting && ! frame.unsafe())
        return 0.64f;
    switch (frame.settings.profile)
    {
        case randomLight: return 0.10f;
        case randomBalanced: return 0.26f;
        case randomWild: return 0.52f;
        case randomUnsafe: return 0.68f;
        default: return 0.42f;
    }
}

// Returns a chorus destination in 0..27, taking two draws for a core target and three for a side
// one.
int PatchRandomiser::chorusCandidate()
{
    const float u1 = draws.u();
    if (u1 < sideFamilyChance())
    {
        const float u2 = draws.u();
        const float perSideShare = decisions.sideRouting ? 0.64f : 0.56f;
        if (u2 < perSideShare)
            return randomPerSideTargets[(size_t) draws.nextInt(16)];
        return randomSpreadSkewTargets[(size_t) draws.nextInt(10)];
    }
    return randomCoreTargets[(size_t) draws.nextInt(14)];
}

int PatchRandomiser::drawLfoWave(float chaosWaveChance)
{
    // Chaos is tested before the profile, so it can give even a tempo profile a wild wave. The
    // test costs one draw even when it misses.
    if (frame.chaosActive)
    {
        const float u = draws.u();
        if (u < std::min(1.0f, chaosWaveChance * frame.settings.chaos))
            return wildWave(draws.u());
    }
    if (frame.tempoProfile())
    {
        static constexpr std::array<int, 4> tempoWaves { sin, tri, expo, rmp };
        return tempoWaves[(size_t) draws.nextInt(4)];
    }
    if (frame.unsafe())
        return wildWave(draws.u());
    return plainWave(draws.u());
}

int PatchRandomiser::drawLfoMultiplier()
{
    // The index ranges are 0..2 for Slow, 1..4 for Medium, 3..7 for Fast and 0..11 for Unsafe, the
    // last being the whole range blendedMultiplier() allows.
    switch (frame.settings.profile)
    {
        case randomSlow: return draws.nextInt(3);
        case randomMedium: return 1 + draws.nextInt(4);
        case randomFast: return 3 + draws.nextInt(5);
        case randomUnsafe: return draws.nextInt(12);
        default: return randomLfoMultiplierFromDraw(frame.settings.profile, draws.u());
    }
}

float PatchRandomiser::drawLfoSpeed(bool routingPass)
{
    switch (frame.settings.profile)
    {
        case randomFast: return lerp(24.0f, 78.0f, draws.u());
        case randomMedium: return lerp(10.0f, 44.0f, draws.u());
        case randomSlow: return lerp(1.0f, 18.0f, draws.u());
        case randomUnsafe: return draws.unsafeZone();
        // Only the profiles without a case of their own tell the passes apart: 54 ± 50 * S when
        // routing, a plain 8..88 for the baseline.
        default: return routingPass ? draws.range(54.0f, 50.0f) : lerp(8.0f, 88.0f, draws.u());
    }
}

PatchRandomiser::LfoRatioSet PatchRandomiser::drawLfoRatioSet()
{
    LfoRatioSet ratios;
    // Without order no draw is taken, and callers must test orderActive before reading the ratios.
    if (! frame.orderActive)
        return ratios;

    const auto row = (size_t) draws.nextInt(5);
    ratios.multipliers = ratioMultipliers[row];
    ratios.speeds = ratioSpeeds[row];
    // Each speed gets its own factor, so the ratios loosen slightly: 12 lands between 9.84 and
    // 13.92. This adds six draws.
    if (syncPick || frame.tempoProfile())
        for (auto& speed : ratios.speeds)
            speed = std::clamp(speed * lerp(0.82f, 1.16f, draws.u()), 0.0f, 127.0f);
    return ratios;
}

void PatchRandomiser::randomiseLfos()
{
    const bool unsafe = frame.unsafe(), tempo = frame.tempoProfile();
    const float L = frame.likelihood, chaos = frame.settings.chaos, order = frame.settings.order;

    // Drawn ahead of the lock check, so locked LFOs still advance the generator by these draws
    // when order is active.
    const auto ratios = drawLfoRatioSet();
    if (locked(lockLfos))
        return;

    // Swaps keep this a permutation, so its first n entries are n different LFOs. Both the
    // activation below and the choice of LFO targets rely on that.
    std::array<int, 6> shuffle { 0, 1, 2, 3, 4, 5 };
    for (size_t i = 0; i < shuffle.size(); ++i)
        std::swap(shuffle[i], shuffle[(size_t) draws.nextInt(6)]);

    // The profile then bounds the count: Light at most 2, Wild at least 3, Unsafe 6, and the tempo
    // profiles a fresh draw of 2..4.
    int n = activeLfoCount(draws.u());
    if (frame.is(randomLight))
        n = std::min(n, 2);
    else if (frame.is(randomWild))
        n = std::max(n, 3);
    else if (unsafe)
        n = 6;
    else if (tempo)
        n = 2 + draws.nextInt(3);

    if (decisions.fullModulation)
        n = 6;
    else if (frame.chaosActive && draws.u() < std::min(1.0f, 0.54f * chaos))
        n = std::min(6, n + 1);

    // Entries are only ever set here, so activeLfos must be all false on entry. The envelope step
    // reads it afterwards.
    for (int i = 0; i < n; ++i)
        activeLfos[(size_t) shuffle[(size_t) i]] = true;

    // Maps a column to its own lock, which requires the columns from lfoSpeed on and the locks
    // from lockLfoSpeed on to run in the same order.
    auto columnLocked = [this](int column) { return locked(lockLfoSpeed + column - lfoSpeed); };
    auto blendedMultiplier = [&](int index, int lfo, float weight)
    {
        if (! frame.orderActive)
            return index;
        // Blends toward the ratio, then returns to a whole index. Index 2 with ratio 6 and weight
        // 0.84 gives 5.36, hence 5.
        const float blended = (float) index + ((float) ratios.multipliers[(size_t) lfo] - (float) index) * weight;
        return discreteIndex(blended, 0, 11);
    };

    // The first pass gives all six LFOs an unrouted baseline, and the second overwrites the
    // running ones. An idle LFO keeps its drawn wave, multiplier and speed, but its page is 0. A
    // locked column is neither written nor drawn for.
    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        const auto& id = lfoParameterIds[(size_t) lfo];
        write(id[lfoPage], 0.0f);
        write(id[lfoDest], 0.0f);
        write(id[lfoTrig], 0.0f);
        write(id[lfoWave], (float) drawLfoWave(0.18f));
        write(id[lfoMult], (float) blendedMultiplier(drawLfoMultiplier(), lfo, 0.32f + 0.52f * order));
        if (! columnLocked(lfoSpeed))
        {
            float speed = drawLfoSpeed(false);
            if (frame.orderActive)
                speed += (ratios.speeds[(size_t) lfo] - speed) * (0.28f + 0.54f * order);
            write(id[lfoSpeed], speed);
        }
        for (int column : { lfoInterlace, lfoOffset, lfoSlew, lfoDepth, lfoPhase })
            if (! columnLocked(column))
                write(id[(size_t) column], 0.0f);
    }

    // Chaos lifts the chances for routing and interlace directly; those for offset, slew and phase
    // feel it only through L.
    const float lfoChance = raisedByChaos(unsafe ? 0.52f : clamp01(0.24f * L), 0.54f, frame);
    const float xyChance = raisedByChaos(unsafe ? 0.24f : clamp01((tempo ? 0.20f : 0.14f) * L), 0.46f, frame);
    const float interlaceChance = raisedByChaos(unsafe ? 0.72f : clamp01(0.32f * L), 0.42f, frame);
    const float offsetChance = unsafe ? 0.58f : clamp01(0.28f * L);
    const float slewChance = unsafe ? 0.38f : clamp01(0.18f * L);
    const float phaseChance = unsafe ? 0.48f : clamp01(0.24f * L);
    const float slewCentre = unsafe ? 36.0f : 21.0f;

    for (int lfo = 0; lfo < numLfos; ++lfo)
    {
        if (! activeLfos[(size_t) lfo])
            continue;
        const auto& id = lfoParameterIds[(size_t) lfo];

        // The chorus route and its depth are drawn for every running LFO, even if another route
        // replaces them, and serve as the default.
        const int candidate = chorusCandidate();
        // The lower bound of -127 matters when S is large: Wild at chaos 1 widens 35 ± 23 to a low
        // end of about -5.4, which the default bound would cut to 0.
        float chorusDepth = tempo ? draws.range(85.0f, 23.0f, -127.0f, 127.0f)
                                  : (unsafe ? draws.unsafeBipolar(127.0f) : draws.range(35.0f, 23.0f, -127.0f, 127.0f));
        chorusDepth = draws.swing(chorusDepth, 0.18f);

        int page = lfoChorusPage, destination = candidate;
        float routeDepth = chorusDepth;
        bool decided = false;

        // Needs a second running LFO as target. The short-circuit means the tempo profiles take no
        // draw here.
        if (n >= 2 && ! tempo && draws.u() < lfoChance)
        {
            // Up to eight tries for another running LFO; an LFO never drives itself.
            decided = true;
            // If all eight tries land on the LFO itself, the chorus route stands. With two running
            // LFOs that is 1 in 256. decided is already set, so the XY route is not tried either.
            for (int attempt = 0; attempt < 8; ++attempt)
            {
                // Only the first n shuffle entries are running, so the target is never an idle
                // LFO.
                const int target = shuffle[(size_t) draws.nextInt(n)];
                if (target == lfo)
                    continue;
                page = target + 2;
                destination = lfoParameterTargets[(size_t) draws.nextInt(12)];
                routeDepth = unsafe ? draws.unsafeBipolar(96.0f) : draws.range(21.0f, 13.0f, -127.0f, 127.0f);
                break;
            }
        }

        if (! decided && draws.u() < xyChance)
        {
            destination = draws.nextInt(6);
            page = lfoXyPage;
            routeDepth = tempo ? draws.range(67.0f, 25.0f, -127.0f, 127.0f)
                          : (unsafe ? draws.unsafeBipolar(96.0f) : draws.range(20.0f, 12.0f, -127.0f, 127.0f));
        }

        write(id[lfoPage], (float) page);
        write(id[lfoDest], (float) destination);
        // Tempo profiles always write 0 and skip the draw.
        write(id[lfoTrig], tempo ? 0.0f : (float) trigFromLadder(draws.u()));
        // Wave, multiplier and speed are drawn afresh, with a stronger chance of chaos and a
        // stronger order weight than in the baseline.
        write(id[lfoWave], (float) drawLfoWave(0.24f));
        write(id[lfoMult], (float) blendedMultiplier(drawLfoMultiplier(), lfo, 0.34f + 0.54f * order));

        if (! columnLocked(lfoSpeed))
        {
            float speed = drawLfoSpeed(true);
            if (frame.orderActive)
                speed += (ratios.speeds[(size_t) lfo] - speed) * (0.30f + 0.56f * order);
            write(id[lfoSpeed], speed);
        }
        if (! columnLocked(lfoInterlace))
        {
            float interlace = 0.0f;
            // Chaos moves centre and half-width by the same amount, so the window grows upward: 42
            // ± 36 becomes 61 ± 55 at chaos 1, before S widens it.
            if (! tempo && draws.u() < interlaceChance)
                interlace = unsafe ? draws.unsafeZone() : draws.range(42.0f + 19.0f * chaos, 36.0f + 19.0f * chaos);
            write(id[lfoInterlace], interlace);
        }
        if (! columnLocked(lfoOffset))
        {
            float offset = 0.0f;
            if (draws.u() < offsetChance)
                offset = unsafe ? draws.unsafeBipolar(96.0f) : draws.range(19.0f, 19.0f, -127.0f, 127.0f);
            write(id[lfoOffset], offset);
        }
        if (! columnLocked(lfoSlew))
        {
            float slew = 0.0f;
            if (draws.u() < slewChance)
                slew = draws.range(slewCentre, slewCentre);
            write(id[lfoSlew], slew);
        }
        // With depth locked, the new page and destination still apply but keep the old depth.
        if (! columnLocked(lfoDepth))
            write(id[lfoDepth], routeDepth);
        if (! columnLocked(lfoPhase))
        {
            float phase = 0.0f;
            // Covers all of 0..127 at S = 1; Light's 0.56 narrows it to 27.94..99.06.
            if (draws.u() < phaseChance)
                phase = draws.range(63.5f, 63.5f);
            write(id[lfoPhase], phase);
        }
    }
}

void PatchRandomiser::mutateLfos()
{
    if (locked(lockLfos))
        return;

    for (const auto& id : lfoParameterIds)
    {
        mutateStep(id[lfoPage], 0.0f, 0.55f);
        mutateStep(id[lfoDest], 0.0f, 0.55f);
        mutateStep(id[lfoTrig], 0.0f, 0.45f);
        mutateStep(id[lfoWave], 0.0f, 0.45f);
        mutateStep(id[lfoMult], 4.0f, 0.55f);

        for (int column = lfoSpeed; column <= lfoPhase; ++column)
        {
            // The column locks hold for mutation as well. The page, destination, trigger, wave and
            // multiplier above answer only to lockLfos.
            if (locked(lockLfoSpeed + column - lfoSpeed) || frame.mutation <= 0.0001f)
                continue;
            // Offset and depth are the two columns randomiseLfos() draws over -127..127, so they
            // take the wider nudge.
            const bool wide = column == lfoOffset || column == lfoDepth;
            jitter(id[(size_t) column], 0.0f, wide ? frame.wideJitter : frame.smallJitter);
        }
    }
}
} // namespace jorv::qnt
