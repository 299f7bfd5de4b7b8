/*
 * Holds the shared state and draw rules for working out one patch randomisation from a settings
 * record and a map of starting values. The constructor turns the settings into strengths,
 * probabilities and yes/no decisions; the protected helpers then draw numbers and write results
 * into the value map, for step classes derived from Call. The helpers advance a single generator,
 * so a draw added, dropped or moved changes what the later draws return. The decisions A to D come
 * from the split setting or a hash of the key and take nothing from that generator.
 */
#pragma once

#include "support/RecipeReference.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

// The frame of one patch randomisation as the randomiser reference works it
// out (see RandomiserReference.h): the settings, the derived quantities and
// seeded decisions, the generator, the draw rules every step shares and the
// write rules of the parameters.
namespace jorv::qnt::test::randomiser_reference
{
struct Settings
{
    // Indexes eight-entry tables without a check, so it must lie in 0..7.
    int profile = 1;
    float amount = 0.74f;
    int seed = 271;
    float order = 0.0f;
    float chaos = 0.0f;
    bool split = false;
    // Tested by number: 12 holds the LFO step, 13 the envelope step, 15 the LFO speeds, and 16 to
    // 20 the Interlace, Offset, Slew, Depth and Phase columns.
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

// Xor-shifts alternate with odd multiplications that wrap modulo 2^32, so no two inputs share a
// result; 0 stays 0.
inline std::uint32_t mixBits(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

class Call
{
public:
    Call(const Settings& s, std::map<std::string, float> startValues) : set(s), values(std::move(startValues))
    {
        static const float pulls[8] { 0.45f, 0.78f, 0.94f, 1.0f, 0.78f, 1.0f, 0.78f, 0.78f };
        static const float ranges[8] { 0.56f, 1.0f, 1.22f, 1.0f, 0.92f, 1.0f, 0.92f, 0.92f };
        static const float likelihoods[8] { 0.58f, 1.0f, 1.23f, 1.0f, 0.90f, 1.0f, 0.90f, 0.90f };
        c = s.chaos;
        chaosOn = c > 0.0001f;
        // The share of the way pulled() moves a value. Balanced at amount 0.74 gives 0.577, so 20
        // pulled toward 100 lands near 66.2.
        P = std::min(1.0f, pulls[s.profile] * s.amount);
        S = ranges[s.profile] * (chaosOn ? 1.0f + 0.44f * c : 1.0f);
        L = likelihoods[s.profile] * (chaosOn ? 1.0f + 0.48f * c : 1.0f);
        E = clamp01(chaosOn ? s.amount + c * (0.18f + 0.34f * s.amount) : s.amount);
        orderOn = s.order > 0.0001f;
        unsafe = s.profile == 3;
        tempo = s.profile == 4 || s.profile == 6 || s.profile == 7;
        // Profile and seed both enter, so one seed starts a different sequence in each profile.
        // The unsigned casts let a negative seed wrap.
        key = ((std::uint32_t) s.profile * 40503u) ^ (std::uint32_t) s.seed;
        random = juce::Random((juce::int64) (key ^ 0x51F15EEDu));

        // Bases of A, B, C, D for Light, Balanced, Wild and the tempo profiles.
        auto base = [&](float light, float balanced, float wild, float tempoBase) {
            return s.profile == 0 ? light : s.profile == 1 ? balanced : s.profile == 2 ? wild : tempoBase;
        };
        // Compares a probability with a hash fraction from 0 to just under 1, so 0 fails and 1
        // passes for certain. Chaos closes part of the gap to 1: b * E of 0.222 with k 0.48 and
        // chaos 0.5 becomes 0.222 + 0.778 * 0.24 = 0.409.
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
            // The widths grow faster than m: without chaos, m 0.5 gives 2.25, 4 and a step chance
            // of 0.125, while m 1 gives 8, 14 and 0.4.
            smallJitter = m * (1.0f + 7.0f * m);
            wideJitter = m * ((chaosOn ? 18.0f : 12.0f) * m + 2.0f);
            stepChance = m * (0.1f + (chaosOn ? 0.42f : 0.3f) * m);
            return;
        }
        A = s.split || chance(base(0.08f, 0.30f, 0.66f, 0.46f), 0.48f, 0xB7A51D3Du);
        B = s.split || chance(base(0.10f, 0.36f, 0.72f, 0.54f), 0.54f, 0x6C2F1745u);
        C = A || B || chance(base(0.10f, 0.26f, 0.52f, 0.42f), 0.52f, 0x93E6AC29u);
        // Light has a base of 0 here, so only chaos can turn this on for it.
        D = chance(base(0.0f, 0.10f, 0.38f, 0.22f), 0.36f, 0x4F1BBCD7u);
    }

protected:
    // A non-finite stored value counts as missing and gives the fallback.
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
        // The grid counts from lo, and rounding can pass hi, hence the second clamp: in 0..10 with
        // step 4, 10 rounds to 12 and comes back to 10.
        if (r.step > 0.0f)
            limitedValue = std::clamp(r.lo + std::round((limitedValue - r.lo) / r.step) * r.step, r.lo, r.hi);
        values[id] = limitedValue;
    }

    void jitterValue(const std::string& id, float fallback, float width) { limited(id, current(id, fallback) + width * (2.0f * u() - 1.0f)); }

    // Moves a whole-number value one step up or down. The first draw is taken before the range
    // lookup, so an ID without a range still uses it up. At an end of the range a step outward is
    // clamped and changes nothing.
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

    bool locked(int n) const { return set.locks[(size_t) n]; }

    float u() { return random.nextFloat(); }

    int nextInt(int k) { return random.nextInt(k); }

    // Clips the two ends first and then spreads the draw between them, so values don't pile up at
    // a limit. Centre 54, width 50 and S 1.22 give -7..115, clipped to 0..115.
    float rangeWith(float c, float w, float draw, float lo = 0.0f, float hi = 127.0f)
    {
        const float a = std::min(hi, std::max(lo, c - w * S)), b = std::min(hi, std::max(lo, c + w * S));
        return a + (b - a) * draw;
    }

    float range(float c, float w, float lo = 0.0f, float hi = 127.0f) { return rangeWith(c, w, u(), lo, hi); }

    // Takes the first draw from the caller and makes the second itself: 22% fall in the lowest 28%
    // of 0..127, 22% in the highest 28%, the rest anywhere.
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

    // Uses two draws, or three in the middle case: 18% stay within a fifth of s, 24% have a
    // magnitude from 0.68 s to s, the rest spread over -s..s.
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

    // The signed counterpart of excursion(): pulls toward a magnitude of 99.06..127 on either
    // side. Without chaos it takes no draw; with chaos it takes one, or three on a hit.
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

    // Closes part of the gap to 1: p 0.24 with k 0.54 and chaos 0.5 gives 0.24 + 0.76 * 0.27 =
    // 0.445.
    float raised(float p, float k) const { return chaosOn ? clamp01(p + (1.0f - p) * std::min(1.0f, k * c)) : p; }

    void write(const std::string& id, float v) { values[id] = v; }

    // A negative lock number means no lock applies. Without a finite current value the target is
    // written whole.
    void pulled(const std::string& id, float target, int lock)
    {
        if (lock >= 0 && locked(lock))
            return;
        const auto it = values.find(id);
        const float now = it != values.end() && std::isfinite(it->second) ? it->second : target;
        values[id] = now + (target - now) * P;
    }

    // From P 0.999 up the switch is written without a draw.
    void gated(const std::string& id, bool target)
    {
        if (P < 0.999f && u() > P)
            return;
        values[id] = target ? 1.0f : 0.0f;
    }

    static std::string lfoId(int lfo, const char* column) { return "lfo" + std::to_string(lfo + 1) + column; }

    float sideFamilyChance() const
    {
        static const float chances[8] { 0.10f, 0.26f, 0.52f, 0.68f, 0.42f, 0.0f, 0.42f, 0.42f };
        return chances[set.profile];
    }

    // Chorus destinations the LFO and envelope routes pick from.
    static constexpr int perSideTargets[16] { 20, 21, 22, 23, 24, 25, 18, 19, 20, 21, 24, 25, 26, 27, 0, 0 };
    static constexpr int spreadSkewTargets[10] { 14, 15, 16, 17, 12, 13, 14, 15, 16, 17 };
    // Repeats are weights: 1, 2 and 4 each hold two of the fourteen places.
    static constexpr int coreTargets[14] { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 10, 0, 4, 11 };

    Settings set;
    std::map<std::string, float> values; // plain values by parameter ID, and side values as "<id> left|right"
    // An ID without an entry is written unclamped by limited() and skipped by mutateStep().
    std::map<std::string, Range> limits;
    juce::Random random;

    // Pull, range scale, likelihood scale, decision amount, chaos; the Mutate nudges.
    float P = 0, S = 1, L = 1, E = 0, c = 0;
    bool mutate = false;
    float m = 0, smallJitter = 0, wideJitter = 0, stepChance = 0;
    bool chaosOn = false, orderOn = false, unsafe = false, tempo = false;
    std::uint32_t key = 0;
    bool A = false, B = false, C = false, D = false; // side values, tap split, side routing, full modulation

    // What the steps hand on: feature picks, core targets, running LFOs, ratio set, the map.
    bool syncPick = false, twelvePick = false, crossPick = false, driftPick = false, deepPick = false, wetPick = false, gainPick = false;
    float ceiling = 0, feedback = 0, depth = 0, mix = 0, delayArchetype = 0, speedArchetype = 0;
    // Filled by the LFO step and read by the envelope step, which must therefore run later.
    std::array<bool, 6> active {};
    std::array<int, 6> ratioMultipliers {};
    std::array<float, 6> ratioSpeeds {};
    bool mapActive = false, fromRecipe = false;
    int recipe = -1;
    recipe_reference::Map map;
};
} // namespace jorv::qnt::test::randomiser_reference
