#pragma once

#include <cstdint>

namespace juce { class MidiMessage; }

namespace jorv::qnt
{
// Tempo and beat position followed from MIDI clock when the plug-in runs in the
// standalone wrapper (where no host play head exists). Sample times count the
// samples processed since the last reset.
struct StandaloneMidiClockState
{
    std::uint64_t sampleClock = 0;
    std::uint64_t anchorSample = 0;
    double anchorBeats = 0.0;
    std::uint64_t lastTickSample = 0;
    std::uint64_t lastMessageSample = 0; // 0: none yet
    float clockBpm = 0.0f;               // 0: no estimate yet
    bool hasLastTick = false;
    bool running = false;
    bool detected = false;
    bool transportRunning = false;
};

class StandaloneMidiClock
{
public:
    static constexpr int ticksPerBeat = 24;
    static constexpr float estimateFollow = 0.18f;

    // Moves the beat anchor forward to a sample time at the clock's tempo.
    void advanceTo(std::uint64_t sampleTime, double sampleRate) noexcept;

    // Song position, clock, start, continue and stop; every other message is ignored.
    void handleMessage(const juce::MidiMessage& message, std::uint64_t sampleTime, double sampleRate) noexcept;

    // Whether the last clock-family message is recent enough (two seconds) to
    // trust the clock at the current sample time; updates the published flags.
    bool refreshDetection(double sampleRate) noexcept;

    // Beat position at the current sample clock, at the given (clamped) tempo.
    double beatPositionAt(double bpm, double sampleRate) const noexcept;

    void endBlock(std::uint64_t blockEnd, double sampleRate) noexcept
    {
        advanceTo(blockEnd, sampleRate);
        state.sampleClock = blockEnd;
    }

    void reset() noexcept { state = {}; }

    StandaloneMidiClockState state;
};
} // namespace jorv::qnt
