/*
 * Replays the randomiser's two sequences step by step, so that a test can hold the resulting
 * Outcome against the plug-in's. startFrom supplies the limits and the starting map; run then
 * follows the Mutate or the normal sequence and gathers values, map and recipe. The steps share
 * inherited fields, so early decisions steer later ones: the picks and levels settled first choose
 * the ranges of the core and per-side controls. Random numbers come from one running sequence, so
 * adding, dropping or moving a draw changes the results after it.
 */
#pragma once

#include "support/RandomiserReferenceTaps.h"

// The patch randomiser's normal and Mutate sequences, written again from its
// written rules alone (no plug-in code), for the tests to compare the plug-in
// with: the call's frame and seeded decisions, the core controls, switches and
// per-side draws, the LFOs, the envelope follower and the custom tap map. Only
// juce::Random is shared, because the rules name it as their generator, and
// the recipe step uses the recipe reference beside this file.
//
// The reference is split by group: the frame and draw rules
// (RandomiserReferenceCall.h), the LFOs and the envelope
// (RandomiserReferenceModulation.h), the XY morph and the tap map
// (RandomiserReferenceTaps.h), and here the two sequences in order.
namespace jorv::qnt::test::randomiser_reference
{
// Call startFrom before run. It sets only the limits and the map, so values and fromRecipe carry
// over if the same object runs twice.
class Run : public TapSteps
{
public:
    using TapSteps::TapSteps;

    // The parameters' plain ranges, which limit every write (the Mutate
    // sequence reads values back), and the map in force at the start.
    void startFrom(std::map<std::string, Range> parameterRanges, const recipe_reference::Map& startMap)
    {
        limits = std::move(parameterRanges);
        map = startMap;
        mapActive = startMap.active;
    }

    Outcome run()
    {
        if (mutate)
            mutateSequence();
        else
            normalSequence();
        Outcome out;
        out.values = values;
        // The seed for the next call, kept within 1..9999 for seeds from 0 up: 271 gives 272, and
        // 9999 wraps to 1. It goes into the outcome alone, not into values.
        out.values["rndSeed"] = (float) (set.seed % 9999 + 1);
        out.mapActive = mapActive;
        out.map = map;
        out.mapFromRecipe = fromRecipe;
        out.recipe = recipe;
        return out;
    }
private:
    void normalSequence()
    {
        // Has to run first: the picks, ceiling and archetypes it sets are read by the steps below.
        // The core controls must in turn precede the per-side draws, which start from the new
        // shared values.
        features();
        core();
        if (! locked(22))
            switches();
        perSideDraws();
        if (chaosOn && ! locked(21))
            morph();
        lfos();
        envelope();
        if (! locked(14))
            tapMap();
    }

    void features()
    {
        float syncChance = clamp01(0.26f * L);
        if (orderOn)
            syncChance += (1.0f - syncChance) * std::min(1.0f, 0.28f * set.order);
        syncPick = u() < (unsafe ? 0.34f : syncChance);
        twelvePick = u() < (unsafe ? 0.78f : clamp01(0.57f * L));
        // Depends on twelvePick, so the two cannot be swapped: a twelve-tap pick raises the
        // threshold, from 0.48 to 0.66 in the unsafe case.
        crossPick = u() < (unsafe ? (twelvePick ? 0.66f : 0.48f) : clamp01((twelvePick ? 0.34f : 0.22f) * L));
        driftPick = u() < (unsafe ? 0.74f : clamp01(0.48f * L));
        deepPick = u() < (unsafe ? 0.62f : clamp01(0.42f * L));
        wetPick = u() < (unsafe ? 0.58f : clamp01(0.36f * L));

        // Drawn in the unsafe case too. The feedback just below ignores it there, but the chaos
        // step further down still needs it.
        ceiling = crossPick ? range(47, 9) : range(64, 12);
        if (unsafe)
            feedback = zone();
        else
            feedback = ceiling * std::pow(u(), 1.58f);
        depth = unsafe ? zone() : (deepPick ? range(71, 21) : range(40, 22));
        mix = unsafe ? zone() : (wetPick ? range(75, 13) : range(53, 19));

        if (orderOn)
        {
            // Each row is one archetype, in the order delay, depth, speed, mix, feedback. Depth,
            // mix and feedback are blended here; delay and speed are kept for core, which has yet
            // to draw the values they act on.
            static const float rows[6][5] { { 34, 82, 22, 78, 16 }, { 58, 48, 42, 66, 28 }, { 76, 34, 18, 72, 36 },
                                            { 42, 68, 64, 82, 12 }, { 88, 54, 28, 62, 44 }, { 50, 92, 36, 86, 20 } };
            const auto& row = rows[nextInt(6)];
            const float ua = u(), ub = u();
            // The share of the way towards the row: an order of 0.5 gives 0.57, so a depth of 40
            // against a row value of 82 becomes 63.94.
            const float f = 0.28f + 0.58f * set.order;
            depth += (row[1] - depth) * f;
            mix += (row[3] - mix) * f;
            feedback += (row[4] - feedback) * f;
            delayArchetype = row[0] + 4.5f * (2.0f * ua - 1.0f);
            speedArchetype = row[2] + 5.5f * (2.0f * ub - 1.0f);
        }

        if (chaosOn)
        {
            if (u() < std::min(1.0f, (unsafe ? 0.38f : 0.22f) * c))
            {
                const float top = std::clamp(ceiling, 0.0f, 127.0f);
                const float u2 = u(), u3 = u();
                // Aims at the lowest or the highest 16 % of the ceiling, never the middle: with a
                // top of 50, a u3 from 0 to 1 covers 0..8 or 42..50. Feedback then moves only by
                // the fraction in the next line.
                const float extreme = u2 < 0.5f ? 0.16f * top * u3 : 0.84f * top + 0.16f * top * u3;
                feedback += (extreme - feedback) * (0.28f + 0.52f * c);
            }
            depth = excursion(depth, 0.16f);
            mix = excursion(mix, 0.12f);
        }

        if (! unsafe)
        {
            // Judged after the order and chaos steps have changed depth, feedback and mix, so it
            // must stay below them. The limits are strict: a depth of exactly 70 is not busy. The
            // unsafe case makes no draw here.
            const bool busy = crossPick || twelvePick || depth > 70.0f || feedback > 44.0f || mix > 76.0f;
            gainPick = u() < clamp01((busy ? 0.82f : 0.42f) * L);
        }
    }

    void core()
    {
        // The lock holds back only the switch. syncPick still chooses the delay and speed ranges
        // below.
        if (! locked(22))
            gated("syncMode", syncPick);

        float delay = unsafe ? zone() : (syncPick ? range(58, 24) : range(52, 32));
        if (orderOn)
            delay += (delayArchetype - delay) * (0.18f + 0.44f * set.order);
        pulled("delay", delay, 0);
        pulled("depth", depth, 1);

        float speed = unsafe ? zone() : (syncPick ? range(63, 29) : range(47, 39));
        if (orderOn)
            speed += (speedArchetype - speed) * (0.22f + 0.44f * set.order);
        pulled("speed", speed, 2);
        pulled("mix", mix, 3);
        pulled("feedback", feedback, 4);

        const float width = unsafe ? zone() : range(86.5f, 40.5f);
        pulled("width", excursion(width, 0.12f), 5);

        const float lowpass = unsafe ? zone() : range(99.5f, 27.5f);
        float highpass = 0.0f;
        if (unsafe)
            highpass = zone();
        else if (u() < clamp01(0.2f * L))
            highpass = range(50, 22);
        else
            highpass = 34.0f * std::pow(u(), 1.8f);
        pulled("lowpass", lowpass, 6);
        pulled("highpass", highpass, 7);

        const float inputFilter = unsafe ? zone() : range(95.5f, 31.5f);
        float inputHighpass = 0.0f;
        if (unsafe)
            inputHighpass = zone();
        else if (u() < clamp01(0.24f * L))
            inputHighpass = range(46, 28);
        else
            inputHighpass = 28.0f * std::pow(u(), 1.9f);
        pulled("inputFilter", inputFilter, 8);
        // The last argument is the control's lock number, as in the Mutate list. inputHighpass
        // (10) is drawn before input (9) here, while Mutate takes them in number order, so the two
        // sequences cannot share one loop.
        pulled("inputHighpass", inputHighpass, 10);

        pulled("input", unsafe ? zone() : range(85, 13), 9);
        pulled("outputGain", unsafe ? range(92, 20) : ((deepPick || wetPick) ? range(87, 9) : range(84, 6)), 11);
    }

    void switches()
    {
        gated("twelveTap", twelvePick);
        gated("crossFeedback", crossPick);
        gated("drift", driftPick);
        gated("gainCompensation", gainPick);
        // The three stronger variants are switched off on each pass, whatever was picked above.
        write("feedbackSuperTame", 0.0f);
        write("crossFeedbackWild", 0.0f);
        write("driftWild", 0.0f);

        float grit = 0.0f;
        if (unsafe)
            grit = excursion(zone(), 0.24f);
        else if (u() < raised(clamp01(0.3f * L), 0.34f))
        {
            const float top = deepPick ? 54.0f + 48.0f * c : 36.0f + 44.0f * c;
            // Turns the span 8..top into a centre and a half-width: a top of 54 gives 31 and 23.
            // If the chance fails, grit stays 0 and is still passed on below.
            grit = excursion(range((8.0f + top) / 2.0f, (top - 8.0f) / 2.0f), 0.18f);
        }
        pulled("outputGrit", grit, -1);
    }

    // The per-side targets are drawn whether or not they are written. A side
    // starts from the shared value it follows, the control's new core value.
    void perSideDraws()
    {
        const char* ids[4] { "delay", "depth", "speed", "feedback" };
        const int locks[4] { 0, 1, 2, 4 };
        for (int control = 0; control < 4; ++control)
        {
            float targets[2] {};
            // Skipping the draws of a locked control would shift the LFO, envelope and tap map
            // draws that follow.
            for (auto& target : targets)
            {
                if (unsafe)
                    target = zone();
                else if (control == 3)
                    target = ceiling * std::pow(u(), 1.58f);
                else
                {
                    const float centre[3] { syncPick ? 58.0f : 52.0f, deepPick ? 71.0f : 40.0f, syncPick ? 63.0f : 47.0f };
                    const float half[3] { syncPick ? 24.0f : 32.0f, deepPick ? 21.0f : 22.0f, syncPick ? 29.0f : 39.0f };
                    target = range(centre[control], half[control]);
                }
            }
            if (P > 0.0001f && A && ! locked(locks[control]))
            {
                const float shared = values[ids[control]];
                // A shared value of 40, a target of 80 and a P of 0.25 give 50.
                values[std::string(ids[control]) + " left"] = shared + (std::clamp(targets[0], 0.0f, 127.0f) - shared) * P;
                values[std::string(ids[control]) + " right"] = shared + (std::clamp(targets[1], 0.0f, 127.0f) - shared) * P;
            }
        }
    }

    void mutateSequence()
    {
        const char* coreIds[12] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input",
                                  "inputHighpass", "outputGain" };
        // The position in the list is also the lock number, so reordering the names would attach
        // locks to the wrong controls.
        for (int i = 0; i < 12; ++i)
            if (! locked(i))
                jitterValue(coreIds[i], 63.5f, smallJitter);

        if (! locked(22))
        {
            jitterValue("outputGrit", 0.0f, smallJitter);
            mutateStep("syncMode", 0, 0.35f);
            mutateStep("twelveTap", 0, 0.35f);
            mutateStep("crossFeedback", 0, 0.35f);
            write("crossFeedbackWild", 0);
            mutateStep("drift", 0, 0.35f);
            write("driftWild", 0);
            write("feedbackSuperTame", 0);
            mutateStep("gainCompensation", 1, 0.35f);
        }

        if (! locked(21))
            for (const auto& [id, fallback] : { std::pair<const char*, float> { "morphX", 63.5f }, { "morphY", 63.5f }, { "morphDepth", 127.0f },
                                                 { "morphPerlinRate", 63.5f }, { "morphPerlinDepth", 0.0f }, { "morphPerlinRoughness", 0.0f } })
                jitterValue(id, fallback, smallJitter);

        if (! locked(12))
            for (int lfo = 0; lfo < 6; ++lfo)
            {
                mutateStep(lfoId(lfo, "Page"), 0, 0.55f);
                mutateStep(lfoId(lfo, "Dest"), 0, 0.55f);
                mutateStep(lfoId(lfo, "Trig"), 0, 0.45f);
                mutateStep(lfoId(lfo, "Wave"), 0, 0.45f);
                mutateStep(lfoId(lfo, "Mult"), 4, 0.55f);
                const char* columns[6] { "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" };
                for (int column = 0; column < 6; ++column)
                    if (! locked(15 + column) && m > 0.0001f)
                        jitterValue(lfoId(lfo, columns[column]), 0.0f, (column == 2 || column == 4) ? wideJitter : smallJitter);
            }

        if (! locked(13))
        {
            mutateStep("envSource", 0, 0.35f);
            for (int k = 1; k <= 6; ++k)
                mutateStep("envTriggerLfo" + std::to_string(k), 0, chaosOn ? 0.55f : 0.35f);
            if (m > 0.0001f)
            {
                for (const char* id : { "envAmount", "envAmount2", "envAmount3", "envAmount4" })
                    jitterValue(id, 0.0f, wideJitter * (chaosOn ? 1.55f : 1.0f));
                jitterValue("envThreshold", 20.0f, smallJitter);
                jitterValue("envAttack", 18.0f, smallJitter);
                jitterValue("envHold", 0.0f, smallJitter);
                jitterValue("envRelease", 54.0f, smallJitter);
            }
            for (const char* id : { "envDest", "envDest2", "envDest3", "envDest4" })
                mutateStep(id, 0, 0.55f);
        }

        // Works on the map in force at the start, before the recipe step below can replace it.
        if (! locked(14) && map.active)
            tapJitter();

        const char* sideIds[4] { "delay", "depth", "speed", "feedback" };
        const int sideLocks[4] { 0, 1, 2, 4 };
        for (int control = 0; control < 4; ++control)
        {
            // Unlike the normal sequence, a locked control or an unsplit setting leaves before the
            // draws, so it takes none. Once past this test both draws are made even if nothing is
            // written.
            if (locked(sideLocks[control]) || ! set.split)
                continue;
            // Both sides follow the shared value until the first side write.
            const float shared = values[sideIds[control]];
            const float u1 = u(), u2 = u();
            if (P > 0.0001f && A)
            {
                // Centred on the shared value that the core jitter has already moved: 60 with a
                // jitter of 10 and a u1 of 0.75 aims at 65, and a P of 0.5 then gives 62.5.
                const float left = std::clamp(shared + smallJitter * (2.0f * u1 - 1.0f), 0.0f, 127.0f);
                const float right = std::clamp(shared + smallJitter * (2.0f * u2 - 1.0f), 0.0f, 127.0f);
                values[std::string(sideIds[control]) + " left"] = shared + (left - shared) * P;
                values[std::string(sideIds[control]) + " right"] = shared + (right - shared) * P;
            }
        }

        if (! locked(14))
        {
            // An order of 0.5 raises the factor from 0.18 to 0.18 + 0.82 * 0.34 = 0.4588.
            const float q = orderOn ? (0.18f + 0.82f * std::min(1.0f, 0.68f * set.order)) * m : 0.18f * m;
            if (u() < clamp01(q))
            {
                fromRecipe = true;
                mapActive = true;
                recipe = nextInt(48);
                map = recipe_reference::generate(recipe, random, map).map;
                if (B)
                    splitStep();
            }
            // Tests the map's own flag, not mapActive, and runs with or without a new recipe: a
            // map active from the start gets this step as well.
            if (map.active)
                tapChaos();
        }

        if (chaosOn && ! locked(21))
        {
            // A second, wider pass over the three Perlin controls, on top of the small jitter
            // given earlier under the same lock. A smallJitter of 4 makes 14 for the rate.
            jitterValue("morphPerlinRate", 63.5f, 3.5f * smallJitter);
            jitterValue("morphPerlinDepth", 0.0f, 1.4f * wideJitter);
            jitterValue("morphPerlinRoughness", 0.0f, wideJitter);
        }
    }
};
} // namespace jorv::qnt::test::randomiser_reference
