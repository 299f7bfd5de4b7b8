#pragma once

#include "plugin/core/PublishedRecord.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace jorv::qnt
{
// What the modulation did in the latest processed block, as the editor reads
// it. A default record is the cleared state: every number 0, every flag false,
// no last note.
struct ModulationSnapshot
{
    std::array<float, 12> coreBase {};      // core-index order, before modulation
    std::array<float, 12> coreModulated {}; // as heard, 0..127
    std::array<float, 6> tapGlobalsBase {};      // spread, skew, effective spread L/R, effective skew L/R
    std::array<float, 6> tapGlobalsEffective {}; // the same of the map the engines used
    std::array<std::array<float, 5>, 2> sideBase {};      // [side][delay, depth, speed, feedback, lane]
    std::array<std::array<float, 5>, 2> sideModulated {};
    std::array<float, 5> utilityBase {};      // inputFilterMode, twelveTap, crossFeedback, drift, gainCompensation
    std::array<float, 5> utilityModulated {};
    std::array<std::array<float, 11>, 6> lfoSettingsBase {};
    std::array<std::array<float, 11>, 6> lfoSettingsEffective {};
    std::array<float, 6> xyBase {};
    std::array<float, 6> xyModulated {};
    std::array<float, 6> lfoOutputs {};
    std::array<float, 6> lfoDisplayPhases {};
    std::array<float, 6> lfoRestartMarkerPhases {};
    std::array<float, 6> lfoRestartMarkerFades {};
    std::array<float, 6> lfoSampleMarkerPhases {};
    std::array<float, 6> lfoSampleMarkerValues {};
    std::array<float, 6> lfoSampleMarkerFades {};
    std::array<std::int64_t, 6> lfoRandomSteps {};
    std::array<std::int32_t, 6> lfoPages {};
    std::array<std::int32_t, 6> lfoDestinations {};
    std::array<bool, 6> lfoTriggerActive {};
    float envDetectorLevel = 0.0f;
    float envLevel = 0.0f;
    float envOutput = 0.0f;
    float envTransientLevel = 0.0f;
    float envThresholdFraction = 0.0f;
    std::array<float, 4> envAmounts {};
    std::array<float, 4> envAmountsBase {};
    float envThresholdBase = 0.0f, envAttackBase = 0.0f, envHoldBase = 0.0f, envReleaseBase = 0.0f;
    std::array<float, 4> envAmountsEffective {};
    float envThresholdEffective = 0.0f, envAttackEffective = 0.0f, envHoldEffective = 0.0f, envReleaseEffective = 0.0f;
    std::int32_t envSource = 0;
    std::array<std::int32_t, 4> envDestinations {};
    std::int32_t envTrigger = 0;
    std::array<bool, 6> envLfoTriggers {};
    bool envHit = false;
    std::array<float, 4> keyTrackLaneDisplayValues {};
    std::array<bool, 4> keyTrackLaneNoteFlags {};
    std::int32_t lastNoteNumber = -1;
    std::int32_t lastNoteChannel = 0;
    std::int32_t heldNoteCount = 0;
    bool keyTrackHoldSwitch = false;
    float chorusPhaseLeft = 0.0f;
    float driftPhase = 0.0f;
    bool valid = false;
};

// The display block: the snapshot's fields plus three that only the tap
// display reads.
struct ModulationDisplayValues : ModulationSnapshot
{
    bool tapMapActive = false;       // the engines' tap map was on at the last sample
    float chorusPhaseRight = 0.0f;
    float driftWildAmount = 0.0f;    // the smoothed "driftWild", 0..1
};

// The block as the audio thread publishes it and any thread reads it, with no
// lock and no waiting on the audio thread's side. Only the audio thread ever
// writes the record (a version-counted copy, so a reader never sees two
// blocks mixed). A clear from another thread only counts a request: readers
// treat the block as cleared until the audio thread publishes a block that
// has seen that request; the audio thread clears its own state on reading it.
class ModulationDisplayBlock
{
public:
    // Any thread: the block reads as cleared from now until the next publication.
    void requestClear() noexcept { clearRequests.fetch_add(1, std::memory_order_acq_rel); }

    // Audio thread, at block start: the requests this block's publication serves.
    std::uint32_t clearRequestsSeen() const noexcept { return clearRequests.load(std::memory_order_acquire); }

    // Audio thread: publishes the values of a block that started after
    // `requestsSeen` clear requests.
    void publish(const ModulationDisplayValues& values, std::uint32_t requestsSeen) noexcept
    {
        record.publish({ values, requestsSeen });
    }

    // Audio thread: the cleared block (a bypassed block), having followed
    // `requestsSeen` clear requests.
    void publishCleared(std::uint32_t requestsSeen) noexcept { publish({}, requestsSeen); }

    ModulationDisplayValues read() const noexcept
    {
        const auto published = record.read();
        // A clear requested after the block began wins until the next block.
        if (published.requestsSeen != clearRequests.load(std::memory_order_acquire))
            return {};
        return published.values;
    }

private:
    struct Published
    {
        ModulationDisplayValues values;
        std::uint32_t requestsSeen = 0;
    };

    PublishedRecord<Published> record;
    std::atomic<std::uint32_t> clearRequests { 0 };
};

// The chorus and drift oscillators' phases after the latest processed block,
// for displays to read while no valid display block exists.
struct OscillatorPhases
{
    float chorusLeft = 0.0f, chorusRight = 0.0f, drift = 0.0f;
};

class PublishedOscillatorPhases
{
public:
    void publish(float chorusLeft, float chorusRight, float drift) noexcept
    {
        left.store(chorusLeft, std::memory_order_relaxed);
        right.store(chorusRight, std::memory_order_relaxed);
        driftPhase.store(drift, std::memory_order_relaxed);
    }

    OscillatorPhases read() const noexcept
    {
        return { left.load(std::memory_order_relaxed), right.load(std::memory_order_relaxed), driftPhase.load(std::memory_order_relaxed) };
    }

private:
    std::atomic<float> left { 0.0f }, right { 0.0f }, driftPhase { 0.0f };
};
} // namespace jorv::qnt
