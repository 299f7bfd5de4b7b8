#include "plugin/engine/AudioEngine.h"
#include "plugin/core/Rounding.h"
#include "plugin/modulation/LfoColumnRanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace jorv::qnt;

//==============================================================================
// The held-note table.

bool HeldNoteTable::handle(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
{
    const int type = status & 0xF0;
    const int channel = (status & 0x0F) + 1;
    const int note = std::min<int>(data1, numMidiNotes - 1);
    const auto& row = counts[(size_t) channel];

    if (type == 0xB0 && (data1 == 123 || data1 == 120))
    {
        ++changeCount;
        for (int n = 0; n < numMidiNotes; ++n)
            setCount(channel, n, 0);
        stamps[(size_t) channel].fill(0);
        for (int n = 0; n < numMidiNotes; ++n)
            rebuildAnyChannelRow(n);
        return false;
    }

    if (type == 0x90 && data2 > 0)
    {
        ++changeCount;
        setCount(channel, note, std::min(row[(size_t) note] + 1, maxHeldNoteCount));
        setCount(0, note, std::min(counts[0][(size_t) note] + 1, maxHeldNoteCount));
        ++stampCounter;
        stamps[(size_t) channel][(size_t) note] = stampCounter;
        stamps[0][(size_t) note] = stampCounter;
        return true;
    }

    if (type == 0x80 || type == 0x90)
    {
        ++changeCount;
        if (row[(size_t) note] > 0)
            setCount(channel, note, row[(size_t) note] - 1);
        rebuildAnyChannelRow(note);
    }
    return false;
}

void HeldNoteTable::clear(bool clearStampCounter) noexcept
{
    for (auto& row : counts)
        row.fill(0);
    for (auto& row : stamps)
        row.fill(0);
    notesHeldInRow.fill(0);
    ++changeCount;
    if (clearStampCounter)
        stampCounter = 0;
}

int HeldNoteTable::heldNoteCount() const noexcept
{
    return notesHeldInRow[0];
}

// A count of a row, keeping the row's number of held notes.
void HeldNoteTable::setCount(int row, int note, std::int32_t count) noexcept
{
    auto& slot = counts[(size_t) row][(size_t) note];
    notesHeldInRow[(size_t) row] += (count > 0 ? 1 : 0) - (slot > 0 ? 1 : 0);
    slot = count;
}

// Row 0 holds the note as long as some channel does, with that channel's latest stamp.
void HeldNoteTable::rebuildAnyChannelRow(int note) noexcept
{
    std::int32_t sum = 0;
    std::uint32_t latest = 0;
    for (int row = 1; row < numHeldNoteRows; ++row)
    {
        const auto count = counts[(size_t) row][(size_t) note];
        sum += count;
        if (count > 0)
            latest = std::max(latest, stamps[(size_t) row][(size_t) note]);
    }
    setCount(0, note, std::min(sum, maxHeldNoteCount));
    stamps[0][(size_t) note] = latest;
}

//==============================================================================
// One lane.

KeyTrackLaneSettings KeyTrackLaneSettings::of(const KeyTrackRuntimeValues& values) noexcept
{
    KeyTrackLaneSettings s;
    s.page = discreteIndex(values.page, -1000, 1000);
    s.row = discreteIndex(values.channel, 0, numHeldNoteRows - 1);
    s.transpose = discreteIndex(values.transpose, -48, 48);

    const float low = std::isfinite(values.low) ? values.low : 36.0f;
    const float high = std::isfinite(values.high) ? values.high : 84.0f;
    s.lo = discreteIndex(std::min(low, high), 0, 127);
    s.hi = discreteIndex(std::max(low, high), 0, 127);
    s.priority = discreteIndex(values.mode, 0, 3);

    s.rangeLow = std::clamp(std::min(low, high), 0.0f, 127.0f);
    s.rangeHigh = std::clamp(std::max(low, high), 0.0f, 127.0f);
    s.outputMin = clampFinite(values.min, 0.0f, 127.0f, 0.0f);
    s.outputMax = clampFinite(values.max, 0.0f, 127.0f, 127.0f);
    s.glide = clampFinite(values.glide, 0.0f, 127.0f, 0.0f);
    return s;
}

bool jorv::qnt::selectKeyTrackNote(const HeldNoteTable& notes, const KeyTrackLaneSettings& settings, float& note) noexcept
{
    // Most samples of most patches hold no note at all.
    if (notes.notesHeldInRow[(size_t) settings.row] <= 0)
        return false;

    const auto& counts = notes.counts[(size_t) settings.row];
    const auto& stamps = notes.stamps[(size_t) settings.row];

    int count = 0;
    int sum = 0;
    int lowest = 128, highest = -1, latestNote = -1;
    std::uint32_t latestStamp = 0;

    for (int i = 0; i < numMidiNotes; ++i)
    {
        if (counts[(size_t) i] <= 0)
            continue;
        const int n = std::clamp(i + settings.transpose, 0, 127);
        if (n < settings.lo || n > settings.hi)
            continue;
        ++count;
        sum += n;
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        // Ascending scan: on equal stamps the later (higher) note wins.
        if (latestNote < 0 || stamps[(size_t) i] >= latestStamp)
        {
            latestStamp = stamps[(size_t) i];
            latestNote = n;
        }
    }

    if (count == 0)
        return false;

    switch (settings.priority)
    {
        case 3: note = static_cast<float>(sum) / static_cast<float>(count); break;
        case 2: note = static_cast<float>(highest); break;
        case 1: note = static_cast<float>(lowest); break;
        default: note = static_cast<float>(latestNote); break;
    }
    return true;
}

float jorv::qnt::mapKeyTrackNote(const KeyTrackLaneSettings& s, float note) noexcept
{
    const float span = s.rangeHigh - s.rangeLow;
    if (span <= 0.0001f)
        return s.outputMax;
    const float position = (std::clamp(note, s.rangeLow, s.rangeHigh) - s.rangeLow) / span;
    return std::clamp(s.outputMin + (s.outputMax - s.outputMin) * position, 0.0f, 127.0f);
}

float jorv::qnt::keyTrackGlidePole(float glide, double sampleRate) noexcept
{
    const float g = std::clamp(glide / 127.0f, 0.0f, 1.0f);
    const float ms = std::max(g <= 0.0001f ? 0.0f : 1.0f + 999.0f * g * g, 2.5f);
    const float samples = ms * static_cast<float>(sampleRate) / 1000.0f;
    return std::exp(-1.0f / samples);
}

namespace
{
// The lane's page, destination and settings for new values.
const KeyTrackLaneSelection& takeSettings(KeyTrackLaneSelection& selection, const KeyTrackRuntimeValues& values) noexcept
{
    selection.values = values;
    selection.page = discreteIndex(values.page, -1000, 1000);
    selection.chorusDestination = discreteIndex(values.dest, 0, 27);
    selection.lfoColumn = discreteIndex(values.dest, 0, 5);
    selection.settings = KeyTrackLaneSettings::of(values);
    selection.settingsValid = true;
    selection.selectionValid = false;
    return selection;
}

// followKeyTrackSettings, inline where the lanes are routed in every sample.
inline const KeyTrackLaneSelection& followSettings(KeyTrackLaneSelection& selection, const KeyTrackRuntimeValues& values) noexcept
{
    static_assert(sizeof(KeyTrackRuntimeValues) == 10 * sizeof(float), "compared bit for bit: no padding");
    if (selection.settingsValid && std::memcmp(&selection.values, &values, sizeof(values)) == 0)
        return selection;
    return takeSettings(selection, values);
}
} // namespace

const KeyTrackLaneSelection& jorv::qnt::followKeyTrackSettings(KeyTrackLaneSelection& selection, const KeyTrackRuntimeValues& values) noexcept
{
    return followSettings(selection, values);
}

namespace
{
// The selected note and its mapped value, kept while the settings and the table stand still.
const KeyTrackLaneSelection& followNotes(KeyTrackLaneSelection& selection, const HeldNoteTable& notes) noexcept
{
    if (selection.selectionValid && selection.table == &notes && selection.tableChange == notes.changeCount)
        return selection;
    selection.note = 0.0f;
    selection.hasNote = selectKeyTrackNote(notes, selection.settings, selection.note);
    selection.goal = selection.hasNote ? mapKeyTrackNote(selection.settings, selection.note) : 0.0f;
    selection.table = &notes;
    selection.tableChange = notes.changeCount;
    selection.selectionValid = true;
    return selection;
}
} // namespace

namespace
{
// Whether a settled lane's step would repeat: its settings (followed to this
// sample's values), the table and the sample rate are the ones of its last step.
// Four lanes on held notes step every sample; without this test and the kept
// glide pole they took 69M more of "full"'s 1201M instructions (callgrind).
bool repeatsSettledStep(const KeyTrackLaneState& state, const HeldNoteTable& notes, double sampleRate) noexcept
{
    const auto& selection = state.selection;
    return state.settled && selection.selectionValid && selection.table == &notes && selection.tableChange == notes.changeCount
           && sampleRate == state.poleSampleRate;
}

// One sample of a lane that may move, whose selection follows this sample's
// values. Kept out of line, so that the settled test below is all that each
// routed lane inlines (callgrind, the benchmark's "full": see the commit).
[[gnu::noinline]] void stepMovingKeyTrackLane(const HeldNoteTable& notes, KeyTrackLaneState& state, bool hold, double sampleRate,
                                              float& target, float& displayValue, bool& displayNote) noexcept
{
    state.settled = false;

    // A lane on no page (the common case, every sample) lets go before its
    // notes are looked at.
    const auto& lane = state.selection;
    if (lane.page < 1 || lane.page > 7)
    {
        state.clear();
        displayValue = 0.0f;
        displayNote = false;
        return;
    }
    const auto& s = lane.settings;

    if (s.row != state.channelAtReset || s.transpose != state.transposeAtReset)
    {
        state.clear();
        state.channelAtReset = s.row;
        state.transposeAtReset = s.transpose;
    }

    const auto& selected = followNotes(state.selection, notes);
    bool hasNote = selected.hasNote;
    float goal = 0.0f;
    if (hasNote)
    {
        state.heldNoteValue = selected.note;
        state.heldNoteRow = s.row;
        goal = selected.goal;
    }
    else if (hold && state.heldNoteRow == s.row && state.heldNoteValue >= static_cast<float>(s.lo)
             && state.heldNoteValue <= static_cast<float>(s.hi))
    {
        hasNote = true;
        goal = mapKeyTrackNote(s, state.heldNoteValue);
    }
    else
    {
        if (! state.active)
        {
            state.noteHeld = false;
            displayValue = state.lastOutput;
            displayNote = false;
            return;
        }
        goal = target; // glide back to the target's own value
    }

    if (! state.glideInitialised)
    {
        state.glideValue = goal;
        state.glideInitialised = true;
    }
    if (s.glide != state.poleGlide || sampleRate != state.poleSampleRate)
    {
        state.poleGlide = s.glide;
        state.poleSampleRate = sampleRate;
        state.pole = keyTrackGlidePole(s.glide, sampleRate);
    }
    float next = goal + (state.glideValue - goal) * state.pole;
    const bool nextFinite = std::isfinite(next);
    if (! nextFinite)
        next = target;
    const float before = state.glideValue;
    state.glideValue = std::clamp(next, -127.0f, 127.0f);
    // The note came from the table (not the hold), so neither the hold nor
    // the target went in: the same inputs give the same step again.
    state.settled = selected.hasNote && nextFinite && std::memcmp(&before, &state.glideValue, sizeof(float)) == 0;

    target = state.glideValue;
    state.lastOutput = state.glideValue;
    state.noteHeld = hasNote;
    state.active = hasNote || std::fabs(state.glideValue - goal) > 0.0005f;
    displayValue = state.glideValue;
    displayNote = hasNote;
}

// One sample of a lane whose selection follows this sample's values.
inline void stepKeyTrackLane(const HeldNoteTable& notes, KeyTrackLaneState& state, bool hold, double sampleRate, float& target,
                             float& displayValue, bool& displayNote) noexcept
{
    // What the step does for a settled lane, written straight away.
    if (repeatsSettledStep(state, notes, sampleRate))
    {
        target = state.glideValue;
        displayValue = state.glideValue;
        displayNote = true;
        return;
    }
    stepMovingKeyTrackLane(notes, state, hold, sampleRate, target, displayValue, displayNote);
}
} // namespace

void jorv::qnt::evaluateKeyTrackLane(const HeldNoteTable& notes, KeyTrackLaneState& state, const KeyTrackRuntimeValues& values, bool hold,
                                     double sampleRate, float& target, float& displayValue, bool& displayNote) noexcept
{
    followSettings(state.selection, values);
    stepKeyTrackLane(notes, state, hold, sampleRate, target, displayValue, displayNote);
}

//==============================================================================
// The processor's key tracking.

AudioEngine::KeyTrackRuntimeValues AudioEngine::readKeyTrackRuntimeValues(int lane) const noexcept
{
    static constexpr auto columnRows = parameterRows(keyTrackParameterIds);
    static constexpr auto extendedRows = parameterRows(keyTrackExtendedParameterIds);
    const auto index = (size_t) std::clamp(lane, 0, numKeyTrackLanes - 1);
    const auto& pointers = rawParameterPointers.keyTracks[index];
    const auto& c = pointers.columns;
    const auto fallback = [index](int column) { return rowFallback(columnRows[index][(size_t) column]); };

    KeyTrackRuntimeValues v;
    v.page = std::clamp(readParameter(c[0], fallback(0)), 0.0f, 7.0f);
    const int page = discreteIndex(v.page, 0, 7);
    v.dest = std::clamp(readParameter(c[1], fallback(1)), 0.0f, page == 1 ? 27.0f : 5.0f);
    v.low = std::clamp(readParameter(c[2], fallback(2)), 0.0f, 127.0f);
    v.high = std::clamp(readParameter(c[3], fallback(3)), 0.0f, 127.0f);
    v.min = std::clamp(readParameter(c[4], fallback(4)), 0.0f, 127.0f);
    v.max = std::clamp(readParameter(c[5], fallback(5)), 0.0f, 127.0f);
    v.glide = std::clamp(readParameter(c[6], fallback(6)), 0.0f, 127.0f);
    v.mode = std::clamp(readParameter(c[7], fallback(7)), 0.0f, 3.0f);
    v.channel = static_cast<float>(discreteIndex(readParameter(pointers.extended[0], rowFallback(extendedRows[index][0])), 0, 16));
    v.transpose = static_cast<float>(discreteIndex(readParameter(pointers.extended[1], rowFallback(extendedRows[index][1])), -48, 48));
    return v;
}

void AudioEngine::processKeyTrackMidiMessage(const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size < 1)
        return;
    const auto data1 = size > 1 ? data[1] : std::uint8_t { 0 };
    const auto data2 = size > 2 ? data[2] : std::uint8_t { 0 };
    if (heldNotes.handle(data[0], data1, data2))
    {
        keyTrackDisplay.lastNoteNumber = std::min<int>(data1, 127);
        keyTrackDisplay.lastNoteChannel = (data[0] & 0x0F) + 1;
    }
}

// Reset and the editor's clear request: the held-note table and the four lane
// states are cleared, the last note number set to -1 and its channel to 0.
// Only the reset starts the note-on stamps again.
void AudioEngine::clearKeyTrackNotes(bool clearStampCounter) noexcept
{
    heldNotes.clear(clearStampCounter);
    for (auto& lane : keyTrackLanes)
        lane.clear();
    keyTrackDisplay.lastNoteNumber = -1;
    keyTrackDisplay.lastNoteChannel = 0;
}

// Block start: the four lanes' settings, lanes without a page let go, and
// whether a lane can move a value in this block.
void AudioEngine::prepareKeyTrackBlock(BlockContext& block) noexcept
{
    bool anyLaneLive = false;
    for (int lane = 0; lane < numKeyTrackLanes; ++lane)
    {
        const auto values = readKeyTrackRuntimeValues(lane);
        block.keyTracks[(size_t) lane] = values;
        const int page = discreteIndex(values.page, 0, 7);
        if (page < 1)
        {
            keyTrackLanes[(size_t) lane].clear();
            keyTrackDisplay.laneValues[(size_t) lane] = 0.0f;
            keyTrackDisplay.laneNoteFlags[(size_t) lane] = false;
        }
        anyLaneLive = anyLaneLive || page >= 1 || keyTrackLanes[(size_t) lane].active;
    }
    block.modulationNeeded = block.modulationNeeded || anyLaneLive;
}

// Lane `lane` stepped once for every sample since the previous control point,
// each step from the same target: nothing but a MIDI event, which comes with
// a control point of its own, changes a lane's notes in between.
void AudioEngine::stepKeyTrackLaneOverControlStep(size_t lane, bool hold, float& target) noexcept
{
    const float base = target;
    for (int k = 0; k < engine.controlStep.samples; ++k)
    {
        target = base;
        stepKeyTrackLane(heldNotes, keyTrackLanes[lane], hold, engine.sampleRate, target, keyTrackDisplay.laneValues[lane],
                         keyTrackDisplay.laneNoteFlags[lane]);
    }
}

// The lanes on an LFO page, before the LFOs of the sample run: dest 0..5 is
// the LFO's Speed, Interlace, Offset, Slew, Depth or Phase, and the LFO's
// settings go back into range afterwards. Lanes on no page let go here.
void AudioEngine::routeKeyTrackLanesToLfos(const std::array<KeyTrackRuntimeValues, 4>& lanes, bool hold,
                                                     std::array<LfoRuntimeValues, numLfos>& lfoSettings) noexcept
{
    for (size_t lane = 0; lane < (size_t) numKeyTrackLanes; ++lane)
    {
        const int page = discreteIndex(lanes[lane].page, -1000, 1000);
        if (page != 0 && (page < 2 || page > 7))
            continue;
        auto& state = keyTrackLanes[lane];
        const auto& selection = followSettings(state.selection, lanes[lane]);
        const auto step = [&](float& target) { stepKeyTrackLaneOverControlStep(lane, hold, target); };
        if (page == 0)
        {
            float unused = 0.0f;
            step(unused);
            continue;
        }
        auto& settings = lfoSettings[(size_t) (page - 2)];
        const int column = lfoSpeed + selection.lfoColumn;
        step(settings.column(column));
        sanitiseLfoColumn(settings, column);
    }
}

// The lanes on the chorus page, after every LFO of the sample: a core value
// directly, a tap-map global through the lane's 0..127 scale, a side's value
// as an offset from its routing base. Lanes on no page let go here too.
void AudioEngine::routeKeyTrackLanesToChorus(const std::array<KeyTrackRuntimeValues, 4>& lanes, bool hold,
                                                       std::array<float, numCoreParameters>& coreModulated,
                                                       std::array<std::array<float, numMainSideControls>, 2>& perSideModulation,
                                                       CustomTapSnapshot& workingTapMap) noexcept
{
    static constexpr std::array<float CustomTapSnapshot::*, 6> tapGlobals {
        &CustomTapSnapshot::spread, &CustomTapSnapshot::skew, &CustomTapSnapshot::spreadLeftOffset,
        &CustomTapSnapshot::spreadRightOffset, &CustomTapSnapshot::skewLeftOffset, &CustomTapSnapshot::skewRightOffset
    };

    for (size_t lane = 0; lane < (size_t) numKeyTrackLanes; ++lane)
    {
        const int page = discreteIndex(lanes[lane].page, -1000, 1000);
        if (page >= 2 && page <= 7)
            continue; // runs before the LFOs, on its LFO's settings
        auto& state = keyTrackLanes[lane];
        const auto& selection = followSettings(state.selection, lanes[lane]);
        const auto step = [&](float& target) { stepKeyTrackLaneOverControlStep(lane, hold, target); };
        if (page != 1)
        {
            float unused = 0.0f;
            step(unused);
            continue;
        }

        const int d = selection.chorusDestination;
        if (d < 12)
        {
            step(coreModulated[(size_t) d]);
        }
        else if (d < 18)
        {
            auto& global = workingTapMap.*tapGlobals[(size_t) (d - 12)];
            float u = (std::clamp(global, -1.0f, 1.0f) * 0.5f + 0.5f) * 127.0f;
            step(u);
            const float g = u < 0.0f ? -1.0f : std::clamp(std::min(u, 127.0f) / 63.5f - 1.0f, -1.0f, 1.0f);
            global = std::isfinite(g) ? g : 0.0f;
            workingTapMap.active = true;
            jorv::qnt::updateCustomTapEffectiveValues(workingTapMap);
        }
        else
        {
            const int control = (d - 18) / 2;
            const int side = d % 2;
            const float base = perSideRoutingBase(control, side, coreModulated);
            float u = base;
            step(u);
            perSideModulation[(size_t) side][(size_t) control] += u - base;
        }
    }
}
