#pragma once

#include "plugin/engine/BlockContext.h"
#include "plugin/modulation/LfoRuntimeValues.h"

#include <array>
#include <cmath>
#include <cstdint>

// One low-frequency oscillator: its settings as the audio thread reads them
// per block, its state between samples, and the pure functions that advance it.
namespace jorv::qnt
{
enum LfoTrigger { triggerFree, triggerTrig, triggerHold, triggerOne, triggerHalf };
enum LfoWave { waveTri, waveSin, waveSaw, waveSqr, waveExp, waveRmp, waveRnd };

// The highest destination of a routing page: Chorus 27, XY 5, ENV 7, others 10.
int lfoDestinationLimit(int page) noexcept;

// Applies the clamps and defaults the block reading applies: missing or
// non-finite fields take their defaults, every field its range.
LfoRuntimeValues sanitiseLfoRuntimeValues(const LfoRuntimeValues& values) noexcept;

// Whole-note length of the tempo division a 0..127 rate value picks (row 0
// for values below 1); 0 for a value that is not positive and finite.
double lfoDivisionWholeNotes(float value) noexcept;

// What a step or a preview works out from an LFO's settings alone (not the
// tempo, sync flag or sample rate).
struct LfoSettingParts
{
    int wave = 0, trigger = 0, playReset = 0;
    float phaseOffset = 0.0f, centerPhase = 0.0f, offset = 0.0f, interlace = 0.0f, slewTime = 0.0f, depth = 0.0f;
};

// What a step works out from the settings, kept with the settings, tempo,
// sync flag and sample rate it belongs to, so a step whose inputs are bit for
// bit those of the step before skips the pow, rounding and divisions.
struct LfoDerivedSettings : LfoSettingParts
{
    LfoRuntimeValues values;
    double bpm = 0.0;
    double sampleRate = 0.0;
    bool synced = false;
    bool valid = false;

    float targetRateHz = 0.0f, syncedGateHz = 0.0f;
    // The slew's one-pole weight for slewTime at the sample rate (0 without a slew).
    float slewWeight = 0.0f;
    std::int32_t restartHold = 1, sampleHold = 1;
};

// Between-sample state of one LFO; touched only on the audio thread.
struct LfoOscillatorState
{
    float cyclePhase = 0.0f;
    float randomValue = 0.0f;
    float output = 0.0f;
    float smoothedOutput = 0.0f;
    float slewState = 0.0f;
    float smoothedRateHz = 0.0f;
    float heldValue = 0.0f;
    float interlacePhase = 0.0f;
    float displayPhase = 0.0f;
    float restartMarkerPhase = 0.0f;
    float sampleMarkerPhase = 0.0f;
    float sampleMarkerValue = 0.0f;
    double lastTransportBeats = 0.0;
    std::int64_t randomStep = 0;
    std::int32_t restartMarkerHold = 0;
    std::int32_t sampleMarkerHold = 0;
    // The chain's one-pole coefficient and its ramp share over pieceLength
    // samples (coefficientOver, rampCoefficientOver of pieceStep), kept for the next run.
    float pieceStep = 0.0f, pieceCoefficient = 0.0f, pieceRamp = 0.0f;
    std::int32_t pieceLength = 0;
    LfoDerivedSettings derived;
    bool rateInitialised = false, outputInitialised = false, slewInitialised = false, transportLocked = false,
         oneShotRunning = false, triggered = false;
};

// The sample rate and the one-pole coefficients an LFO step uses.
struct LfoStepRates
{
    double sampleRate = 44100.0;
    float edge = 1.0f; // c(2.5 ms): RND smoothing
    float fast = 1.0f; // c(24 ms): de-click
    float slow = 1.0f; // c(40 ms): rate glide
};

// A phase taken into [0, 1): x - floor(x), 0 where that rounds up to 1 or x is
// not finite. Most phases lie inside (0, 1) already, where floor is +0 and
// x - 0 is x, so they skip the floor (inline code without SSE4.1, some twenty
// instructions; three phases per LFO per sample; callgrind, "modulated": 350M
// instructions of the run so, 384M with the floor for every phase). Always
// inline: left to the compiler, it was called out of line once the step had
// two callers.
[[gnu::always_inline]] inline float wrapLfoPhase(float x) noexcept
{
    if (x > 0.0f && x < 1.0f)
        return x;
    if (! std::isfinite(x))
        return 0.0f;
    const float w = x - std::floor(x);
    return w >= 1.0f ? 0.0f : w;
}

// The seeded pseudo-random step value of LFO lfoIndex at step k, -1..1.
float lfoRandom(std::int64_t k, int lfoIndex) noexcept;

// The wave at x in [0, 1); RND returns the clamped random value.
float lfoWaveValue(int wave, float x, float randomValue) noexcept;

// The value of a one-shot cycle at progress 0..1: starts from 0 whatever the
// phase offset, and holds its end value.
float oneShotWaveValue(int wave, float progress, float phaseOffset, float randomValue) noexcept;

// A reset state: every field zero, the random step value and the output seeded.
LfoOscillatorState freshLfoState(int lfoIndex) noexcept;

// Advances one LFO by one sample and returns its output, -1..1.
float stepLfo(LfoOscillatorState& state, int lfoIndex, const LfoRuntimeValues& values, const HostTiming& timing, bool synced,
              bool triggerEvent, bool playResetEvent, double beatPosition, const LfoStepRates& rates) noexcept;

// Advances one LFO over a control point: the between samples since the
// previous point (from the block's sample firstSample on, no event among
// them), then the point's own sample with its events, leaving its state as
// between + 1 calls of stepLfo would; returns the point's output.
float stepLfoToPoint(LfoOscillatorState& state, int lfoIndex, const LfoRuntimeValues& values, const HostTiming& timing, bool synced,
                     int firstSample, int between, bool triggerEvent, bool playResetEvent, double beatPosition,
                     const LfoStepRates& rates) noexcept;

// The output the LFO would give at its current state, changing nothing.
float previewLfoOutput(const LfoOscillatorState& state, const LfoRuntimeValues& values, const LfoStepRates& rates) noexcept;

// Restart and sample marker hold lengths in samples at a sample rate.
std::int32_t lfoRestartHoldSamples(double sampleRate) noexcept;
std::int32_t lfoSampleHoldSamples(double sampleRate) noexcept;
} // namespace jorv::qnt
