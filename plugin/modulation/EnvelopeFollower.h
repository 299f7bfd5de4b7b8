#pragma once

#include "plugin/core/LastArgumentCache.h"
#include "plugin/core/ParameterTable.h"

#include <array>
#include <cstdint>

// The envelope follower: the level of a chosen signal as a modulation source
// 0..1, with a transient detector whose hits retrigger LFOs. Audio thread only.
namespace jorv::qnt
{
// The envelope's settings of one block (copied whole), and their working copy
// per sample, which LFOs on the envelope page and motion lanes change.
struct EnvRuntimeValues
{
    float source = 0.0f; // 0 Input, 1 Post IFLT, 2 Sidechain, 3 Mid, 4 Side, 5 L, 6 R
    std::array<float, 4> destinations {}; // 0..70, 0 none
    std::array<float, 4> amounts {};      // -127..127
    float threshold = parameterFallback<parameterRow("envThreshold")>;
    float sensitivity = parameterFallback<parameterRow("envSensitivity")>;
    float attack = parameterFallback<parameterRow("envAttack")>;
    float hold = parameterFallback<parameterRow("envHold")>;
    float release = parameterFallback<parameterRow("envRelease")>;
    float trigger = 0.0f;
    std::array<bool, 6> triggerLfos {};

    // Every field into its range, non-finite ones to their defaults.
    void clampToRanges() noexcept;
};

// What the envelope page shows, all 0..1.
struct EnvelopeDisplay
{
    float detectorLevel = 0.0f;
    float envelopeLevel = 0.0f;
    float envelopeOutput = 0.0f;
    float transientLevel = 0.0f;
    bool hit = false;
};

// The detector's state that changes at every sample.
struct EnvelopeFollowerState
{
    float envelopeLevel = 0.0f;
    float detectorLevel = 0.0f;
    float transientFast = 0.0f;
    float transientSlow = 0.0f;
    float transientLevel = 0.0f;
    float envelopeOutput = 0.0f;
    float heldLevel = 0.0f;
    int holdCountdown = 0;
    bool hitArmed = false;
    int hitLockout = 0;
    int hitDisplay = 0;
};

// The detector, its followers, threshold gate, hold and hit state machine.
class EnvelopeDetector : public EnvelopeFollowerState
{
public:
    struct Result
    {
        float output = 0.0f; // 0..1
        bool hit = false;    // a transient hit fired at this sample
    };

    EnvelopeDetector() noexcept { prepare(rate); }

    // The transient poles for a sample rate; the attack and release
    // coefficients are worked out again at the next sample.
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    // One sample of the source pair (a, b) after the sensitivity gain; its
    // level is the larger magnitude up to 1, a non-finite value counting 0.
    Result process(float a, float b, const EnvRuntimeValues& settings) noexcept;

    // process() over numSamples pairs given as their levels, the same result
    // sample by sample; returns the last output (the current one when there
    // are none), and whether a hit fired at any of the samples.
    Result processStretch(const float* levels, int numSamples, const EnvRuntimeValues& settings) noexcept;

    // envelopeSensitivityGain, worked out again only when the sensitivity moved.
    float sensitivityGain(float sensitivity) noexcept;

    EnvelopeDisplay display() const noexcept;

    float lastAttack = -1.0f;
    float lastRelease = -1.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

private:
    // What a sample's step takes from the settings and the sample rate.
    struct StepConstants
    {
        float attack, release, fastPole, slowPole, theta, hitLevel, gateSpan;
        int holdSamples, lockoutSamples, displaySamples;
    };

    StepConstants stepConstants(const EnvRuntimeValues& settings) noexcept;
    // One sample: the state moved on; true when a transient hit fired.
    static bool step(EnvelopeFollowerState& s, float level, const StepConstants& k) noexcept;
    void updateCoefficients(float attack, float release) noexcept;

    double rate = 44100.0;
    float fastPole = 0.0f;
    float slowPole = 0.0f;
    int lockoutLength = 0; // samples of a hit's lockout
    int displayLength = 0; // samples a hit shows

    // The gain and the hold's length in samples of the last settings seen.
    LastArgumentCache<float> sensitivityGains;
    LastArgumentCache<int> holdLengths;
};

// Attack and release as one-pole weights of the old value at a sample rate:
// attack 0.25 ms .. 250 ms, release 6 ms .. 1500 ms over 0..127.
float envelopeAttackCoefficient(float attack, double sampleRate) noexcept;
float envelopeReleaseCoefficient(float release, double sampleRate) noexcept;

// The detector's input gain of a sensitivity 0..127: -24 dB .. +24 dB.
float envelopeSensitivityGain(float sensitivity) noexcept;
} // namespace jorv::qnt
