/*
 * Compares the offsets the engine lists for a target kind with those of a second, simpler reader.
 * Lanes go through putHostileLane into the processor's runtime lanes, and LaneByLaneWalk and the
 * engine read that same storage. A test publishes first, then takes the engine's block and the
 * walk's block with no publication between them, then stores a clock and asks both for offsets.
 * Search positions carry over from sample to sample, so both must be asked for the same phases in
 * the same order.
 */
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using Access = JorvQNTStateTestAccess;

// The block's lane lists against a plain lane-by-lane walk: every playing lane
// of the block looked at in index order, its phase taken from the raw runtime
// fields and its offset found by the cursor search, sample after sample. The
// two must agree bit for bit on hostile lanes, beats and clocks.

namespace
{
using jorv::qnt::test::bitsOf;
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;

constexpr float subnormal = std::numeric_limits<float>::denorm_min();

// Reference reader: takeBlock copies what is fixed at a block's start, and ofKind derives phase
// and offset from it. Points, count, generation and the active flag are read live from the runtime
// lanes, so a publication after takeBlock shows at the next evaluation.
class LaneByLaneWalk
{
public:
    // Holds a reference, so the processor must outlive the walk, and one walk can follow several
    // publications with a new takeBlock after each.
    explicit LaneByLaneWalk(const std::array<MotionRuntimeLane, numMotionLanes>& lanesOfProcessor) : runtimes(lanesOfProcessor) {}

    // What a block takes at its start.
    void takeBlock()
    {
        lanes.clear();
        for (int index = 0; index < numMotionLanes; ++index)
        {
            const auto& runtime = runtimes[(size_t) index];
            if (! runtime.active.load())
                continue;
            Lane lane;
            lane.index = index;
            lane.generation = runtime.generation.load();
            lane.kind = runtime.targetKind.load();
            lane.primary = runtime.targetPrimary.load();
            lane.secondary = runtime.targetSecondary.load();
            lane.syncRecorded = runtime.syncRecorded.load();
            lane.loopBeats = runtime.loopBeats.load();
            lane.syncOffsetBeats = runtime.syncOffsetBeats.load();
            const float seconds = runtime.loopSeconds.load();
            // A length that is not finite or is below 0.02 s counts as 0.02 s, about 50 loops per
            // second. The isfinite test is needed because max alone would hand back a NaN or
            // positive infinity.
            lane.inverseLoopSeconds = 1.0 / (double) (std::isfinite(seconds) ? std::max(seconds, 0.02f) : 0.02f);
            lane.inverseLoopBeats = lane.loopBeats > 0.000001f ? 1.0 / (double) lane.loopBeats : 0.0;
            if (jorv::qnt::isMotionTargetValid({ lane.kind, lane.primary, lane.secondary }))
                lanes.push_back(lane);
        }
    }

    // Offsets come out in lane index order because takeBlock fills the list that way. The call
    // also moves the cursors of the lanes it evaluates, so an extra or skipped call can change a
    // later answer.
    std::vector<MotionLaneOffset> ofKind(double beat, double clock, int kind)
    {
        std::vector<MotionLaneOffset> offsets;
        for (const auto& lane : lanes)
            if (lane.kind == kind)
                offsets.push_back({ lane.primary, lane.secondary, evaluate(lane, phaseOf(lane, beat, clock)) });
        return offsets;
    }

private:
    struct Lane
    {
        int index = 0, kind = 0, primary = -1, secondary = -1;
        std::uint32_t generation = 0;
        bool syncRecorded = false;
        float loopBeats = 0.0f, syncOffsetBeats = 0.0f;
        double inverseLoopSeconds = 0.0, inverseLoopBeats = 0.0;
    };

    // The fraction is computed in double and can round up as a float: 0.99999999 becomes 1.0f and
    // is held at maxMotionPhase. A NaN, such as infinity minus its floor, becomes 0.
    static float clampedPhase(double phase)
    {
        const auto p = (float) phase;
        return std::isfinite(p) ? std::clamp(p, 0.0f, maxMotionPhase) : 0.0f;
    }

    // Flooring instead of truncating keeps positions before zero inside the loop: -0.75 minus -1
    // is 0.25.
    static float wrappedPhase(double loops) { return clampedPhase(loops - std::floor(loops)); }

    static float phaseOf(const Lane& lane, double beat, double clock)
    {
        // A synced lane without a finite beat or a usable beat length falls through to the clock.
        // A NaN beat is how the tests say there is no host position.
        if (std::isfinite(beat) && lane.syncRecorded && std::isfinite(lane.loopBeats) && lane.loopBeats > 0.000001f)
        {
            // When the difference is not finite the phase is 0, not the clock's: a lane with an
            // infinite offset sits at the loop start on any finite beat.
            const double difference = beat - (double) lane.syncOffsetBeats;
            return std::isfinite(difference) ? wrappedPhase(difference * lane.inverseLoopBeats) : 0.0f;
        }
        return wrappedPhase(clock * lane.inverseLoopSeconds);
    }

    float evaluate(const Lane& lane, float phase)
    {
        const auto& runtime = runtimes[(size_t) lane.index];
        // A lane published after takeBlock carries another generation and yields 0 but keeps its
        // place in the list, so the number of offsets stays as it was at the block's start.
        if (runtime.generation.load() != lane.generation || ! runtime.active.load() || runtime.count.load() <= 0)
            return 0.0f;
        const int m = std::min(runtime.count.load(), MotionRuntimeLane::maxPoints);
        const auto phaseAt = [&runtime](int k) { return runtime.phases[(size_t) k].load(); };
        const auto valueAt = [&runtime](int k) { return runtime.values[(size_t) k].load(); };
        float result = valueAt(0);
        if (m > 1)
        {
            auto& cursor = cursors[(size_t) lane.index];
            if (seen[(size_t) lane.index] != lane.generation)
            {
                cursor = 0;
                seen[(size_t) lane.index] = lane.generation;
            }
            const float x = std::isfinite(phase) ? std::clamp(phase, 0.0f, maxMotionPhase) : 0.0f;
            int i = std::clamp(cursor, 0, m - 1);
            // The cursor is a starting guess: a phase behind it restarts the search at the first
            // point, a phase ahead walks on from it. A NaN point phase makes the comparison false,
            // and the cursor stays put.
            if (phaseAt(i) > x)
                i = 0;
            // Strictly greater, so a phase landing on a point stays in the segment ending there.
            // With points at 0, 0.5, 0.5 and 0.5, phase 0.5 reached from 0.4 stops at index 0;
            // reached from 0.6 the cursor is still at index 3. This is why both readers need the
            // same history.
            while (i + 1 < m && x > phaseAt(i + 1))
                ++i;
            cursor = i;
            const float first = phaseAt(0), last = phaseAt(m - 1);
            float a = phaseAt(i), va = valueAt(i), b = 0.0f, vb = 0.0f;
            // Before the first point the segment starts at the last point one loop earlier. Points
            // 0.25 (10) and 0.75 (-10) at phase 0 give a = -0.25, b = 0.25, t = 0.5 and a result
            // of 0.
            if (x < first)
            {
                a = last - 1.0f;
                va = valueAt(m - 1);
                b = first;
                vb = valueAt(0);
            }
            else if (i == m - 1)
            {
                // After the last point the segment runs to the first point one loop later. The
                // same points at 0.9 give b = 1.25, t = 0.3 and -10 + 20 * 0.3 = -4.
                b = first + 1.0f;
                vb = valueAt(0);
            }
            else
            {
                b = phaseAt(i + 1);
                vb = valueAt(i + 1);
            }
            // Points that share a phase or run backwards make b - a zero or negative; for finite
            // phases the floor and the clamp still keep t between 0 and 1.
            const float t = std::clamp((x - a) / std::max(b - a, 0.000001f), 0.0f, 1.0f);
            result = va + (vb - va) * t;
        }
        // Values of 3.0e38 and -3.0e38 differ by more than a float holds, so the rise is infinite
        // and the offset becomes 0. NaN and infinite point values end here as well.
        return std::isfinite(result) ? result : 0.0f;
    }

    const std::array<MotionRuntimeLane, numMotionLanes>& runtimes;
    std::vector<Lane> lanes;
    // Indexed by lane index, not by position in lanes, which shifts when lanes start or stop
    // playing. takeBlock leaves it alone; a changed generation restarts a cursor.
    std::array<int, numMotionLanes> cursors {};
    std::array<std::uint32_t, numMotionLanes> seen {};
};

struct HostileLane
{
    const char* parameterId;
    std::vector<std::pair<float, float>> points; // phase, value (written to the runtime lane as they are)
    float loopSeconds;
    bool synced;
    float loopBeats;
    float syncOffsetBeats;
};

// Publishes the lane, then writes its points and loop straight into the
// runtime lane so that values no publication would make reach the reader too.
void putHostileLane(JorvQNTAudioProcessor& processor, int index, const HostileLane& hostile)
{
    auto edit = Access::motionEditLanes(processor)[(size_t) index];
    edit = {};
    edit.parameterId = hostile.parameterId;
    edit.target = jorv::qnt::motionTargetForParameterId(hostile.parameterId);
    edit.loopSeconds = 1.0f;
    edit.hasMotion = true;
    // Placeholder points, for instance three at 0, 1/3 and 2/3. The runtime count is not stored by
    // hand below, so it has to come from publishing as many points as the hostile lane has.
    for (size_t k = 0; k < hostile.points.size(); ++k)
        edit.points.push_back({ (float) k / (float) hostile.points.size(), 0.0f, 0.0f });
    processor.getMotionRecorder().setMotionLane(index, edit);

    // These stores must follow the publication, which fills the same fields, and precede the
    // taking of a block, which copies the loop lengths and sync fields.
    auto& runtime = Access::motionRuntimeLanes(processor)[(size_t) index];
    for (size_t k = 0; k < hostile.points.size(); ++k)
    {
        runtime.phases[k].store(hostile.points[k].first);
        runtime.values[k].store(hostile.points[k].second);
    }
    runtime.loopSeconds.store(hostile.loopSeconds);
    runtime.syncRecorded.store(hostile.synced);
    runtime.loopBeats.store(hostile.loopBeats);
    runtime.syncOffsetBeats.store(hostile.syncOffsetBeats);
}

// Evenly spaced phases with values jumping about between -50 and 50.5: k = 0, 1, 2, 3 give -49.5,
// -13, 24 and -39.5. A search that is off by one segment therefore changes the result.
std::vector<std::pair<float, float>> manyPoints(int count)
{
    std::vector<std::pair<float, float>> points;
    for (int k = 0; k < count; ++k)
        points.push_back({ (float) k / (float) count, (float) ((k * 37) % 101) - 50.0f + (k % 3 == 0 ? 0.5f : 0.0f) });
    return points;
}
} // namespace

TEST(MotionLaneLists, GiveTheSameBitsAsALaneByLaneWalk)
{
    JorvQNTAudioProcessor processor;
    // The lowpass lane's 0.0000005 beats fall under the threshold, so though synced it runs on the
    // clock. Loop lengths of NaN, 0, -1 and infinity count as 0.02 s. Two delay and two delayLeft
    // lanes put a repeated target into one list.
    const std::vector<HostileLane> hostiles {
        { "delay", { { 0.25f, 10.0f }, { 0.75f, -10.0f } }, 2.0f, false, 0.0f, 0.0f },
        { "delay", { { 0.0f, -0.0f }, { 0.5f, -0.0f }, { 0.5f, 0.0f }, { 0.5f, 3.0f }, { 0.999999f, -0.0f } }, 0.7f, true, 4.0f, 1.0f },
        { "mix", { { 0.5f, subnormal }, { 0.6f, -subnormal }, { 0.6f, notANumber }, { 0.9f, infinity } }, notANumber, true, notANumber, 0.0f },
        { "lowpass", manyPoints(2048), 60.0f, true, 0.0000005f, -3.0f },
        { "highpass", { { 0.1f, 127.0f }, { 0.1f, -127.0f } }, 0.0f, true, 1024.0f, infinity },
        { "outputGain", { { 0.4f, 7.5f } }, -1.0f, false, 0.0f, 0.0f },
        { "lfo2Depth", { { 0.0f, -127.0f }, { 0.3f, 127.0f }, { notANumber, 4.0f }, { 0.2f, 1.0f } }, 0.02f, true, 0.001f, 0.5f },
        { "lfo6Phase", manyPoints(64), 3.3f, true, 2.5f, -0.0f },
        { "morphX", { { 0.5f, 0.5f }, { 0.25f, -0.5f } }, 1.0e-30f, false, 0.0f, 0.0f },
        { "envAmount3", { { 0.0f, 1.0f }, { 1.5f, 2.0f }, { -1.0f, 3.0f } }, 1.5f, true, 3.0f, 1.0e30f },
        { "customTapSpread", { { 0.2f, 0.5f }, { 0.7f, -0.25f } }, infinity, true, subnormal, 0.0f },
        { "customTapSkewRight", manyPoints(5), 0.9f, false, 0.0f, 0.0f },
        { "delayLeft", { { 0.0f, 4.0f }, { 0.5f, -4.0f } }, 0.5f, false, 0.0f, 0.0f },
        { "delayLeft", { { 0.3f, 1.5f } }, 4.6f, true, 8.0f, 2.0f },
        { "laneRight", manyPoints(300), 1.9f, true, 0.5f, 0.25f },
        { "feedbackRight", { { 0.5f, -0.0f }, { 0.5f, -0.0f } }, 0.03f, false, 0.0f, 0.0f },
        { "lfo1Page", { { 0.5f, 9.0f } }, 1.0f, false, 0.0f, 0.0f }, // no motion target: never plays
    };
    for (size_t lane = 0; lane < hostiles.size(); ++lane)
        putHostileLane(processor, (int) lane, hostiles[lane]);

    // Beats and clocks walking forward in small steps with wraps, then hostile ones.
    std::vector<std::pair<double, double>> steps;
    // The beat climbs by 0.0371 from -2 and drops out for the last 50 of each 200 steps, so synced
    // lanes swap between beats and clock while the clock runs on.
    for (int n = 0; n < 600; ++n)
        steps.push_back({ n % 200 < 150 ? -2.0 + 0.0371 * n : std::numeric_limits<double>::quiet_NaN(), 0.00731 * n });
    const double hostileNumbers[] { 0.0, -0.0, 0.5, -0.5, 1.0, 4.0, 1.0e-310, -1.0e-310, 1.0e15, -1.0e15, 1.0e300, -1.0e300,
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(), 0.999999, 2047.5, 0.125 };
    for (const double beat : hostileNumbers)
        for (const double clock : hostileNumbers)
            steps.push_back({ beat, clock });

    LaneByLaneWalk walk(Access::motionRuntimeLanes(processor));
    auto block = Access::modulationBlock(processor);
    walk.takeBlock();
    ASSERT_TRUE(block.motionPlaybackActive);

    MotionLaneOffsets offsets;
    for (size_t s = 0; s < steps.size(); ++s)
    {
        const auto [beat, clock] = steps[s];
        // The engine reads the clock from this atomic, the walk gets it as an argument; both must
        // be the same number.
        processor.getAudioEngine().motionClockSeconds.store(clock);
        for (int kind = -1; kind <= 8; ++kind)
        {
            const int n = processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, beat, kind, offsets);
            const auto expected = walk.ofKind(beat, clock, kind);
            ASSERT_EQ(n, (int) expected.size()) << "kind " << kind << " step " << s;
            for (int k = 0; k < n; ++k)
            {
                EXPECT_EQ(offsets[(size_t) k].primary, expected[(size_t) k].primary) << "kind " << kind << " step " << s;
                EXPECT_EQ(offsets[(size_t) k].secondary, expected[(size_t) k].secondary) << "kind " << kind << " step " << s;
                // Bits instead of values: a float comparison takes -0.0 and 0.0 as equal and would
                // pass a lost sign.
                EXPECT_EQ(bitsOf(offsets[(size_t) k].offset), bitsOf(expected[(size_t) k].offset))
                    << "kind " << kind << " lane " << k << " step " << s << ": " << offsets[(size_t) k].offset << " vs " << expected[(size_t) k].offset;
            }
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// Playback between samples keeps what it found last; it must give the walk's
// bits still when lanes are published again with other points between blocks,
// when the cursor is moved by an evaluation of its own, and when the phase
// stands still, creeps, jumps back or lands on points shared by several.
TEST(MotionLaneLists, GiveTheWalksBitsAcrossRepublicationsAndCursorMoves)
{
    JorvQNTAudioProcessor processor;
    // The scale rewrites the points and, for mix, the loop length: 1 and 0.5 give 0.5 s and 0.25
    // s, while -1 and -0.0 give lengths that count as 0.02 s.
    const auto lanesOf = [](float scale) {
        return std::vector<HostileLane> {
            { "delay", { { 0.25f, 10.0f * scale }, { 0.75f, -10.0f * scale } }, 1.0f, false, 0.0f, 0.0f },
            { "depth", { { 0.0f, -0.0f }, { 0.5f, 0.5f * scale }, { 0.5f, -0.5f }, { 0.5f, 3.0f * scale }, { 0.999999f, -0.0f } }, 1.0f, false, 0.0f, 0.0f },
            { "mix", manyPoints(64), 0.5f * scale, false, 0.0f, 0.0f },
            { "delayLeft", { { 0.2f, subnormal * scale }, { 0.2f, 1.0f }, { 0.6f, 3.0e38f * scale }, { 0.9f, -3.0e38f } }, 1.0f, false, 0.0f, 0.0f },
            { "laneRight", { { 0.3f, 4.0f * scale }, { 0.1f, -2.0f }, { notANumber, 1.0f }, { 0.7f, 0.5f } }, 1.0f, false, 0.0f, 0.0f },
            { "customTapSkew", { { 0.5f, 0.25f * scale } }, 1.0f, false, 0.0f, 0.0f },
            { "envAttack", { { 0.1f, 1.0f }, { 0.4f, 2.0f * scale } }, 2.0f, true, 1.0f, 0.25f },
        };
    };

    // Clocks that stand, creep forward by less than a sample, cross points,
    // wrap, jump back and land exactly on the shared points.
    std::vector<double> clocks;
    // In a one-second loop the clock's fraction is the phase. It creeps for 80 steps, then stands
    // for 20 on 0.5, where depth has three points.
    for (int n = 0; n < 400; ++n)
        clocks.push_back(n % 100 < 80 ? 0.0023 * n : 0.5);
    for (const double clock : { 0.5, 0.5, 0.2, 0.25, 0.25, 0.75, 0.0, -0.0, 0.999999, 1.0, 0.1, 0.30000001, 0.7, 0.6, 0.2 })
        clocks.push_back(clock);

    LaneByLaneWalk walk(Access::motionRuntimeLanes(processor));
    MotionLaneOffsets offsets;
    for (const float scale : { 1.0f, -1.0f, 0.5f, -0.0f })
    {
        const auto hostiles = lanesOf(scale);
        for (size_t lane = 0; lane < hostiles.size(); ++lane)
            putHostileLane(processor, (int) lane, hostiles[lane]);
        // Taken anew after the lanes are published; the block of the scale before would hold old
        // generations and give 0.
        auto block = Access::modulationBlock(processor);
        walk.takeBlock();
        ASSERT_TRUE(block.motionPlaybackActive);

        for (size_t s = 0; s < clocks.size(); ++s)
        {
            // envAttack is the one synced lane here. At step 1 the beat 0.01 less its offset 0.25
            // is -0.24, which is phase 0.76.
            const double beat = s % 3 == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.01 * (double) s;
            processor.getAudioEngine().motionClockSeconds.store(clocks[s]);
            for (const int kind : { 1, 4, 5, 6 })
            {
                const int n = processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, beat, kind, offsets);
                const auto expected = walk.ofKind(beat, clocks[s], kind);
                ASSERT_EQ(n, (int) expected.size()) << "kind " << kind << " step " << s;
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(bitsOf(offsets[(size_t) k].offset), bitsOf(expected[(size_t) k].offset))
                        << "scale " << scale << " kind " << kind << " lane " << k << " step " << s;
            }

            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(MotionLaneLists, ListEachPlayingLaneUnderItsKindInLaneOrder)
{
    JorvQNTAudioProcessor processor;
    const char* ids[] { "mix", "delayLeft", "depth", "customTapSkew", "lfo1Page", "mix", "laneRight", "envThreshold" };
    // Lane n holds the single value n + 1, so an offset tells its lane: 1, 3 and 6 come from lanes
    // 0, 2 and 5.
    for (size_t lane = 0; lane < std::size(ids); ++lane)
        Access::putMotionLane(processor, (int) lane, ids[lane], { { 0.0f, (float) lane + 1.0f } });

    const auto block = Access::modulationBlock(processor);
    MotionLaneOffsets offsets;
    ASSERT_EQ(processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, 0.0, 1, offsets), 3);
    EXPECT_EQ(offsets[0].primary, 3);
    EXPECT_FLOAT_EQ(offsets[0].offset, 1.0f);
    EXPECT_EQ(offsets[1].primary, 1);
    EXPECT_FLOAT_EQ(offsets[1].offset, 3.0f);
    EXPECT_EQ(offsets[2].primary, 3) << "both mix lanes";
    EXPECT_FLOAT_EQ(offsets[2].offset, 6.0f);
    ASSERT_EQ(processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, 0.0, 6, offsets), 2);
    EXPECT_EQ(offsets[1].primary, 4);
    EXPECT_EQ(offsets[1].secondary, 1);
    EXPECT_EQ(processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, 0.0, 4, offsets), 1);
    EXPECT_EQ(processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, 0.0, 2, offsets), 0) << "lfo1Page is no target";
}

// A lane reuses the segment it found last while the phase stays within it.
// Phases one bit either side of each point, of the loop's ends and of the
// wrap must give what a fresh search gives, bit for bit. A loop of one second
// makes the phase the clock's own fraction.
TEST(MotionLaneLists, ReuseTheLastSegmentOnlyWhereAFreshSearchAgrees)
{
    JorvQNTAudioProcessor processor;
    // delayLeft overflows in both of its segments, the wrapping one included, so it gives 0 at any
    // phase; envHold has one point and gives 4 throughout.
    const std::vector<HostileLane> lanes {
        { "delay", { { 0.25f, 10.0f }, { 0.5f, -3.0f }, { 0.75f, 7.0f } }, 1.0f, false, 0.0f, 0.0f },
        { "depth", { { 0.0f, 1.0f }, { 0.5f, 1.0f + 1.0f / 1024.0f }, { 0.5f, 5.0f }, { 0.999999f, -2.0f } }, 1.0f, false, 0.0f, 0.0f },
        { "delayLeft", { { 0.3f, 3.0e38f }, { 0.6f, -3.0e38f } }, 1.0f, false, 0.0f, 0.0f },
        { "envHold", { { 0.25f, 4.0f } }, 1.0f, false, 0.0f, 0.0f },
    };
    for (size_t lane = 0; lane < lanes.size(); ++lane)
        putHostileLane(processor, (int) lane, lanes[lane]);

    // The phase is narrowed to float before the search, so neighbours are needed in both widths:
    // one double below 1.25 still gives the float phase 0.25, while belowF(0.25f) moves to the
    // next float down.
    const auto below = [](double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); };
    const auto above = [](double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); };
    const auto belowF = [](float x) { return (double) std::nextafter(x, -1.0f); };
    const auto aboveF = [](float x) { return (double) std::nextafter(x, 2.0f); };

    // Each row: a clock reached from the row before it, so that the reuse of
    // the last segment and loop is what is tried.
    const double clocks[] {
        // 4503599627370496.5 has no double of its own and becomes a whole number, so its phase is
        // 0, as for 1.0e300. below(0.0) has a fraction that rounds to 1 and is clamped.
        0.1, 0.25, belowF(0.25f), aboveF(0.25f), 0.3, belowF(0.5f), 0.5, aboveF(0.5f), belowF(0.5f), 0.6, belowF(0.75f), 0.75,
        aboveF(0.75f), 0.9, belowF(0.999999f), 0.999999, aboveF(0.999999f), below(1.0), 1.0, above(1.0), 1.25, below(1.25), above(1.25),
        below(2.0), 2.0, above(2.0), 2.0 + 0.3, 2.0 + 0.6, above(2.6), below(2.6), 1.75, below(1.0), 0.0, -0.0, above(0.0), below(0.0),
        -0.75, below(-1.0), -1.0, above(-1.0), 3.0e9 + 0.5, 3.0e9 + 0.25, above(3.0e9), 4503599627370496.5, 1.0e300, 0.25,
    };

    LaneByLaneWalk walk(Access::motionRuntimeLanes(processor));
    auto block = Access::modulationBlock(processor);
    walk.takeBlock();
    ASSERT_TRUE(block.motionPlaybackActive);

    MotionLaneOffsets offsets;
    const double beat = std::numeric_limits<double>::quiet_NaN();
    for (size_t s = 0; s < std::size(clocks); ++s)
    {
        processor.getAudioEngine().motionClockSeconds.store(clocks[s]);
        for (const int kind : { 1, 4, 6 })
        {
            const int n = processor.getAudioEngine().motionLaneOffsetsOfKind(block.motionLanes, beat, kind, offsets);
            const auto expected = walk.ofKind(beat, clocks[s], kind);
            ASSERT_EQ(n, (int) expected.size()) << "kind " << kind << " clock " << clocks[s];
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(bitsOf(offsets[(size_t) k].offset), bitsOf(expected[(size_t) k].offset))
                    << "kind " << kind << " lane " << k << " row " << s << " clock " << clocks[s] << ": " << offsets[(size_t) k].offset
                    << " vs " << expected[(size_t) k].offset;
        }
    }
}
