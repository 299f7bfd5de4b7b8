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
    // again from i).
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
        segment.from = std::max(std::isnan(low) ? none : low, std::isnan(first) ? none : first);
        segment.to = std::isnan(high) ? std::numeric_limits<float>::infinity() : high;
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
    return segment;
}

// A lane's phase at a sample: by beats when it plays by beats and the host
// gives a position, else by the motion clock.
inline float blockLanePhase(const MotionBlockLane& lane, double beatPosition, double clockSeconds) noexcept
{
    if (lane.byBeats && std::isfinite(beatPosition))
    {
        const double difference = beatPosition - lane.syncOffsetBeats;
        if (! std::isfinite(difference))
            return 0.0f;
        return clampedPhase(wrapped(difference * lane.inverseLoopBeats));
    }
    return clampedPhase(wrapped(clockSeconds * lane.inverseLoopSeconds));
}

// A lane's sample whose last segment does not hold the phase: a single
// point's value, or the cursor search, whose segment is kept for the next
// samples when it was read under a standing generation. Out of line, so
// that the segment's reuse, which nearly every sample takes, stays small
// where it is inlined.
[[gnu::noinline]] float searchBlockLane(const MotionRuntimeLane& runtime, std::atomic<int>& cursor, std::atomic<std::uint32_t>& seen,
                                        MotionSegment& last, int count, std::uint32_t generation, float x) noexcept
{
    float result;
    if (count > 1)
    {
        restartCursorOfNewGeneration(cursor, seen, generation);
        const auto segment = findSegment(runtime, cursor, count, x);
        result = segment.offsetAt(x);

        std::atomic_thread_fence(std::memory_order_acquire);
        if (runtime.generation.load(std::memory_order_relaxed) != generation)
            return 0.0f;
        last = segment;
        last.generation = generation;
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

// A lane the block took, at a sample. Its point count and loop are the ones
// the block read as long as its generation stands; a lane republished since
// gives 0, so its offset never lands on a target it no longer has. The lane's
// last segment is reused while the search would find it again, and replaced
// only by one read under a standing generation (callgrind, "motion": 450M
// instructions of the run so, 477M with a search at every control point).
inline float playBlockLane(const MotionRuntimeLane& runtime, std::atomic<int>& cursor, std::atomic<std::uint32_t>& seen, MotionSegment& last,
                           const MotionBlockLane& lane, double beatPosition, double clockSeconds) noexcept
{
    // Finite and within 0..maxMotionPhase already.
    const float x = blockLanePhase(lane, beatPosition, clockSeconds);
    const auto generation = runtime.generation.load(std::memory_order_acquire);
    if (generation != lane.generation || ! runtime.active.load(std::memory_order_acquire) || lane.count <= 0)
        return 0.0f;

    // A segment of this generation holding x, found after the cursor had been
    // restarted for it (every later writer of `seen` wrote this same
    // generation, so the restart has nothing to do): no point read, the
    // generation loaded above vouches for the segment.
    if (lane.count > 1 && last.generation == generation && cursor.load(std::memory_order_relaxed) == last.index && last.from <= x
        && x <= last.to)
    {
        const float result = last.offsetAt(x);
        return std::isfinite(result) ? result : 0.0f;
    }
    return searchBlockLane(runtime, cursor, seen, last, lane.count, generation, x);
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
    block.motionPlaybackActive = motionRecorder.hasPlayingLanes();
    if (! block.motionPlaybackActive)
        return;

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

        std::atomic_thread_fence(std::memory_order_acquire);
        if (runtime.generation.load(std::memory_order_relaxed) != generation)
            continue;
        if (! isMotionTargetValid({ entry.kind, entry.primary, entry.secondary }))
            continue;

        list.lanes[(size_t) list.count++] = entry;
        list.kindMask |= 1u << entry.kind;
    }

    // Each kind's lanes, in lane order.
    for (int k = 0; k < list.count; ++k)
        ++list.kindStart[(size_t) list.lanes[(size_t) k].kind + 1];
    for (size_t kind = 1; kind < list.kindStart.size(); ++kind)
        list.kindStart[kind] = (std::uint8_t) (list.kindStart[kind] + list.kindStart[kind - 1]);
    std::array<std::uint8_t, maxMotionTargetKind + 1> next {};
    std::copy(list.kindStart.begin(), list.kindStart.end() - 1, next.begin());
    for (int k = 0; k < list.count; ++k)
        list.byKind[next[(size_t) list.lanes[(size_t) k].kind]++] = (std::uint8_t) k;
}

int AudioEngine::motionLaneOffsetsOfKind(const MotionBlockLanes& lanes, double beatPosition, int kind,
                                                   MotionLaneOffsets& offsets) noexcept
{
    if (! lanes.has(kind))
        return 0;

    const double clock = motionClockSeconds.load(std::memory_order_relaxed);
    int n = 0;
    for (int p = lanes.kindStart[(size_t) kind]; p < lanes.kindStart[(size_t) kind + 1]; ++p)
    {
        const auto& lane = lanes.lanes[lanes.byKind[(size_t) p]];
        const auto index = (size_t) lane.lane;
        offsets[(size_t) n++] = { lane.primary, lane.secondary,
                                  playBlockLane((*motionRuntimeLanes)[index], motionPlaybackCursor[index], motionPlaybackSeenGeneration[index],
                                                motionPlaybackSegments[index], lane, beatPosition, clock) };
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
