#pragma once

#include "plugin/core/ParameterIds.h"
#include "plugin/engine/InputStage.h"
#include "plugin/modulation/LfoRuntimeValues.h"
#include "plugin/modulation/ModulationDisplayBlock.h"
#include "plugin/modulation/MorphCornerSet.h"
#include "plugin/modulation/MotionBlockLanes.h"
#include "plugin/modulation/EnvelopeFollower.h"
#include "plugin/modulation/KeyTracking.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <cstdint>
#include <limits>

// Records the audio callback builds per block and per sample and hands from
// stage to stage. They live on the audio thread's stack; nothing here allocates.
namespace jorv::qnt
{
// Tempo, beat position and transport of one block.
struct HostTiming
{
    double bpm = 120.0;            // always 20..300
    double ppqPosition = 0.0;      // beat position at the block's first sample, when ppqValid
    double beatsPerSample = 0.0;
    bool ppqValid = false;
    bool playing = false;
    bool playStarted = false;
};

// The beat position of the block's sample `index`; NaN when the block has none.
inline double beatPositionAt(const HostTiming& timing, int index) noexcept
{
    return timing.ppqValid ? timing.ppqPosition + static_cast<double>(index) * timing.beatsPerSample
                           : std::numeric_limits<double>::quiet_NaN();
}

// Tempo and beat position of the last processed block, for the motion recorder.
struct BlockTempo
{
    double bpm = 120.0;
    double beatPosition = 0.0;
    bool beatValid = false;
};

// Flags and copies decided once at block start and read by the sample loop.
struct BlockContext
{
    int numSamples = 0;
    int controlInterval = 1; // samples between control points (engine/ControlInterval.h)
    std::uint64_t blockStartSample = 0; // the MIDI clock's sample time of sample 0

    const float* inputLeft = nullptr;
    const float* inputRight = nullptr;     // the left input again for a mono input
    float* outputLeft = nullptr;
    float* outputRight = nullptr;          // null with a single output channel
    bool hasRightOutput = false;
    const float* sidechainLeft = nullptr;  // null without a sidechain
    const float* sidechainRight = nullptr;

    HostTiming timing;

    bool stereoInput = false;
    bool syncOn = false;
    // Bit side * numMainSideControls + control: that side's own value replaces
    // the shared one in this block, so its side ramp advances (and may glide).
    unsigned sideOverrides = 0;
    bool keyTrackHoldOff = true;
    int midiControlMode = 0;
    bool motionPlaybackActive = false;

    bool inputSilent = true;
    bool silentChange = false;
    int flushRequestSeen = 0; // wetFlushRequest as read at block start
    int flushLevel = 0;

    bool anyLfo = false;
    bool lfoToEnvelope = false;
    bool morphCornersCopied = false;
    bool modulationNeeded = false;
    bool levelModulation = false;
    bool slewGuard = false;

    int quietHoldInput = 1;
    int quietHoldTail = 1;

    CustomTapSnapshot tapSnapshot;

    // Conversion caches of the input stage, kept for this block.
    InputGainCache inputGain;
    InputEdgeCache inputEdges;

    // LFOs, XY morph and the modulation display: the block's copies, and what
    // the last sample's modulation left for the display block.
    std::array<LfoRuntimeValues, numLfos> lfoValues {};
    bool perlinMoving = false;
    std::uint32_t displayClearRequestsSeen = 0;
    ModulationDisplayValues displayCapture;
    // Motion lanes playing in this block (when motionPlaybackActive), and the
    // XY morph corners as the block copied them (null before the first copy).
    MotionBlockLanes motionLanes;
    const MorphCornerSet* morphCorners = nullptr;
    // Envelope, key-track and MIDI control sources of the block.
    EnvRuntimeValues envelope;
    std::array<KeyTrackRuntimeValues, numKeyTrackLanes> keyTracks {};
    bool midiControlEvents = false; // a control-type MIDI event falls inside the block
};

// The values of one sample as they pass from stage to stage of the sample loop.
struct SampleFrame
{
    int index = 0;
    bool restart = false;       // transport started at sample 0, or MIDI Start/Continue here
    bool noteTriggered = false; // a note-on arrived at this sample (retriggers LFOs)
    double beatPosition = 0.0;  // NaN when the block's beat position is unknown

    // Input, clamped to -8..8 with non-finite samples as 0.
    float inL = 0.0f;
    float inR = 0.0f;
    float rawPeak = 0.0f;

    // Control values: smoothed bases and their modulated copies.
    std::array<float, numCoreParameters> coreBase {};
    std::array<float, numCoreParameters> coreModulated {};
    std::array<float, 5> utilityBase {};      // inputFilterMode, twelveTap, crossFeedback, drift, gainCompensation
    std::array<float, 5> utilityModulated {};
    std::array<float, 6> morph {};            // smoothed morph X, Y, depth, Perlin rate, depth, roughness
    std::array<float, 6> xyValues {};         // morph as the modulation takes it: the MIDI control map's XY lanes set it
    std::array<std::array<float, numMainSideControls>, 2> perSideModulation {};
    std::array<std::array<float, numCoreParameters>, 2> channelCore {};
    std::array<float, 2> perSideLane {};

    // Late switches, smoothed (the engines take them after the per-side merge).
    float crossFeedbackWild = 0.0f;
    float driftWild = 0.0f;
    float feedbackTame = 0.0f;
    float feedbackSuperTame = 0.0f;
    float monoMode = 0.0f;
    float outputGrit = 0.0f;

    float dryGate = 1.0f;       // the dry-audition ramp

    // The custom tap map the modulation sources act on: the block's snapshot
    // until a source changes it, which takes this copy first.
    CustomTapSnapshot workingTapMap;
    bool workingTapMapTaken = false;
    // Envelope follower, MIDI control sources and key tracking of the sample.
    EnvRuntimeValues envelopeSettings; // the working copy after the envelope stage
    float envelopeOutput = 0.0f;       // 0..1
    bool envelopeHitBetween = false;   // a hit fired since the previous control point
    std::array<bool, 6> retrigger {};  // per LFO
    bool keyTrackHold = false;
};
} // namespace jorv::qnt
