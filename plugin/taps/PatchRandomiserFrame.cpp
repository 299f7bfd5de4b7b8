/*
 * Turns the raw randomiser parameters into the settings, derived frame, seeded decisions and draw
 * rules that the randomising steps work from. Raw values are first made finite and in range, then
 * makeRandomiserFrame() scales them by profile, amount and chaos. decideRandomiser() hashes the
 * frame's seed key, so its answers do not depend on how many numbers the generator has given out.
 * RandomiserDraws does consume the shared generator, which makes the order and number of its draws
 * part of what a seed means: adding, removing or swapping one changes the results after it.
 */
#include "plugin/taps/PatchRandomiserFrame.h"

#include "plugin/core/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
namespace
{
struct ProfileFactors
{
    float pull, range, likelihood;
};

// Indexed by profile number, so the rows must stay in the order of RandomProfile.
constexpr std::array<ProfileFactors, 8> profileFactors { {
    { 0.45f, 0.56f, 0.58f }, // Light
    { 0.78f, 1.00f, 1.00f }, // Balanced
    { 0.94f, 1.22f, 1.23f }, // Wild
    { 1.00f, 1.00f, 1.00f }, // Unsafe
    { 0.78f, 0.92f, 0.90f }, // Slow
    { 1.00f, 1.00f, 1.00f }, // Mutate
    { 0.78f, 0.92f, 0.90f }, // Medium
    { 0.78f, 0.92f, 0.90f }, // Fast
} };

// The stated exception to the halves-to-even rule of discrete settings.
int roundHalfAwayClamped(float raw, int lo, int hi, int fallback) noexcept
{
    // The finite test must come first, since converting NaN to int is undefined. Clamping in
    // double before the cast keeps huge values from overflowing.
    if (! std::isfinite(raw))
        return fallback;
    const double clamped = std::clamp(static_cast<double>(raw), static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<int>(std::round(clamped));
}

// Infinities take the fallback too, rather than clamping to 0 or 1.
float clampedOr(float raw, float fallback) noexcept { return std::isfinite(raw) ? clamp01(raw) : fallback; }

// One constant per decision lets a single key yield four different hashes. Changing one alters
// that decision for existing seeds.
constexpr std::uint32_t constantA = 0xB7A51D3Du, constantB = 0x6C2F1745u, constantC = 0x93E6AC29u, constantD = 0x4F1BBCD7u;

// Bases of the four decisions for the profiles that consult the seed hash:
// Light, Balanced, Wild, then the tempo profiles.
struct DecisionBases
{
    // Unsafe and Mutate would fall through to tempo in of(), but decideRandomiser() settles those
    // profiles without asking for a base.
    float light, balanced, wild, tempo;
    float of(const RandomiserFrame& f) const noexcept
    {
        if (f.is(randomLight)) return light;
        if (f.is(randomBalanced)) return balanced;
        if (f.is(randomWild)) return wild;
        return tempo;
    }
};
} // namespace

// For example 1.5 gives 2, 9 gives 7, and NaN gives Balanced.
int randomProfileFromRaw(float raw) noexcept { return roundHalfAwayClamped(raw, 0, 7, randomBalanced); }

int randomSeedFromRaw(float raw) noexcept
{
    constexpr auto& seed = parameterTable[(size_t) parameterRow("rndSeed")];
    return roundHalfAwayClamped(raw, (int) seed.min, (int) seed.max, (int) seed.fallback);
}

RandomiserSettings readRandomiserSettings(float scope, float amount, float seed, float order, float chaos) noexcept
{
    RandomiserSettings s;
    s.profile = randomProfileFromRaw(scope);
    s.amount = clampedOr(amount, parameterFallback<parameterRow("rndAmount")>);
    s.seed = randomSeedFromRaw(seed);
    s.order = clampedOr(order, parameterFallback<parameterRow("rndOrder")>);
    s.chaos = clampedOr(chaos, parameterFallback<parameterRow("rndChaos")>);
    return s;
}

int nextRandomSeed(int seed) noexcept { return (seed % 9999) + 1; }

std::uint32_t randomSeedKey(int profile, int seed) noexcept
{
    // Unsigned arithmetic makes any wrap well defined. The multiplication separates equal seeds
    // under different profiles: seed 1 gives key 1 for profile 0 and 40503 ^ 1 = 40502 for profile
    // 1.
    return (static_cast<std::uint32_t>(profile) * 40503u) ^ static_cast<std::uint32_t>(seed);
}

juce::int64 randomGeneratorSeed(std::uint32_t key) noexcept { return static_cast<juce::int64>(key ^ 0x51F15EEDu); }

// Shifts carry high bits down and multiplications carry low bits up, so neighbouring seeds give
// unrelated values. Each step is reversible, so distinct inputs never collide; 0 maps to 0.
std::uint32_t lowbias32(std::uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

float seedHash(std::uint32_t key, std::uint32_t constant) noexcept
{
    // 24 bits fit a float exactly, so the result is at least 0 and strictly below 1.
    return static_cast<float>(lowbias32(key ^ constant) & 0xFFFFFFu) / 16777216.0f;
}

RandomiserFrame makeRandomiserFrame(const RandomiserSettings& settings) noexcept
{
    RandomiserFrame f;
    f.settings = settings;
    // Values up to 0.0001 count as off, and steps that test these flags then skip the related
    // draws altogether.
    f.orderActive = settings.order > 0.0001f;
    f.chaosActive = settings.chaos > 0.0001f;

    const auto& factors = profileFactors[static_cast<std::size_t>(std::clamp(settings.profile, 0, 7))];
    const float amount = settings.amount, chaos = settings.chaos;
    f.pull = std::min(1.0f, factors.pull * amount);
    // Chaos widens ranges and raises chances: Wild at chaos 1 has a range scale of 1.22 * 1.44 =
    // 1.757.
    f.rangeScale = f.chaosActive ? factors.range * (1.0f + 0.44f * chaos) : factors.range;
    f.likelihood = f.chaosActive ? factors.likelihood * (1.0f + 0.48f * chaos) : factors.likelihood;
    // Chaos adds to the amount here, so decisions can still fire at amount 0. Amount 0.5 with
    // chaos 1 gives 0.5 + 0.18 + 0.17 = 0.85.
    f.decisionAmount = clamp01(f.chaosActive ? amount + chaos * (0.18f + 0.34f * amount) : amount);
    f.seedKey = randomSeedKey(settings.profile, settings.seed);

    // Here chaos only multiplies, so amount 0 means no mutation however high chaos is.
    const float m = clamp01(f.chaosActive ? amount * (1.0f + 0.36f * chaos) : amount);
    f.mutation = m;
    // The widths grow faster than linearly, keeping low amounts subtle: m = 0.1 gives 0.17 and m =
    // 1 gives 8.
    f.smallJitter = m * (1.0f + 7.0f * m);
    f.wideJitter = f.chaosActive ? m * (2.0f + 18.0f * m) : m * (2.0f + 12.0f * m);
    f.stepChance = f.chaosActive ? m * (0.1f + 0.42f * m) : m * (0.1f + 0.3f * m);
    return f;
}

bool seededChance(const RandomiserFrame& f, float base, float k, std::uint32_t constant) noexcept
{
    // Balanced's base of 0.30 at amount 0.5 without chaos gives 0.15. Chaos then closes part of
    // the remaining gap to 1.
    float q = clamp01(base * f.decisionAmount);
    if (f.chaosActive)
        q = q + (1.0f - q) * std::min(1.0f, k * f.settings.chaos);
    // The hash lies in 0..1 with 1 excluded, so under this strict comparison a chance of 0 never
    // passes and a chance of 1 always does.
    return clamp01(q) > seedHash(f.seedKey, constant);
}

RandomiserDecisions decideRandomiser(const RandomiserFrame& f, bool split, bool anySideOverride) noexcept
{
    // Light's base of 0 for full modulation means it can come only through chaos, with a chance of
    // at most 0.36.
    static constexpr DecisionBases baseA { 0.08f, 0.30f, 0.66f, 0.46f }, baseB { 0.10f, 0.36f, 0.72f, 0.54f },
                                   baseC { 0.10f, 0.26f, 0.52f, 0.42f }, baseD { 0.0f, 0.10f, 0.38f, 0.22f };
    RandomiserDecisions d;

    if (f.unsafe())
        d.sides = d.tapSplit = d.sideRouting = true;
    else if (f.is(randomMutate))
        d.sides = d.sideRouting = anySideOverride;
    else
    {
        d.sides = seededChance(f, baseA.of(f), 0.48f, constantA);
        d.tapSplit = seededChance(f, baseB.of(f), 0.54f, constantB);
    }

    // A requested split overrides every profile, Mutate included, but leaves full modulation to
    // the rule below.
    if (split)
        d.sides = d.tapSplit = d.sideRouting = true;

    // C follows A or B outright and consults its own hash only when both are false.
    if (d.sides || d.tapSplit)
        d.sideRouting = true;
    else if (! f.unsafe() && ! f.is(randomMutate))
        d.sideRouting = seededChance(f, baseC.of(f), 0.52f, constantC);

    if (f.unsafe())
        d.fullModulation = true;
    else if (! f.is(randomMutate))
        d.fullModulation = seededChance(f, baseD.of(f), 0.36f, constantD);
    return d;
}

//==============================================================================
float RandomiserDraws::rangeWith(float c, float w, float draw, float lo, float hi) const noexcept
{
    // Each end is clamped before interpolating, so results spread evenly over the clipped window
    // instead of piling up at its edge. For 27 ± 27 at S = 1.22 the window is 0..59.94.
    const float a = std::clamp(c - w * f.rangeScale, lo, hi);
    const float b = std::clamp(c + w * f.rangeScale, lo, hi);
    return a + (b - a) * draw;
}

float RandomiserDraws::unsafeZoneWith(float first) noexcept
{
    // Drawn before the branches so that every band costs the same number of draws.
    const float second = u();
    if (first < 0.22f)
        return 35.56f * second;
    if (first < 0.44f)
        return 91.44f + 35.56f * second;
    return 127.0f * second;
}

float RandomiserDraws::unsafeBipolarWith(float first, float scale) noexcept
{
    // At scale 127 the bands are 18% within ±25.4, 24% with a magnitude of 86.36..127 and a sign
    // taken from second, and 58% anywhere in ±127.
    const float second = u();
    if (first < 0.18f)
        return lerp(-0.2f * scale, 0.2f * scale, second);
    if (first < 0.42f)
    {
        const float third = u();
        const float magnitude = lerp(0.68f * scale, scale, third);
        return second < 0.5f ? magnitude : -magnitude;
    }
    return lerp(-scale, scale, second);
}

// With chance k·chaos (one draw), two more draws pick an end and a point near
// it, and the value moves that far toward it; chaos inactive draws nothing.
template <typename Extreme>
float RandomiserDraws::pullTowardExtreme(float value, float k, float strength, Extreme&& extremeOf)
{
    // The template is defined here because excursion() and swing() are its users; a call from
    // another source file would not find an instantiation.
    if (! f.chaosActive)
        return value;
    const float draw = u();
    if (draw >= std::min(1.0f, k * f.settings.chaos))
        return value;
    const float u2 = u();
    const float u3 = u();
    return value + (extremeOf(u2 < 0.5f, u3) - value) * strength;
}

float RandomiserDraws::excursion(float target, float k) noexcept
{
    const float chaos = f.settings.chaos;
    // The strength runs from 0.28 to 0.80, always short of the end itself, so a target in 0..127
    // stays in 0..127.
    return pullTowardExtreme(target, k, 0.28f + 0.52f * chaos,
                             [](bool low, float u3) { return low ? 20.32f * u3 : 106.68f + 20.32f * u3; });
}

float RandomiserDraws::swing(float value, float k) noexcept
{
    const float chaos = f.settings.chaos;
    // The end's sign is drawn without regard to the value's, so a swing can reverse it. At chaos
    // 1, 40 pulled toward -100 becomes 40 - 140 * 0.84 = -77.6.
    return pullTowardExtreme(value, k, 0.30f + 0.54f * chaos, [](bool positive, float u3)
    {
        const float w = lerp(99.06f, 127.0f, u3);
        return positive ? w : -w;
    });
}
} // namespace jorv::qnt
