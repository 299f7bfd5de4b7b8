#include "plugin/engine/AudioEngine.h"

#include <cmath>

using namespace jorv::qnt;

//==============================================================================
float SmoothingCoefficients::smoothing(double seconds, double sampleRate) noexcept
{
    const auto samples = static_cast<float>(seconds * sampleRate);
    return std::clamp(1.0f - std::exp(-1.0f / samples), 0.0f, 1.0f);
}

float SmoothingCoefficients::pole(double seconds, double sampleRate) noexcept
{
    const auto samples = static_cast<float>(seconds * sampleRate);
    return std::min(std::exp(-1.0f / samples), 0.999999f);
}

SmoothingCoefficients SmoothingCoefficients::forSampleRate(double sr) noexcept
{
    SmoothingCoefficients c;
    c.lfoEdge = smoothing(0.0025, sr);
    c.lfoSlow = smoothing(0.040, sr);
    c.lfoFast = smoothing(0.024, sr);
    c.levelDezipper = smoothing(0.036, sr);
    c.envelope = smoothing(0.030, sr);
    c.inputFastPole = pole(0.0045, sr);
    c.inputSlowPole = pole(0.085, sr);
    c.lowHighSplit = std::clamp(1.0f - std::exp(static_cast<float>(-2.0 * 3.14159265358979323846 * 260.0 / sr)), 0.0f, 1.0f);
    c.transientPole = pole(0.075, sr);
    c.wetPeakAttack = smoothing(0.010, sr);
    c.wetPeakRelease = smoothing(0.320, sr);
    c.rmsAttack = smoothing(0.035, sr);
    c.rmsRelease = smoothing(0.520, sr);
    c.makeupRise = smoothing(0.110, sr);
    c.makeupFall = smoothing(0.018, sr);
    return c;
}

double EngineState::clampHostRate(double sampleRate) noexcept
{
    if (! std::isfinite(sampleRate))
        return 44100.0;
    return std::clamp(sampleRate, 8000.0, 768000.0);
}

//==============================================================================
void AudioEngine::prepareToPlay(double hostSampleRate, int /*maximumBlockSize*/)
{
    const double sr = EngineState::clampHostRate(hostSampleRate);
    engine.sampleRate = sr;
    preparedSampleRate.store(sr, std::memory_order_relaxed);
    engine.coefficients = SmoothingCoefficients::forSampleRate(sr);
    engine.controlStep.set(1, engine.coefficients.levelDezipper, engine.coefficients.envelope);

    // Stages that glide from their previous value take their first value
    // directly; the envelope follower works out its coefficients for the new rate.
    prepareModulationState();
    engine.lastAttack = -1.0f;
    engine.lastRelease = -1.0f;

    engine.ramps.setLengths(sr);

    // Delay lines (the engine's only allocation, never on the audio thread),
    // voice glides, feedback filters, tap-map glide and blend, output chain.
    chorus.prepare(sr);

    for (auto& filter : engine.inputFilters)
        filter.prepare(sr);
    for (auto& filter : engine.envelopeInputFilters)
        filter.prepare(sr);

    engine.prepared = true;

    setImmediateSmoothedValues();
    reset();
}

void AudioEngine::reset()
{
    engine.transportWasPlaying = false;
    engine.silentChange.valid = false;

    // Phases, delay lines, glides, feedback path, grit, output followers and
    // makeup, quiet counters and flags; the tap-map glide and blend keep their state.
    chorus.reset();

    for (auto& filter : engine.inputFilters)
        filter.clear();
    for (auto& filter : engine.envelopeInputFilters)
        filter.clear();

    wetFlushRequest.store(0);

    // LFOs, Perlin motion, envelope follower, MIDI control sources, de-zippers.
    resetModulationState();
    clearKeyTrackNotes(true);

    midiClock.reset();
    midiClockDetected.store(false);
    midiClockTransportRunning.store(false);

    // The chorus reset above already published zeroed meters and activity.
    clearModulationSnapshot();

    setImmediateSmoothedValues();
}

//==============================================================================
AudioEngine::AudioEngine(AudioEngineLinks links)
    : AudioEngineLinks(std::move(links)),
      wrapperType(host.wrapperType)
{
}
