// The envelope follower of a randomised patch: detector, times, LFO triggers and up to four slots.
#include "plugin/taps/PatchRandomiser.h"

#include <algorithm>

namespace jorv::qnt
{
namespace
{
// One draw picks the slot count by cumulative bands: none 20%, one 38%, two 24%, three 13%, four
// 5%.
int slotCount(float u) noexcept
{
    if (u < 0.20f) return 0;
    if (u < 0.58f) return 1;
    if (u < 0.82f) return 2;
    if (u < 0.95f) return 3;
    return 4;
}

// Envelope codes of chorus destinations: 0..11 sit one up, 12..27 43 up.
int envelopeCodeOf(int chorusDestination) noexcept { return chorusDestination < 12 ? chorusDestination + 1 : chorusDestination + 43; }
} // namespace

// Returns a non-zero code, so 0 is left to mean an empty slot. The families occupy separate
// ranges: 1..12 and 55..70 for chorus destinations, 13..18 and 19..53 for the rest. The number of
// draws varies with the branch taken.
int PatchRandomiser::envelopeDestination()
{
    bool wide = decisions.sideRouting;
    if (frame.chaosActive && ! decisions.sideRouting)
        wide = draws.u() < clamp01(0.34f * frame.settings.chaos);

    // Unsafe keeps its own 0.68 from sideFamilyChance(). Otherwise that call is reached only
    // without side routing, where it gives the profile's figure.
    const float sideChance = wide && ! frame.unsafe() ? 0.58f : sideFamilyChance();
    if (draws.u() < sideChance)
    {
        if (draws.u() < (wide ? 0.62f : 0.54f))
            return envelopeCodeOf(randomPerSideTargets[(size_t) draws.nextInt(16)]);
        return envelopeCodeOf(randomSpreadSkewTargets[(size_t) draws.nextInt(10)]);
    }

    const float u2 = draws.u();
    // The one draw u2 splits three ways: 58% core targets, 15% codes 13..18, 27% an LFO column.
    if (u2 < 0.58f)
        return envelopeCodeOf(randomCoreTargets[(size_t) draws.nextInt(14)]);
    const int j = draws.nextInt(6);
    if (u2 < 0.73f)
        return 13 + j;
    static constexpr std::array<int, 4> lfoColumns { 0, 1, 2, 4 }; // SPEED, INTERLACE, OFFSET, DEPTH -/+
    // Each LFO owns a stride of six codes, of which four are used. For example j = 5 with column 4
    // gives 19 + 30 + 4 = 53.
    return 19 + 6 * j + lfoColumns[(size_t) draws.nextInt(4)];
}

void PatchRandomiser::randomiseEnvelope()
{
    if (locked(lockEnvelope))
        return;

    const bool unsafe = frame.unsafe();
    const float chaos = frame.settings.chaos, order = frame.settings.order;

    // The draw is taken even where the profile then fixes the count, which keeps the draws after
    // it in the same order.
    int n = slotCount(draws.u());
    if (frame.is(randomLight))
        n = std::min(n, 1);
    else if (frame.is(randomWild))
        n = std::max(n, 2);
    else if (unsafe)
        n = 4;
    if (decisions.fullModulation)
        n = 4;
    else if (frame.chaosActive && draws.u() < clamp01(0.5f * chaos))
        n = std::min(4, n + 1);

    write("envSource", draws.u() < clamp01(0.36f * frame.likelihood) ? 1.0f : 0.0f);
    write("envThreshold", unsafe ? draws.unsafeZone() : draws.range(40.0f, 32.0f));

    float attackTarget = 0.0f, holdTarget = 0.0f, releaseTarget = 0.0f;
    // The three order targets are drawn before the free values. Moving them would change the patch
    // a seed produces.
    if (frame.orderActive)
    {
        const float u1 = draws.u();
        const float u2 = draws.u();
        const float u3 = draws.u();
        attackTarget = syncPick ? 4.0f + 26.0f * u1 : 42.0f * u1;
        holdTarget = twelveTapPick ? 6.0f + 40.0f * u2 : 24.0f * u2;
        releaseTarget = twelveTapPick ? 38.0f + 80.0f * u3 : 38.0f + 54.0f * u3;
    }

    float attack, hold, release;
    if (unsafe)
    {
        attack = draws.unsafeZone();
        hold = draws.unsafeZone();
        release = draws.unsafeZone();
    }
    else
    {
        attack = draws.range(27.0f, 27.0f);
        hold = draws.range(22.0f, 22.0f);
        release = draws.range(64.0f, 44.0f);
    }
    if (frame.orderActive)
    {
        // The weight runs from about 0.24 to 0.82, so order draws a time toward its target without
        // replacing it. At order 1 an attack of 50 with target 10 becomes 50 - 40 * 0.82 = 17.2.
        const float weight = 0.24f + 0.58f * order;
        attack += (attackTarget - attack) * weight;
        hold += (holdTarget - hold) * weight;
        release += (releaseTarget - release) * weight;
    }
    write("envAttack", attack);
    write("envHold", hold);
    write("envRelease", release);
    write("envTrigger", 0.0f);

    // One draw decides for all the LFOs together, and only running ones are then triggered.
    // randomiseLfos() marks activeLfos, so it has to run earlier for its choice to count here.
    bool triggerLfos = false;
    if (n > 0)
    {
        float p = unsafe ? 0.72f : clamp01(0.24f * frame.likelihood);
        if (frame.chaosActive)
            p = p + (1.0f - p) * std::min(1.0f, 0.42f * chaos);
        triggerLfos = draws.u() < clamp01(p);
    }
    for (size_t k = 0; k < envLfoTriggerIds.size(); ++k)
        write(envLfoTriggerIds[k], triggerLfos && activeLfos[k] ? 1.0f : 0.0f);

    // Every slot is cleared first, so those from n upward end with no destination and no amount.
    for (size_t slot = 0; slot < envDestinationIds.size(); ++slot)
    {
        write(envDestinationIds[slot], 0.0f);
        write(envAmountIds[slot], 0.0f);
    }

    std::array<int, 4> taken {};
    const float maximum = frame.chaosActive ? 74.0f + 53.0f * chaos : 74.0f;
    // Each extra slot weakens all of them. Four slots at 0.28 scale by 1 / (1 + 3 * 0.28) = 0.54;
    // chaos lowers the crowding and so the loss.
    const float crowding = (unsafe ? 0.16f : 0.28f) * (frame.chaosActive ? 1.0f - 0.42f * chaos : 1.0f);

    for (int slot = 0; slot < n; ++slot)
    {
        // No two slots drive the same destination: a repeat draws again.
        int code = 0;
        do
            code = envelopeDestination();
        while (std::find(taken.begin(), taken.begin() + slot, code) != taken.begin() + slot);
        taken[(size_t) slot] = code;
        write(envDestinationIds[(size_t) slot], (float) code);

        // Drawn ahead of the magnitude: it is the sign in the normal case and the band selector
        // for unsafeBipolarWith().
        const float u = draws.u();
        float amount;
        if (unsafe)
            amount = draws.unsafeBipolarWith(u, 127.0f);
        else
        {
            // Centre and half-width are built from the ends 18 and maximum. With S = 1 and no
            // chaos that is 46 ± 28, or 18..74.
            const float magnitude = draws.range((18.0f + maximum) / 2.0f, (maximum - 18.0f) / 2.0f);
            amount = u < 0.5f ? magnitude : -magnitude;
        }
        amount *= 1.0f / (1.0f + (float) (n - 1) * crowding);
        if (frame.chaosActive)
            amount *= 1.0f + 0.24f * chaos;
        // The swing comes after the crowding scale, so its pull aims at the full-strength ends
        // rather than at reduced ones.
        amount = draws.swing(amount, 0.26f);
        write(envAmountIds[(size_t) slot], amount);
    }
}

void PatchRandomiser::mutateEnvelope()
{
    if (locked(lockEnvelope))
        return;

    mutateStep("envSource", 0.0f, 0.35f);
    for (const char* id : envLfoTriggerIds)
        mutateStep(id, 0.0f, frame.chaosActive ? 0.55f : 0.35f);

    if (frame.mutation > 0.0001f)
    {
        // Amounts get the wide nudge, times and threshold the small one. At a mutation of 0.5
        // without chaos the widths are 4 and 2.25.
        const float amountWidth = frame.wideJitter * (frame.chaosActive ? 1.55f : 1.0f);
        for (const char* id : envAmountIds)
            jitter(id, 0.0f, amountWidth);
        jitter("envThreshold", 20.0f, frame.smallJitter);
        jitter("envAttack", 18.0f, frame.smallJitter);
        jitter("envHold", 0.0f, frame.smallJitter);
        jitter("envRelease", 54.0f, frame.smallJitter);
    }

    for (const char* id : envDestinationIds)
        mutateStep(id, 0.0f, 0.55f);
}
} // namespace jorv::qnt
