#include "plugin/core/JorvQNTProcessor.h"

#include "plugin/core/Rounding.h"

// The LFOs that run ahead of the sample loop (LfoRunAhead.h): which ones a
// block lets, and their stretches of samples.

using namespace jorv::qnt;

namespace
{
constexpr int chorusPage = 1;
constexpr int firstLfoPage = 2;                   // LFO-to-LFO and key-track pages 2..7: LFO 1..6
constexpr int firstEnvelopeLfoDestination = 19;   // envelope destinations 19..54: six columns of LFO 1..6
constexpr int lastEnvelopeLfoDestination = 54;

// Whether some stage of the modulation merge can move LFO lfo's settings in
// this block (processLfos, steps 2, 3, 6, 10 and 12). Each test looks at what
// stays the same through the block (slot destinations, lane targets, pages),
// not at amounts or depths, which can move.
bool settingsMayMove(const BlockContext& block, const std::array<int, numLfos>& pages, int lfo) noexcept
{
    if (block.morphCornersCopied)
        return true;
    for (const float destination : block.envelope.destinations)
    {
        const int d = discreteIndex(destination, 0, 70, 0);
        if (d >= firstEnvelopeLfoDestination && d <= lastEnvelopeLfoDestination && (d - firstEnvelopeLfoDestination) / 6 == lfo)
            return true;
    }
    if (block.motionPlaybackActive && block.motionLanes.has(lfoMotionKind))
        for (int k = 0; k < block.motionLanes.count; ++k)
            if (const auto& lane = block.motionLanes.lanes[(size_t) k]; lane.kind == lfoMotionKind && lane.primary == lfo)
                return true;
    for (int source = 0; source < numLfos; ++source)
        if (source != lfo && pages[(size_t) source] == firstLfoPage + lfo)
            return true;
    for (const auto& lane : block.keyTracks)
        if (discreteIndex(lane.page, -1000, 1000, 0) == firstLfoPage + lfo)
            return true;
    return false;
}

// Whether a trigger or play-reset event can reach LFO lfo within the block: a
// trigger comes with a note-on or an envelope hit that triggers it, and only
// moves an LFO whose trigger mode is not free; a restart comes with the
// transport starting or a MIDI Start or Continue, and only moves an LFO with
// play reset.
bool eventsMayArrive(const BlockContext& block, const LfoRuntimeValues& values, int lfo) noexcept
{
    const bool triggered = discreteIndex(values.trigger, 0, 4, 0) != triggerFree;
    const bool resets = discreteIndex(values.playReset, 0, 2, 0) != 0;
    return (triggered && (block.midiNoteOns || block.envelope.triggerLfos[(size_t) lfo]))
        || (resets && (block.timing.playStarted || block.midiTransportStarts));
}
} // namespace

// Looks at the status byte alone: any note-on status counts (a velocity of 0
// included), as does any Start or Continue, whatever the length of the event.
void JorvQNTAudioProcessor::noteBlockLfoEvents(BlockContext& block, const juce::MidiBuffer& midi) noexcept
{
    block.midiNoteOns = block.midiTransportStarts = false;
    for (const auto event : midi)
    {
        if (event.samplePosition >= block.numSamples)
            break;
        if (event.numBytes < 1)
            continue;
        const auto status = event.data[0];
        block.midiNoteOns = block.midiNoteOns || (status & 0xf0) == 0x90;
        block.midiTransportStarts = block.midiTransportStarts || status == 0xfa || status == 0xfb;
    }
}

void JorvQNTAudioProcessor::prepareLfoRunAhead(const BlockContext& block) noexcept
{
    auto& ahead = lfoRunAhead;
    ahead.lfos = {};
    ahead.any = false;
    ahead.start = ahead.count = 0;
    ahead.current = -1;
    if (! block.modulationNeeded)
        return;

    std::array<int, numLfos> pages {};
    for (int i = 0; i < numLfos; ++i)
        pages[(size_t) i] = discreteIndex(block.lfoValues[(size_t) i].page, 0, 9, 0);

    for (int i = 0; i < numLfos; ++i)
    {
        const auto& values = block.lfoValues[(size_t) i];
        const bool runs = pages[(size_t) i] == chorusPage && std::fabs(values.depth) > 0.000001f;
        if (runs && ! eventsMayArrive(block, values, i) && ! settingsMayMove(block, pages, i))
            ahead.lfos[(size_t) i] = ahead.any = true;
    }
}

void JorvQNTAudioProcessor::runLfosAhead(const BlockContext& block, int index) noexcept
{
    auto& ahead = lfoRunAhead;
    ahead.start = index;
    ahead.count = std::min(LfoRunAhead::capacity, block.numSamples - index);
    for (int i = 0; i < numLfos; ++i)
    {
        if (! ahead.lfos[(size_t) i])
            continue;
        const auto& values = block.lfoValues[(size_t) i];
        stepLfoRun(lfoStates[(size_t) i], i, values, block.timing, values.sync >= 0.5f, index, ahead.count, lfoRates,
                   &ahead.outputs[0][(size_t) i], numLfos);
    }
}
