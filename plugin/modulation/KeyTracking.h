#pragma once

#include "plugin/core/ParameterTable.h"

#include <array>
#include <cstdint>

// Key tracking: the table of held MIDI notes and the four lanes that follow it.
// Everything here belongs to the audio thread.
namespace jorv::qnt
{
// One lane's settings for a block, read from its parameters (copied whole).
struct KeyTrackRuntimeValues
{
    float page = 0.0f;      // 0 Off, 1 Chorus, 2..7 LFO 1..6
    float dest = 0.0f;      // chorus destination 0..27, or LFO column 0..5
    float low = parameterFallback<parameterRow("keyTrack1Low")>; // every lane's rows share these
    float high = parameterFallback<parameterRow("keyTrack1High")>;
    float min = 0.0f;
    float max = parameterFallback<parameterRow("keyTrack1Max")>;
    float glide = 0.0f;
    float mode = 0.0f;      // 0 Last, 1 Low, 2 High, 3 Avg
    float channel = 0.0f;   // whole 0..16, 0 any channel
    float transpose = 0.0f; // whole -48..48 semitones
};

inline constexpr int numHeldNoteRows = 17; // row 0 any channel, rows 1..16 the channels
inline constexpr int numMidiNotes = 128;
inline constexpr std::int32_t maxHeldNoteCount = 1024;

// How many note-ons of each note are not yet released, per channel row and
// over all channels, and the stamp of each note's latest note-on.
struct HeldNoteTable
{
    std::array<std::array<std::int32_t, numMidiNotes>, numHeldNoteRows> counts {};
    std::array<std::array<std::uint32_t, numMidiNotes>, numHeldNoteRows> stamps {};
    std::uint32_t stampCounter = 0;
    // Per row, how many notes it holds (counts above 0), kept with the
    // counts so a lane finds an empty row without scanning it.
    std::array<std::int32_t, numHeldNoteRows> notesHeldInRow {};
    // Goes up with every message that reaches the notes and every clear, so
    // a lane keeps its selection while the table stands still. Only handle()
    // and clear() change the table.
    std::uint64_t changeCount = 0;

    // Note-on (velocity above 0), note-off (or note-on with velocity 0),
    // all-notes-off and all-sound-off; every other message changes nothing.
    // Returns true for a note-on.
    bool handle(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;

    // Counts and stamps of every row; the stamp counter stays unless told.
    void clear(bool clearStampCounter) noexcept;

    // How many notes some channel holds, 0..128.
    int heldNoteCount() const noexcept;

private:
    void rebuildAnyChannelRow(int note) noexcept;
    void setCount(int row, int note, std::int32_t count) noexcept;
};

// What the editor sees of the key tracking: the latest note-on and each lane's
// output. A default one has no last note and every lane at 0.
struct KeyTrackDisplay
{
    std::int32_t lastNoteNumber = -1;
    std::int32_t lastNoteChannel = 0;
    std::array<float, 4> laneValues {};
    std::array<bool, 4> laneNoteFlags {};
};

// The values of a lane's settings as the evaluation reads them.
struct KeyTrackLaneSettings
{
    int page = 0;
    int row = 0;        // channel filter 0..16
    int transpose = 0;
    int lo = 36, hi = 84;
    int priority = 0;
    float rangeLow = 36.0f, rangeHigh = 84.0f;
    float outputMin = 0.0f, outputMax = 127.0f;
    float glide = 0.0f;

    static KeyTrackLaneSettings of(const KeyTrackRuntimeValues& values) noexcept;
};

// What a lane's settings and the held notes give, worked out again only when
// the lane's values (bit for bit) or the table change.
struct KeyTrackLaneSelection
{
    KeyTrackRuntimeValues values {};
    const HeldNoteTable* table = nullptr;
    std::uint64_t tableChange = 0;
    bool settingsValid = false;
    bool selectionValid = false;

    int page = 0;
    int chorusDestination = 0; // dest as a chorus destination 0..27
    int lfoColumn = 0;         // dest as an LFO column 0..5
    KeyTrackLaneSettings settings {};
    bool hasNote = false;
    float note = 0.0f;
    float goal = 0.0f; // the note mapped onto the output range
};

// The part of a lane that a reset lets go.
struct KeyTrackLaneGlide
{
    float glideValue = 0.0f;
    float lastOutput = 0.0f;
    float heldNoteValue = -1.0f;
    std::int32_t heldNoteRow = 0;
    std::int32_t channelAtReset = 0;
    std::int32_t transposeAtReset = 0;
    bool glideInitialised = false;
    bool active = false;
    bool noteHeld = false;

    // The glide's pole for the glide setting and sample rate it was worked
    // out for, so the exponential runs only when one of them changes.
    float poleGlide = -1.0f;
    double poleSampleRate = 0.0;
    float pole = 0.0f;

    // The last step followed a held note of the table and left the glide
    // exactly where it was: while the settings, the table and the sample rate
    // stand still, every further step does the same.
    bool settled = false;
};

struct KeyTrackLaneState : KeyTrackLaneGlide
{
    // Depends only on its keys, so a reset keeps it.
    KeyTrackLaneSelection selection {};

    void clear() noexcept { static_cast<KeyTrackLaneGlide&>(*this) = KeyTrackLaneGlide {}; }
};

// The note a lane picks among the held notes of its row within lo..hi
// (after transpose), by its priority; false when none qualifies.
bool selectKeyTrackNote(const HeldNoteTable& notes, const KeyTrackLaneSettings& settings, float& note) noexcept;

// A selected note mapped linearly from the lane's note range onto its output range.
float mapKeyTrackNote(const KeyTrackLaneSettings& settings, float note) noexcept;

// The per-sample pole of a lane's glide at the sample rate: e^(-1 / (T fs)),
// T from 2.5 ms up to one second.
float keyTrackGlidePole(float glide, double sampleRate) noexcept;

// The lane's page, destination and settings for its values, worked out again
// only when they change bit for bit.
const KeyTrackLaneSelection& followKeyTrackSettings(KeyTrackLaneSelection& selection, const KeyTrackRuntimeValues& values) noexcept;

// Evaluates one lane for one sample and, while the lane is active, replaces
// target by its output; `display` gets the lane's value and note flag.
void evaluateKeyTrackLane(const HeldNoteTable& notes, KeyTrackLaneState& state, const KeyTrackRuntimeValues& values, bool hold,
                          double sampleRate, float& target, float& displayValue, bool& displayNote) noexcept;
} // namespace jorv::qnt
