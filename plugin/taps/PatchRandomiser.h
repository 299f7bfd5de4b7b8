#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/taps/PatchRandomiserFrame.h"

#include <array>

namespace jorv::qnt
{
// The core index of a parameter ID (exact, case-sensitive), -1 for any other
// ID or null: only core IDs are tested against locks 0..11.
int coreParameterIndexForId(const char* id) noexcept;

// The locks of the main/side controls delay, depth, speed and feedback.
inline constexpr std::array<int, 4> sideControlLocks { 0, 1, 2, 4 };

// Routing tables of the LFO and envelope steps: chorus destinations, picked
// with nextInt of their size.
extern const std::array<int, 16> randomPerSideTargets;
extern const std::array<int, 10> randomSpreadSkewTargets;
extern const std::array<int, 14> randomCoreTargets;

// The multiplier index Light, Balanced and Wild take from one draw: Light
// x3/4..x1.5, Balanced x1/2..x2, Wild x1/4..x8, evenly.
int randomLfoMultiplierFromDraw(int profile, float u) noexcept;

// The chance that a normal call leaves an active custom tap map.
float randomTapMapChance(const RandomiserFrame& frame, bool twelveTapPick) noexcept;

// One call of the patch randomiser: the seeded generator, the call's shared
// quantities and the steps that write the patch. Lives only for the call, on
// the message thread, and changes the processor through its public writers.
// The steps are spread by group: core and per-side controls
// (PatchRandomiserCore.cpp), LFOs (PatchRandomiserLfos.cpp), the envelope
// follower (PatchRandomiserEnvelope.cpp), XY morph and tap map
// (PatchRandomiserMorphTaps.cpp).
class PatchRandomiser
{
public:
    using Locks = std::array<bool, numRandomLocks>;

    PatchRandomiser(JorvQNTAudioProcessor& processor, const RandomiserSettings& settings, const Locks& locks, bool locksEnabled,
                    bool split);

    void run();

    const RandomiserFrame& getFrame() const noexcept { return frame; }
    const RandomiserDecisions& getDecisions() const noexcept { return decisions; }

private:
    // Normal sequence
    void clearOverrides();
    void drawFeatureTargets();
    void writeCoreParameters();
    void writeSwitchesAndGrit();
    void writePerSideValues();
    void randomiseMorph();
    void randomiseLfos();
    void randomiseEnvelope();
    void randomiseTapMap();

    // Mutate sequence
    void jitterCore();
    void jitterGritAndSwitches();
    void jitterMorph();
    void mutateLfos();
    void mutateEnvelope();
    void jitterTapMap();
    void jitterPerSide();
    void mutateTapRecipeAndChaos();
    void jitterPerlin();

    // Tap-map sub-steps
    void splitTapMap();
    void tapChaos();

    // LFO passes
    struct LfoRatioSet
    {
        std::array<int, 6> multipliers {};
        std::array<float, 6> speeds {};
    };
    LfoRatioSet drawLfoRatioSet();
    int drawLfoWave(float chaosWaveChance);
    int drawLfoMultiplier();
    float drawLfoSpeed(bool routingPass);
    int chorusCandidate();
    float sideFamilyChance() const noexcept;
    int envelopeDestination();

    // Shared write rules
    bool locked(int lock) const noexcept { return locksEnabled && locks[(size_t) lock]; }
    float current(const char* id, float fallback) const;
    void write(const char* id, float value);
    void continuousWrite(const char* id, float target);
    void discreteWrite(const char* id, bool target);
    void mutateStep(const char* id, float fallback, float weight);
    void jitter(const char* id, float fallback, float width);
    void sideWrite(int control, int scope, float target);

    JorvQNTAudioProcessor& processor;
    juce::Random generator;
    RandomiserFrame frame;
    RandomiserDraws draws;
    Locks locks;
    bool locksEnabled;
    bool split;
    JorvQNTAudioProcessor::MainSideControlSnapshot startSides;
    RandomiserDecisions decisions;

    // Feature picks and core targets of the normal sequence.
    bool syncPick = false, twelveTapPick = false, crossFeedbackPick = false, driftPick = false, deepPick = false, wetPick = false,
         gainCompensationPick = false;
    float feedbackCeiling = 0.0f, feedback = 0.0f, depth = 0.0f, mix = 0.0f, delayArchetype = 0.0f, speedArchetype = 0.0f;

    // The running LFOs the LFO step leaves for the envelope step.
    std::array<bool, 6> activeLfos {};
};
} // namespace jorv::qnt
