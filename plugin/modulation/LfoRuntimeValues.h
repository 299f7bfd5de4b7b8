#pragma once

namespace jorv::qnt
{
// The thirteen settings of one LFO for a block. Discrete fields travel as
// floats; every consumer takes them to the nearest integer (halves to even).
struct LfoRuntimeValues
{
    float page = 0.0f;       // 0 Off, 1 Chorus, 2..7 LFO 1..6, 8 XY, 9 ENV
    float dest = 0.0f;       // 0..limit of the page
    float trigger = 0.0f;    // 0 Free, 1 Trig, 2 Hold, 3 One, 4 Half
    float wave = 0.0f;       // 0 TRI, 1 SIN, 2 SAW, 3 SQR, 4 EXP, 5 RMP, 6 RND
    float multiplier = 4.0f; // rate multiplier index 0..11
    float speed = 0.0f;      // 0..127
    float interlace = 0.0f;  // 0..127
    float offset = 0.0f;     // -127..127
    float slew = 0.0f;       // 0..127
    float depth = 0.0f;      // -127..127
    float phase = 0.0f;      // -127..127, below 0 acts as 0
    float sync = 0.0f;       // 1 synced, 0 free
    float playReset = 0.0f;  // 0 Off, 1 Start, 2 Center

    // Column c (lfoParameterIds order, 0..10) as a field.
    float& column(int c) noexcept { return this->*columnFields[(unsigned) c % 11u]; }
    float column(int c) const noexcept { return this->*columnFields[(unsigned) c % 11u]; }

private:
    static constexpr float LfoRuntimeValues::*columnFields[11] {
        &LfoRuntimeValues::page, &LfoRuntimeValues::dest, &LfoRuntimeValues::trigger, &LfoRuntimeValues::wave,
        &LfoRuntimeValues::multiplier, &LfoRuntimeValues::speed, &LfoRuntimeValues::interlace, &LfoRuntimeValues::offset,
        &LfoRuntimeValues::slew, &LfoRuntimeValues::depth, &LfoRuntimeValues::phase
    };
};

} // namespace jorv::qnt
