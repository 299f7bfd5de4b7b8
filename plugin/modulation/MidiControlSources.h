#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The MIDI control map's sources as the audio thread keeps them: the latest
// value of every controller, bend and pressure per channel row, the five macro
// sources, and the last control-type event for MIDI learn.
namespace jorv::qnt
{
// The five macro sources: mod wheel, expression, pressure, pitch bend, sustain.
struct MidiControlRuntime
{
    float modWheel = 0.0f;   // 0..1, controller 1
    float expression = 0.5f; // 0..1, controller 11
    float pressure = 0.0f;   // 0..1, the latest channel or polyphonic pressure
    float pitchBend = 0.0f;  // -1..1
    float sustain = 0.0f;    // 0 or 1, controller 64
};

// The last control-type event as MIDI learn reads it.
struct LearnedMidiControlSource
{
    int kind = 0;    // 0 Off, 1 CC, 2 Bend, 3 Ch AT, 4 Poly AT
    int number = 1;  // controller number (CC), note number (Poly AT), else 0
    int channel = 0; // 1..16
    std::uint32_t sequence = 0;
    bool valid = false;
};

inline constexpr int numMidiControlRows = 17; // row 0 any channel, rows 1..16 the channels
inline constexpr int numMidiControlLanes = 4;  // the custom map's lanes

struct MidiControlSourceTables
{
    std::array<std::array<float, 128>, numMidiControlRows> controlChanges {};
    std::array<float, numMidiControlRows> pitchBends {};
    std::array<float, numMidiControlRows> channelPressures {};
    std::array<float, numMidiControlRows> polyPressures {};

    // Every controller 0 except expression (11) at its centre; bends centred; no pressure.
    void reset() noexcept;

    // The raw source value 0..1 a lane of this kind (1..4) reads on a row.
    float valueOf(int kind, int controller, int row) const noexcept;
};

// A pitch-bend event's two data bytes as -1..1: the full range reaches -1 and +1 exactly.
float pitchBendOf(int data1, int data2) noexcept;

// One event's effect on the tables and the macro inputs. Returns the event as
// learn sees it (kind 0 when it is no control-type event).
LearnedMidiControlSource captureMidiControlEvent(MidiControlSourceTables& tables, MidiControlRuntime& input,
                                                 std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;

// Whether a message with this status and first data byte does nothing at its
// sample but move a source of the map (a controller, pitch bend or pressure),
// which the macros and the custom lanes glide toward. Notes (key tracking,
// LFO triggers, presets), the channel-mode controllers 120..127 (all notes
// off clears the held notes), program changes and system messages (MIDI
// clock, start, continue) make something jump at their sample.
bool onlyMovesMidiControlSources(std::uint8_t status, std::uint8_t data1) noexcept;

// The five macro sources glide toward their inputs with coefficient k; returns
// true when the step moved none of them.
bool glideMidiControlRuntime(MidiControlRuntime& runtime, const MidiControlRuntime& input, float k) noexcept;

// A custom lane's target 0..127 for a raw source value 0..1: min at 0, max
// at full source (max may lie below min).
float midiControlLaneTarget(float rawValue, float min, float max) noexcept;

// A lane's glide over glideMs from value toward a target held for `samples`
// samples (at least one); a lane not yet initialised, or a glide of 0, jumps.
float glideMidiControlLane(float value, float target, float glideMs, bool initialised, double sampleRate, int samples = 1) noexcept;

// The learn capture: the audio thread stores kind, number, channel and a
// sequence number in one atomic word, so a reader never mixes two events.
class LearnedMidiControlCapture
{
public:
    void store(const LearnedMidiControlSource& source) noexcept;
    LearnedMidiControlSource read() const noexcept;

private:
    // sequence << 32 | kind << 16 | number << 8 | channel; starts as {0, 1, 0}.
    std::atomic<std::uint64_t> word { 1u << 8 };
};
} // namespace jorv::qnt
