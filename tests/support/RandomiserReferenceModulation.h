/*
 * Draws the settings of six LFOs and one envelope and writes them as plain values by parameter ID.
 * The LFO step picks how many LFOs run, gives all six a neutral state and then routes the running
 * ones to the chorus, to another running LFO or to a further page. The envelope step fills up to
 * four destination slots and uses the set of running LFOs for its trigger switches, so it has to
 * come second. Both lean toward shared target values while order is active, and both depend on
 * syncPick, which must be settled beforehand.
 */
#pragma once

#include "support/RandomiserReferenceCall.h"

// The randomiser reference's LFO and envelope steps (see RandomiserReference.h).

namespace jorv::qnt::test::randomiser_reference
{
class ModulationSteps : public Call
{
public:
    using Call::Call;

protected:
    int wildWave(float x)
    {
        // The shares are 24% for wave 6, 18% for 3, 16% for 2, 14% for 5, 12% for 4, 9% for 0 and
        // 7% for 1.
        return x < 0.24f ? 6 : x < 0.42f ? 3 : x < 0.58f ? 2 : x < 0.72f ? 5 : x < 0.84f ? 4 : x < 0.93f ? 0 : 1;
    }

    // Chaos is tested first and costs a draw only when it is on; a hit overrides the profile's own
    // choice, tempo profiles included.
    int wave(float chaosChance)
    {
        if (chaosOn && u() < std::min(1.0f, chaosChance * c))
            return wildWave(u());
        if (tempo)
        {
            static const int tempoWaves[4] { 1, 0, 4, 5 };
            return tempoWaves[nextInt(4)];
        }
        // Drawn before the profile 3 test because both tables below are read with this same draw.
        const float x = u();
        if (unsafe)
            return wildWave(x);
        return x < 0.24f ? 1 : x < 0.45f ? 0 : x < 0.60f ? 4 : x < 0.73f ? 5 : x < 0.85f ? 2 : x < 0.94f ? 3 : 6;
    }

    // Light, Balanced and Wild spread one draw evenly over x3/4..x1.5,
    // x1/2..x2 and x1/4..x8.
    int multiplier()
    {
        switch (set.profile)
        {
            case 4: return nextInt(3);
            case 6: return 1 + nextInt(4);
            case 7: return 3 + nextInt(5);
            case 3: return nextInt(12);
            default: {
                const int lo = set.profile == 0 ? 3 : set.profile == 2 ? 1 : 2;
                const int hi = set.profile == 0 ? 5 : set.profile == 2 ? 8 : 6;
                // Each whole number from lo to hi gets an equal share: Balanced with a draw of 0.5
                // gives 2 + floor(2.5) = 4. The min holds the result at hi should the product
                // round up.
                return std::min(hi, lo + (int) std::floor(u() * (float) (hi - lo + 1)));
            }
        }
    }

    float speedDraw(bool routing)
    {
        switch (set.profile)
        {
            case 7: return 24.0f + 54.0f * u();
            case 6: return 10.0f + 34.0f * u();
            case 4: return 1.0f + 17.0f * u();
            case 3: return zone();
            default: return routing ? range(54, 50) : 8.0f + 80.0f * u();
        }
    }

    // Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    int evenRound(float x) { return (int) std::nearbyint(x); }

    // The profile's draws, pulled toward the ratio set while order is active;
    // the routing pass pulls a little harder.
    void writeMultiplierAndSpeed(int lfo, bool routing)
    {
        int mult = multiplier();
        if (orderOn)
        {
            const float weight = routing ? 0.34f + 0.54f * set.order : 0.32f + 0.52f * set.order;
            // With a drawn 2, a ratio entry of 6 and order 0.5, the first pass has weight 0.58 and
            // gives 4.32, so 4. The clamp keeps the result a valid 0..11 step.
            mult = std::clamp(evenRound((float) mult + ((float) ratioMultipliers[(size_t) lfo] - (float) mult) * weight), 0, 11);
        }
        write(lfoId(lfo, "Mult"), (float) mult);
        // Returns before speedDraw(), so a locked speed also takes no draws for it. The multiplier
        // above is written regardless of this lock.
        if (locked(15))
            return;
        float speed = speedDraw(routing);
        if (orderOn)
            speed += (ratioSpeeds[(size_t) lfo] - speed) * (routing ? 0.30f + 0.56f * set.order : 0.28f + 0.54f * set.order);
        write(lfoId(lfo, "Speed"), speed);
    }

    void lfos()
    {
        // The ratio set is drawn before the lock test below, so locking the LFOs leaves these
        // draws in place.
        if (orderOn)
        {
            static const int mults[5][6] { { 4, 5, 6, 3, 7, 2 }, { 4, 6, 8, 2, 5, 7 }, { 3, 4, 5, 6, 7, 8 }, { 2, 4, 6, 8, 10, 5 }, { 5, 4, 7, 3, 8, 6 } };
            static const float speeds[5][6] { { 12, 18, 24, 36, 48, 72 }, { 8, 16, 32, 64, 24, 48 }, { 10, 15, 25, 40, 65, 105 },
                                              { 18, 27, 36, 54, 72, 108 }, { 6, 12, 24, 42, 84, 21 } };
            // One row number serves both tables, which keeps each multiplier row with its speed
            // row.
            const int k = nextInt(5);
            for (int i = 0; i < 6; ++i)
            {
                ratioMultipliers[(size_t) i] = mults[k][i];
                ratioSpeeds[(size_t) i] = speeds[k][i];
            }
            // Spreads each speed by its own factor from 0.82 to just under 1.16, at the cost of
            // six more draws.
            if (syncPick || tempo)
                for (auto& s : ratioSpeeds)
                    s = std::min(127.0f, std::max(0.0f, s * (0.82f + 0.34f * u())));
        }
        // Leaving here keeps every LFO marked as not running, so the envelope's per-LFO trigger
        // switches all come out as 0.
        if (locked(12))
            return;

        // Each place is swapped with one drawn from all six, not just from those left. The array
        // stays a permutation, so its first n entries name n different LFOs. Narrowing the draw
        // bound would change the order a seed produces.
        std::array<int, 6> shuffle { 0, 1, 2, 3, 4, 5 };
        for (int i = 0; i < 6; ++i)
            std::swap(shuffle[(size_t) i], shuffle[(size_t) nextInt(6)]);

        // The ladder gives 0 to 6 LFOs with 14, 24, 26, 18, 11, 5.5 and 1.5 percent. It is drawn
        // even where the profile replaces the count, and the profiles not named below keep it.
        const float ladder = u();
        int n = ladder < 0.14f ? 0 : ladder < 0.38f ? 1 : ladder < 0.64f ? 2 : ladder < 0.82f ? 3 : ladder < 0.93f ? 4 : ladder < 0.985f ? 5 : 6;
        if (set.profile == 0)
            n = std::min(n, 2);
        else if (set.profile == 2)
            n = std::max(n, 3);
        else if (unsafe)
            n = 6;
        else if (tempo)
            n = 2 + nextInt(3);
        // Full modulation settles the count without a draw; otherwise chaos may add one LFO, up to
        // six.
        if (D)
            n = 6;
        else if (chaosOn && u() < std::min(1.0f, 0.54f * c))
            n = std::min(6, n + 1);
        for (int i = 0; i < n; ++i)
            active[(size_t) shuffle[(size_t) i]] = true;

        // First pass over all six: destination and depth go to 0, yet wave, multiplier and speed
        // are still drawn, including for the LFOs that the second pass overwrites. Locked columns
        // keep their values.
        for (int lfo = 0; lfo < 6; ++lfo)
        {
            write(lfoId(lfo, "Page"), 0);
            write(lfoId(lfo, "Dest"), 0);
            write(lfoId(lfo, "Trig"), 0);
            write(lfoId(lfo, "Wave"), (float) wave(0.18f));
            writeMultiplierAndSpeed(lfo, false);
            const char* zeroed[5] { "Interlace", "Offset", "Slew", "Depth", "Phase" };
            for (int column = 0; column < 5; ++column)
                if (! locked(16 + column))
                    write(lfoId(lfo, zeroed[column]), 0);
        }

        static const int lfoTargets[12] { 5, 5, 7, 8, 9, 6, 6, 7, 9, 5, 10, 10 };
        const float sideChance = (C && ! unsafe) ? 0.64f : sideFamilyChance();
        // Centre and half-width of the slew draw, which at S 1 spans 0..42, or 0..72 for profile
        // 3.
        const float T = unsafe ? 36.0f : 21.0f;

        for (int lfo = 0; lfo < 6; ++lfo)
        {
            if (! active[(size_t) lfo])
                continue;
            int candidate = 0;
            if (u() < sideChance)
                candidate = u() < (C ? 0.64f : 0.56f) ? perSideTargets[nextInt(16)] : spreadSkewTargets[nextInt(10)];
            else
                candidate = coreTargets[nextInt(14)];
            // Drawn before the route is known and kept only if the LFO stays on the chorus;
            // another route draws its own depth on top.
            float chorusDepth = tempo ? range(85, 23, -127, 127) : unsafe ? bipolar(127) : range(35, 23, -127, 127);
            chorusDepth = swing(chorusDepth, 0.18f);

            int page = 1, dest = candidate;
            float routeDepth = chorusDepth;
            bool routed = false, triedLfo = false;
            // Routing to another LFO needs at least two running ones, and tempo profiles skip it
            // without a draw.
            if (n >= 2 && ! tempo)
            {
                if (u() < raised(unsafe ? 0.52f : clamp01(0.24f * L), 0.54f))
                {
                    triedLfo = true;
                    // Retries while the pick is the LFO itself. With two running LFOs all eight
                    // tries miss once in 256 times; the chorus route then stands, and triedLfo
                    // also rules out the page 8 route.
                    for (int attempt = 0; attempt < 8 && ! routed; ++attempt)
                    {
                        const int target = shuffle[(size_t) nextInt(n)];
                        if (target != lfo)
                        {
                            routed = true;
                            // Page 1 is the chorus and pages 2 to 7 are LFOs 1 to 6, so index 0
                            // becomes page 2.
                            page = target + 2;
                            dest = lfoTargets[nextInt(12)];
                            routeDepth = unsafe ? bipolar(96) : range(21, 13, -127, 127);
                        }
                    }
                }
            }
            if (! routed && ! triedLfo)
            {
                const float xyChance = raised(unsafe ? 0.24f : clamp01((tempo ? 0.20f : 0.14f) * L), 0.46f);
                if (u() < xyChance)
                {
                    dest = nextInt(6);
                    page = 8;
                    routeDepth = tempo ? range(67, 25, -127, 127) : unsafe ? bipolar(96) : range(20, 12, -127, 127);
                }
            }
            write(lfoId(lfo, "Page"), (float) page);
            write(lfoId(lfo, "Dest"), (float) dest);

            if (! tempo)
            {
                // One draw picks trigger 0 to 4 with 64, 14, 10, 8 and 4 percent.
                const float x = u();
                write(lfoId(lfo, "Trig"), x < 0.64f ? 0.0f : x < 0.78f ? 1.0f : x < 0.88f ? 2.0f : x < 0.96f ? 3.0f : 4.0f);
            }
            else
                write(lfoId(lfo, "Trig"), 0);
            write(lfoId(lfo, "Wave"), (float) wave(0.24f));
            writeMultiplierAndSpeed(lfo, true);
            // From here a locked column is tested before its draws, so changing a lock shifts the
            // draws that follow. Depth is the exception, as its value was drawn earlier.
            if (! locked(16))
            {
                float interlace = 0.0f;
                if (! tempo && u() < raised(unsafe ? 0.72f : clamp01(0.32f * L), 0.42f))
                    interlace = unsafe ? zone() : range(42.0f + 19.0f * c, 36.0f + 19.0f * c);
                // Written even when the chance fails, which sets the column to 0.
                write(lfoId(lfo, "Interlace"), interlace);
            }
            if (! locked(17))
            {
                float offset = 0.0f;
                if (u() < (unsafe ? 0.58f : clamp01(0.28f * L)))
                    offset = unsafe ? bipolar(96) : range(19, 19, -127, 127);
                write(lfoId(lfo, "Offset"), offset);
            }
            if (! locked(18))
                write(lfoId(lfo, "Slew"), u() < (unsafe ? 0.38f : clamp01(0.18f * L)) ? range(T, T) : 0.0f);
            if (! locked(19))
                write(lfoId(lfo, "Depth"), routeDepth);
            // At S 1 or more the range covers 0..127; Light's 0.56 narrows it to 27.94..99.06.
            if (! locked(20))
                write(lfoId(lfo, "Phase"), u() < (unsafe ? 0.48f : clamp01(0.24f * L)) ? range(63.5f, 63.5f) : 0.0f);
        }
    }

    void envelope()
    {
        if (locked(13))
            return;
        const float ladder = u();
        // Gives 0 to 4 slots with 20, 38, 24, 13 and 5 percent; profiles other than 0, 2 and 3
        // keep this count unless D or chaos raises it.
        int n = ladder < 0.20f ? 0 : ladder < 0.58f ? 1 : ladder < 0.82f ? 2 : ladder < 0.95f ? 3 : 4;
        if (set.profile == 0)
            n = std::min(n, 1);
        else if (set.profile == 2)
            n = std::max(n, 2);
        else if (unsafe)
            n = 4;
        if (D)
            n = 4;
        else if (chaosOn && u() < clamp01(0.5f * c))
            n = std::min(4, n + 1);

        write("envSource", u() < clamp01(0.36f * L) ? 1.0f : 0.0f);
        write("envThreshold", unsafe ? zone() : range(40, 32));

        // The order targets are drawn before the times themselves. syncPick moves the attack
        // target from 0..42 to 4..30; twelvePick lengthens the hold and release targets.
        float targets[3] {};
        if (orderOn)
        {
            const float u1 = u(), u2 = u(), u3 = u();
            targets[0] = syncPick ? 4.0f + 26.0f * u1 : 42.0f * u1;
            targets[1] = twelvePick ? 6.0f + 40.0f * u2 : 24.0f * u2;
            targets[2] = twelvePick ? 38.0f + 80.0f * u3 : 38.0f + 54.0f * u3;
        }
        const float centres[3][2] { { 27, 27 }, { 22, 22 }, { 64, 44 } };
        const char* times[3] { "envAttack", "envHold", "envRelease" };
        float timeValues[3] {};
        for (int i = 0; i < 3; ++i)
            timeValues[i] = unsafe ? zone() : range(centres[i][0], centres[i][1]);
        for (int i = 0; i < 3; ++i)
        {
            // The share grows with order from 0.24 to 0.82; at order 0.5 a time moves 53% of the
            // way to its target.
            if (orderOn)
                timeValues[i] += (targets[i] - timeValues[i]) * (0.24f + 0.58f * set.order);
            write(times[i], timeValues[i]);
        }
        write("envTrigger", 0);

        bool trigger = false;
        // No slots means no draw and no trigger.
        if (n > 0)
            trigger = u() < clamp01(raised(unsafe ? 0.72f : clamp01(0.24f * L), 0.42f));
        for (int k = 0; k < 6; ++k)
            write("envTriggerLfo" + std::to_string(k + 1), trigger && active[(size_t) k] ? 1.0f : 0.0f);

        const char* dests[4] { "envDest", "envDest2", "envDest3", "envDest4" };
        const char* amounts[4] { "envAmount", "envAmount2", "envAmount3", "envAmount4" };
        // Clears all four slots first, so those from n up stay at 0.
        for (int k = 0; k < 4; ++k)
        {
            write(dests[k], 0);
            write(amounts[k], 0);
        }

        int given[4] {};
        for (int slot = 0; slot < n; ++slot)
        {
            int code = -1;
            // Draws a whole new destination until it differs from those in earlier slots, so the
            // number of draws isn't fixed. At most four slots are filled from a far larger set of
            // codes, which lets the loop end.
            for (;;)
            {
                // Without chaos, or with side routing on, this is just C. Otherwise each retry
                // makes a fresh draw.
                const bool wide = (! chaosOn || C) ? C : u() < clamp01(0.34f * c);
                const float sideChance = wide && ! unsafe ? 0.58f : sideFamilyChance();
                if (u() < sideChance)
                {
                    const int e = u() < (wide ? 0.62f : 0.54f) ? perSideTargets[nextInt(16)] : spreadSkewTargets[nextInt(10)];
                    // Side targets shift by 43, so 20 becomes 63. Target 0 maps to 1, the same
                    // code a core target of 0 gets, so the repeat test treats them as one.
                    code = e == 0 ? 1 : e + 43;
                }
                else
                {
                    const float u2 = u();
                    if (u2 < 0.58f)
                        code = coreTargets[nextInt(14)] + 1;
                    else
                    {
                        const int j = nextInt(6);
                        if (u2 < 0.73f)
                            code = 13 + j;
                        else
                        {
                            static const int columns[4] { 0, 1, 2, 4 };
                            // Six codes per LFO start at 19, of which only columns 0, 1, 2 and 4
                            // are picked: LFO index 2 with column 4 gives 19 + 12 + 4 = 35.
                            code = 19 + 6 * j + columns[nextInt(4)];
                        }
                    }
                }
                if (std::find(given, given + slot, code) == given + slot)
                    break;
            }
            given[slot] = code;
            write(dests[slot], (float) code);

            const float first = u();
            float amount = 0.0f;
            if (unsafe)
            {
                // The bipolar draw with this u as its first draw.
                const float u2 = u();
                if (first < 0.18f)
                    amount = -25.4f + 50.8f * u2;
                else if (first < 0.42f)
                {
                    const float magnitude = 86.36f + 40.64f * u();
                    amount = u2 < 0.5f ? magnitude : -magnitude;
                }
                else
                    amount = -127.0f + 254.0f * u2;
            }
            else
            {
                // Centre and half-width are chosen so that the magnitude spans 18..top at S 1; the
                // first draw supplies only the sign.
                const float top = chaosOn ? 74.0f + 53.0f * c : 74.0f;
                const float magnitude = range((18.0f + top) / 2.0f, (top - 18.0f) / 2.0f);
                amount = first < 0.5f ? magnitude : -magnitude;
            }
            const float g = chaosOn ? 1.0f - 0.42f * c : 1.0f;
            // More slots weaken each one: four slots without chaos scale by 1 / 1.84 = 0.54, or 1
            // / 1.48 = 0.68 for profile 3. Chaos softens this cut through g.
            amount *= 1.0f / (1.0f + (float) (n - 1) * (unsafe ? 0.16f : 0.28f) * g);
            if (chaosOn)
                amount *= 1.0f + 0.24f * c;
            amount = swing(amount, 0.26f);
            write(amounts[slot], amount);
        }
    }
};
} // namespace jorv::qnt::test::randomiser_reference
