#include "plugin/engine/AudioEngine.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/ControlInterval.h"
#include "plugin/engine/PerSideValues.h"

#include <cmath>

using namespace jorv::qnt;

namespace
{
using CoreValues = std::array<float, numCoreParameters>;
constexpr size_t delay = 0, depth = 1, speed = 2, mix = 3, feedback = 4, width = 5, lowpass = 6, highpass = 7;

// Moves a 0..127 value toward the end of its range in the amount's direction:
// an amount of 64 reaches 127, -64 reaches 0.
float fullRange(float base, float amount) noexcept
{
    const float b = clampFinite(base, 0.0f, 127.0f, 0.0f);
    if (! std::isfinite(amount))
        return b;
    const float m = std::clamp(amount / 64.0f, -1.0f, 1.0f);
    if (std::fabs(amount / 64.0f) <= 0.000001f)
        return b;
    return std::clamp(b + m * (m >= 0.0f ? 127.0f - b : b), 0.0f, 127.0f);
}

struct MacroChange
{
    size_t core;
    float amount; // in 64ths per unit of input
};

void applyChanges(CoreValues& core, std::initializer_list<MacroChange> changes, float input) noexcept
{
    for (const auto& change : changes)
        core[change.core] = fullRange(core[change.core], change.amount * input);
}

// Spreads and skews the working tap map; the side term moves the two sides apart.
void nudgeTapMap(CustomTapSnapshot& map, float ds, float dk, float dx) noexcept
{
    if (std::fabs(ds) <= 0.000001f && std::fabs(dk) <= 0.000001f && std::fabs(dx) <= 0.000001f)
        return;
    const auto add = [](float& field, float delta) { field = clampFinite(field + delta, -1.0f, 1.0f, 0.0f); };
    map.active = true;
    add(map.spread, ds);
    add(map.skew, dk);
    add(map.spreadLeftOffset, dx);
    add(map.spreadRightOffset, -dx);
    add(map.skewLeftOffset, -0.55f * dx);
    add(map.skewRightOffset, 0.55f * dx);
    jorv::qnt::updateCustomTapEffectiveValues(map);
}

void blobEnergy(CoreValues& core, CustomTapSnapshot& map, float x) noexcept
{
    applyChanges(core, { { depth, 28.0f }, { speed, 24.0f }, { width, 22.0f }, { mix, 12.0f }, { feedback, 10.0f }, { lowpass, 8.0f } }, x);
    nudgeTapMap(map, 0.18f * x, 0.08f * x, 0.05f * x);
}

void wetAmount(CoreValues& core, float e) noexcept
{
    applyChanges(core, { { mix, 44.0f } }, e);
    if (e > 0.0f)
        applyChanges(core, { { width, 10.0f }, { feedback, 8.0f }, { lowpass, 8.0f } }, e);
    else
        applyChanges(core, { { feedback, 10.0f }, { depth, 8.0f } }, e);
}

void widthDepth(CoreValues& core, CustomTapSnapshot& map, float x) noexcept
{
    applyChanges(core, { { width, 34.0f }, { depth, 24.0f }, { feedback, 8.0f }, { lowpass, 6.0f } }, x);
    nudgeTapMap(map, 0.08f * x, 0.04f * x, 0.0f);
}

void tapWarp(CoreValues& core, CustomTapSnapshot& map, float b) noexcept
{
    core[delay] = fullRange(core[delay], 18.0f * b);
    core[depth] = fullRange(core[depth], 8.0f * std::fabs(b));
    nudgeTapMap(map, 0.34f * b, 0.26f * b, 0.16f * b);
}

void holdFreeze(CoreValues& core, CustomTapSnapshot& map, float x) noexcept
{
    applyChanges(core, { { mix, 24.0f }, { feedback, 22.0f }, { speed, -18.0f }, { lowpass, 10.0f }, { highpass, 7.0f } }, x);
    nudgeTapMap(map, 0.12f * x, -0.05f * x, 0.03f * x);
}

bool isControlEvent(const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 1 || event.numBytes > 3)
        return false;
    const int type = event.data[0] & 0xF0;
    return type == 0xA0 || type == 0xB0 || type == 0xD0 || type == 0xE0;
}
} // namespace

//==============================================================================
// Block start.

// The lanes as the message thread last published them; a lane whose
// generation moved (a reload or an edit) starts its glide afresh. A copy
// that cannot be read whole right now stays as it was for one more block.
void AudioEngine::takeMidiControlLanes() noexcept
{
    PublishedMidiControlLanes latest;
    if (! publishedMidiControlLanes.tryRead(latest, 4))
        return;
    for (size_t i = 0; i < latest.lanes.size(); ++i)
        if (latest.generations[i] != audioMidiControlLanes.generations[i])
            midiControlLaneInitialised[i] = false;
    audioMidiControlLanes = latest;
}

void AudioEngine::noteBlockMidiControlEvents(BlockContext& block, const juce::MidiBuffer& midi) const noexcept
{
    block.midiControlEvents = false;
    for (const auto event : midi)
    {
        if (event.samplePosition >= block.numSamples)
            break;
        if (isControlEvent(event))
        {
            block.midiControlEvents = true;
            return;
        }
    }
}

// Whether the events at `sample` (from `event` on) only set where glides
// head, so that the sample's values carry on from the samples before it: each
// moves a source of the map (onlyMovesMidiControlSources), no custom lane
// holds the key tracking with its source (a switch), and every custom lane
// glides over a control interval at least (the samples before the event head
// for the event's first glide step, which is most of the jump for a shorter
// glide).
bool AudioEngine::midiEventsOnlyRetargetGlides(juce::MidiBufferIterator event, juce::MidiBufferIterator end, int sample,
                                               const BlockContext& block) const noexcept
{
    for (; event != end && (*event).samplePosition <= sample; ++event)
    {
        const auto& e = *event;
        if (e.numBytes < 1 || e.numBytes > 3 || ! onlyMovesMidiControlSources(e.data[0], e.numBytes > 1 ? e.data[1] : 0))
            return false;
    }
    if (block.midiControlMode != midiControlCustomMap)
        return true;
    for (const auto& lane : audioMidiControlLanes.lanes)
        if (lane.source != midiSourceOff && lane.target != midiTargetOff
            && (lane.target == midiTargetHoldFreeze || ! (lane.glide * 0.001 * engine.sampleRate >= block.controlInterval)))
            return false;
    return true;
}

//==============================================================================
// Events and the sources' glide.

void AudioEngine::dispatchModulationMidiEvent(const juce::MidiMessage& message, SampleFrame&) noexcept
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size < 1)
        return;
    const auto learned = captureMidiControlEvent(midiControlSources, midiControlInput, data[0], size > 1 ? data[1] : std::uint8_t { 0 },
                                                 size > 2 ? data[2] : std::uint8_t { 0 });
    if (learned.kind != 0)
        learnedMidiControlSource.store(learned);
}

// The sources as they stand before the events of a point's sample. Where
// those events only move the sources, the point may come several samples
// after the previous one: its glides head here on all but its last sample,
// as every sample before the events did.
void AudioEngine::noteMidiControlSourcesBeforeEvents() noexcept
{
    midiControlEventsAtPoint = true;
    midiControlInputBeforeEvents = midiControlInput;
    for (size_t i = 0; i < midiControlLaneSourcesBeforeEvents.size(); ++i)
    {
        const auto& l = audioMidiControlLanes.lanes[i];
        midiControlLaneSourcesBeforeEvents[i] = midiControlSources.valueOf(l.source, l.cc, l.channel);
    }
}

// A lane's output at this control point: its source scaled into min..max,
// glided over every sample since the previous point in one go (full -5.6 %
// instructions), all but the last toward the target before the point's events.
float AudioEngine::evaluateMidiControlLane(int lane) noexcept
{
    const auto i = (size_t) lane;
    const auto& l = audioMidiControlLanes.lanes[i];
    const float target = midiControlLaneTarget(midiControlSources.valueOf(l.source, l.cc, l.channel), l.min, l.max);
    const float before = midiControlEventsAtPoint ? midiControlLaneTarget(midiControlLaneSourcesBeforeEvents[i], l.min, l.max) : target;
    auto& value = midiControlLaneValues[i];
    const int samples = engine.controlStep.samples, towardBefore = before != target ? samples - 1 : 0;
    if (towardBefore > 0)
        value = glideMidiControlLane(value, before, l.glide, midiControlLaneInitialised[i], engine.sampleRate, towardBefore);
    value = glideMidiControlLane(value, target, l.glide, midiControlLaneInitialised[i] || towardBefore > 0, engine.sampleRate, samples - towardBefore);
    midiControlLaneInitialised[i] = true;
    return clampFinite(value, 0.0f, 127.0f, 0.0f);
}

// The sources glide toward their latest values, the key-track hold flag is
// decided, and custom lanes on the XY values act before the LFOs.
void AudioEngine::runMidiControlSources(SampleFrame& frame, BlockContext& block) noexcept
{
    frame.workingTapMapTaken = false;
    const int samples = engine.controlStep.samples;
    if (midiControlEventsAtPoint && samples > 1)
    {
        const float c = engine.coefficients.envelope;
        glideMidiControlRuntime(midiControlRuntime, midiControlInputBeforeEvents, coefficientOver(c, samples - 1));
        glideMidiControlRuntime(midiControlRuntime, midiControlInput, c);
    }
    else
    {
        glideMidiControlRuntime(midiControlRuntime, midiControlInput, engine.controlStep.envelope);
    }

    const int mode = block.midiControlMode;
    bool hold = ! block.keyTrackHoldOff;
    if (! hold && mode == midiControlSustain)
        hold = midiControlRuntime.sustain >= 0.5f;
    if (mode != midiControlCustomMap)
    {
        frame.keyTrackHold = hold;
        return;
    }

    for (const auto& lane : audioMidiControlLanes.lanes)
    {
        if (hold)
            break;
        if (lane.source != midiSourceOff && lane.target == midiTargetHoldFreeze)
        {
            const float raw = midiControlSources.valueOf(lane.source, lane.cc, lane.channel) * 127.0f;
            hold = raw >= 0.0f && std::min(127.0f, raw) >= 63.5f;
        }
    }
    frame.keyTrackHold = hold;

    for (int i = 0; i < numMidiControlLanes; ++i)
    {
        const auto& lane = audioMidiControlLanes.lanes[(size_t) i];
        if (lane.source != midiSourceOff && lane.target >= midiTargetXyX && lane.target <= midiTargetXyDepth)
            frame.xyValues[(size_t) (lane.target - midiTargetXyX)] = evaluateMidiControlLane(i);
    }
}

// The chosen mode on the sample's modulated values, after the LFOs.
void AudioEngine::applyMidiControlMap(SampleFrame& frame, BlockContext& block) noexcept
{
    const int mode = block.midiControlMode;
    if (mode == midiControlOff)
        return;
    if (! frame.workingTapMapTaken)
    {
        frame.workingTapMap = block.tapSnapshot;
        frame.workingTapMapTaken = true;
    }

    if (mode != midiControlCustomMap)
    {
        applyMidiControlMode(mode, midiControlRuntime, frame.coreModulated, frame.perSideModulation, frame.workingTapMap);
        return;
    }

    for (int i = 0; i < numMidiControlLanes; ++i)
    {
        const auto& lane = audioMidiControlLanes.lanes[(size_t) i];
        if (lane.source == midiSourceOff || lane.target == midiTargetOff || (lane.target >= midiTargetXyX && lane.target <= midiTargetXyDepth))
            continue;
        applyMidiControlLaneTarget(lane.target, evaluateMidiControlLane(i), frame.coreModulated, frame.perSideModulation, frame.workingTapMap);
    }
}

void AudioEngine::applyMidiControlMode(int mode, const MidiControlRuntime& sources, CoreValues& core,
                                                 std::array<std::array<float, numMainSideControls>, 2>&, CustomTapSnapshot& map) const noexcept
{
    const auto positive = [](float x) { return std::max(0.0f, x); };
    switch (mode)
    {
        case midiControlModWheel:
            if (const float x = positive(sources.modWheel); x > 0.000001f)
                blobEnergy(core, map, x);
            break;
        case midiControlExpression:
            if (const float e = std::clamp(2.0f * sources.expression - 1.0f, -1.0f, 1.0f); std::fabs(e) > 0.000001f)
                wetAmount(core, e);
            break;
        case midiControlAftertouch:
            if (const float x = positive(sources.pressure); x > 0.000001f)
                widthDepth(core, map, x);
            break;
        case midiControlPitchBend:
            if (const float b = sources.pitchBend; std::fabs(b) > 0.000001f)
                tapWarp(core, map, b);
            break;
        case midiControlSustain:
            if (const float x = positive(sources.sustain); x > 0.000001f)
                holdFreeze(core, map, x);
            break;
        default:
            break;
    }
}

void AudioEngine::applyMidiControlLaneTarget(int target, float u, CoreValues& core,
                                                       std::array<std::array<float, numMainSideControls>, 2>& perSide,
                                                       CustomTapSnapshot& map) const noexcept
{
    const float uni = u / 127.0f;
    const float bi = std::clamp(u / 63.5f - 1.0f, -1.0f, 1.0f);
    switch (target)
    {
        case midiTargetBlobEnergy: blobEnergy(core, map, uni); break;
        case midiTargetWetAmount: wetAmount(core, bi); break;
        case midiTargetWidthDepth: widthDepth(core, map, uni); break;
        case midiTargetTapWarp: tapWarp(core, map, bi); break;
        case midiTargetHoldFreeze: holdFreeze(core, map, uni); break;
        case midiTargetSpread:
        case midiTargetSkew:
            map.active = true;
            (target == midiTargetSpread ? map.spread : map.skew) = std::isfinite(bi) ? bi : 0.0f;
            jorv::qnt::updateCustomTapEffectiveValues(map);
            break;
        case midiTargetLeftCross:
        case midiTargetRightCross:
        {
            const int side = target == midiTargetLeftCross ? 0 : 1;
            perSide[(size_t) side][4] += std::max(0.0f, u) - perSideRoutingBase(4, side, core);
            break;
        }
        default:
            if (target >= midiTargetDelay && target <= midiTargetHighpass)
                core[(size_t) (target - midiTargetDelay)] = std::max(0.0f, u);
            break;
    }
}

//==============================================================================
// Rest and reset.

// Nothing of the map moves inside the block: no control event arrives, and
// neither a macro source's step nor a lane's control interval would move it.
bool AudioEngine::midiControlSourcesAtRest(const BlockContext& block) const noexcept
{
    if (block.midiControlMode == midiControlOff)
        return true;
    if (block.midiControlEvents)
        return false;

    // A step taken on a copy shows whether the macro sources still move.
    auto runtime = midiControlRuntime;
    if (! glideMidiControlRuntime(runtime, midiControlInput, engine.coefficients.envelope))
        return false;

    if (block.midiControlMode != midiControlCustomMap)
        return true;
    for (size_t i = 0; i < audioMidiControlLanes.lanes.size(); ++i)
    {
        const auto& l = audioMidiControlLanes.lanes[i];
        if (l.source == midiSourceOff || l.target == midiTargetOff || ! midiControlLaneInitialised[i])
            continue; // an uninitialised lane jumps at its first sample and holds
        const float target = midiControlLaneTarget(midiControlSources.valueOf(l.source, l.cc, l.channel), l.min, l.max);
        if (glideMidiControlLane(midiControlLaneValues[i], target, l.glide, true, engine.sampleRate, block.controlInterval) != midiControlLaneValues[i])
            return false;
    }
    return true;
}

void AudioEngine::resetMidiControlSources() noexcept
{
    midiControlSources.reset();
    midiControlInput = {};
    midiControlRuntime = {};
    midiControlLaneValues.fill(0.0f);
    midiControlLaneInitialised.fill(false);
}
