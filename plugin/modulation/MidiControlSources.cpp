/*
 * Turns MIDI control events into the values the macros and custom lanes follow.
 * captureMidiControlEvent writes each event at once into the per-channel tables and the macro
 * inputs, with no smoothing. From there glideMidiControlRuntime steps the macro values toward
 * those inputs. A lane's path is valueOf for the raw 0..1 value, midiControlLaneTarget to place it
 * on 0..127, and glideMidiControlLane to approach it. LearnedMidiControlCapture hands the event
 * that captureMidiControlEvent describes to readers on other threads, packed into one word.
 */
#include "plugin/modulation/MidiControlSources.h"

#include <algorithm>
#include <cmath>

namespace jorv::qnt
{
void MidiControlSourceTables::reset() noexcept
{
    for (auto& row : controlChanges)
    {
        row.fill(0.0f);
        // Matches the 0.5 that MidiControlRuntime starts expression with, so table and macro agree
        // before a controller 11 arrives.
        row[11] = 0.5f;
    }
    pitchBends.fill(0.5f);
    channelPressures.fill(0.0f);
    polyPressures.fill(0.0f);
}

float MidiControlSourceTables::valueOf(int kind, int controller, int row) const noexcept
{
    // An out-of-range row reads its nearest neighbour: -1 reads row 0, 20 reads row 16.
    const auto r = (size_t) std::clamp(row, 0, numMidiControlRows - 1);
    switch (kind)
    {
        case 1: return controlChanges[r][(size_t) std::clamp(controller, 0, 127)];
        case 2: return pitchBends[r];
        case 3: return channelPressures[r];
        case 4: return polyPressures[r];
        default: return 0.0f;
    }
}

float pitchBendOf(int data1, int data2) noexcept
{
    const int raw = std::min(data1 + 128 * data2, 16383) - 8192;
    // The two halves differ by one step, hence two divisors: bytes 0, 0 give -8192 / 8192 = -1,
    // bytes 127, 127 give 8191 / 8191 = 1, and 0, 64 give exactly 0.
    const float bend = static_cast<float>(raw) / (data2 < 64 ? 8192.0f : 8191.0f);
    return std::clamp(bend, -1.0f, 1.0f);
}

LearnedMidiControlSource captureMidiControlEvent(MidiControlSourceTables& tables, MidiControlRuntime& input, std::uint8_t status,
                                                 std::uint8_t data1, std::uint8_t data2) noexcept
{
    const int type = status & 0xF0;
    // Channels count from 1 so that row 0 stays free for "any channel": status 0xB3 is type 0xB0
    // on row 4.
    const int channel = (status & 0x0F) + 1;
    const auto row = (size_t) channel;
    // Capping the bytes also keeps d1 a valid index into the 128 controllers.
    const int d1 = std::min<int>(data1, 127);
    const int d2 = std::min<int>(data2, 127);

    LearnedMidiControlSource learned;
    learned.channel = channel;
    switch (type)
    {
        case 0xA0:
        {
            const float v = static_cast<float>(d2) / 127.0f;
            // Pressure is kept per channel, not per note: a later note's pressure replaces an
            // earlier one's, and the note number goes only to learn.
            tables.polyPressures[0] = tables.polyPressures[row] = v;
            input.pressure = v;
            learned.kind = 4;
            learned.number = d1;
            break;
        }
        case 0xB0:
        {
            const float v = static_cast<float>(d2) / 127.0f;
            tables.controlChanges[0][(size_t) d1] = tables.controlChanges[row][(size_t) d1] = v;
            // The table keeps the fraction while the sustain macro switches: a controller 64 value
            // of 64 stores about 0.504 but sets sustain to 1.
            if (d1 == 1)
                input.modWheel = v;
            else if (d1 == 11)
                input.expression = v;
            else if (d1 == 64)
                input.sustain = d2 >= 64 ? 1.0f : 0.0f;
            learned.kind = 1;
            learned.number = d1;
            break;
        }
        case 0xD0:
        {
            // Channel pressure carries its value in the first data byte. It shares input.pressure
            // with polyphonic pressure, so the latest of either wins.
            const float v = static_cast<float>(d1) / 127.0f;
            tables.channelPressures[0] = tables.channelPressures[row] = v;
            input.pressure = v;
            learned.kind = 3;
            learned.number = 0;
            break;
        }
        case 0xE0:
        {
            const float bend = pitchBendOf(d1, d2);
            // The tables hold 0..1, so a centred bend is stored as 0.5, while the macro input
            // keeps the signed value.
            tables.pitchBends[0] = tables.pitchBends[row] = 0.5f * bend + 0.5f;
            input.pitchBend = bend;
            learned.kind = 2;
            learned.number = 0;
            break;
        }
        default:
            learned.kind = 0;
            break;
    }
    return learned;
}

bool onlyMovesMidiControlSources(std::uint8_t status, std::uint8_t data1) noexcept
{
    switch (status & 0xF0)
    {
        case 0xA0:
        case 0xD0:
        case 0xE0: return true;
        // captureMidiControlEvent still records controllers 120..127 in the tables; they return
        // false here because they do more than move a source.
        case 0xB0: return data1 < 120;
        default: return false;
    }
}

namespace
{
// One field's step toward its input, clamped to lo..hi; true when the step
// left it where it was (arrived, or so close that single precision stands still).
bool glideField(float& value, float target, float lo, float hi, float k) noexcept
{
    const float t = std::clamp(std::isfinite(target) ? target : 0.0f, lo, hi);
    float next = value + (t - value) * k;
    // Snapping ends the exponential approach, which would otherwise only creep closer, and
    // replaces a non-finite value with the target.
    if (! std::isfinite(next) || std::fabs(next - t) < 0.000001f)
        next = t;
    const float before = value;
    value = std::clamp(next, lo, hi);
    return value == before;
}
} // namespace

bool glideMidiControlRuntime(MidiControlRuntime& runtime, const MidiControlRuntime& input, float k) noexcept
{
    // Every field steps, whatever the others did.
    const float c = std::clamp(std::isfinite(k) ? k : 1.0f, 0.0f, 1.0f);
    bool arrived = glideField(runtime.modWheel, input.modWheel, 0.0f, 1.0f, c);
    // The glide call stands left of && on purpose: the other way round, one field still moving
    // would stop the later ones from stepping.
    arrived = glideField(runtime.expression, input.expression, 0.0f, 1.0f, c) && arrived;
    arrived = glideField(runtime.pressure, input.pressure, 0.0f, 1.0f, c) && arrived;
    arrived = glideField(runtime.pitchBend, input.pitchBend, -1.0f, 1.0f, c) && arrived;
    return glideField(runtime.sustain, input.sustain, 0.0f, 1.0f, c) && arrived;
}

float midiControlLaneTarget(float rawValue, float min, float max) noexcept
{
    const float raw = rawValue * 127.0f;
    // The negated comparison sends NaN to 0 along with negative values.
    const float x = ! (raw >= 0.0f) ? 0.0f : std::clamp(std::min(127.0f, raw) / 127.0f, 0.0f, 1.0f);
    // With min 100 and max 20, a raw value of 0.5 gives 100 - 80 * 0.5 = 60.
    return std::clamp(min + (max - min) * x, 0.0f, 127.0f);
}

float glideMidiControlLane(float value, float target, float glideMs, bool initialised, double sampleRate, int samples) noexcept
{
    // Written as a negation so that a NaN glide time or sample rate jumps too. The jump returns
    // the target unclamped and relies on midiControlLaneTarget for the range.
    if (! (initialised && glideMs > 0.0001f && sampleRate > 0.0))
        return target;
    // Each sample takes weight times the distance, so n samples leave (1 -
    // weight)^n of it. Stepped a float sample at a time, a long glide stalls
    // where a step is under half an ulp (0.5 s at 48 kHz: 0.09 short of 127);
    // n samples at once stall about n times nearer the target.
    const double g = std::clamp(static_cast<double>(glideMs) * 0.001, 0.0, 0.5);
    // The glide time is a time constant, not a duration: 10 ms at 48 kHz is 480 samples, after
    // which about 37 % of the distance remains.
    const float weight = std::clamp(1.0f - std::exp(-1.0f / static_cast<float>(g * sampleRate)), 0.0f, 1.0f);
    const float over = samples == 1 ? weight : static_cast<float>(1.0 - std::pow(1.0 - static_cast<double>(weight), samples));
    float next = value + over * (target - value);
    if (! std::isfinite(next) || std::fabs(next - target) < 0.000001f)
        next = target;
    return std::clamp(next, 0.0f, 127.0f);
}

void LearnedMidiControlCapture::store(const LearnedMidiControlSource& source) noexcept
{
    // Only the audio thread writes, so the sequence can be taken from the word itself.
    const auto previous = word.load(std::memory_order_relaxed);
    // Counting every store lets a reader tell a repeated identical event from no event.
    const auto sequence = static_cast<std::uint32_t>(previous >> 32) + 1u;
    // Kind 1, number 74, channel 2 packs as 0x14A02. The clamps keep each field inside its own
    // byte.
    const auto fields = (static_cast<std::uint64_t>(std::clamp(source.kind, 0, 4)) << 16)
                      | (static_cast<std::uint64_t>(std::clamp(source.number, 0, 127)) << 8)
                      | static_cast<std::uint64_t>(std::clamp(source.channel, 0, 16));
    word.store((static_cast<std::uint64_t>(sequence) << 32) | fields, std::memory_order_release);
}

LearnedMidiControlSource LearnedMidiControlCapture::read() const noexcept
{
    const auto w = word.load(std::memory_order_acquire);
    LearnedMidiControlSource source;
    source.sequence = static_cast<std::uint32_t>(w >> 32);
    source.kind = std::clamp(static_cast<int>((w >> 16) & 0xFF), 0, 4);
    source.number = std::clamp(static_cast<int>((w >> 8) & 0xFF), 0, 127);
    source.channel = std::clamp(static_cast<int>(w & 0xFF), 0, 16);
    // The initial word has sequence 0, so nothing reads as learned before the first store; a
    // stored event of kind 0 is not valid either.
    source.valid = source.sequence != 0 && source.kind != 0;
    return source;
}
} // namespace jorv::qnt
