#include "plugin/modulation/LfoOscillator.h"

#include "plugin/core/ParameterLayout.h"
#include "plugin/core/PhysicalMappings.h"
#include "plugin/core/Rounding.h"
#include "plugin/engine/ControlInterval.h"
#include "plugin/modulation/LfoColumnRanges.h"

#include <cmath>
#include <cstring>

namespace jorv::qnt
{
namespace
{
// The small helpers of the step stay inline wherever it is built (the step
// per sample and the stretch): called out of line, each costs several times
// its own work (callgrind, "automated-all": the phase wrap alone 120M instructions).
[[gnu::always_inline]] inline float clampUnit(float x) noexcept
{
    return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
}

// lfoWaveValue, inlined into the step and the preview: called out of line
// once per LFO per sample, the call and its argument moves cost about as much
// as the wave (callgrind figures in the commits that inlined it).
[[gnu::always_inline]] inline float waveAt(int wave, float x, float randomValue) noexcept
{
    switch (wave)
    {
        case waveTri: return x < 0.25f ? 4.0f * x : (x < 0.75f ? 2.0f - 4.0f * x : 4.0f * x - 4.0f);
        case waveSin: return std::sin(6.2831855f * x);
        case waveSaw: return 2.0f * x - 1.0f;
        case waveSqr: return x < 0.5f ? 1.0f : -1.0f;
        case waveExp: return 1.0f - std::pow(1.0f - x, 2.25f);
        case waveRmp: return x;
        default: return clampUnit(randomValue);
    }
}

// A 0..127 column as 0..1; 0 when not finite.
float unitOf(float v) noexcept
{
    return std::isfinite(v) ? std::clamp(v / 127.0f, 0.0f, 1.0f) : 0.0f;
}

// Samples, halves away from zero, at least 1.
std::int32_t holdSamples(double seconds, double sampleRate) noexcept
{
    const double samples = std::round(seconds * sampleRate);
    return static_cast<std::int32_t>(std::max(1.0, std::isfinite(samples) ? samples : 1.0));
}

// Tempo as the LFOs use it: the timing's tempo, 120 when not finite, 20..300.
double lfoTempo(double bpm) noexcept
{
    return std::isfinite(bpm) ? std::clamp(bpm, 20.0, 300.0) : 120.0;
}

float targetRateHz(const LfoRuntimeValues& values, const HostTiming& timing, bool synced) noexcept
{
    const float speed = values.speed;
    // A stopped LFO glides to 0 Hz and holds its phase: no floor applies.
    if (! std::isfinite(speed) || speed <= 0.0f)
        return 0.0f;

    float base = 0.0f;
    if (! synced)
    {
        base = 0.035f * std::pow(320.0f, std::min(1.0f, speed / 127.0f));
    }
    else
    {
        const double wholeNotes = lfoDivisionWholeNotes(speed);
        const double period = wholeNotes * 4.0 * 60.0 / lfoTempo(timing.bpm);
        if (wholeNotes > 0.0 && std::isfinite(period) && period > 0.0)
            base = static_cast<float>(std::clamp(1.0 / period, 0.0005, 80.0));
    }
    const float target = base * lfoMultiplierAmountForIndex(values.multiplier);
    return std::clamp(std::isfinite(target) ? target : 0.0f, 0.0005f, 80.0f);
}

float interlaceRateHz(const LfoRuntimeValues& values, const HostTiming& timing, bool synced, float rate, float amount) noexcept
{
    if (! synced)
        return (31.0f * amount + 1.0f) * std::max(rate, 0.25f);
    const double wholeNotes = lfoDivisionWholeNotes(values.interlace);
    if (! (wholeNotes > 0.0))
        return 0.0f;
    const double hz = lfoTempo(timing.bpm) / (240.0 * wholeNotes);
    return std::isfinite(hz) ? static_cast<float>(std::clamp(hz, 0.0005, 80.0)) : 0.0f;
}

// Whether the output chain smooths jumps of the wave: waves with edges, the
// interlace gate and the one-shot modes.
bool declicksOutput(const LfoSettingParts& d) noexcept
{
    const int w = d.wave;
    return w == waveSaw || w == waveSqr || w == waveExp || w == waveRmp || d.interlace > 0.0f || d.trigger == triggerOne
        || d.trigger == triggerHalf;
}

float depthFactor(const LfoRuntimeValues& values, int wave) noexcept
{
    const float d = values.depth / 127.0f;
    if (! std::isfinite(d))
        return 0.0f;
    if (wave == waveRnd)
        return std::min(std::fabs(d), 1.0f); // a negative depth does not invert RND
    return std::clamp(d, -1.0f, 1.0f);
}

float slewTimeSeconds(const LfoRuntimeValues& values) noexcept
{
    const float k = unitOf(values.slew);
    return k <= 1.0e-4f ? 0.0f : 0.0015f + 0.4985f * k * k;
}

// How far the slew moves towards its input in one sample.
float slewWeightOf(float sampleRate, float slewTime) noexcept
{
    return 1.0f - std::exp(-1.0f / (sampleRate * slewTime));
}

template <typename T>
bool sameBits(const T& a, const T& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

LfoSettingParts settingParts(const LfoRuntimeValues& values) noexcept
{
    LfoSettingParts p;
    p.wave = discreteIndex(values.wave, 0, 6, 0);
    p.trigger = discreteIndex(values.trigger, 0, 4, 0);
    p.playReset = discreteIndex(values.playReset, 0, 2, 0);
    p.phaseOffset = unitOf(values.phase);
    p.centerPhase = wrapLfoPhase((p.wave == waveSaw ? 0.5f : 0.0f) - p.phaseOffset);
    p.offset = clampUnit(values.offset / 127.0f);
    p.interlace = unitOf(values.interlace);
    p.slewTime = slewTimeSeconds(values);
    p.depth = depthFactor(values, p.wave);
    return p;
}

// The slew weight of a step or preview: none without a slew or sample rate.
float slewWeightFor(float slewTime, float sampleRate) noexcept
{
    return slewTime > 0.0f && sampleRate > 0.0f ? slewWeightOf(sampleRate, slewTime) : 0.0f;
}

// The state's derived settings, worked out again only when the settings, the
// tempo, the sync flag or the sample rate differ in any bit from last time.
[[gnu::always_inline]] inline const LfoDerivedSettings& derivedSettings(LfoOscillatorState& s, const LfoRuntimeValues& values,
                                                                        const HostTiming& timing, bool synced, double sampleRate) noexcept
{
    auto& d = s.derived;
    if (d.valid && d.synced == synced && sameBits(d.bpm, timing.bpm) && sameBits(d.sampleRate, sampleRate) && sameBits(d.values, values))
        return d;

    static_cast<LfoSettingParts&>(d) = settingParts(values);
    d.values = values;
    d.bpm = timing.bpm;
    d.sampleRate = sampleRate;
    d.synced = synced;
    d.valid = true;
    d.targetRateHz = targetRateHz(values, timing, synced);
    d.syncedGateHz = synced && d.interlace > 0.0f ? interlaceRateHz(values, timing, true, 0.0f, d.interlace) : 0.0f;
    d.slewWeight = slewWeightFor(d.slewTime, static_cast<float>(sampleRate));
    d.restartHold = lfoRestartHoldSamples(sampleRate);
    d.sampleHold = lfoSampleHoldSamples(sampleRate);
    return d;
}
} // namespace

int lfoDestinationLimit(int page) noexcept
{
    switch (page)
    {
        case 1: return 27;
        case 8: return 5;
        case 9: return 7;
        default: return 10;
    }
}

LfoRuntimeValues sanitiseLfoRuntimeValues(const LfoRuntimeValues& in) noexcept
{
    const auto within = [](float v, float lo, float hi, float fallback) { return clampFinite(v, lo, hi, fallback); };
    LfoRuntimeValues v;
    v.page = within(in.page, 0.0f, 9.0f, 0.0f);
    v.dest = within(in.dest, 0.0f, static_cast<float>(lfoDestinationLimit(discreteIndex(v.page, 0, 9, 0))), 0.0f);
    v.trigger = within(in.trigger, 0.0f, 4.0f, 0.0f);
    v.wave = within(in.wave, 0.0f, 6.0f, 0.0f);
    v.multiplier = within(in.multiplier, 0.0f, 11.0f, 4.0f);
    v.speed = sanitisedModulatedLfoColumn(in.speed, lfoSpeed);
    v.interlace = sanitisedModulatedLfoColumn(in.interlace, lfoInterlace);
    v.offset = sanitisedModulatedLfoColumn(in.offset, lfoOffset);
    v.slew = sanitisedModulatedLfoColumn(in.slew, lfoSlew);
    v.depth = sanitisedModulatedLfoColumn(in.depth, lfoDepth);
    v.phase = sanitisedModulatedLfoColumn(in.phase, lfoPhase);
    v.sync = std::isfinite(in.sync) && in.sync >= 0.5f ? 1.0f : 0.0f;
    v.playReset = within(in.playReset, 0.0f, 2.0f, 0.0f);
    return v;
}

double lfoDivisionWholeNotes(float value) noexcept
{
    const int row = mapping::rateRowWithOff(value);
    if (row < 0)
        return 0.0;
    const auto& division = tempoDivisionGrid[static_cast<size_t>(row)];
    return static_cast<double>(division.numerator) / static_cast<double>(division.denominator);
}

float lfoRandom(std::int64_t k, int lfoIndex) noexcept
{
    const double x = std::sin(static_cast<double>(k) * 12.9898 + static_cast<double>(lfoIndex + 1) * 78.233) * 43758.5453123;
    return static_cast<float>((x - std::floor(x)) * 2.0 - 1.0);
}

float lfoWaveValue(int wave, float x, float randomValue) noexcept
{
    return waveAt(wave, x, randomValue);
}

float oneShotWaveValue(int wave, float progress, float phaseOffsetValue, float randomValue) noexcept
{
    if (wave == waveRnd)
        return clampUnit(randomValue);
    if (std::fabs(phaseOffsetValue) <= 1.0e-6f)
    {
        const float f = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
        if (wave == waveExp)
            return 1.0f - std::pow(1.0f - f, 2.25f);
        if (wave == waveRmp)
            return f;
        if (f >= 1.0f)
            return 0.0f;
        return clampUnit(lfoWaveValue(wave, f, randomValue) - lfoWaveValue(wave, 0.0f, randomValue));
    }
    const float f = std::isfinite(progress) && progress >= 0.0f ? progress : 0.0f;
    if (f >= 1.0f)
        return 0.0f;
    return clampUnit(lfoWaveValue(wave, wrapLfoPhase(f + phaseOffsetValue), randomValue)
                     - lfoWaveValue(wave, wrapLfoPhase(phaseOffsetValue), randomValue));
}

std::int32_t lfoRestartHoldSamples(double sampleRate) noexcept { return holdSamples(0.18, sampleRate); }
std::int32_t lfoSampleHoldSamples(double sampleRate) noexcept { return holdSamples(0.24, sampleRate); }

LfoOscillatorState freshLfoState(int lfoIndex) noexcept
{
    LfoOscillatorState state;
    state.randomValue = state.output = lfoRandom(1, lfoIndex);
    return state;
}

namespace
{
// Step 1: the rate glides towards its target; returns the rate, 0..80 Hz.
[[gnu::always_inline]] inline float glideLfoRate(LfoOscillatorState& s, const LfoDerivedSettings& d, const LfoStepRates& rates) noexcept
{
    const float target = d.targetRateHz;
    if (! s.rateInitialised || ! std::isfinite(s.smoothedRateHz))
    {
        s.smoothedRateHz = target;
        s.rateInitialised = true;
    }
    else
    {
        s.smoothedRateHz += (target - s.smoothedRateHz) * rates.slow;
        if (std::fabs(target - s.smoothedRateHz) <= 1.0e-6f)
            s.smoothedRateHz = target;
    }
    return std::clamp(s.smoothedRateHz, 0.0f, 80.0f);
}

// Step 6 of a free-running LFO: the wave at the current phase, then the phase
// advanced by inc (a new random step where it wraps).
[[gnu::always_inline]] inline float runFreeLfo(LfoOscillatorState& s, int i, int wave, float m, float inc) noexcept
{
    const float value = waveAt(wave, wrapLfoPhase(m + s.cyclePhase), s.randomValue);
    const float p = s.cyclePhase + inc;
    if (wave == waveRnd && p >= 1.0f)
    {
        ++s.randomStep;
        s.randomValue = lfoRandom(s.randomStep + 1, i);
    }
    s.cyclePhase = wrapLfoPhase(p);
    return value;
}

// Step 7: the wave value through offset, interlace gate, RND smoothing,
// de-click, slew and depth; returns the output -1..1.
[[gnu::always_inline]] inline float lfoOutputChain(LfoOscillatorState& s, const LfoDerivedSettings& d, const LfoRuntimeValues& values,
                                                   const HostTiming& timing, bool synced, float value, float rate, bool holdSample,
                                                   const LfoStepRates& rates) noexcept
{
    const int wave = d.wave;
    const float fs = static_cast<float>(rates.sampleRate);
    float x = clampUnit(value + d.offset);
    const float interlace = d.interlace;
    if (interlace > 0.0f)
    {
        const float gateRate = synced ? d.syncedGateHz : interlaceRateHz(values, timing, false, rate, interlace);
        s.interlacePhase = wrapLfoPhase(s.interlacePhase + (fs > 0.0f ? gateRate / fs : 0.0f));
        if (s.interlacePhase >= 0.5f)
            x = 0.0f;
    }
    if (wave == waveRnd)
    {
        x = s.output + (x - s.output) * rates.edge;
        s.output = x;
    }

    const bool declick = declicksOutput(d);
    if (declick && s.outputInitialised && std::isfinite(s.smoothedOutput))
    {
        s.smoothedOutput += (x - s.smoothedOutput) * rates.fast;
        if (std::fabs(x - s.smoothedOutput) <= 1.0e-6f)
            s.smoothedOutput = x;
    }
    else
    {
        s.smoothedOutput = x;
        s.outputInitialised = true;
    }
    float out = clampUnit(s.smoothedOutput);

    const float slewTime = d.slewTime;
    if (slewTime > 0.0f && fs > 0.0f && s.slewInitialised)
    {
        s.slewState += (out - s.slewState) * d.slewWeight;
        if (! std::isfinite(s.slewState) || std::fabs(out - s.slewState) <= 1.0e-6f)
            s.slewState = out;
        out = std::clamp(s.slewState, -1.0f, 1.0f);
    }
    else
    {
        s.slewState = out;
        s.slewInitialised = true;
    }

    s.displayPhase = wrapLfoPhase(d.phaseOffset + s.cyclePhase);
    const float result = out * d.depth;
    if (holdSample)
        s.sampleMarkerValue = clampUnit(result);
    return clampUnit(result);
}

// Whether the output chain of a free-running LFO carries nothing from one
// sample to the next that its output depends on: no RND (its value and
// smoothing), no de-click, no interlace gate and no slew. Each sample then
// overwrites all the chain's state alone.
bool chainKeepsNoState(const LfoDerivedSettings& d) noexcept
{
    return d.wave != waveRnd && ! declicksOutput(d) && ! (d.slewTime > 0.0f);
}

// The phase after n steps of inc, each wrapped as a step wraps it.
[[gnu::always_inline]] inline float advanceLfoPhase(float p, float inc, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        p = wrapLfoPhase(p + inc);
    return p;
}

// n samples of a settled free-running LFO whose chain is one one-pole (no
// gate, no slew) following a wave that holds still between edges (square,
// RND between draws) or climbs on one line between wraps (saw and ramp with
// no offset to clamp them), in one, when no edge lies among them: under half
// a cycle long, the first and last samples' values equal, or climbing without
// a wrap (RND: no draw before the last). The phase steps one by one, bit for
// bit; the one-pole y goes over the run in closed form: towards a held x,
// y + (1 - r^n)(x - y), along a line less rampCoefficientOver's share,
// landing on x within 1e-6 as a step does. Up to rounding that is where
// stepping every sample takes it (stepped in float, y stalls once a step
// rounds to nothing: within epsilon / 4c of a value near 1, 3.4e-5 at
// 48 kHz). "modulated" -5.3 %, "modulated-automated" -5.0 % instructions
// (callgrind, against stepping every sample). False, with nothing changed,
// where this does not hold: the run steps every sample.
bool advanceChainOverOnePiece(LfoOscillatorState& s, int i, const LfoDerivedSettings& d, float inc, int n, const LfoStepRates& rates) noexcept
{
    const bool random = d.wave == waveRnd, climbs = (d.wave == waveSaw || d.wave == waveRmp) && d.offset == 0.0f;
    const bool declicked = (climbs || d.wave == waveSqr) && s.outputInitialised && std::isfinite(s.smoothedOutput);
    if (n <= 0 || d.interlace > 0.0f || d.slewTime > 0.0f || ! (random || declicked))
        return false;
    const float p0 = s.cyclePhase, p1 = advanceLfoPhase(p0, inc, n - 1);
    const auto input = [&](float phase) { return clampUnit(waveAt(d.wave, wrapLfoPhase(d.phaseOffset + phase), s.randomValue) + d.offset); };
    const float first = input(p0), last = input(p1);
    if (! (static_cast<float>(n) * inc < 0.5f && (random ? p1 >= p0 : climbs ? last >= first : last == first)))
        return false;

    const float c = random ? rates.edge : rates.fast;
    if (n != s.pieceLength || ! sameBits(c, s.pieceStep))
    {
        s.pieceLength = n;
        s.pieceStep = c;
        s.pieceCoefficient = coefficientOver(c, n);
        s.pieceRamp = rampCoefficientOver(c, n) * static_cast<float>(n);
    }
    float& y = random ? s.output : s.smoothedOutput;
    y += (last - y) * s.pieceCoefficient - s.pieceRamp * (n > 1 ? (last - first) / static_cast<float>(n - 1) : 0.0f);
    if (! random && std::fabs(last - y) <= 1.0e-6f)
        y = last;

    // The last sample's phase step and draw, and what its chain leaves besides the one-pole.
    s.cyclePhase = p1;
    runFreeLfo(s, i, d.wave, d.phaseOffset, inc);
    if (random)
        s.smoothedOutput = s.output;
    s.slewState = clampUnit(s.smoothedOutput);
    s.displayPhase = wrapLfoPhase(d.phaseOffset + s.cyclePhase);
    s.outputInitialised = s.slewInitialised = true;
    return true;
}

// One sample of an LFO whose derived settings d are those of values, timing,
// synced and the sample rate (derivedSettings).
[[gnu::always_inline]] inline float advanceLfo(LfoOscillatorState& s, int i, const LfoDerivedSettings& d, const LfoRuntimeValues& values,
                                               const HostTiming& timing, bool synced, bool triggerEvent, bool playResetEvent,
                                               double beatPosition, const LfoStepRates& rates) noexcept
{
    const int wave = d.wave;
    const int trigger = d.trigger;
    const float m = d.phaseOffset;
    const float fs = static_cast<float>(rates.sampleRate);
    const auto W = [&](float x) { return waveAt(wave, x, s.randomValue); };

    // 1. Rate with its glide.
    const float rate = glideLfoRate(s, d, rates);
    const float inc = fs > 0.0f ? rate / fs : 0.0f;
    const std::int32_t restartHold = d.restartHold;
    const std::int32_t sampleHold = d.sampleHold;
    const float centerPhase = d.centerPhase;

    // 2. Marker countdowns.
    if (s.restartMarkerHold > 0)
        --s.restartMarkerHold;
    if (s.sampleMarkerHold > 0)
        --s.sampleMarkerHold;

    // 3. Transport lock: a synced free LFO snaps to the grid when the position jumps.
    const bool eligible = trigger == triggerFree && synced && timing.ppqValid && timing.playing;
    if (! eligible)
    {
        s.transportLocked = false;
    }
    else
    {
        if (s.transportLocked)
        {
            const double b = std::max(timing.beatsPerSample, 1.0e-9);
            const double jump = beatPosition - s.lastTransportBeats;
            if (jump < -4.0 * b || jump > std::max(64.0 * b, 1.0 / 32.0))
            {
                const double cycleBeats = 4.0 * lfoDivisionWholeNotes(values.speed) / lfoMultiplierAmountForIndex(values.multiplier);
                const bool usable = values.speed > 0.0f && std::isfinite(4.0 * beatPosition) && cycleBeats > 0.0;
                const double cycles = usable ? beatPosition / cycleBeats : 0.0;
                s.cyclePhase = usable ? static_cast<float>(cycles - std::floor(cycles)) : 0.0f;
                s.cyclePhase = wrapLfoPhase(s.cyclePhase);
                s.interlacePhase = 0.0f;
                s.slewInitialised = false;
                if (wave == waveRnd)
                {
                    s.randomStep = usable ? static_cast<std::int64_t>(std::floor(cycles)) : 0;
                    s.randomValue = lfoRandom(s.randomStep + 1, i);
                }
            }
        }
        s.lastTransportBeats = beatPosition;
        s.transportLocked = true;
    }

    bool holdSample = false;

    // 4. Play reset.
    const int playReset = d.playReset;
    if (playResetEvent && playReset != 0)
    {
        const bool center = playReset == 2;
        const float start = center ? centerPhase : 0.0f;
        s.cyclePhase = start;
        s.interlacePhase = 0.0f;
        s.randomStep = 0;
        s.slewInitialised = false;
        if (wave == waveRnd)
            s.randomValue = center ? 0.0f : lfoRandom(1, i);
        if (center)
        {
            // Every wave is 0 at its centre point, so the output starts at the offset.
            s.heldValue = 0.0f;
            s.output = s.smoothedOutput = d.offset;
            s.outputInitialised = true;
        }
        const float visible = wrapLfoPhase(start + m);
        if (trigger == triggerHold)
        {
            s.sampleMarkerPhase = visible;
            if (! center)
                s.heldValue = W(visible);
            s.triggered = true;
            s.sampleMarkerHold = sampleHold;
            holdSample = true;
        }
        else
        {
            s.restartMarkerPhase = visible;
            s.restartMarkerHold = restartHold;
        }
    }

    // 5. Trigger event.
    if (triggerEvent)
    {
        switch (trigger)
        {
            case triggerTrig:
            case triggerOne:
            case triggerHalf:
                s.cyclePhase = 0.0f;
                s.triggered = true;
                if (trigger != triggerTrig)
                    s.oneShotRunning = true;
                s.restartMarkerPhase = wrapLfoPhase(m);
                s.restartMarkerHold = restartHold;
                if (wave == waveRnd)
                {
                    ++s.randomStep;
                    s.randomValue = lfoRandom(s.randomStep + 1, i);
                }
                break;
            case triggerHold:
                s.sampleMarkerPhase = wrapLfoPhase(m + s.cyclePhase);
                s.heldValue = W(s.sampleMarkerPhase);
                if (wave == waveRnd)
                    s.output = clampUnit(s.heldValue + d.offset);
                s.triggered = true;
                s.sampleMarkerHold = sampleHold;
                holdSample = true;
                break;
            default:
                break;
        }
    }

    // 6. The wave value of this sample by mode.
    float value = 0.0f;
    if (trigger == triggerFree || (trigger == triggerTrig && s.triggered))
    {
        value = runFreeLfo(s, i, wave, m, inc);
    }
    else if (trigger == triggerTrig)
    {
        value = s.heldValue;
    }
    else if (trigger == triggerHold)
    {
        value = s.heldValue;
        runFreeLfo(s, i, wave, m, inc);
    }
    else if (s.oneShotRunning)
    {
        const float end = trigger == triggerOne ? 1.0f : 0.5f;
        if (s.cyclePhase + inc >= end)
        {
            s.cyclePhase = end;
            s.oneShotRunning = false;
            value = s.heldValue = oneShotWaveValue(wave, end, m, s.randomValue);
        }
        else
        {
            value = oneShotWaveValue(wave, s.cyclePhase, m, s.randomValue);
            s.cyclePhase += inc;
        }
    }
    else
    {
        value = s.heldValue;
    }

    // 7. Output chain.
    return lfoOutputChain(s, d, values, timing, synced, value, rate, holdSample, rates);
}

// count samples, no event among them, of a free LFO that does not follow the
// transport, its rate on its target and no marker counting down: a step then
// leaves the rate and the markers where they are, so the run takes the phase
// increment once and steps the wave and the output chain alone. Returns the
// last sample's output.
[[gnu::always_inline]] inline float runSettledLfo(LfoOscillatorState& s, int i, const LfoDerivedSettings& d, const LfoRuntimeValues& values,
                                                  const HostTiming& timing, bool synced, int count, const LfoStepRates& rates) noexcept
{
    const float rate = std::clamp(s.smoothedRateHz, 0.0f, 80.0f);
    const float fs = static_cast<float>(rates.sampleRate);
    const float inc = fs > 0.0f ? rate / fs : 0.0f;
    s.transportLocked = false;
    int k = 0;
    // Without a smoothing, gate or slew, and with no random step to draw,
    // a sample's output chain reads nothing the one before it wrote, so
    // only the phase moves until the last sample (the wave's cost, a
    // sine's above all, on every sample between control points:
    // "modulated" -12 % instructions, callgrind).
    if (count > 0 && chainKeepsNoState(d))
        s.cyclePhase = advanceLfoPhase(s.cyclePhase, inc, k = count - 1);
    else if (advanceChainOverOnePiece(s, i, d, inc, count, rates))
        return clampUnit(s.slewState * d.depth);
    float out = 0.0f;
    for (; k < count; ++k)
    {
        const float value = runFreeLfo(s, i, d.wave, d.phaseOffset, inc);
        out = lfoOutputChain(s, d, values, timing, synced, value, rate, false, rates);
    }
    return out;
}

// count samples from the block's sample firstSample on, no event among them,
// each its own step. Out of line, as the run was before: inlined beside the
// point's step, "automated-all" took 0.6 % more instructions (callgrind).
[[gnu::noinline]] void stepEverySample(LfoOscillatorState& s, int i, const LfoDerivedSettings& d, const LfoRuntimeValues& values,
                                       const HostTiming& timing, bool synced, int firstSample, int count, const LfoStepRates& rates) noexcept
{
    for (int k = 0; k < count; ++k)
        advanceLfo(s, i, d, values, timing, synced, false, false, beatPositionAt(timing, firstSample + k), rates);
}
} // namespace

float stepLfo(LfoOscillatorState& s, int i, const LfoRuntimeValues& values, const HostTiming& timing, bool synced,
              bool triggerEvent, bool playResetEvent, double beatPosition, const LfoStepRates& rates) noexcept
{
    const LfoDerivedSettings& d = derivedSettings(s, values, timing, synced, rates.sampleRate);
    return advanceLfo(s, i, d, values, timing, synced, triggerEvent, playResetEvent, beatPosition, rates);
}

float stepLfoToPoint(LfoOscillatorState& s, int i, const LfoRuntimeValues& values, const HostTiming& timing, bool synced,
                     int firstSample, int between, bool triggerEvent, bool playResetEvent, double beatPosition,
                     const LfoStepRates& rates) noexcept
{
    // The derived settings of the first step hold for the others: their inputs are the same.
    const LfoDerivedSettings& d = derivedSettings(s, values, timing, synced, rates.sampleRate);
    const bool followsTransport = synced && timing.ppqValid && timing.playing;
    const bool settled = d.trigger == triggerFree && ! followsTransport && s.rateInitialised && std::isfinite(s.smoothedRateHz)
                      && sameBits(s.smoothedRateHz, d.targetRateHz) && s.restartMarkerHold == 0 && s.sampleMarkerHold == 0;
    if (settled)
    {
        // A point without an event is one more sample of the run, so a wave
        // whose chain keeps no state (a sine, a triangle) is worked out once a
        // point, not for the run's last sample and again for the point
        // ("modulated" -4.0 % instructions, callgrind).
        if (! triggerEvent && ! playResetEvent)
            return runSettledLfo(s, i, d, values, timing, synced, between + 1, rates);
        runSettledLfo(s, i, d, values, timing, synced, between, rates);
    }
    else
        stepEverySample(s, i, d, values, timing, synced, firstSample, between, rates);
    return advanceLfo(s, i, d, values, timing, synced, triggerEvent, playResetEvent, beatPosition, rates);
}

float previewLfoOutput(const LfoOscillatorState& s, const LfoRuntimeValues& values, const LfoStepRates& rates) noexcept
{
    // The settings-only parts and the slew weight from the state's last step when they belong to these settings.
    const auto& d = s.derived;
    const bool known = d.valid && sameBits(d.values, values) && sameBits(d.sampleRate, rates.sampleRate);
    const LfoSettingParts p = known ? static_cast<const LfoSettingParts&>(d) : settingParts(values);
    const int wave = p.wave;
    const int trigger = p.trigger;
    const float m = p.phaseOffset;

    float value = s.heldValue;
    if (trigger == triggerFree || (trigger == triggerTrig && s.triggered))
        value = waveAt(wave, wrapLfoPhase(m + s.cyclePhase), s.randomValue);
    else if ((trigger == triggerOne || trigger == triggerHalf) && s.oneShotRunning)
        value = oneShotWaveValue(wave, s.cyclePhase, m, s.randomValue);

    float x = clampUnit(value + p.offset);
    if (p.interlace > 0.0f && s.interlacePhase >= 0.5f)
        x = 0.0f;
    if (wave == waveRnd)
        x = s.output + (x - s.output) * rates.edge;
    float out = clampUnit(x);

    const float slewTime = p.slewTime;
    const float fs = static_cast<float>(rates.sampleRate);
    if (slewTime > 0.0f && fs > 0.0f && s.slewInitialised)
    {
        float state = s.slewState + (out - s.slewState) * (known ? d.slewWeight : slewWeightOf(fs, slewTime));
        if (! std::isfinite(state))
            state = out;
        out = std::clamp(state, -1.0f, 1.0f);
    }
    return clampUnit(out * p.depth);
}
} // namespace jorv::qnt
