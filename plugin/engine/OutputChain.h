#pragma once

#include "plugin/core/PublishedRecord.h"
#include "plugin/engine/FastMath.h"
#include "plugin/engine/OutputGrit.h"
#include "plugin/engine/OutputMeters.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace jorv::qnt
{
// Everything the output path needs of one sample, from earlier stages.
struct OutputSampleInputs
{
    float wetL = 0.0f, wetR = 0.0f;     // wet pair after the wet source mode and lane placement
    float dryL = 0.0f, dryR = 0.0f;     // main input after the input gain
    float fbMemL = 0.0f, fbMemR = 0.0f; // both engines' feedback memory
    float mixN = 0.0f;                  // 0..1
    float depthN = 0.0f;                // larger side depth, 0..1
    float feedbackN = 0.0f;             // larger side feedback, 0..1
    float twelveN = 0.0f;
    float crossN = 0.0f;
    float comp = 0.0f;                  // gain compensation 0..1
    float grit = 0.0f;                  // smoothed 0..127
    float outputGain = 1.0f;            // linear: outputGainOf the modulated value
    float gate = 1.0f;                  // dry-audition ramp: 1 normally, 0 auditioning dry
    float rawPeak = 0.0f;               // min(1, larger magnitude of the raw input sample)
};

// The output path's control values; the block driver passes them once per run of
// samples in which they do not move (a run can be a single sample).
struct OutputControls
{
    float mixN = 0.0f, depthN = 0.0f, feedbackN = 0.0f, twelveN = 0.0f, crossN = 0.0f, comp = 0.0f;
    // The output gain is linear (outputGainOf the modulated value): the
    // engine works it out at control points and moves it linearly between
    // them, as every value the audio stages read, instead of a library
    // power per sample.
    float grit = 0.0f, outputGain = 1.0f, gate = 1.0f;
    bool slewGuard = false;
    // Decided at control points, as the engines decide it, and held between
    // them however feedbackN moves: the idle rule clears the feedback path
    // while it is set.
    bool feedbackOff = true;
    // feedbackN^1.2 (the trim's share of feedback) where the caller worked it
    // out: the engine does at control points and moves it linearly between
    // them, as every value the audio stages read, instead of a library power
    // per sample. Negative: from feedbackN here.
    float feedbackTrim = -1.0f;
};

// One sample's audio for the output path.
struct OutputAudio
{
    float wetL = 0.0f, wetR = 0.0f, dryL = 0.0f, dryR = 0.0f, fbMemL = 0.0f, fbMemR = 0.0f, rawPeak = 0.0f;
};

// What the idle rule asks of the caller after a sample.
enum class IdleAction
{
    none,
    clearFeedbackPath, // feedback is off: clear the feedback memory and filter states
    flushWetPath       // input and tail have been quiet long enough: flush the wet path
};

struct OutputSample
{
    float left = 0.0f;
    float right = 0.0f;
    IdleAction idle = IdleAction::none;
};

// A chunk of 1..8 consecutive samples for the output path, lane k holding sample k.
struct OutputChunk
{
    static constexpr int maxLength = 8;
    int length = 1;
    fastmath::Float8 wetL {}, wetR {}, dryL {}, dryR {}, fbMemL {}, fbMemR {}, rawPeak {};
    // Results.
    fastmath::Float8 outL {}, outR {};
    IdleAction idle = IdleAction::none; // what the last sample asks for
};

// The linear output gain of an "outputGain" value (0 where it mutes).
float outputGainOf(float outputGainValue) noexcept;

// The stage after the engines: wet trim and soft limit, grit, adaptive makeup
// gain, soft clip, dry/wet mix and output gain; the meters, the activity
// analysis and the quiet counters that decide when the wet path is flushed.
// Audio thread only, except the two makeup requests, the held flag and the
// three published records.
class OutputChain
{
public:
    void prepare(double sampleRate) noexcept;

    // Back to silence: envelopes, makeup, limiter, counters, analysis, grit,
    // requests; the published records are zeroed with valid false.
    void reset() noexcept;

    // Block start: peaks, clip flags and energies start at zero, and the
    // terms derived from the controls are worked out afresh at the block's
    // first sample.
    // hasRightOutput: the buffer has a right channel to write.
    void beginBlock(bool hasRightOutput) noexcept;

    // The raw input sample's analysis (clamped, non-finite already 0). Returns
    // the sample's raw peak.
    float analyseInput(float inL, float inR, bool stereoInput) noexcept;

    // The same for n samples in turn, with the state kept in registers
    // between them: each sample's raw peak and the transient after it go to
    // peaks and transients. The input-active flag is left to noteInputPeaks,
    // so that a run's input can be analysed ahead of the chunks that play it.
    void analyseInputRun(const float* inL, const float* inR, int n, bool stereoInput, float* peaks, float* transients) noexcept;

    // The input becomes active when the raw peak of one of lanes first ..
    // length - 1 of a chunk (lane k holds sample k) sounds.
    void noteInputPeaks(const fastmath::Float8& peaks, int first, int length) noexcept;

    // The gained input pair feeds the input meter.
    void meterInput(float dryL, float dryR) noexcept;

    // The same for lanes 0 .. length - 1 of a chunk.
    void meterInputChunk(const fastmath::Float8& dryL, const fastmath::Float8& dryR, int length) noexcept;

    // The controls of the samples that follow, until the next call. Derives
    // every term that depends on the controls alone; returns at once when
    // nothing changed since the last call in this block.
    void setControls(const OutputControls& controls) noexcept;

    // One sample of the output path under the last controls set.
    OutputSample processSample(const OutputAudio& audio) noexcept;

    // The chunk's samples under the current controls, with exactly the results
    // processSample would give sample after sample. The caller guarantees that
    // only the last sample can ask for an idle action, or, with feedback off,
    // that the feedback path is cleared after every sample (every sample asks
    // for that, and the chunk's idle action is the same); lanes from length
    // on are ignored (they may hold anything, NaN included).
    void processChunk(OutputChunk& chunk) noexcept { processChunks(&chunk, 1); }

    // processChunk for count (at most maxChunks) consecutive chunks in turn,
    // faster than one after the other. Each chunk gets its own idle action, but
    // the caller serves them only after all the chunks: it guarantees that the
    // chunks before the last ask for none, or only to clear a feedback path
    // that is cleared between them anyway (feedback off).
    //
    // The AVX2 build takes a chunk of eight samples in one pass where the
    // baseline build takes it as two of four: in time (jorvqnt_bench
    // in-process, 10 s per configuration, on one pinned core of an AMD EPYC
    // machine, the builds run in turn six times, best of each) "default" 242
    // against 226 times real time (+7 %), "noise" 241 against 228 (+6 %),
    // "tail" 365 against 333 (+9 %), "silence" 377 against 341 (+10 %);
    // the moving configurations gain 1 to 2 %.
    static constexpr int maxChunks = 8;
    void processChunks(OutputChunk* chunks, int count) noexcept
    {
        if (wideVectors)
            processChunksWide(chunks, count);
        else
            processChunksBaseline(chunks, count);
    }

    // The samples between two control points a and b, a segment: the terms
    // derived from the controls are worked out at both points and move
    // linearly between them, like every value the audio stages read (the
    // trim, the makeup ceilings, the mix and the gain are smooth in the
    // controls, and a control interval is short against their motion). a's
    // controls are set. (callgrind: -5.2 % instructions in processBlock on
    // "automated", -5.1 % on "sides-automated", against deriving every
    // sample's terms from its own controls.)
    void beginSegment(const OutputControls& a, const OutputControls& b) noexcept;

    // A chunk of the segment begun last, lane k a fraction t[k] of the way
    // from a to b, with processChunk's guarantees; feedback off and the slew
    // guard are a's. Where a switch among the terms differs between the two
    // points (compensation on, the makeup target exactly 1, grit on, ...),
    // the samples go one by one, each under the controls at its place
    // (setControls, then processSample), so the switch turns where the
    // per-sample order turns it.
    void processSegmentChunk(OutputChunk& chunk, const fastmath::Float8& t) noexcept;

    // processSegmentChunk with the results written to left and right (right
    // may be null), returning the chunk's idle action. Chunks that cannot
    // ask for one (feedback on, the input active, the wet path awake, the
    // quiet counts too far from their holds for them and the caller's next
    // chunk, whose length the counts decide) wait in a queue of up to
    // maxChunks across segments, each with its segment's terms, and go
    // through the stages as a pipeline (processChunksBody), last the chunk
    // that cannot wait; other entry points, publish and a segment whose
    // switches differ finish the queue first (only then are the waiting
    // results written). The caller serves the returned action at once. (In
    // time, jorvqnt_bench in-process, one pinned core, best of ten
    // alternating runs, against one chunk at a time: "automated" +12 %,
    // "modulated" +9 %, "motion" +6 %; against pairs of one segment's chunks
    // +2 to +9 %; instructions the same.)
    IdleAction processSegmentChunkInto(OutputChunk& chunk, const fastmath::Float8& t, float* left, float* right) noexcept;

    // Whether processChunk runs its AVX2 build (see FastMath.h): set by
    // prepare from the processor's features; a test may turn it off.
    void useWideVectors(bool on) noexcept { wideVectors = on; }

    // One sample with its own controls: setControls, then processSample.
    // slewGuard: fast level modulation is playing.
    OutputSample process(const OutputSampleInputs& in, bool slewGuard) noexcept;

    // The output stage's share of a wet path flush: grit states back to their
    // start, input-active cleared, both quiet counters at their holds, flushed set.
    void markWetPathFlushed() noexcept;

    // After the loop: publish both meters and the activity record.
    void publish(int numSamples, bool stereoInput) noexcept;

    // Empty, bypassed or restored: both meters zero and the activity invalid.
    // Like publish, a writer of the records: call it from the audio thread or
    // while no block runs (writers are not serialised against each other).
    void publishEmpty() noexcept;

    // The same from another thread while blocks may run (a state restore):
    // waits out a publish in progress instead of racing it.
    void clearPublished() noexcept
    {
        inputLevelMeter.publishWhenFree({});
        outputLevelMeter.publishWhenFree({});
        audioActivity.publishWhenFree({});
    }

    // Editor requests from the gain-compensation switch, taken by exchange.
    void requestMakeupMatch() noexcept { makeupMatchRequest.store(true); }
    void requestMakeupReset() noexcept { makeupResetRequest.store(true); }
    bool isMakeupHeld() const noexcept { return makeupHeld.load(std::memory_order_relaxed); }
    // The switch's own writes of all three bytes. A shift-click drops a
    // pending release, shows the hold at once and asks for a match; a plain
    // click drops a pending match and the shown hold and asks for a release.
    // The audio thread may overwrite the shown hold on its next block.
    void writeMakeupMatchFromSwitch() noexcept
    {
        makeupResetRequest.store(false);
        makeupHeld.store(true);
        makeupMatchRequest.store(true);
    }
    void writeMakeupReleaseFromSwitch() noexcept
    {
        makeupMatchRequest.store(false);
        makeupHeld.store(false);
        makeupResetRequest.store(true);
    }
    bool isMakeupMatchRequested() const noexcept { return makeupMatchRequest.load(std::memory_order_relaxed); }
    bool isMakeupReleaseRequested() const noexcept { return makeupResetRequest.load(std::memory_order_relaxed); }

    LevelMeterSnapshot readInputLevelMeter() const noexcept { return inputLevelMeter.read(); }
    LevelMeterSnapshot readOutputLevelMeter() const noexcept { return outputLevelMeter.read(); }
    AudioActivitySnapshot readAudioActivity() const noexcept { return audioActivity.read(); }

    // Audio-thread state other stages read.
    bool isInputActive() const noexcept { return inputActive; }
    bool isWetPathFlushed() const noexcept { return wetPathFlushed; }
    float getTransient() const noexcept { return transient; }
    float getMakeupGain() const noexcept { return makeupGain; }
    int getInputQuietCount() const noexcept { return inputQuietCount; }
    int getTailQuietCount() const noexcept { return tailQuietCount; }
    int getQuietHoldInput() const noexcept { return quietHoldInput; }
    int getQuietHoldTail() const noexcept { return quietHoldTail; }

    OutputGrit grit;

private:
    // The numbers among the control terms sample by sample, for a chunk of
    // a segment (processSegmentChunk); the switches among them are the same
    // for every sample, those of terms.
    struct LaneTerms
    {
        static constexpr int size = maxChunks * OutputChunk::maxLength; // a queue of chunks
        std::array<float, size> comp, mixN, k0, flatTrim, trimSlope, maxBoost, heldCeiling, mixEff, dryShare, gain, grit;
    };
    static constexpr size_t laneFields = 11;
    static_assert(sizeof(LaneTerms) == laneFields * sizeof(LaneTerms::comp), "the lane terms are rows of floats");

    // processChunks as built for each processor, with one set of control
    // terms (lanes null) or, for a single chunk, the terms lane by lane.
    // Neither uses fused multiply-add, so both round exactly like processSample.
    void processChunksBaseline(OutputChunk* chunks, int count, const LaneTerms* lanes = nullptr) noexcept;
    JORV_WIDE_TARGET void processChunksWide(OutputChunk* chunks, int count) noexcept;
    JORV_WIDE_TARGET void processMovingChunksWide(OutputChunk* chunks, int count, const LaneTerms& lanes) noexcept;
    // The same for chunks of up to four samples (the baseline build's parts).
    struct FourLaneChunk
    {
        static constexpr int maxLength = 4;
        int length = 1;
        fastmath::Float4 wetL {}, wetR {}, dryL {}, dryR {}, fbMemL {}, fbMemR {}, rawPeak {};
        fastmath::Float4 outL {}, outR {};
        IdleAction idle = IdleAction::none;
    };
    template <bool perLane, typename Chunk>
    [[gnu::always_inline]] inline void processChunksOfAnyLength(Chunk* chunks, int count, const LaneTerms* lanes) noexcept;
    // lanes: with perLane, chunk j's terms from lane j x Chunk::maxLength of lanes on.
    template <bool fullChunks, bool perLane, typename Chunk>
    [[gnu::always_inline]] inline void processChunksBody(Chunk* chunks, int count, const LaneTerms* lanes) noexcept;
    // The rest of a chunk of n samples after its makeup gain (with perLane,
    // chunk j's mix and gain from laneTerms).
    template <bool perLane, typename Chunk, typename V>
    [[gnu::always_inline]] inline void finishChunk(Chunk& chunk, int n, V gL, V gR, V makeup, const LaneTerms* laneTerms, int j) noexcept;
    bool wideVectors = false;

    struct Coefficients
    {
        // Followers' coefficients in every lane: c(10 ms), c(320 ms); c(35 ms), c(520 ms).
        fastmath::Float4 wetPeakRise = fastmath::broadcast(1.0f), wetPeakFall = fastmath::broadcast(1.0f);
        fastmath::Float4 rmsRise = fastmath::broadcast(1.0f), rmsFall = fastmath::broadcast(1.0f);
        float makeupRise = 1.0f, makeupFall = 1.0f;    // c(110 ms), c(18 ms)
        fastmath::Float4 fastSlowPoles {};             // p(4.5 ms), p(85 ms)
        float transientPole = 0.0f;                    // p(75 ms)
        float lowSplit = 1.0f;                         // 260 Hz one-pole
    };

    // What the current controls imply, worked out by setControls.
    struct ControlTerms
    {
        bool compensating = false;
        bool unityTarget = true;   // the makeup target is exactly 1: no level measurement needed
        bool compIsOne = false;    // boost x comp is boost itself
        bool endsHold = true;      // compensation or mix at zero ends a held makeup
        bool feedbackOff = false;
        bool flatTrimValid = true; // flatTrim stands whenever the wet peak is at most 0.25
        bool finiteMakeup = true;  // every makeup target is finite, so the makeup gain stays finite
        float comp = 0.0f, mixN = 0.0f;
        float k0 = 1.0f, flatTrim = 1.0f, trimSlope = 0.85f;
        float maxBoost = 1.0f, heldCeiling = 1.42f;
        // The mix as vectors, ready for the sample path.
        fastmath::Float4 mixEff {}, dryShare {}, gain {};
    };

    // What controls imply (setControls' terms), into t.
    void deriveTerms(const OutputControls& c, ControlTerms& t) noexcept;
    // Whether two sets of terms (and grit amounts) agree on every switch.
    static bool sameSwitches(const ControlTerms& a, float gritA, const ControlTerms& b, float gritB) noexcept;
    // The makeup requests and hold rules at one sample, then one step of the
    // makeup gain towards its target, under the sample's ceilings.
    void serveMakeupRequests(float dryConf, float wetConf, float k, float heldCeiling) noexcept;
    void endMakeupHold() noexcept;
    void followMakeup(float targetGain, float maxBoost, float heldCeiling) noexcept;
    float makeupStep(float gain, float target, float ceiling) const noexcept;
    static float feedbackTrimTerm(const OutputControls& c) noexcept;

    Coefficients coefficients {};
    int quietHoldInput = 1, quietHoldTail = 1;

    OutputControls controls {};
    bool controlsStale = true;
    ControlTerms terms {};

    // The segment begun last: its points' controls, the second one's terms
    // (the next segment starts from them), and whether both points agree on
    // the switches.
    OutputControls segmentFrom {}, segmentTo {};
    ControlTerms segmentToTerms {};
    bool segmentToValid = false, segmentSwitchesAgree = true;
    // Each lane term of the segment as from + step t, in every lane.
    std::array<fastmath::Float4, laneFields> segmentLaneFrom {}, segmentLaneStep {};
    // Each lane term of the segment at places t, into lanes first .. first + 7 of lanes.
    void fillLaneTerms(LaneTerms& lanes, const fastmath::Float8& t, int first) const noexcept;

    // Chunks of segments waiting for the output stage (processSegmentChunkInto),
    // their terms lane by lane from lane 8 j on for chunk j, and where their
    // results go. finishQueue runs them and returns the last one's idle action.
    std::array<OutputChunk, maxChunks> queue {};
    LaneTerms queueLanes {};
    std::array<float*, maxChunks> queueLeft {}, queueRight {};
    int queuedChunks = 0, queuedSamples = 0;
    IdleAction finishQueue() noexcept;

    float wetPeakEnvelope = 0.0f;
    fastmath::Float4 rmsEnvelopes {}; // dry, wet
    float makeupGain = 1.0f;
    std::atomic<bool> makeupMatchRequest { false };
    std::atomic<bool> makeupResetRequest { false };
    std::atomic<bool> makeupHeld { false }; // published for the editor's switch label
    bool makeupHeldAudio = false;

    // The slope limiter's memory (left, right): the last output and its step.
    // It passes the audio through; see processSample.
    fastmath::Float4 slewLast {}, slewStep {};
    bool slewPrimed = false;

    int inputQuietCount = 0, tailQuietCount = 0;
    bool inputActive = false;
    bool wetPathFlushed = true;

    // Activity analysis.
    fastmath::Float4 fastSlow {}; // fast and slow peak followers
    float transient = 0.0f, low = 0.0f;

    // Block sums, left and right in lanes 0 and 1. A clip flag is set when a
    // sample reached clipLevel, i.e. when the peak did.
    bool hasRight = true;
    fastmath::Float4 inputPeak {}, outputPeak {};
    fastmath::Double2 inputEnergy {};  // left, right (right only from stereo input)
    fastmath::Double2 bandEnergy {};   // high, low
    fastmath::Double2 wetEnergy {};    // soft-clipped wet, left and right
    fastmath::Double2 outputEnergy {}; // output, left and right

    PublishedRecord<LevelMeterSnapshot> inputLevelMeter;
    PublishedRecord<LevelMeterSnapshot> outputLevelMeter;
    PublishedRecord<AudioActivitySnapshot> audioActivity;
};
} // namespace jorv::qnt
