#pragma once

#include "plugin/core/MathBasics.h"
#include "plugin/core/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The quantities one patch randomisation shares between its steps, and the
// draw rules every step uses. Pure functions of the randomiser settings and
// the one seeded generator, so a seed reproduces its patch.
namespace jorv::qnt
{
enum RandomProfile { randomLight, randomBalanced, randomWild, randomUnsafe, randomSlow, randomMutate, randomMedium, randomFast };

inline constexpr int numRandomLocks = 23;
// Locks 0..11 are the core indexes; the rest protect whole groups. The
// parameters each lock guards are marked in the parameter table.
enum RandomLock
{
    lockLfos = rnd::lfos, lockEnvelope = rnd::envelope, lockTapMap = 14, lockLfoSpeed = 15, lockXyMorph = rnd::xyMorph,
    lockSwitches = rnd::switches
};

// The five randomiser parameters as one call reads them: rounded and clamped,
// a missing or non-finite raw value taking its fallback.
struct RandomiserSettings
{
    int profile = randomBalanced;
    float amount = parameterFallback<parameterRow("rndAmount")>;
    int seed = (int) parameterFallback<parameterRow("rndSeed")>;
    float order = parameterFallback<parameterRow("rndOrder")>;
    float chaos = parameterFallback<parameterRow("rndChaos")>;
};

int randomProfileFromRaw(float raw) noexcept;
int randomSeedFromRaw(float raw) noexcept;
RandomiserSettings readRandomiserSettings(float scope, float amount, float seed, float order, float chaos) noexcept;

// The seed a successful call leaves behind: 9999 wraps to 1.
int nextRandomSeed(int seed) noexcept;

// (profile * 40503) XOR seed, modulo 2^32.
std::uint32_t randomSeedKey(int profile, int seed) noexcept;
// The generator's starting state: the key XOR 0x51F15EED, upper bits zero.
juce::int64 randomGeneratorSeed(std::uint32_t key) noexcept;

std::uint32_t lowbias32(std::uint32_t x) noexcept;
// A number in 0..1 from the key and a constant; takes nothing from the generator.
float seedHash(std::uint32_t key, std::uint32_t constant) noexcept;

inline float lerp(float a, float b, float u) noexcept { return a + (b - a) * u; }

struct RandomiserFrame
{
    RandomiserSettings settings;
    bool orderActive = false, chaosActive = false;
    float pull = 0.0f;           // P
    float rangeScale = 1.0f;     // S
    float likelihood = 1.0f;     // L
    float decisionAmount = 0.0f; // E
    std::uint32_t seedKey = 0;   // K

    // The Mutate profile's nudges.
    float mutation = 0.0f, smallJitter = 0.0f, wideJitter = 0.0f, stepChance = 0.0f;

    bool is(RandomProfile p) const noexcept { return settings.profile == p; }
    bool unsafe() const noexcept { return is(randomUnsafe); }
    bool tempoProfile() const noexcept { return is(randomSlow) || is(randomMedium) || is(randomFast); }
};

RandomiserFrame makeRandomiserFrame(const RandomiserSettings& settings) noexcept;

// clamp01(base * E), raised by k * chaos when chaos is active, against the seed hash of c.
bool seededChance(const RandomiserFrame& frame, float base, float k, std::uint32_t constant) noexcept;

// The four seeded decisions: A per-side values, B tap-map split, C side
// routing, D full modulation.
struct RandomiserDecisions
{
    bool sides = false, tapSplit = false, sideRouting = false, fullModulation = false;
};

RandomiserDecisions decideRandomiser(const RandomiserFrame& frame, bool split, bool anySideOverride) noexcept;

// The draw rules of the steps, on the call's one generator. Every function
// takes its draws in the order its comment gives.
class RandomiserDraws
{
public:
    explicit RandomiserDraws(juce::Random& generator, const RandomiserFrame& frame) noexcept : random(generator), f(frame) {}

    float u() noexcept { return random.nextFloat(); }
    int nextInt(int k) noexcept { return random.nextInt(k); }

    // c ± w·S within lo..hi, one draw (or the draw given).
    float range(float c, float w, float lo = 0.0f, float hi = 127.0f) noexcept { return rangeWith(c, w, u(), lo, hi); }
    float rangeWith(float c, float w, float draw, float lo = 0.0f, float hi = 127.0f) const noexcept;

    // Two draws (or the first given): the outer thirds of 0..127 twice as likely.
    float unsafeZone() noexcept { return unsafeZoneWith(u()); }
    float unsafeZoneWith(float first) noexcept;

    // Two draws, or three in the strong band.
    float unsafeBipolar(float scale) noexcept { return unsafeBipolarWith(u(), scale); }
    float unsafeBipolarWith(float first, float scale) noexcept;

    // Chaos active only: one draw, two more when it hits; pulls T toward an end of 0..127.
    float excursion(float target, float k) noexcept;

    // Chaos active only: a pull of v toward ±(99.06..127) with chance k·chaos.
    float swing(float value, float k) noexcept;

    juce::Random& generator() noexcept { return random; }

private:
    template <typename Extreme>
    float pullTowardExtreme(float value, float k, float strength, Extreme&& extremeOf);

    juce::Random& random;
    const RandomiserFrame& f;
};
} // namespace jorv::qnt
