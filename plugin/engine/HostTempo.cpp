#include "plugin/engine/AudioEngine.h"

#include "plugin/core/PhysicalMappings.h"

using namespace jorv::qnt;

// One tempo and one beat position per block, from the host's play head, from
// MIDI clock in the standalone wrapper, or from the manual tempo setting.
AudioEngine::HostTiming AudioEngine::decideHostTiming() noexcept
{
    HostTiming timing;
    bool hostTempo = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite(*bpm))
            {
                hostTempo = true;
                timing.bpm = mapping::effectiveTempo(*bpm);
            }
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite(*ppq))
            {
                timing.ppqPosition = *ppq;
                timing.ppqValid = true;
            }
            timing.playing = position->getIsPlaying();
        }
    }

    const double sr = engine.sampleRate;
    const bool clockDetected = wrapperType == wrapperType_Standalone && midiClock.refreshDetection(sr);
    if (wrapperType != wrapperType_Standalone)
    {
        midiClock.state.detected = false;
        midiClock.state.transportRunning = false;
    }

    if (clockDetected)
    {
        // A host tempo, where one exists, wins over the clock.
        if (! hostTempo)
        {
            timing.bpm = mapping::effectiveTempo(static_cast<double>(midiClock.state.clockBpm));
            if (midiClock.state.running)
            {
                timing.ppqValid = true;
                timing.playing = true;
                timing.ppqPosition = midiClock.beatPositionAt(timing.bpm, sr);
            }
        }
    }
    else if (! hostTempo)
    {
        // A corrupt manual tempo must not reach the engines: non-finite reads as 120.
        timing.bpm = mapping::effectiveTempo(manualTempoBpm.load(std::memory_order_relaxed));
    }

    timing.beatsPerSample = timing.bpm / (sr * 60.0);
    timing.playStarted = timing.playing && ! engine.transportWasPlaying;
    engine.transportWasPlaying = timing.playing;
    return timing;
}

void AudioEngine::publishHostTiming(const HostTiming& timing) noexcept
{
    currentBpm.store(static_cast<float>(timing.bpm), std::memory_order_relaxed);

    // Only the audio thread writes this record, so reading it back never waits.
    auto tempo = lastBlockTempo.read();
    tempo.bpm = timing.bpm;
    tempo.beatValid = timing.ppqValid && std::isfinite(timing.ppqPosition);
    if (tempo.beatValid)
        tempo.beatPosition = timing.ppqPosition;
    lastBlockTempo.publish(tempo);

    midiClockDetected.store(midiClock.state.detected, std::memory_order_relaxed);
    midiClockTransportRunning.store(midiClock.state.transportRunning, std::memory_order_relaxed);
}
