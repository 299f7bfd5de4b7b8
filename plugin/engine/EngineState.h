#pragma once

#include "plugin/engine/ControlInterval.h"
#include "plugin/engine/InputStage.h"
#include "plugin/engine/OnePoleSection.h"
#include "plugin/engine/ParameterSmoothing.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>

// The audio thread's frame state (rate, coefficients, ramps, input filters),
// held by the processor as one member beside the chorus engine. It is tuned by
// prepareToPlay and silenced by reset, both while no audio callback runs; in
// between only the audio thread touches it.
namespace jorv::qnt
{
// One-pole smoothing coefficients c(T) = 1 - e^(-1 / (T sr)) and poles
// p(T) = e^(-1 / (T sr)), computed once per rate. 1 until the first preparation.
struct SmoothingCoefficients
{
    float lfoEdge = 1.0f;            // c(2.5 ms)
    float lfoSlow = 1.0f;            // c(40 ms)
    float lfoFast = 1.0f;            // c(24 ms)
    float levelDezipper = 1.0f;      // c(36 ms)
    float envelope = 1.0f;           // c(30 ms)
    float inputFastPole = 1.0f;      // p(4.5 ms)
    float inputSlowPole = 1.0f;      // p(85 ms)
    float lowHighSplit = 1.0f;       // 1 - e^(-2 pi 260 / sr)
    float transientPole = 1.0f;      // p(75 ms)
    float wetPeakAttack = 1.0f;      // c(10 ms)
    float wetPeakRelease = 1.0f;     // c(320 ms)
    float rmsAttack = 1.0f;          // c(35 ms)
    float rmsRelease = 1.0f;         // c(520 ms)
    float makeupRise = 1.0f;         // c(110 ms)
    float makeupFall = 1.0f;         // c(18 ms)

    static float smoothing(double seconds, double sampleRate) noexcept;
    static float pole(double seconds, double sampleRate) noexcept;
    static SmoothingCoefficients forSampleRate(double sampleRate) noexcept;
};

// What the silent-change test remembers of the previous block.
struct SilentChangeMemory
{
    bool valid = false;
    float delay = 0.0f;
    float depth = 0.0f;
    float speed = 0.0f;
    float twelveTap = 0.0f;
    bool syncOn = false;
    CustomTapSnapshot tapMap;
};

struct EngineState
{
    double sampleRate = 44100.0;
    bool prepared = false; // false until prepareToPlay sized the buffers

    SmoothingCoefficients coefficients;
    ParameterRamps ramps;
    ControlStep controlStep;  // samples since the previous control point (engine/ControlInterval.h)

    // Input stage: audio path (left, right) and the envelope's "Post IFLT" source.
    std::array<InputSculptFilter, 2> inputFilters {};
    std::array<InputSculptFilter, 2> envelopeInputFilters {};

    // Envelope follower: -1 makes it compute its coefficients at its first sample.
    float lastAttack = -1.0f;
    float lastRelease = -1.0f;

    bool transportWasPlaying = false;
    SilentChangeMemory silentChange;

    static double clampHostRate(double sampleRate) noexcept;
};
} // namespace jorv::qnt
