#include "plugin/core/Rounding.h"
#include "plugin/engine/TapMapGlide.h"
#include "plugin/taps/CustomTapRules.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace jorv::qnt;

namespace
{
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;
using jorv::qnt::test::smallestSubnormal;

// Every field of two maps the same bit for bit; names the first that is not.
::testing::AssertionResult sameMapBits(const CustomTapSnapshot& a, const CustomTapSnapshot& b)
{
    const std::pair<const char*, float CustomTapSnapshot::*> globals[] {
        { "spread", &CustomTapSnapshot::spread },
        { "skew", &CustomTapSnapshot::skew },
        { "spreadLeftOffset", &CustomTapSnapshot::spreadLeftOffset },
        { "spreadRightOffset", &CustomTapSnapshot::spreadRightOffset },
        { "skewLeftOffset", &CustomTapSnapshot::skewLeftOffset },
        { "skewRightOffset", &CustomTapSnapshot::skewRightOffset },
        { "effectiveSpreadLeft", &CustomTapSnapshot::effectiveSpreadLeft },
        { "effectiveSpreadRight", &CustomTapSnapshot::effectiveSpreadRight },
        { "effectiveSkewLeft", &CustomTapSnapshot::effectiveSkewLeft },
        { "effectiveSkewRight", &CustomTapSnapshot::effectiveSkewRight },
        { "alternatePolarity", &CustomTapSnapshot::alternatePolarity },
        { "jitter", &CustomTapSnapshot::jitter },
    };
    for (const auto& [name, field] : globals)
        if (bitsOf(a.*field) != bitsOf(b.*field))
            return ::testing::AssertionFailure() << name << ": " << a.*field << " vs " << b.*field;
    if (a.active != b.active || a.spreadScope != b.spreadScope || a.skewScope != b.skewScope)
        return ::testing::AssertionFailure() << "active or scopes";

    const std::pair<const char*, float CustomTap::*> tapFields[] {
        { "position", &CustomTap::position },
        { "level", &CustomTap::level },
        { "phase", &CustomTap::phase },
        { "polarity", &CustomTap::polarity },
    };
    for (size_t t = 0; t < a.taps.size(); ++t)
    {
        const auto &x = a.taps[t], &y = b.taps[t];
        for (const auto& [name, field] : tapFields)
            if (bitsOf(x.*field) != bitsOf(y.*field))
                return ::testing::AssertionFailure() << "tap " << t << " " << name << ": " << x.*field << " vs " << y.*field;
        if (x.movementShape != y.movementShape || x.muted != y.muted || x.side != y.side)
            return ::testing::AssertionFailure() << "tap " << t << " shape, muted or side";
    }
    return ::testing::AssertionSuccess();
}

// The glide without any skipped step, from the formula: each value kept in
// double moves v + (target - v) * g, lands on the target once within
// 0.000001 and keeps to its range; the map holds it rounded to float. Every
// field moves at every sample until the whole map equals an unchanged target.
struct EveryFieldGlide
{
    CustomTapSnapshot map {}, lastTarget {};
    std::array<double, 8> globals {};
    std::array<std::array<double, 4>, numCustomTaps> taps {}; // position, level, phase, polarity
    bool settled = true;

    static double towards(double v, double goal, double g)
    {
        const double next = v + (goal - v) * g;
        return std::fabs(next - goal) < 0.000001 ? goal : next;
    }

    static double kept(double x, float lo, float hi, float fallback)
    {
        return std::isfinite(x) ? std::clamp(x, static_cast<double>(lo), static_cast<double>(hi)) : fallback;
    }

    static std::array<float*, 8> globalsOf(CustomTapSnapshot& m)
    {
        return { &m.spread, &m.skew, &m.spreadLeftOffset, &m.spreadRightOffset, &m.skewLeftOffset, &m.skewRightOffset, &m.alternatePolarity, &m.jitter };
    }

    void restart(const CustomTapSnapshot& target)
    {
        map = lastTarget = target;
        auto from = target;
        const auto fields = globalsOf(from);
        for (size_t i = 0; i < globals.size(); ++i)
            globals[i] = *fields[i];
        for (size_t t = 0; t < taps.size(); ++t)
            taps[t] = { target.taps[t].position, target.taps[t].level, target.taps[t].phase, target.taps[t].polarity };
        settled = true;
    }

    bool isAtRest(const CustomTapSnapshot& target) const { return settled && sameTapMap(target, lastTarget); }

    void advance(const CustomTapSnapshot& target, float g)
    {
        if (isAtRest(target))
            return;
        bool all = true;
        auto goals = target;
        const auto goalFields = globalsOf(goals);
        const auto mapFields = globalsOf(map);
        for (size_t i = 0; i < globals.size(); ++i)
        {
            globals[i] = kept(towards(globals[i], *goalFields[i], g), i < 6 ? -1.0f : 0.0f, 1.0f, 0.0f);
            *mapFields[i] = static_cast<float>(globals[i]);
            all = all && *mapFields[i] == *goalFields[i];
        }
        for (size_t t = 0; t < map.taps.size(); ++t)
        {
            auto& tap = map.taps[t];
            auto& [position, level, phase, polarity] = taps[t];
            const auto& goal = target.taps[t];
            const float levelGoal = goal.muted ? 0.0f : goal.level;
            position = kept(towards(position, goal.position, g), 0.05f, 2.35f, 1.0f);
            level = kept(towards(level, levelGoal, g), 0.0f, 1.0f, 0.0f);
            polarity = kept(towards(polarity, goal.polarity, g), -1.0f, 1.0f, 1.0f);

            // The short way round the circle, then wrapped into [0, 1).
            double difference = goal.phase - phase;
            difference -= std::floor(difference + 0.5);
            double next = phase + difference * g;
            if (std::fabs(next - goal.phase) < 0.000001)
                next = goal.phase;
            phase = std::isfinite(next) ? next - std::floor(next) : 0.0;
            if (phase >= 1.0)
                phase = 0.0;

            tap.position = static_cast<float>(position);
            tap.level = static_cast<float>(level);
            tap.phase = static_cast<float>(phase) < 1.0f ? static_cast<float>(phase) : 0.0f;
            tap.polarity = static_cast<float>(polarity);
            all = all && tap.position == goal.position && tap.level == levelGoal && tap.phase == goal.phase && tap.polarity == goal.polarity;
            tap.movementShape = taprule::shape(goal.movementShape);
            tap.muted = goal.muted && tap.level <= 0.0001f;
            tap.side = goal.side;
        }
        map.active = target.active;
        map.spreadScope = target.spreadScope;
        map.skewScope = target.skewScope;
        updateCustomTapEffectiveValues(map);
        lastTarget = target;
        settled = all;
    }
};

// Targets as any source may write them: in range and beyond, signed zeros,
// subnormals, halves, bounds and values that are not finite.
const std::vector<float> hostileGlobals { 0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -2.0f, smallestSubnormal, -smallestSubnormal, 1e-7f, 0.9999999f, notANumber, infinity, -infinity };
const std::vector<float> hostilePositions { 0.05f, 2.35f, 1.0f, 0.5f, 0.0f, -0.0f, 3.0f, 2.3500001f, 0.04999f, notANumber, infinity, -infinity, smallestSubnormal };
const std::vector<float> hostileLevels { 0.0f, -0.0f, 1.0f, 0.5f, 0.0001f, 0.00010001f, 0.00009f, 1.5f, -0.5f, smallestSubnormal, -smallestSubnormal, notANumber, infinity };
const std::vector<float> hostilePhases { 0.0f, -0.0f, 0.5f, -0.5f, 0.25f, 0.75f, 0.95f, 0.05f, 0.9999999f, 1.0f, 1.5f, -smallestSubnormal, smallestSubnormal, 1e8f, notANumber, infinity };
const std::vector<float> hostilePolarities { 1.0f, -1.0f, 0.0f, -0.0f, 0.5f, -0.5f, 0.00001f, 2.0f, -3.0f, smallestSubnormal, notANumber, infinity, -infinity };

struct Targets
{
    std::mt19937 random;

    template <typename T>
    T pick(const std::vector<T>& values)
    {
        return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
    }
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }

    void moveGlobals(CustomTapSnapshot& map)
    {
        for (float* global : { &map.spread, &map.skew, &map.spreadLeftOffset, &map.spreadRightOffset, &map.skewLeftOffset, &map.skewRightOffset })
            if (chance(30))
                *global = pick(hostileGlobals);
        if (chance(10))
            map.alternatePolarity = pick(hostileGlobals);
        if (chance(10))
            map.jitter = pick(hostileGlobals);
        if (chance(5))
            map.active = ! map.active;
        if (chance(5))
            map.spreadScope = pick(std::vector<std::int32_t> { -1, 0, 1, 2, 3 });
    }

    void moveTap(CustomTapSnapshot& map)
    {
        auto& tap = map.taps[std::uniform_int_distribution<size_t>(0, map.taps.size() - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 5)(random))
        {
            case 0: tap.position = pick(hostilePositions); break;
            case 1: tap.level = pick(hostileLevels); break;
            case 2: tap.phase = pick(hostilePhases); break;
            case 3: tap.polarity = pick(hostilePolarities); break;
            case 4: tap.movementShape = pick(std::vector<std::int32_t> { -1, 0, 1, 2, 7 }); break;
            default: tap.muted = ! tap.muted; break;
        }
    }

    // A sign flip of a zero in a target the glide may have reached: the same
    // number, other bits.
    void flipZero(CustomTapSnapshot& map)
    {
        for (auto& tap : map.taps)
            for (float* field : { &tap.level, &tap.phase, &tap.position, &tap.polarity })
                if (*field == 0.0f && chance(50))
                    *field = -*field;
    }
};
} // namespace

// Skipping the steps of taps at rest must not change a bit of the glided map
// at any sample: against the glide of every field, over targets that hold
// still (taps settle), move only the globals at every sample (the taps are
// then skipped), move single taps, and swap zeros for negative zeros.
TEST(TapMapGlide, EverySampleMatchesTheGlideOfEveryField)
{
    const float coefficients[] { 1.0f, 0.5f, 0.25f, 0.0014872f, 0.0f };
    for (const float g : coefficients)
        for (unsigned seed = 1; seed <= 4; ++seed)
        {
            SCOPED_TRACE(::testing::Message() << "g " << g << " seed " << seed);
            Targets targets { std::mt19937(seed) };
            CustomTapSnapshot target = defaultCustomTapMap();
            CustomTapSnapshot glided;
            TapMapGlide glide;
            EveryFieldGlide reference;
            glide.restart(glided, target);
            reference.restart(target);

            for (int n = 0; n < 6000; ++n)
            {
                const int stage = (n / 150) % 5;
                if (stage == 1 || (stage == 2 && targets.chance(3)))
                    targets.moveGlobals(target);
                else if (stage == 3 && targets.chance(20))
                    targets.moveTap(target);
                else if (stage == 4 && targets.chance(5))
                    targets.flipZero(target);
                if (stage == 4 && targets.chance(30))
                    targets.moveGlobals(target);

                glide.advance(glided, target, g);
                reference.advance(target, g);
                ASSERT_TRUE(sameMapBits(glided, reference.map)) << "sample " << n;
                ASSERT_EQ(glide.isAtRest(target), reference.isAtRest(target)) << "sample " << n;
            }
        }
}

// Taps that step together as they move at every sample, as under the XY
// morph: every tap's values drift by a little each sample, some taps now and
// then jump to a hostile value or hold still for a while, and every sample of
// the glided map must match the glide of every field bit for bit.
TEST(TapMapGlide, EveryTapMovingAtEverySampleMatchesTheGlideOfEveryField)
{
    const float coefficients[] { 1.0f, 0.25f, 0.0014872f };
    for (const float g : coefficients)
        for (unsigned seed = 1; seed <= 3; ++seed)
        {
            SCOPED_TRACE(::testing::Message() << "g " << g << " seed " << seed);
            Targets targets { std::mt19937(seed) };
            std::uniform_real_distribution<float> drift(-0.01f, 0.01f);
            CustomTapSnapshot target = defaultCustomTapMap();
            for (size_t t = 0; t < target.taps.size(); ++t)
                target.taps[t].level = 0.08f * static_cast<float>(t);
            CustomTapSnapshot glided;
            TapMapGlide glide;
            EveryFieldGlide reference;
            glide.restart(glided, target);
            reference.restart(target);

            for (int n = 0; n < 3000; ++n)
            {
                const bool holding = (n / 200) % 3 == 2; // every third stretch the taps rest
                for (auto& tap : target.taps)
                    if (! holding)
                    {
                        tap.position += drift(targets.random);
                        tap.level += drift(targets.random);
                        tap.phase += drift(targets.random);
                        tap.polarity += drift(targets.random);
                    }
                if (targets.chance(10))
                    targets.moveTap(target);
                if (targets.chance(10))
                    targets.moveGlobals(target);

                glide.advance(glided, target, g);
                reference.advance(target, g);
                ASSERT_TRUE(sameMapBits(glided, reference.map)) << "sample " << n;
                ASSERT_EQ(glide.isAtRest(target), reference.isAtRest(target)) << "sample " << n;
            }
        }
}

// A restart takes the target as it is, and the next step starts from there
// with nothing remembered of the taps before it.
TEST(TapMapGlide, RestartForgetsTheTapsAtRest)
{
    CustomTapSnapshot target = defaultCustomTapMap();
    CustomTapSnapshot glided;
    TapMapGlide glide;
    EveryFieldGlide reference;
    glide.restart(glided, target);
    reference.restart(target);
    for (int n = 0; n < 4; ++n) // the taps come to rest
    {
        target.spread = 0.1f * static_cast<float>(n + 1);
        glide.advance(glided, target, 0.5f);
        reference.advance(target, 0.5f);
    }

    // Restarted at a map whose taps are silent: the taps' targets are the
    // same as before, but the taps must move again.
    CustomTapSnapshot silent = target;
    for (auto& tap : silent.taps)
        tap.level = 0.0f;
    glide.restart(glided, silent);
    reference.restart(silent);
    target.spread = 0.9f;
    glide.advance(glided, target, 0.5f);
    reference.advance(target, 0.5f);
    EXPECT_TRUE(sameMapBits(glided, reference.map));
    EXPECT_GT(glided.taps[0].level, 0.0f);
}

// Whether the glide is at rest, asked right after a restart and after the
// step that settled it, for maps holding one hostile value and for the same
// numbers in other bits: the answer of the field by field comparison with the
// map the glide last went towards.
TEST(TapMapGlide, AtRestFollowsTheComparisonOfEveryField)
{
    struct Case
    {
        const char* name;
        void (*change)(CustomTapSnapshot&);
    };
    const Case cases[] {
        { "default", [](CustomTapSnapshot&) {} },
        { "NaN spread", [](CustomTapSnapshot& m) { m.spread = notANumber; } },
        { "NaN effective skew", [](CustomTapSnapshot& m) { m.effectiveSkewRight = notANumber; } },
        { "NaN jitter", [](CustomTapSnapshot& m) { m.jitter = notANumber; } },
        { "NaN first tap phase", [](CustomTapSnapshot& m) { m.taps[0].phase = notANumber; } },
        { "NaN last tap polarity", [](CustomTapSnapshot& m) { m.taps[11].polarity = notANumber; } },
        { "infinite skew", [](CustomTapSnapshot& m) { m.skew = infinity; } },
        { "negative zero level", [](CustomTapSnapshot& m) { m.taps[3].level = -0.0f; } },
        { "subnormal position", [](CustomTapSnapshot& m) { m.taps[7].position = smallestSubnormal; } },
        { "half phase, active", [](CustomTapSnapshot& m) { m.taps[5].phase = 0.5f; m.active = true; } },
    };
    // The same numbers in other bits: zeros with the other sign, and other
    // padding bytes.
    const auto otherBits = [](const CustomTapSnapshot& m) {
        CustomTapSnapshot copy;
        std::memset(static_cast<void*>(&copy), 0xa5, sizeof copy);
        copy.active = m.active;
        copy.spread = m.spread;
        copy.skew = m.skew;
        copy.spreadLeftOffset = m.spreadLeftOffset;
        copy.spreadRightOffset = m.spreadRightOffset;
        copy.skewLeftOffset = m.skewLeftOffset;
        copy.skewRightOffset = m.skewRightOffset;
        copy.effectiveSpreadLeft = m.effectiveSpreadLeft;
        copy.effectiveSpreadRight = m.effectiveSpreadRight;
        copy.effectiveSkewLeft = m.effectiveSkewLeft;
        copy.effectiveSkewRight = m.effectiveSkewRight;
        copy.spreadScope = m.spreadScope;
        copy.skewScope = m.skewScope;
        copy.alternatePolarity = m.alternatePolarity;
        copy.jitter = m.jitter;
        for (size_t t = 0; t < m.taps.size(); ++t)
        {
            const auto& from = m.taps[t];
            auto& to = copy.taps[t];
            to.position = from.position == 0.0f ? -from.position : from.position;
            to.level = from.level == 0.0f ? -from.level : from.level;
            to.phase = from.phase == 0.0f ? -from.phase : from.phase;
            to.polarity = from.polarity;
            to.movementShape = from.movementShape;
            to.muted = from.muted;
            to.side = from.side;
        }
        return copy;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomTapSnapshot target = defaultCustomTapMap();
        c.change(target);
        const CustomTapSnapshot other = otherBits(target);

        CustomTapSnapshot glided;
        TapMapGlide glide;
        EveryFieldGlide reference;
        glide.restart(glided, target);
        reference.restart(target);
        EXPECT_EQ(glide.isAtRest(target), reference.isAtRest(target)) << "after the restart";
        EXPECT_EQ(glide.isAtRest(other), reference.isAtRest(other)) << "after the restart, other bits";

        // From a map elsewhere, glided until the step leaves it settled.
        CustomTapSnapshot start = defaultCustomTapMap();
        start.spread = 0.75f;
        glide.restart(glided, start);
        reference.restart(start);
        for (int n = 0; n < 3; ++n)
        {
            glide.advance(glided, target, 1.0f);
            reference.advance(target, 1.0f);
            EXPECT_EQ(glide.isAtRest(target), reference.isAtRest(target)) << "step " << n;
            EXPECT_EQ(glide.isAtRest(other), reference.isAtRest(other)) << "step " << n << ", other bits";
        }
    }
}

// A target moving a little at every sample is followed as a one-pole follows
// it: worked sample by sample in double from v + (target - v) * g, and after
// the settling time lagging by slope * (1 - g) / g. Steps far below float
// resolution near the value (1.3e-5 per sample times g = 0.00149 moves about
// 2e-8 at 0.25) must still close in, not land on the target.
TEST(TapMapGlide, ASlowlyMovingTargetIsFollowedAsAOnePole)
{
    struct Case
    {
        const char* name;
        float start, slope, g;
    };
    const Case cases[] {
        { "spread at 0.25, 48 kHz", 0.25f, 1.3e-5f, 0.0014872f },
        { "spread at 0.9, 96 kHz", 0.9f, -2.0e-6f, 0.00074376f },
        { "spread at -0.5, 44.1 kHz", -0.5f, 3.0e-6f, 0.0016184f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomTapSnapshot target = defaultCustomTapMap();
        target.spread = c.start;
        CustomTapSnapshot glided;
        TapMapGlide glide;
        glide.restart(glided, target);

        double reference = c.start;
        const int samples = 20000;
        for (int n = 1; n <= samples; ++n)
        {
            target.spread = c.start + c.slope * static_cast<float>(n);
            glide.advance(glided, target, c.g);
            const double goal = target.spread;
            reference += (goal - reference) * static_cast<double>(c.g);
            if (std::fabs(reference - goal) < 0.000001)
                reference = goal;
            ASSERT_NEAR(glided.spread, reference, 1e-7) << "sample " << n;
        }
        // 20000 samples are some 30 time constants: the lag has settled.
        const double lag = static_cast<double>(c.slope) * (1.0 - c.g) / c.g;
        EXPECT_NEAR(target.spread - glided.spread, lag, std::fabs(lag) * 0.01 + 1e-6);
    }
}

// A value gliding towards a target that holds still closes in as
// |target - start| * (1 - g)^n and lands exactly on it at the first sample
// within 0.000001; the glide is then at rest. Every kind of field.
TEST(TapMapGlide, AResolvingGlideLandsWhereTheFormulaSays)
{
    struct Case
    {
        const char* name;
        float start, goal;
        float& (*field)(CustomTapSnapshot&);
    };
    const Case cases[] {
        { "spread", 0.0f, 0.5f, [](CustomTapSnapshot& m) -> float& { return m.spread; } },
        { "skew right offset", 1.0f, -0.75f, [](CustomTapSnapshot& m) -> float& { return m.skewRightOffset; } },
        { "jitter", 0.0f, 1.0f, [](CustomTapSnapshot& m) -> float& { return m.jitter; } },
        { "tap position", 1.0f, 2.0f, [](CustomTapSnapshot& m) -> float& { return m.taps[2].position; } },
        { "tap level", 0.0f, 0.9f, [](CustomTapSnapshot& m) -> float& { return m.taps[8].level; } },
        { "tap phase", 0.1f, 0.4f, [](CustomTapSnapshot& m) -> float& { return m.taps[4].phase; } },
        { "tap polarity", 1.0f, -1.0f, [](CustomTapSnapshot& m) -> float& { return m.taps[11].polarity; } },
    };
    const float g = 0.0014872f; // c(14 ms) at 48 kHz
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomTapSnapshot target = defaultCustomTapMap();
        c.field(target) = c.start;
        CustomTapSnapshot glided;
        TapMapGlide glide;
        glide.restart(glided, target);
        c.field(target) = c.goal;

        const double distance = std::fabs(static_cast<double>(c.goal) - c.start);
        const double shrink = 1.0 - static_cast<double>(g);
        // The first sample within 0.000001: distance * shrink^n < 0.000001.
        const int landing = static_cast<int>(std::ceil(std::log(0.000001 / distance) / std::log(shrink)));
        for (int n = 1; n <= landing + 1; ++n)
        {
            glide.advance(glided, target, g);
            const double left = std::fabs(static_cast<double>(c.goal) - c.field(glided));
            if (n == landing / 2 || n == landing - 2)
                EXPECT_NEAR(left, distance * std::pow(shrink, n), distance * std::pow(shrink, n) * 1e-4 + 2e-7) << "sample " << n;
            if (n == landing - 2)
                EXPECT_GT(left, 0.0) << "landed early";
        }
        EXPECT_EQ(bitsOf(c.field(glided)), bitsOf(c.goal));
        EXPECT_TRUE(glide.isAtRest(target));
    }
}

// The steps since the previous control point at once, the point's own
// included: against the steps one by one, the k-th of n towards the map k / n
// of the way from `from` to `to` (worked here in double from that line) and
// the n-th towards `to` itself, every glided value within rounding, the
// switches, shapes, sides and scopes `to`'s, and the same rest afterwards.
// Where a step would keep a value to its range, a tap's mute changes at the
// point or there is a single step, nothing changes and the steps go one by
// one.
TEST(TapMapGlide, StepsToAPointAtOnceFollowTheStepsOneByOne)
{
    struct Case
    {
        const char* name;
        void (*start)(CustomTapSnapshot&); // the glided map, before the steps
        void (*from)(CustomTapSnapshot&);
        void (*to)(CustomTapSnapshot&);
        bool closedForm;
    };
    const Case cases[] {
        { "globals and taps on their way", [](CustomTapSnapshot& m) { m.spread = 0.1f; m.taps[0].position = 1.2f; m.taps[5].level = 0.2f; },
          [](CustomTapSnapshot& m) { m.spread = 0.3f; m.taps[0].position = 1.5f; m.taps[5].level = 0.6f; },
          [](CustomTapSnapshot& m) { m.spread = 0.35f; m.taps[0].position = 1.4f; m.taps[5].level = 0.7f; m.jitter = 0.2f; }, true },
        { "a value on its start, moving too little to leave its goals", [](CustomTapSnapshot& m) { m.skew = 0.25f; },
          [](CustomTapSnapshot& m) { m.skew = 0.25f; }, [](CustomTapSnapshot& m) { m.skew = 0.25f + 1.0e-5f; }, true },
        { "a value near its start, moving too little to leave its goals", [](CustomTapSnapshot& m) { m.skew = 0.2500005f; },
          [](CustomTapSnapshot& m) { m.skew = 0.25f; }, [](CustomTapSnapshot& m) { m.skew = 0.25f + 1.0e-5f; }, true },
        { "a goal holding still, reached within the steps", [](CustomTapSnapshot& m) { m.taps[3].polarity = 0.999995f; },
          [](CustomTapSnapshot&) {}, [](CustomTapSnapshot&) {}, true },
        { "a goal holding still, not reached", [](CustomTapSnapshot& m) { m.taps[3].polarity = 0.5f; }, [](CustomTapSnapshot&) {},
          [](CustomTapSnapshot&) {}, true },
        { "a phase turning forward through 1", [](CustomTapSnapshot& m) { m.taps[7].phase = 0.9f; },
          [](CustomTapSnapshot& m) { m.taps[7].phase = 0.95f; }, [](CustomTapSnapshot& m) { m.taps[7].phase = 0.05f; }, true },
        { "a muted tap's level going to 0", [](CustomTapSnapshot& m) { m.taps[9].level = 0.5f; },
          [](CustomTapSnapshot& m) { m.taps[9].level = 0.5f; m.taps[9].muted = true; }, [](CustomTapSnapshot& m) { m.taps[9].level = 0.8f; m.taps[9].muted = true; }, true },
        { "shapes, sides, scopes and the switch taking the point's", [](CustomTapSnapshot&) {},
          [](CustomTapSnapshot& m) { m.active = false; m.taps[4].position = 1.1f; },
          [](CustomTapSnapshot& m) {
              m.active = true;
              m.spreadScope = 1;
              m.skewScope = 2;
              m.taps[4].position = 1.3f;
              m.taps[4].movementShape = 2;
              m.taps[6].side = m.taps[6].side == 0 ? 1 : 0;
          }, true },
        { "a tap muted at the point", [](CustomTapSnapshot&) {}, [](CustomTapSnapshot&) {},
          [](CustomTapSnapshot& m) { m.taps[2].muted = true; }, false },
        { "a target beyond the range", [](CustomTapSnapshot&) {}, [](CustomTapSnapshot&) {},
          [](CustomTapSnapshot& m) { m.taps[2].position = 3.0f; }, false },
        { "a phase's way round in doubt", [](CustomTapSnapshot& m) { m.taps[1].phase = 0.1f; },
          [](CustomTapSnapshot& m) { m.taps[1].phase = 0.5f; }, [](CustomTapSnapshot& m) { m.taps[1].phase = 0.6f; }, false },
    };
    const float g = 0.0014872f; // c(14 ms) at 48 kHz
    for (const int n : { 16, 32, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << n << " steps");
            CustomTapSnapshot start = defaultCustomTapMap(), from = start, to = start;
            c.start(start);
            c.from(from);
            c.to(to);
            updateCustomTapEffectiveValues(to);
            const auto lerp = [n](float x, float y, int k) {
                return static_cast<float>(x + (static_cast<double>(y) - x) * k / n);
            };

            CustomTapSnapshot glided;
            TapMapGlide glide;
            glide.restart(glided, start);
            EveryFieldGlide reference;
            reference.restart(start);
            for (int k = 1; k < n; ++k)
            {
                CustomTapSnapshot goal = from;
                goal.spread = lerp(from.spread, to.spread, k);
                goal.skew = lerp(from.skew, to.skew, k);
                goal.jitter = lerp(from.jitter, to.jitter, k);
                for (size_t t = 0; t < goal.taps.size(); ++t)
                {
                    goal.taps[t].position = lerp(from.taps[t].position, to.taps[t].position, k);
                    goal.taps[t].level = lerp(from.taps[t].level, to.taps[t].level, k);
                    goal.taps[t].polarity = lerp(from.taps[t].polarity, to.taps[t].polarity, k);
                    double turn = static_cast<double>(to.taps[t].phase) - from.taps[t].phase;
                    turn -= std::floor(turn + 0.5);
                    const double phase = from.taps[t].phase + turn * k / n;
                    goal.taps[t].phase = static_cast<float>(phase - std::floor(phase));
                }
                reference.advance(goal, g);
            }
            reference.advance(to, g);

            const CustomTapSnapshot before = glided;
            const bool closedForm = c.closedForm && n > 1;
            ASSERT_EQ(glide.glideToPoint(glided, from, to, TapMapGlide::Steps::of(g, n)), closedForm);
            const CustomTapSnapshot& expected = closedForm ? reference.map : before;
            for (const auto& [got, want] : { std::pair { glided.spread, expected.spread }, std::pair { glided.skew, expected.skew },
                                             std::pair { glided.jitter, expected.jitter },
                                             std::pair { glided.effectiveSpreadLeft, expected.effectiveSpreadLeft },
                                             std::pair { glided.effectiveSkewRight, expected.effectiveSkewRight } })
                EXPECT_NEAR(got, want, 2e-7);
            EXPECT_EQ(glided.active, expected.active);
            EXPECT_EQ(glided.spreadScope, expected.spreadScope);
            EXPECT_EQ(glided.skewScope, expected.skewScope);
            for (size_t t = 0; t < glided.taps.size(); ++t)
            {
                SCOPED_TRACE(::testing::Message() << "tap " << t);
                EXPECT_NEAR(glided.taps[t].position, expected.taps[t].position, 3e-7);
                EXPECT_NEAR(glided.taps[t].level, expected.taps[t].level, 2e-7);
                EXPECT_NEAR(glided.taps[t].polarity, expected.taps[t].polarity, 2e-7);
                EXPECT_NEAR(std::remainder(glided.taps[t].phase - expected.taps[t].phase, 1.0f), 0.0f, 2e-7);
                EXPECT_EQ(glided.taps[t].muted, expected.taps[t].muted);
                EXPECT_EQ(glided.taps[t].movementShape, expected.taps[t].movementShape);
                EXPECT_EQ(glided.taps[t].side, expected.taps[t].side);
            }
            if (closedForm)
                EXPECT_EQ(glide.isAtRest(to), reference.isAtRest(to));
        }
}

// Point after point as the engine glides (each segment at once where the
// closed form holds, else step by step), with segments of the lengths MIDI
// events cut, the globals moving at every point and the taps holding still
// for long stretches, jumping, turning back to a target they held before,
// and a mute changing at a point: against the steps one by one at every
// point, every glided value within rounding, the switches exact.
TEST(TapMapGlide, PointAfterPointFollowsTheStepsOneByOne)
{
    const int lengths[] { 16, 5, 1, 10, 16, 2, 15, 16, 16 };
    for (const float g : { 0.05f, 0.0014872f })
    {
        SCOPED_TRACE(::testing::Message() << "g " << g);
        const auto targetAt = [](int point) {
            CustomTapSnapshot m = defaultCustomTapMap();
            m.active = true;
            m.spread = static_cast<float>(0.4 * std::sin(0.05 * point));
            m.skew = static_cast<float>(0.3 * std::cos(0.031 * point));
            if (point >= 300)
                m.taps[3].position = 1.6f;
            if (point >= 500)
                m.taps[7].phase = 0.3f;
            if (point == 700)
                m.taps[5].level = 0.2f; // for one point only
            if (point >= 900 && point < 1200)
                m.taps[2].muted = true;
            updateCustomTapEffectiveValues(m);
            return m;
        };
        // The sample k of n on the way from a to b (in double, the phase the
        // short way round), the last sample b itself.
        const auto between = [](const CustomTapSnapshot& a, const CustomTapSnapshot& b, int k, int n) {
            if (k == n)
                return b;
            const auto lerp = [k, n](float x, float y) { return static_cast<float>(x + (static_cast<double>(y) - x) * k / n); };
            CustomTapSnapshot m = a;
            m.spread = lerp(a.spread, b.spread);
            m.skew = lerp(a.skew, b.skew);
            for (size_t t = 0; t < m.taps.size(); ++t)
            {
                m.taps[t].position = lerp(a.taps[t].position, b.taps[t].position);
                m.taps[t].level = lerp(a.taps[t].level, b.taps[t].level);
                double turn = static_cast<double>(b.taps[t].phase) - a.taps[t].phase;
                turn -= std::floor(turn + 0.5);
                const double phase = a.taps[t].phase + turn * k / n;
                m.taps[t].phase = static_cast<float>(phase - std::floor(phase));
            }
            updateCustomTapEffectiveValues(m);
            return m;
        };

        CustomTapSnapshot previous = targetAt(0), glided;
        TapMapGlide glide;
        EveryFieldGlide reference;
        glide.restart(glided, previous);
        reference.restart(previous);
        for (int point = 1; point < 1500; ++point)
        {
            const int n = lengths[point % std::size(lengths)];
            const CustomTapSnapshot target = targetAt(point);
            for (int k = 1; k <= n; ++k)
                reference.advance(between(previous, target, k, n), g);
            if (! glide.glideToPoint(glided, previous, target, TapMapGlide::Steps::of(g, n)))
                for (int k = 1; k <= n; ++k)
                    glide.advance(glided, between(previous, target, k, n), g);
            previous = target;

            const auto& want = reference.map;
            ASSERT_NEAR(glided.spread, want.spread, 5e-7) << "point " << point;
            ASSERT_NEAR(glided.skew, want.skew, 5e-7) << "point " << point;
            ASSERT_NEAR(glided.effectiveSkewLeft, want.effectiveSkewLeft, 5e-7) << "point " << point;
            for (size_t t = 0; t < glided.taps.size(); ++t)
            {
                const auto &got = glided.taps[t], &expected = want.taps[t];
                ASSERT_NEAR(got.position, expected.position, 5e-7) << "point " << point << " tap " << t;
                ASSERT_NEAR(got.level, expected.level, 5e-7) << "point " << point << " tap " << t;
                ASSERT_NEAR(std::remainder(got.phase - expected.phase, 1.0f), 0.0f, 5e-7) << "point " << point << " tap " << t;
                ASSERT_EQ(got.muted, expected.muted) << "point " << point << " tap " << t;
            }
            ASSERT_EQ(glide.isAtRest(target), reference.isAtRest(target)) << "point " << point;
        }
    }
}
