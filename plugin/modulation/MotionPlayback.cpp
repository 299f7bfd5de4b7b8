#include "plugin/engine/AudioEngine.h"

#include <cmath>
#include <limits>

using namespace jorv::qnt;

// Motion lanes as the audio thread plays them: the loop phase, the evaluation
// of a runtime lane at a phase, the block's list of playing lanes, and the
// offsets of the core and tap-map lanes.

namespace
{
constexpr float minimumSegment = 0.000001f;
// Core indexes of the two filter windows' edges.
constexpr size_t coreLowpass = 6, coreHighpass = 7, coreInputFilter = 8, coreInputHighpass = 10;

float clampedPhase(double phase) noexcept
{
    const auto p = static_cast<float>(phase);
    return std::isfinite(p) ? std::clamp(p, 0.0f, maxMotionPhase) : 0.0f;
}

// The fraction of x within whole loops, in [0, 1): what fmod(x, 1) gives,
// plus 1 when negative.
double wrapped(double x) noexcept
{
    return x - std::floor(x);
}

bool playsByBeats(bool syncRecorded, float loopBeats, double beatPosition) noexcept
{
    return std::isfinite(beatPosition) && syncRecorded && std::isfinite(loopBeats) && loopBeats > 0.000001f;
}

double inverseSeconds(float loopSeconds) noexcept
{
    const float length = std::isfinite(loopSeconds) ? std::max(loopSeconds, minimumMotionLoopSeconds) : minimumMotionLoopSeconds;
    return 1.0 / static_cast<double>(length);
}

// The loop phase of a lane: by host beats when it was recorded synced and the
// host gives a position, else by the motion clock.
float loopPhaseOf(bool syncRecorded, float loopBeats, float syncOffsetBeats, double inverseLoopSeconds, double beatPosition,
                  double clockSeconds) noexcept
{
    if (playsByBeats(syncRecorded, loopBeats, beatPosition))
    {
        const double difference = beatPosition - static_cast<double>(syncOffsetBeats);
        if (! std::isfinite(difference))
            return 0.0f;
        return clampedPhase(wrapped(difference / static_cast<double>(loopBeats)));
    }
    return clampedPhase(wrapped(clockSeconds * inverseLoopSeconds));
}
} // namespace

float AudioEngine::motionLoopPhase(int lane, double beatPosition) const noexcept
{
    const auto& runtime = (*motionRuntimeLanes)[(size_t) std::clamp(lane, 0, numMotionLanes - 1)];
    return loopPhaseOf(runtime.syncRecorded.load(std::memory_order_relaxed), runtime.loopBeats.load(std::memory_order_relaxed),
                       runtime.syncOffsetBeats.load(std::memory_order_relaxed),
                       inverseSeconds(runtime.loopSeconds.load(std::memory_order_relaxed)), beatPosition,
                       motionClockSeconds.load(std::memory_order_relaxed));
}

namespace
{
// A lane's cursor restarts at point 0 when the lane was published since it last moved.
void restartCursorOfNewGeneration(std::atomic<int>& cursor, std::atomic<std::uint32_t>& seen, std::uint32_t generation) noexcept
{
    if (seen.load(std::memory_order_relaxed) != generation)
    {
        cursor.store(0, std::memory_order_relaxed);
        seen.store(generation, std::memory_order_relaxed);
    }
}

// The segment of a runtime lane holding m > 1 points at a phase x (finite,
// 0..maxMotionPhase): it is searched from the lane's cursor, which restarts at
// point 0 when the phase went back. The caller checks the lane's generation
// around this read.
MotionSegment findSegment(const MotionRuntimeLane& runtime, std::atomic<int>& cursor, int m, float x) noexcept
{
    const auto phaseAt = [&runtime](int k) { return runtime.phases[(size_t) k].load(std::memory_order_relaxed); };
    const auto valueAt = [&runtime](int k) { return runtime.values[(size_t) k].load(std::memory_order_relaxed); };

    int i = std::clamp(cursor.load(std::memory_order_relaxed), 0, m - 1);
    if (phaseAt(i) > x)
        i = 0;
    while (i + 1 < m && x > phaseAt(i + 1))
        ++i;
    cursor.store(i, std::memory_order_relaxed);

    const float low = phaseAt(i);
    const float high = i + 1 < m ? phaseAt(i + 1) : std::numeric_limits<float>::infinity();
    const float first = phaseAt(0);
    const bool beforeFirst = x < first;

    // A phase y gives this segment again when the search from i stays at i
    // (not low > y, not y > high) on the same side of the first point (y <
    // first as x is). A NaN bound holds any phase; a segment before the first
    // point is not kept (with ascending points none of it is ever found
    // again from i). Only phases the clamp leaves as they are count.
    MotionSegment segment;
    segment.index = i;
    if (beforeFirst)
    {
        segment.from = std::numeric_limits<float>::infinity();
        segment.to = -std::numeric_limits<float>::infinity();
    }
    else
    {
        constexpr float none = -std::numeric_limits<float>::infinity();
        segment.from = std::max({ std::isnan(low) ? none : low, std::isnan(first) ? none : first, 0.0f });
        segment.to = std::isnan(high) ? maxMotionPhase : std::min(high, maxMotionPhase);
    }

    // The loop wraps from the last point back to the first.
    const float last = phaseAt(m - 1);
    float startPhase, startValue, endPhase, endValue;
    if (beforeFirst)
    {
        startPhase = last - 1.0f;
        startValue = valueAt(m - 1);
        endPhase = first;
        endValue = valueAt(0);
    }
    else if (i == m - 1)
    {
        startPhase = last;
        startValue = valueAt(m - 1);
        endPhase = first + 1.0f;
        endValue = valueAt(0);
    }
    else
    {
        startPhase = phaseAt(i);
        startValue = valueAt(i);
        endPhase = phaseAt(i + 1);
        endValue = valueAt(i + 1);
    }
    segment.startPhase = startPhase;
    segment.length = std::max(endPhase - startPhase, minimumSegment);
    segment.startValue = startValue;
    segment.rise = endValue - startValue;

    // A reuse takes a phase of from..to without the clamp and the finite
    // check: t and the offset move monotonically with the phase, so when both
    // bounds give t within 0..1 and a finite offset, every phase between them
    // does. A segment where they do not holds no phase.
    const auto t = [&segment](float y) { return (y - segment.startPhase) / segment.length; };
    if (segment.from <= segment.to
        && ! (t(segment.from) >= 0.0f && t(segment.to) <= 1.0f && std::isfinite(segment.offsetWithin(segment.from))
              && std::isfinite(segment.offsetWithin(segment.to))))
    {
        segment.from = std::numeric_limits<float>::infinity();
        segment.to = -std::numeric_limits<float>::infinity();
    }
    return segment;
}

// A lane's position in loops at a sample: by beats when it plays by beats
// and the host gives a position, else by the motion clock; its phase is the
// fraction of it. A beat difference that is not finite gives phase 0.
inline double blockLaneLoops(const MotionBlockLane& lane, double beatPosition, double clockSeconds) noexcept
{
    if (lane.byBeats && std::isfinite(beatPosition))
    {
        const double difference = beatPosition - lane.syncOffsetBeats;
        return std::isfinite(difference) ? difference * lane.inverseLoopBeats : 0.0;
    }
    return clockSeconds * lane.inverseLoopSeconds;
}

// A lane's sample whose last segment does not hold the phase: a single
// point's value, or the cursor search, whose segment is kept for the next
// samples when it was read under a standing generation and `keep` says no
// lane was published since the block took the lanes (a publication still
// running may restart the cursor after the segment was found). Out of line,
// so that the segment's reuse, which nearly every sample takes, stays small
// where it is inlined.
[[gnu::noinline]] float searchBlockLane(const MotionRuntimeLane& runtime, std::atomic<int>& cursor, std::atomic<std::uint32_t>& seen,
                                        MotionSegment& last, int count, std::uint32_t generation, double loops, bool keep) noexcept
{
    const double wholeLoops = std::floor(loops);
    const float x = clampedPhase(loops - wholeLoops);
    float result;
    if (count > 1)
    {
        restartCursorOfNewGeneration(cursor, seen, generation);
        const auto segment = findSegment(runtime, cursor, count, x);
        result = segment.offsetAt(x);

        std::atomic_thread_fence(std::memory_order_acquire);
        if (runtime.generation.load(std::memory_order_relaxed) != generation)
            return 0.0f;
        if (! keep)
            return std::isfinite(result) ? result : 0.0f;
        last = segment;
        last.generation = generation;
        last.wholeLoops = wholeLoops;
    }
    else
    {
        result = runtime.values[0].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (runtime.generation.load(std::memory_order_relaxed) != generation)
            return 0.0f;
    }
    return std::isfinite(result) ? result : 0.0f;
}

// The offset at a lane's position `loops` from its last segment, when that
// segment was found under `generation` and holds the position: in the same
// whole loop (the fraction is then what the floor gives; a fraction of zero,
// which may be -0 here, is left to the search) at a phase it holds. No point
// is read.
inline bool offsetFromLastSegment(const MotionSegment& last, std::uint32_t generation, double loops, float& offset) noexcept
{
    const double fraction = loops - last.wholeLoops;
    if (last.generation != generation || ! (fraction > 0.0))
        return false;
    const float x = static_cast<float>(fraction);
    if (! (x >= last.from && x <= last.to))
        return false;
    offset = last.offsetWithin(x);
    return true;
}

// A lane the block took, at a position in loops, while lanes may have been
// published since the block took them. Its point count and loop are the ones
// the block read as long as its generation stands; a lane republished since
// gives 0, so its offset never lands on a target it no longer has. The lane's
// last segment is reused while the search would find it again (its cursor
// still stands on it: a publication restarts the cursor after its
// generation), and replaced only by one read under a standing generation
// (callgrind, "motion": 450M instructions of the run so, 477M with a search
// at every control point).
float playBlockLane(const MotionRuntimeLane& runtime, std::atomic<int>& cursor, std::atomic<std::uint32_t>& seen, MotionSegment& last,
                    const MotionBlockLane& lane, double loops, bool unpublished) noexcept
{
    const auto generation = runtime.generation.load(std::memory_order_acquire);
    if (generation != lane.generation || ! runtime.active.load(std::memory_order_acquire) || lane.count <= 0)
        return 0.0f;
    float offset;
    if (cursor.load(std::memory_order_relaxed) == last.index && offsetFromLastSegment(last, generation, loops, offset))
        return offset;
    return searchBlockLane(runtime, cursor, seen, last, lane.count, generation, loops, unpublished);
}
} // namespace

// Block start: which lanes play, with their targets, loops and point counts,
// listed by target kind. Playback runs while the recorder is not muted and at
// least one lane holds motion. Everything a lane's phase needs that does not
// change within the block is worked out here once.
void AudioEngine::collectMotionBlockLanes(BlockContext& block) noexcept
{
    auto& list = block.motionLanes;
    list.count = 0;
    list.kindMask = 0;
    list.kindStart.fill(0);
    list.publications = motionRecorder.lanePublications();
    block.motionPlaybackActive = motionRecorder.hasPlayingLanes();
    if (! block.motionPlaybackActive)
        return;

    std::array<MotionBlockLane, numMotionLanes> taken; // in lane order
    int count = 0;
    for (int lane = 0; lane < numMotionLanes; ++lane)
    {
        const auto& runtime = (*motionRuntimeLanes)[(size_t) lane];
        const auto generation = runtime.generation.load(std::memory_order_acquire);
        if ((generation & 1u) != 0 || ! runtime.active.load(std::memory_order_acquire))
            continue;

        MotionBlockLane entry;
        entry.lane = lane;
        entry.generation = generation;
        entry.kind = runtime.targetKind.load(std::memory_order_relaxed);
        entry.primary = runtime.targetPrimary.load(std::memory_order_relaxed);
        entry.secondary = runtime.targetSecondary.load(std::memory_order_relaxed);
        entry.count = std::min(runtime.count.load(std::memory_order_relaxed), MotionRuntimeLane::maxPoints);
        const float loopBeats = runtime.loopBeats.load(std::memory_order_relaxed);
        entry.byBeats = runtime.syncRecorded.load(std::memory_order_relaxed) && std::isfinite(loopBeats) && loopBeats > 0.000001f;
        entry.syncOffsetBeats = static_cast<double>(runtime.syncOffsetBeats.load(std::memory_order_relaxed));
        entry.inverseLoopSeconds = inverseSeconds(runtime.loopSeconds.load(std::memory_order_relaxed));
        entry.inverseLoopBeats = loopBeats > 0.000001f ? 1.0 / static_cast<double>(loopBeats) : 0.0;
        entry.segment = &motionPlaybackSegments[(size_t) lane];

        std::atomic_thread_fence(std::memory_order_acquire);
        if (runtime.generation.load(std::memory_order_relaxed) != generation)
            continue;
        if (! isMotionTargetValid({ entry.kind, entry.primary, entry.secondary }))
            continue;

        taken[(size_t) count++] = entry;
        list.kindMask |= 1u << entry.kind;
    }

    // Each kind's lanes together, in lane order.
    for (int k = 0; k < count; ++k)
        ++list.kindStart[(size_t) taken[(size_t) k].kind + 1];
    for (size_t kind = 1; kind < list.kindStart.size(); ++kind)
        list.kindStart[kind] = (std::uint8_t) (list.kindStart[kind] + list.kindStart[kind - 1]);
    std::array<std::uint8_t, maxMotionTargetKind + 1> next {};
    std::copy(list.kindStart.begin(), list.kindStart.end() - 1, next.begin());
    for (int k = 0; k < count; ++k)
        list.lanes[next[(size_t) taken[(size_t) k].kind]++] = taken[(size_t) k];
    list.count = count;
}

int AudioEngine::motionLaneOffsetsOfKind(const MotionBlockLanes& lanes, double beatPosition, int kind,
                                                   MotionLaneOffsets& offsets) noexcept
{
    if (! lanes.has(kind))
        return 0;

    // While no lane was published since the block took the lanes (and none
    // was being published then), every lane the block took keeps its
    // generation and active flag, and its cursor stands on the segment found
    // last under that generation (segments are kept only then): a lane whose
    // last segment holds its position plays without a look at its runtime
    // lane (callgrind, "motion": -5.1 % instructions with the segment's
    // reuse without clamp and floor).
    const bool unpublished = motionRecorder.lanePublications() == lanes.publications && lanes.publications % 2 == 0;
    const double clock = motionClockSeconds.load(std::memory_order_relaxed);
    int n = 0;
    const auto* const end = lanes.lanes.data() + lanes.kindStart[(size_t) kind + 1];
    for (const auto* it = lanes.lanes.data() + lanes.kindStart[(size_t) kind]; it != end; ++it)
    {
        const auto& lane = *it;
        const double loops = blockLaneLoops(lane, beatPosition, clock);
        float offset;
        if (! (unpublished && offsetFromLastSegment(*lane.segment, lane.generation, loops, offset)))
        {
            const auto index = (size_t) lane.lane;
            offset = playBlockLane((*motionRuntimeLanes)[index], motionPlaybackCursor[index], motionPlaybackSeenGeneration[index],
                                   *lane.segment, lane, loops, unpublished);
        }
        offsets[(size_t) n++] = { lane.primary, lane.secondary, offset };
    }
    return n;
}

// The merge's motion step for core values (kind 1) and the tap map's globals
// (kind 5), lanes in index order, each clamping at once.
void AudioEngine::applyMotionLanesToCoreAndTapMap(SampleFrame& frame, const BlockContext& block) noexcept
{
    const auto& list = block.motionLanes;
    if (! block.motionPlaybackActive || ! (list.has(1) || list.has(5)))
        return;

    constexpr int coreKind = 1, tapMapKind = 5;
    MotionLaneOffsets offsets;

    if (const int n = motionLaneOffsetsOfKind(list, frame.beatPosition, coreKind, offsets); n > 0)
    {
        for (int k = 0; k < n; ++k)
        {
            auto& value = frame.coreModulated[(size_t) offsets[(size_t) k].primary];
            value = std::clamp(value + offsets[(size_t) k].offset, 0.0f, 127.0f);
        }
        // A high-pass edge never rises above its low-pass edge.
        frame.coreModulated[coreHighpass] = std::min(frame.coreModulated[coreHighpass], frame.coreModulated[coreLowpass]);
        frame.coreModulated[coreInputHighpass] = std::min(frame.coreModulated[coreInputHighpass], frame.coreModulated[coreInputFilter]);
    }

    if (const int n = motionLaneOffsetsOfKind(list, frame.beatPosition, tapMapKind, offsets); n > 0)
    {
        if (! frame.workingTapMapTaken)
        {
            frame.workingTapMap = block.tapSnapshot;
            frame.workingTapMapTaken = true;
        }
        auto& map = frame.workingTapMap;
        float* const globals[] = { &map.spread, &map.skew, &map.spreadLeftOffset, &map.spreadRightOffset, &map.skewLeftOffset, &map.skewRightOffset };
        for (int k = 0; k < n; ++k)
        {
            float& field = *globals[offsets[(size_t) k].primary];
            const float sum = field + offsets[(size_t) k].offset;
            field = std::isfinite(sum) ? std::clamp(sum, -1.0f, 1.0f) : 0.0f;
        }
        map.active = true;
        jorv::qnt::updateCustomTapEffectiveValues(map);
    }
}

// After the engines: the clock moves on by `samples` samples while lanes play.
void AudioEngine::advanceMotionClock(const BlockContext& block, int samples) noexcept
{
    const double sampleRate = engine.sampleRate;
    if (! block.motionPlaybackActive || ! (sampleRate > 0.0) || samples <= 0)
        return;
    const double step = static_cast<double>(samples) / sampleRate;
    auto current = motionClockSeconds.load(std::memory_order_relaxed);
    while (! motionClockSeconds.compare_exchange_weak(current, current + step, std::memory_order_relaxed))
    {
    }
}
