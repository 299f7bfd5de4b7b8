#pragma once

#include "support/RecipeReference.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

// The patch randomiser's normal and Mutate sequences, written again from its
// written rules alone (no plug-in code), for the tests to compare the plug-in
// with: the call's frame and seeded decisions, the core controls, switches and
// per-side draws, the LFOs, the envelope follower and the custom tap map. Only
// juce::Random is shared, because the rules name it as their generator, and
// the recipe step uses the recipe reference beside this file.
namespace jorv::qnt::test::randomiser_reference
{
struct Settings
{
    int profile = 1;
    float amount = 0.74f;
    int seed = 271;
    float order = 0.0f;
    float chaos = 0.0f;
    bool split = false;
    std::array<bool, 23> locks {};
};

// A parameter's plain range and the grid its values keep to (0: none).
struct Range
{
    float lo = 0.0f, hi = 0.0f, step = 0.0f;
};

// What the call leaves: every parameter it wrote (plain values), the tap map
// and the seed's successor.
struct Outcome
{
    std::map<std::string, float> values;
    bool mapActive = false;
    recipe_reference::Map map;
    bool mapFromRecipe = false;
    int recipe = -1;
};

inline float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }

inline std::uint32_t mixBits(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

class Run
{
public:
    Run(const Settings& s, std::map<std::string, float> startValues) : set(s), values(std::move(startValues))
    {
        static const float pulls[8] { 0.45f, 0.78f, 0.94f, 1.0f, 0.78f, 1.0f, 0.78f, 0.78f };
        static const float ranges[8] { 0.56f, 1.0f, 1.22f, 1.0f, 0.92f, 1.0f, 0.92f, 0.92f };
        static const float likelihoods[8] { 0.58f, 1.0f, 1.23f, 1.0f, 0.90f, 1.0f, 0.90f, 0.90f };
        c = s.chaos;
        chaosOn = c > 0.0001f;
        P = std::min(1.0f, pulls[s.profile] * s.amount);
        S = ranges[s.profile] * (chaosOn ? 1.0f + 0.44f * c : 1.0f);
        L = likelihoods[s.profile] * (chaosOn ? 1.0f + 0.48f * c : 1.0f);
        E = clamp01(chaosOn ? s.amount + c * (0.18f + 0.34f * s.amount) : s.amount);
        orderOn = s.order > 0.0001f;
        unsafe = s.profile == 3;
        tempo = s.profile == 4 || s.profile == 6 || s.profile == 7;
        key = ((std::uint32_t) s.profile * 40503u) ^ (std::uint32_t) s.seed;
        random = juce::Random((juce::int64) (key ^ 0x51F15EEDu));

        // Bases of A, B, C, D for Light, Balanced, Wild and the tempo profiles.
        auto base = [&](float light, float balanced, float wild, float tempoBase) {
            return s.profile == 0 ? light : s.profile == 1 ? balanced : s.profile == 2 ? wild : tempoBase;
        };
        auto chance = [&](float b, float k, std::uint32_t constant) {
            if (unsafe)
                return true;
            const float hash = (float) (mixBits(key ^ constant) & 0xFFFFFFu) / 16777216.0f;
            float q = clamp01(b * E);
            if (chaosOn)
                q += (1.0f - q) * std::min(1.0f, k * c);
            return clamp01(q) > hash;
        };
        mutate = s.profile == 5;
        if (mutate)
        {
            // From the default patch no side override is active.
            A = C = s.split;
            B = s.split;
            m = clamp01(chaosOn ? s.amount * (1.0f + 0.36f * c) : s.amount);
            smallJitter = m * (1.0f + 7.0f * m);
            wideJitter = m * ((chaosOn ? 18.0f : 12.0f) * m + 2.0f);
            stepChance = m * (0.1f + (chaosOn ? 0.42f : 0.3f) * m);
            return;
        }
        A = s.split || chance(base(0.08f, 0.30f, 0.66f, 0.46f), 0.48f, 0xB7A51D3Du);
        B = s.split || chance(base(0.10f, 0.36f, 0.72f, 0.54f), 0.54f, 0x6C2F1745u);
        C = A || B || chance(base(0.10f, 0.26f, 0.52f, 0.42f), 0.52f, 0x93E6AC29u);
        D = chance(base(0.0f, 0.10f, 0.38f, 0.22f), 0.36f, 0x4F1BBCD7u);
    }

    bool sideDecision() const { return A; }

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

    float current(const std::string& id, float fallback) const
    {
        const auto it = values.find(id);
        return it != values.end() && std::isfinite(it->second) ? it->second : fallback;
    }

    // Writes through the parameter, which keeps the value inside its range.
    void limited(const std::string& id, float v)
    {
        const auto it = limits.find(id);
        if (it == limits.end())
        {
            values[id] = v;
            return;
        }
        const auto& r = it->second;
        float limitedValue = std::clamp(v, r.lo, r.hi);
        if (r.step > 0.0f)
            limitedValue = std::clamp(r.lo + std::round((limitedValue - r.lo) / r.step) * r.step, r.lo, r.hi);
        values[id] = limitedValue;
    }

    void jitterValue(const std::string& id, float fallback, float width) { limited(id, current(id, fallback) + width * (2.0f * u() - 1.0f)); }

    void mutateStep(const std::string& id, float fallback, float weight)
    {
        if (! (u() < clamp01(weight * stepChance)))
            return;
        const auto it = limits.find(id);
        if (it == limits.end())
            return;
        const float lo = std::nearbyint(it->second.lo), hi = std::nearbyint(it->second.hi);
        if (hi <= lo)
            return;
        float value = std::clamp(std::nearbyint(current(id, fallback)), lo, hi);
        value += u() < 0.5f ? 1.0f : -1.0f;
        limited(id, std::clamp(value, lo, hi));
    }

    void mutateSequence()
    {
        const char* coreIds[12] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input",
                                  "inputHighpass", "outputGain" };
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

        if (! locked(14) && map.active)
            tapJitter();

        const char* sideIds[4] { "delay", "depth", "speed", "feedback" };
        const int sideLocks[4] { 0, 1, 2, 4 };
        for (int control = 0; control < 4; ++control)
        {
            if (locked(sideLocks[control]) || ! set.split)
                continue;
            // Both sides follow the shared value until the first side write.
            const float shared = values[sideIds[control]];
            const float u1 = u(), u2 = u();
            if (P > 0.0001f && A)
            {
                const float left = std::clamp(shared + smallJitter * (2.0f * u1 - 1.0f), 0.0f, 127.0f);
                const float right = std::clamp(shared + smallJitter * (2.0f * u2 - 1.0f), 0.0f, 127.0f);
                values[std::string(sideIds[control]) + " left"] = shared + (left - shared) * P;
                values[std::string(sideIds[control]) + " right"] = shared + (right - shared) * P;
            }
        }

        if (! locked(14))
        {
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
            if (map.active)
                tapChaos();
        }

        if (chaosOn && ! locked(21))
        {
            jitterValue("morphPerlinRate", 63.5f, 3.5f * smallJitter);
            jitterValue("morphPerlinDepth", 0.0f, 1.4f * wideJitter);
            jitterValue("morphPerlinRoughness", 0.0f, wideJitter);
        }
    }

    void tapJitter()
    {
        const recipe_reference::Map s = map;
        const float k = 0.05f * m, k2 = 0.08f * m;
        if (s.scope != 0)
        {
            map.spreadLeftOffset = std::clamp(s.spreadLeftOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.spreadRightOffset = std::clamp(s.spreadRightOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewLeftOffset = std::clamp(s.skewLeftOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewRightOffset = std::clamp(s.skewRightOffset + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        else
        {
            map.spread = std::clamp(s.spread + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skew = std::clamp(s.skew + k * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        map.alternatePolarity = clamp01(s.alternatePolarity + k2 * (2.0f * u() - 1.0f));
        map.jitter = clamp01(s.jitter + k2 * (2.0f * u() - 1.0f));
        const float flip = clamp01(0.3f * stepChance), mute = clamp01(0.2f * stepChance);
        for (size_t i = 0; i < 12; ++i)
        {
            const auto& before = s.taps[i];
            auto& tap = map.taps[i];
            tap.position = recipe_reference::positionRule(before.position + k * (2.0f * u() - 1.0f));
            tap.level = recipe_reference::levelRule(before.level + k2 * (2.0f * u() - 1.0f));
            tap.phase = recipe_reference::phaseRule(before.phase + k * (2.0f * u() - 1.0f));
            if (u() < flip)
                tap.polarity = -before.polarity;
            if (u() < flip)
                tap.shape = std::clamp(before.shape + (u() < 0.5f ? 1 : -1), 0, 2);
            if (u() < mute)
                tap.muted = ! before.muted;
        }
    }

    void splitStep()
    {
        float spreadOffset = 0.72f * (2.0f * u() - 1.0f);
        float skewOffset = 0.62f * (2.0f * u() - 1.0f);
        for (float* o : { &spreadOffset, &skewOffset })
            if (std::abs(*o) < 0.035f)
                *o = *o < 0.0f ? -0.035f : 0.035f;
        map.scope = 2;
        map.spreadLeftOffset = map.skewLeftOffset = 0.0f;
        map.spreadRightOffset = std::clamp(spreadOffset, -1.0f, 1.0f);
        map.skewRightOffset = std::clamp(skewOffset, -1.0f, 1.0f);
    }

    bool locked(int n) const { return set.locks[(size_t) n]; }
    float u() { return random.nextFloat(); }
    int nextInt(int k) { return random.nextInt(k); }

    float rangeWith(float c, float w, float draw, float lo = 0.0f, float hi = 127.0f)
    {
        const float a = std::min(hi, std::max(lo, c - w * S)), b = std::min(hi, std::max(lo, c + w * S));
        return a + (b - a) * draw;
    }
    float range(float c, float w, float lo = 0.0f, float hi = 127.0f) { return rangeWith(c, w, u(), lo, hi); }

    float zoneWith(float first)
    {
        const float second = u();
        if (first < 0.22f)
            return 35.56f * second;
        if (first < 0.44f)
            return 91.44f + 35.56f * second;
        return 127.0f * second;
    }
    float zone() { return zoneWith(u()); }

    float bipolar(float s)
    {
        const float u1 = u(), u2 = u();
        if (u1 < 0.18f)
            return -0.2f * s + 0.4f * s * u2;
        if (u1 < 0.42f)
        {
            const float magnitude = 0.68f * s + 0.32f * s * u();
            return u2 < 0.5f ? magnitude : -magnitude;
        }
        return -s + 2.0f * s * u2;
    }

    // Chaos only: now and then a pull toward either end of 0..127.
    float excursion(float target, float k)
    {
        if (! chaosOn || ! (u() < std::min(1.0f, k * c)))
            return target;
        const float u2 = u(), u3 = u();
        const float extreme = u2 < 0.5f ? 20.32f * u3 : 106.68f + 20.32f * u3;
        return target + (extreme - target) * (0.28f + 0.52f * c);
    }
    float swing(float value, float k)
    {
        if (! chaosOn || ! (u() < std::min(1.0f, k * c)))
            return value;
        const float u2 = u(), u3 = u();
        float w = 99.06f + (127.0f - 99.06f) * u3;
        if (! (u2 < 0.5f))
            w = -w;
        return value + (w - value) * (0.30f + 0.54f * c);
    }
    float raised(float p, float k) const { return chaosOn ? clamp01(p + (1.0f - p) * std::min(1.0f, k * c)) : p; }

    void write(const std::string& id, float v) { values[id] = v; }
    void pulled(const std::string& id, float target, int lock)
    {
        if (lock >= 0 && locked(lock))
            return;
        const auto it = values.find(id);
        const float now = it != values.end() && std::isfinite(it->second) ? it->second : target;
        values[id] = now + (target - now) * P;
    }
    void gated(const std::string& id, bool target)
    {
        if (P < 0.999f && u() > P)
            return;
        values[id] = target ? 1.0f : 0.0f;
    }

    void features()
    {
        float syncChance = clamp01(0.26f * L);
        if (orderOn)
            syncChance += (1.0f - syncChance) * std::min(1.0f, 0.28f * set.order);
        syncPick = u() < (unsafe ? 0.34f : syncChance);
        twelvePick = u() < (unsafe ? 0.78f : clamp01(0.57f * L));
        crossPick = u() < (unsafe ? (twelvePick ? 0.66f : 0.48f) : clamp01((twelvePick ? 0.34f : 0.22f) * L));
        driftPick = u() < (unsafe ? 0.74f : clamp01(0.48f * L));
        deepPick = u() < (unsafe ? 0.62f : clamp01(0.42f * L));
        wetPick = u() < (unsafe ? 0.58f : clamp01(0.36f * L));

        ceiling = crossPick ? range(47, 9) : range(64, 12);
        if (unsafe)
            feedback = zone();
        else
            feedback = ceiling * std::pow(u(), 1.58f);
        depth = unsafe ? zone() : (deepPick ? range(71, 21) : range(40, 22));
        mix = unsafe ? zone() : (wetPick ? range(75, 13) : range(53, 19));

        if (orderOn)
        {
            static const float rows[6][5] { { 34, 82, 22, 78, 16 }, { 58, 48, 42, 66, 28 }, { 76, 34, 18, 72, 36 },
                                            { 42, 68, 64, 82, 12 }, { 88, 54, 28, 62, 44 }, { 50, 92, 36, 86, 20 } };
            const auto& row = rows[nextInt(6)];
            const float ua = u(), ub = u();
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
                const float extreme = u2 < 0.5f ? 0.16f * top * u3 : 0.84f * top + 0.16f * top * u3;
                feedback += (extreme - feedback) * (0.28f + 0.52f * c);
            }
            depth = excursion(depth, 0.16f);
            mix = excursion(mix, 0.12f);
        }

        if (! unsafe)
        {
            const bool busy = crossPick || twelvePick || depth > 70.0f || feedback > 44.0f || mix > 76.0f;
            gainPick = u() < clamp01((busy ? 0.82f : 0.42f) * L);
        }
    }

    void core()
    {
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
        write("feedbackSuperTame", 0.0f);
        write("crossFeedbackWild", 0.0f);
        write("driftWild", 0.0f);

        float grit = 0.0f;
        if (unsafe)
            grit = excursion(zone(), 0.24f);
        else if (u() < raised(clamp01(0.3f * L), 0.34f))
        {
            const float top = deepPick ? 54.0f + 48.0f * c : 36.0f + 44.0f * c;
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
                values[std::string(ids[control]) + " left"] = shared + (std::clamp(targets[0], 0.0f, 127.0f) - shared) * P;
                values[std::string(ids[control]) + " right"] = shared + (std::clamp(targets[1], 0.0f, 127.0f) - shared) * P;
            }
        }
    }

    void morph()
    {
        write("morphActive", 1);
        const float rate = range(66, 46);
        write("morphPerlinRate", excursion(rate, 0.20f));
        const float depthValue = range(69.5f, 57.5f);
        write("morphPerlinDepth", excursion(depthValue, 0.28f));
        const float roughness = range(63, 55);
        write("morphPerlinRoughness", excursion(roughness, 0.22f));
    }

    static std::string lfoId(int lfo, const char* column) { return "lfo" + std::to_string(lfo + 1) + column; }

    int wildWave(float x)
    {
        return x < 0.24f ? 6 : x < 0.42f ? 3 : x < 0.58f ? 2 : x < 0.72f ? 5 : x < 0.84f ? 4 : x < 0.93f ? 0 : 1;
    }
    int wave(float chaosChance)
    {
        if (chaosOn && u() < std::min(1.0f, chaosChance * c))
            return wildWave(u());
        if (tempo)
        {
            static const int tempoWaves[4] { 1, 0, 4, 5 };
            return tempoWaves[nextInt(4)];
        }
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
    int evenRound(float x) { return (int) std::nearbyint(x); }

    // The profile's draws, pulled toward the ratio set while order is active;
    // the routing pass pulls a little harder.
    void writeMultiplierAndSpeed(int lfo, bool routing)
    {
        int mult = multiplier();
        if (orderOn)
        {
            const float weight = routing ? 0.34f + 0.54f * set.order : 0.32f + 0.52f * set.order;
            mult = std::clamp(evenRound((float) mult + ((float) ratioMultipliers[(size_t) lfo] - (float) mult) * weight), 0, 11);
        }
        write(lfoId(lfo, "Mult"), (float) mult);
        if (locked(15))
            return;
        float speed = speedDraw(routing);
        if (orderOn)
            speed += (ratioSpeeds[(size_t) lfo] - speed) * (routing ? 0.30f + 0.56f * set.order : 0.28f + 0.54f * set.order);
        write(lfoId(lfo, "Speed"), speed);
    }

    // Chorus destinations the LFO and envelope routes pick from.
    static constexpr int perSideTargets[16] { 20, 21, 22, 23, 24, 25, 18, 19, 20, 21, 24, 25, 26, 27, 0, 0 };
    static constexpr int spreadSkewTargets[10] { 14, 15, 16, 17, 12, 13, 14, 15, 16, 17 };
    static constexpr int coreTargets[14] { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 10, 0, 4, 11 };

    void lfos()
    {
        if (orderOn)
        {
            static const int mults[5][6] { { 4, 5, 6, 3, 7, 2 }, { 4, 6, 8, 2, 5, 7 }, { 3, 4, 5, 6, 7, 8 }, { 2, 4, 6, 8, 10, 5 }, { 5, 4, 7, 3, 8, 6 } };
            static const float speeds[5][6] { { 12, 18, 24, 36, 48, 72 }, { 8, 16, 32, 64, 24, 48 }, { 10, 15, 25, 40, 65, 105 },
                                              { 18, 27, 36, 54, 72, 108 }, { 6, 12, 24, 42, 84, 21 } };
            const int k = nextInt(5);
            for (int i = 0; i < 6; ++i)
            {
                ratioMultipliers[(size_t) i] = mults[k][i];
                ratioSpeeds[(size_t) i] = speeds[k][i];
            }
            if (syncPick || tempo)
                for (auto& s : ratioSpeeds)
                    s = std::min(127.0f, std::max(0.0f, s * (0.82f + 0.34f * u())));
        }
        if (locked(12))
            return;

        std::array<int, 6> shuffle { 0, 1, 2, 3, 4, 5 };
        for (int i = 0; i < 6; ++i)
            std::swap(shuffle[(size_t) i], shuffle[(size_t) nextInt(6)]);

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
        if (D)
            n = 6;
        else if (chaosOn && u() < std::min(1.0f, 0.54f * c))
            n = std::min(6, n + 1);
        for (int i = 0; i < n; ++i)
            active[(size_t) shuffle[(size_t) i]] = true;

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
            float chorusDepth = tempo ? range(85, 23, -127, 127) : unsafe ? bipolar(127) : range(35, 23, -127, 127);
            chorusDepth = swing(chorusDepth, 0.18f);

            int page = 1, dest = candidate;
            float routeDepth = chorusDepth;
            bool routed = false, triedLfo = false;
            if (n >= 2 && ! tempo)
            {
                if (u() < raised(unsafe ? 0.52f : clamp01(0.24f * L), 0.54f))
                {
                    triedLfo = true;
                    for (int attempt = 0; attempt < 8 && ! routed; ++attempt)
                    {
                        const int target = shuffle[(size_t) nextInt(n)];
                        if (target != lfo)
                        {
                            routed = true;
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
                const float x = u();
                write(lfoId(lfo, "Trig"), x < 0.64f ? 0.0f : x < 0.78f ? 1.0f : x < 0.88f ? 2.0f : x < 0.96f ? 3.0f : 4.0f);
            }
            else
                write(lfoId(lfo, "Trig"), 0);
            write(lfoId(lfo, "Wave"), (float) wave(0.24f));
            writeMultiplierAndSpeed(lfo, true);
            if (! locked(16))
            {
                float interlace = 0.0f;
                if (! tempo && u() < raised(unsafe ? 0.72f : clamp01(0.32f * L), 0.42f))
                    interlace = unsafe ? zone() : range(42.0f + 19.0f * c, 36.0f + 19.0f * c);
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
            if (! locked(20))
                write(lfoId(lfo, "Phase"), u() < (unsafe ? 0.48f : clamp01(0.24f * L)) ? range(63.5f, 63.5f) : 0.0f);
        }
    }

    float sideFamilyChance() const
    {
        static const float chances[8] { 0.10f, 0.26f, 0.52f, 0.68f, 0.42f, 0.0f, 0.42f, 0.42f };
        return chances[set.profile];
    }

    void envelope()
    {
        if (locked(13))
            return;
        const float ladder = u();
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
            if (orderOn)
                timeValues[i] += (targets[i] - timeValues[i]) * (0.24f + 0.58f * set.order);
            write(times[i], timeValues[i]);
        }
        write("envTrigger", 0);

        bool trigger = false;
        if (n > 0)
            trigger = u() < clamp01(raised(unsafe ? 0.72f : clamp01(0.24f * L), 0.42f));
        for (int k = 0; k < 6; ++k)
            write("envTriggerLfo" + std::to_string(k + 1), trigger && active[(size_t) k] ? 1.0f : 0.0f);

        const char* dests[4] { "envDest", "envDest2", "envDest3", "envDest4" };
        const char* amounts[4] { "envAmount", "envAmount2", "envAmount3", "envAmount4" };
        for (int k = 0; k < 4; ++k)
        {
            write(dests[k], 0);
            write(amounts[k], 0);
        }

        int given[4] {};
        for (int slot = 0; slot < n; ++slot)
        {
            int code = -1;
            for (;;)
            {
                const bool wide = (! chaosOn || C) ? C : u() < clamp01(0.34f * c);
                const float sideChance = wide && ! unsafe ? 0.58f : sideFamilyChance();
                if (u() < sideChance)
                {
                    const int e = u() < (wide ? 0.62f : 0.54f) ? perSideTargets[nextInt(16)] : spreadSkewTargets[nextInt(10)];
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
                const float top = chaosOn ? 74.0f + 53.0f * c : 74.0f;
                const float magnitude = range((18.0f + top) / 2.0f, (top - 18.0f) / 2.0f);
                amount = first < 0.5f ? magnitude : -magnitude;
            }
            const float g = chaosOn ? 1.0f - 0.42f * c : 1.0f;
            amount *= 1.0f / (1.0f + (float) (n - 1) * (unsafe ? 0.16f : 0.28f) * g);
            if (chaosOn)
                amount *= 1.0f + 0.24f * c;
            amount = swing(amount, 0.26f);
            write(amounts[slot], amount);
        }
    }

    void tapMap()
    {
        float p = unsafe ? 0.82f : clamp01((twelvePick ? 0.74f : 0.56f) * L);
        if (chaosOn)
            p += (1.0f - p) * std::min(1.0f, 0.18f * c);
        if (orderOn)
            p = clamp01(p) + (1.0f - clamp01(p)) * std::min(1.0f, 0.22f * set.order);
        if (u() >= clamp01(p))
        {
            mapActive = false;
            return;
        }
        static const float recipeChances[8] { 0.24f, 0.22f, 0.26f, 0.20f, 0.24f, 0.18f, 0.26f, 0.28f };
        float q = recipeChances[set.profile];
        if (orderOn)
            q += (1.0f - q) * std::min(1.0f, 0.72f * set.order);
        mapActive = true;
        if (u() < clamp01(q))
        {
            fromRecipe = true;
            recipe = nextInt(48);
            map = recipe_reference::generate(recipe, random, map).map;
            if (B)
                splitStep();
            tapChaos();
            return;
        }

        // A free random map, from nothing of the map before.
        map = {};
        map.active = true;
        auto signedUnit = [&](float scale) { return scale * (2.0f * u() - 1.0f); };
        if (B)
        {
            map.spreadLeftOffset = signedUnit(0.72f);
            map.spreadRightOffset = signedUnit(0.72f);
            map.skewLeftOffset = signedUnit(0.62f);
            map.skewRightOffset = signedUnit(0.62f);
            map.scope = 2;
        }
        else
        {
            map.spread = signedUnit(0.72f);
            map.skew = signedUnit(0.62f);
        }
        map.alternatePolarity = 0.95f * u();
        map.jitter = 0.82f * u();
        for (auto& tap : map.taps)
        {
            const float base = std::exp(2.50325584f * u() - 1.71479833f);
            tap.position = recipe_reference::positionRule(base + 0.08f * (2.0f * u() - 1.0f));
            tap.level = recipe_reference::levelRule(0.88f * std::pow(u(), 1.55f) + 0.05f);
            tap.phase = recipe_reference::phaseRule(u());
            tap.shape = nextInt(3);
            const float magnitude = 0.45f + 0.55f * u();
            tap.polarity = u() < 0.5f ? magnitude : -magnitude;
        }
        tapChaos();
    }

    void tapChaos()
    {
        if (! chaosOn)
            return;
        const recipe_reference::Map s = map;
        map.alternatePolarity = clamp01(s.alternatePolarity + c * (0.05f + u() * (0.37f + 0.36f * c)));
        map.jitter = clamp01(s.jitter + c * (0.08f + u() * (0.48f + 0.34f * c)));
        if (u() < clamp01(0.48f * c))
        {
            map.scope = 2;
            map.spreadLeftOffset = std::clamp(s.spreadLeftOffset + (0.10f + 0.44f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.spreadRightOffset = std::clamp(s.spreadRightOffset + (0.10f + 0.44f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewLeftOffset = std::clamp(s.skewLeftOffset + (0.08f + 0.38f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
            map.skewRightOffset = std::clamp(s.skewRightOffset + (0.08f + 0.38f * c) * (2.0f * u() - 1.0f), -1.0f, 1.0f);
        }
        for (size_t i = 0; i < 12; ++i)
        {
            const auto& before = s.taps[i];
            auto& tap = map.taps[i];
            if (u() < clamp01(0.40f * c))
                tap.position = recipe_reference::positionRule(before.position + (0.035f + 0.12f * c) * (2.0f * u() - 1.0f));
            if (u() < clamp01(0.64f * c))
                tap.phase = recipe_reference::phaseRule(before.phase + (0.08f + 0.34f * c) * (2.0f * u() - 1.0f));
            if (u() < clamp01(0.46f * c))
                tap.polarity = -before.polarity;
            if (u() < clamp01(0.34f * c))
                tap.shape = nextInt(3);
        }
    }

    Settings set;
    std::map<std::string, float> values;
    juce::Random random;
    float P = 0, S = 1, L = 1, E = 0, c = 0;
    bool mutate = false;
    float m = 0, smallJitter = 0, wideJitter = 0, stepChance = 0;
    std::map<std::string, Range> limits;
    bool chaosOn = false, orderOn = false, unsafe = false, tempo = false;
    std::uint32_t key = 0;
    bool A = false, B = false, C = false, D = false;

    bool syncPick = false, twelvePick = false, crossPick = false, driftPick = false, deepPick = false, wetPick = false, gainPick = false;
    float ceiling = 0, feedback = 0, depth = 0, mix = 0, delayArchetype = 0, speedArchetype = 0;
    std::array<bool, 6> active {};
    std::array<int, 6> ratioMultipliers {};
    std::array<float, 6> ratioSpeeds {};

    bool mapActive = false, fromRecipe = false;
    int recipe = -1;
    recipe_reference::Map map;
};
} // namespace jorv::qnt::test::randomiser_reference
