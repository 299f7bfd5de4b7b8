#include "plugin/engine/AudioEngine.h"

#include "plugin/core/Rounding.h"
#include "plugin/modulation/FullRangeModulation.h"
#include "plugin/modulation/LfoColumnRanges.h"
#include "plugin/modulation/MorphBlend.h"

// The router of the modulation sources that live inside the processor: the
// envelope's destination slots, motion lanes on LFO and XY values, the six
// LFOs with their routing pages, LFO-to-LFO and LFO-to-XY modulation, Perlin
// motion, the XY morph blend and the key-track lanes.

using namespace jorv::qnt;

namespace
{
constexpr float idle = 0.000001f;

int nearest(float v, int lo, int hi) noexcept
{
    return discreteIndex(v, lo, hi, 0);
}

// An envelope slot's amount: above 78 % of full scale it grows, so 127
// becomes 196.85 and reaches full modulation before the envelope peaks.
float shapedEnvelopeAmount(float amount) noexcept
{
    const float a = clampFinite(amount, -127.0f, 127.0f, 0.0f);
    const float magnitude = std::fabs(a);
    if (magnitude / 127.0f <= 0.78f)
        return a;
    const float p = (magnitude / 127.0f - 0.78f) / 0.22f;
    return std::copysign(magnitude * (1.0f + 0.55f * p * p), a);
}

// LFO columns Speed, Interlace, Slew and Phase run 0..127; Offset and Depth -127..127.
bool isBipolarLfoColumn(int column) noexcept
{
    return column == lfoOffset || column == lfoDepth;
}

float CustomTapSnapshot::* tapGlobalField(int index) noexcept
{
    static constexpr float CustomTapSnapshot::* fields[6] {
        &CustomTapSnapshot::spread, &CustomTapSnapshot::skew, &CustomTapSnapshot::spreadLeftOffset,
        &CustomTapSnapshot::spreadRightOffset, &CustomTapSnapshot::skewLeftOffset, &CustomTapSnapshot::skewRightOffset
    };
    return fields[std::clamp(index, 0, 5)];
}

void moveTapGlobal(CustomTapSnapshot& map, int index, float change) noexcept
{
    auto& field = map.*tapGlobalField(index);
    field = clampFinite(field + change, -1.0f, 1.0f, 0.0f);
    map.active = true;
    jorv::qnt::updateCustomTapEffectiveValues(map);
}

// Whether a key-track lane is on some page. A lane on no page lets go of its
// note and glide, and the block's start (prepareKeyTrackBlock) let go of every
// such lane already: letting go again at each point changes nothing, so while
// every lane is off the two key-track passes are left out (callgrind,
// "modulated": the passes took 59M of 409M instructions of the run). A page
// is 0 when it rounds to 0 (halves to even, a non-finite one counts as 0),
// which is a magnitude of at most one half; compared so, without rounding it.
bool anyKeyTrackLaneOnAPage(const std::array<KeyTrackRuntimeValues, numKeyTrackLanes>& lanes) noexcept
{
    for (const auto& lane : lanes)
        if (std::isfinite(lane.page) && std::fabs(lane.page) > 0.5f)
            return true;
    return false;
}
} // namespace

bool AudioEngine::mainSideControlActiveForChannel(int control, int side) const noexcept
{
    // Any control of 4 or above is the lane, which the width-lane drag also
    // overrides; otherwise the side's switch decides, or, without a readable
    // switch, the per-side model's stored flag.
    const int k = std::clamp(control, 0, numMainSideControls - 1);
    if (k == 4 && mainSideStore.readWidthLaneEditorGestureSnapshot().active)
        return true;
    return mainSideStore.isMainSideControlActive(k, side > 0 ? 1 : 0);
}

// The value a routing source moves a side's control from: the side's own
// smoothed value while it is overridden, else the shared value (for the lane,
// the neutral lane of the width).
float AudioEngine::perSideRoutingBase(int control, int side, const CorePerSample& coreModulated) const noexcept
{
    const int k = std::clamp(control, 0, numMainSideControls - 1);
    if (mainSideControlActiveForChannel(k, side))
        return clampFinite(sideRampValue(k, side), 0.0f, 127.0f, 0.0f);
    return k < 4 ? coreModulated[(size_t) mainSideControlCoreIndex[(size_t) k]] : laneOf(coreModulated[5]);
}

// One chorus destination 0..27 moved by an amount in 64ths (an LFO output
// x 64, or an envelope slot's shaped amount x the envelope output).
static void modulateChorusDestination(const AudioEngine& processor, int d, float amount,
                                      AudioEngine::CorePerSample& coreModulated,
                                      AudioEngine::PerSideModulation& perSideModulation, CustomTapSnapshot& workingTapMap) noexcept
{
    if (d < 12)
    {
        coreModulated[(size_t) d] = applyFullRangeModulation(coreModulated[(size_t) d], amount);
        return;
    }
    if (d < 18)
    {
        moveTapGlobal(workingTapMap, d - 12, amount / 64.0f);
        return;
    }
    const int control = (d - 18) / 2;
    const int side = d % 2;
    const float base = processor.perSideRoutingBase(control, side, coreModulated);
    perSideModulation[(size_t) side][(size_t) control] += applyFullRangeModulation(base, amount) - base;
}

// An LFO on the chorus page: its output on its destination.
static void routeChorusPageLfo(const AudioEngine& processor, const LfoRuntimeValues& values,
                               float output, AudioEngine::CorePerSample& coreModulated,
                               AudioEngine::PerSideModulation& perSideModulation, CustomTapSnapshot& workingTapMap) noexcept
{
    if (! (std::fabs(output) > idle))
        return;
    modulateChorusDestination(processor, nearest(values.dest, 0, 27), output * 64.0f, coreModulated, perSideModulation,
                              workingTapMap);
}

void AudioEngine::routeLfoToEnv(const LfoRuntimeValues& values, float output, EnvRuntimeValues& env) const noexcept
{
    if (! (std::fabs(output) > idle) || nearest(values.page, 0, 9) < 9)
        return;
    const int d = nearest(values.dest, 0, 7);
    const float amount = output * 64.0f;
    if (d < 4)
    {
        env.amounts[(size_t) d] = applyBipolarFullRangeModulation(std::isfinite(env.amounts[(size_t) d]) ? env.amounts[(size_t) d] : -127.0f, amount);
    }
    else
    {
        float* fields[4] { &env.threshold, &env.attack, &env.hold, &env.release };
        float& field = *fields[d - 4];
        field = applyFullRangeModulation(std::isfinite(field) ? field : 0.0f, amount);
    }

    // The whole record stays in range.
    env.clampToRanges();
}

void AudioEngine::processLfos(const CorePerSample& coreBase, CorePerSample& coreModulated, PerSideModulation& perSideModulation,
                                        const std::array<float, 5>& utilityBase, std::array<float, 5>& utilityModulated,
                                        const std::array<LfoRuntimeValues, numLfos>& blockLfoValues,
                                        std::array<LfoRuntimeValues, numLfos>& lfoSettings, std::array<float, 6>& xyValues,
                                        const std::array<MorphCapture, numMorphCorners>& cornerCaptures,
                                        const std::array<bool, numMorphCorners>& capturedFlags, std::array<float, numLfos>& lfoOutputs,
                                        const HostTiming& timing, const EnvRuntimeValues& env, float envelopeOutput,
                                        const std::array<KeyTrackRuntimeValues, numKeyTrackLanes>& keyTracks, bool keyTrackHold,
                                        const CustomTapSnapshot& blockTapSnapshot, CustomTapSnapshot& workingTapMap,
                                        const std::array<bool, numLfos>& retriggerFlags, bool restart, double beatPosition,
                                        const MotionBlockLanes& motionLanes) noexcept
{
    // 1. The block's settings, in range since they were read (readLfoRuntimeValues).
    // Every step below moves columns Speed..Phase only and brings what it
    // moved back into range at once (sanitiseLfoColumn), so each record stays
    // in range as a whole.
    lfoSettings = blockLfoValues;
    lfoOutputs = {};

    // The envelope slots that move something in this sample. A slot of amount
    // 0 moves nothing at any envelope level (its shaped amount stays 0), and
    // nothing moves while the envelope rests: then neither its amount nor its
    // destination is worked out, and the envelope's steps below are left out.
    const float e = std::isfinite(envelopeOutput) ? envelopeOutput : 0.0f;
    const bool envelopeActive = e > idle;
    std::array<float, 4> slotAmounts {};
    std::array<int, 4> slotDestinations {};
    bool anySlotActive = false;
    for (size_t slot = 0; envelopeActive && slot < 4; ++slot)
    {
        if (env.amounts[slot] == 0.0f)
            continue;
        slotAmounts[slot] = shapedEnvelopeAmount(env.amounts[slot]) * e;
        slotDestinations[slot] = nearest(env.destinations[slot], 0, 70);
        anySlotActive = anySlotActive || std::fabs(slotAmounts[slot]) > idle;
    }
    const auto slotActive = [&](size_t slot) { return envelopeActive && std::fabs(slotAmounts[slot]) > idle; };

    // 2. Envelope to LFO settings.
    for (size_t slot = 0; anySlotActive && slot < 4; ++slot)
    {
        const int d = slotDestinations[slot];
        if (! slotActive(slot) || d < 19 || d > 54)
            continue;
        auto& target = lfoSettings[(size_t) ((d - 19) / 6)];
        const int column = 5 + (d - 19) % 6;
        float& field = target.column(column);
        if (isBipolarLfoColumn(column))
            field = applyBipolarFullRangeModulation(std::isfinite(field) ? field : -127.0f, slotAmounts[slot]);
        else
            field = applyFullRangeModulation(field, slotAmounts[slot]);
        sanitiseLfoColumn(target, column);
    }

    // 3. Motion lanes on LFO settings, each lane's LFO back in range at once.
    MotionLaneOffsets laneOffsets;
    const int lfoLanes = motionLaneOffsetsOfKind(motionLanes, beatPosition, lfoMotionKind, laneOffsets);
    for (int k = 0; k < lfoLanes; ++k)
    {
        const auto& lane = laneOffsets[(size_t) k];
        if (lane.primary < 0 || lane.primary >= numLfos || lane.secondary < lfoSpeed || lane.secondary > lfoPhase)
            continue;
        auto& target = lfoSettings[(size_t) lane.primary];
        target.column(lane.secondary) += lane.offset;
        sanitiseLfoColumn(target, lane.secondary);
    }

    // 4. Envelope to XY.
    for (size_t slot = 0; anySlotActive && slot < 4; ++slot)
    {
        const int d = slotDestinations[slot];
        if (slotActive(slot) && d >= 13 && d <= 18)
            xyValues[(size_t) (d - 13)] = applyFullRangeModulation(xyValues[(size_t) (d - 13)], slotAmounts[slot]);
    }

    // 5. Every preview before any is applied: LFO-to-LFO is one level deep
    // and uses each source's state before this sample's step. The pages are
    // rounded once here: every later step moves columns Speed..Phase only, and
    // bringing a record back in range leaves its page where it rounds.
    std::array<int, numLfos> pages {};
    std::array<float, numLfos> previews {};
    for (int i = 0; i < numLfos; ++i)
    {
        const auto& settings = lfoSettings[(size_t) i];
        const int page = pages[(size_t) i] = nearest(settings.page, 0, 9);
        if (page >= 2 && page <= 8 && std::fabs(settings.depth) > idle)
            previews[(size_t) i] = previewLfo(i, settings);
    }

    // 6. LFO-to-LFO and LFO-to-XY.
    for (int i = 0; i < numLfos; ++i)
    {
        const float m = previews[(size_t) i];
        if (! (std::fabs(m) > idle))
            continue;
        const auto& source = lfoSettings[(size_t) i];
        const int page = pages[(size_t) i];
        if (page >= 2 && page <= 7)
        {
            const int target = page - 2;
            const int column = nearest(source.dest, 0, 10);
            if (target == i || column < lfoSpeed)
                continue;
            float& field = lfoSettings[(size_t) target].column(column);
            const float lo = isBipolarLfoColumn(column) ? -127.0f : 0.0f;
            field = applyBoundedFullRangeModulation(std::isfinite(field) ? field : lo, m * 64.0f, lo);
        }
        else if (page == 8)
        {
            auto& value = xyValues[(size_t) nearest(source.dest, 0, 5)];
            value = applyFullRangeModulation(value, m * 64.0f);
        }
    }

    // 7. Motion lanes on XY values, each clamping at once.
    const int xyLanes = motionLaneOffsetsOfKind(motionLanes, beatPosition, xyMotionKind, laneOffsets);
    for (int k = 0; k < xyLanes; ++k)
    {
        const auto& lane = laneOffsets[(size_t) k];
        if (lane.primary < 0 || lane.primary >= (int) xyValues.size())
            continue;
        auto& value = xyValues[(size_t) lane.primary];
        value = clampFinite(value + lane.offset, 0.0f, 127.0f, 0.0f);
    }

    // 8. Nothing to do: every step above that moves a setting keeps its LFO
    // in range (2 and 3 sanitise at once; 6 moves a column of Speed..Phase
    // within that column's range), and sanitising again would change no bit.

    // 9. Perlin motion drifts the pad position; 10. the morph blends the corners there.
    // The motion steps once for every sample since the previous control point,
    // the pad's inputs held at this point's values.
    advancePerlinMotionHeld(perlinMotion, xyValues, perlinRates, engine.controlStep.samples - 1);
    advancePerlinMotion(perlinMotion, xyValues, perlinRates);
    applyMorphBlend(cornerCaptures, capturedFlags, xyValues,
                    { coreBase, coreModulated, utilityBase, utilityModulated, lfoSettings, blockTapSnapshot, workingTapMap });

    // 11. Envelope to chorus destinations.
    for (size_t slot = 0; anySlotActive && slot < 4; ++slot)
    {
        const int d = slotDestinations[slot];
        if (! slotActive(slot))
            continue;
        if (d >= 1 && d <= 12)
            modulateChorusDestination(*this, d - 1, slotAmounts[slot], coreModulated, perSideModulation, workingTapMap);
        else if (d >= 55)
            modulateChorusDestination(*this, d - 43, slotAmounts[slot], coreModulated, perSideModulation, workingTapMap);
    }

    // 12. Key-track lanes on LFO pages, before any LFO runs.
    const bool keyTracking = anyKeyTrackLaneOnAPage(keyTracks);
    if (keyTracking)
        routeKeyTrackLanesToLfos(keyTracks, keyTrackHold, lfoSettings);

    // 13. The LFOs run; each one's chorus modulation lands on the previous ones'.
    for (int i = 0; i < numLfos; ++i)
    {
        const auto& settings = lfoSettings[(size_t) i];
        if (pages[(size_t) i] == 0 || ! (std::fabs(settings.depth) > idle))
            continue;
        const float output = processLfo(i, settings, timing, settings.sync >= 0.5f, retriggerFlags[(size_t) i], restart, beatPosition);
        lfoOutputs[(size_t) i] = output;
        if (pages[(size_t) i] == 1)
            routeChorusPageLfo(*this, settings, output, coreModulated, perSideModulation, workingTapMap);
    }

    // 14. Key-track lanes on the chorus page come last, on top of the LFOs.
    if (keyTracking)
        routeKeyTrackLanesToChorus(keyTracks, keyTrackHold, coreModulated, perSideModulation, workingTapMap);
}
