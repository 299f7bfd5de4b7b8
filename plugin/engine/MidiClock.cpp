/*
 * Follows an external MIDI clock by keeping an anchor, a sample time paired with a beat count,
 * plus a smoothed tempo estimate. The engine passes messages on only in the standalone wrapper.
 * Ticks refine the tempo, transport messages and song position move the anchor, and endBlock
 * carries it to the block's end. Position queries extend from that anchor, while refreshDetection
 * withdraws the clock once messages stop arriving.
 */
#include "plugin/engine/MidiClock.h"

#include "plugin/engine/AudioEngine.h"

#include <cmath>

namespace jorv::qnt
{
namespace
{
bool usableRate(double sampleRate) noexcept { return std::isfinite(sampleRate) && sampleRate > 0.0; }
} // namespace

void StandaloneMidiClock::advanceTo(std::uint64_t sampleTime, double sampleRate) noexcept
{
    // Times at or before the anchor are ignored, as the unsigned difference below would wrap.
    if (sampleTime <= state.anchorSample)
        return;

    // The anchor moves at the raw estimate: clamping is for the block tempo
    // only, the beat count follows the clock it hears.
    if (usableRate(sampleRate) && state.running && state.clockBpm > 0.0f)
        state.anchorBeats += static_cast<double>(sampleTime - state.anchorSample) * static_cast<double>(state.clockBpm) / (60.0 * sampleRate);

    // Moves even while stopped or without a tempo, so that time is never counted as beats later.
    state.anchorSample = sampleTime;
}

void StandaloneMidiClock::handleMessage(const juce::MidiMessage& message, std::uint64_t sampleTime, double sampleRate) noexcept
{
    const auto* data = message.getRawData();
    if (data == nullptr || message.getRawDataSize() < 1)
        return;

    const int status = data[0];
    // Filtering comes before the time stamp below, so notes and controllers cannot keep the clock
    // detected.
    if (status != 0xf2 && status != 0xf8 && status != 0xfa && status != 0xfb && status != 0xfc)
        return;

    state.lastMessageSample = sampleTime;
    state.detected = true;

    switch (status)
    {
        case 0xf2: // song position, in sixteenth notes
        {
            advanceTo(sampleTime, sampleRate);
            // Absent data bytes count as 0. With lsb 16 and msb 0 the position is 16 sixteenths,
            // or beat 4.
            const int lsb = message.getRawDataSize() > 1 ? (data[1] & 0x7f) : 0;
            const int msb = message.getRawDataSize() > 2 ? (data[2] & 0x7f) : 0;
            state.anchorBeats = static_cast<double>(lsb + 128 * msb) * 0.25;
            state.anchorSample = sampleTime;
            break;
        }
        case 0xf8: // clock tick
        {
            // Must precede the tempo update: the samples already elapsed belong to the old
            // estimate.
            advanceTo(sampleTime, sampleRate);
            if (state.hasLastTick && sampleTime > state.lastTickSample)
            {
                const double rate = std::isfinite(sampleRate) ? sampleRate : 0.0;
                const double dt = static_cast<double>(sampleTime - state.lastTickSample);
                // At 48 kHz, ticks 1000 samples apart give 48000 * 60 / (1000 * 24) = 120 bpm.
                const float tempo = static_cast<float>(rate * 60.0 / (dt * ticksPerBeat));
                if (std::isfinite(tempo) && tempo >= 20.0f && tempo <= 300.0f)
                    state.clockBpm = state.clockBpm <= 0.0f ? tempo : state.clockBpm + (tempo - state.clockBpm) * estimateFollow;
            }
            // A rejected interval still becomes the reference for the next one.
            state.lastTickSample = sampleTime;
            state.hasLastTick = true;
            break;
        }
        case 0xfa: // start
            state.anchorBeats = 0.0;
            [[fallthrough]];
        case 0xfb: // continue
            state.anchorSample = sampleTime;
            // Keeps the pause before this message from being measured as a tick interval.
            state.hasLastTick = false;
            state.running = true;
            state.transportRunning = true;
            break;
        case 0xfc: // stop
            // Counts the beats up to the stop; once running is false, advanceTo would add none.
            advanceTo(sampleTime, sampleRate);
            state.running = false;
            state.transportRunning = false;
            break;
        default:
            break;
    }
}

bool StandaloneMidiClock::refreshDetection(double sampleRate) noexcept
{
    if (state.lastMessageSample != 0 && state.clockBpm > 0.0f && usableRate(sampleRate))
    {
        const auto window = static_cast<std::uint64_t>(static_cast<double>(state.lastMessageSample) + 2.0 * sampleRate);
        state.detected = window >= state.sampleClock;
    }
    else
    {
        state.detected = false;
    }

    // running is left alone, so advanceTo still counts beats during a dropout.
    if (! state.detected)
        state.transportRunning = false;
    return state.detected;
}

double StandaloneMidiClock::beatPositionAt(double bpm, double sampleRate) const noexcept
{
    // A message inside the current block can put the anchor ahead of sampleClock; elapsed is then
    // 0 instead of a wrapped difference.
    const auto elapsed = state.sampleClock > state.anchorSample ? static_cast<double>(state.sampleClock - state.anchorSample) : 0.0;
    return state.anchorBeats + elapsed * bpm / (60.0 * sampleRate);
}
} // namespace jorv::qnt

//==============================================================================
void jorv::qnt::AudioEngine::processStandaloneMidiClockMessage(const juce::MidiMessage& message, unsigned long long sampleTime)
{
    if (wrapperType != wrapperType_Standalone)
        return;
    midiClock.handleMessage(message, sampleTime, engine.sampleRate);
}
