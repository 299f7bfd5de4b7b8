/*
 * Holds the MIDI control lanes and the control mode outside the audio thread, and keeps three
 * copies in step: properties in the state tree, the working store midiControlLanes, and a
 * published record the audio thread picks up at block start. A load runs from tree to store to
 * record. An edit goes to the store and the record first, then to the tree. Values pass through
 * one sanitising function on the way, and stateLock guards the store.
 */
#include "plugin/engine/AudioEngine.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt::statetree;

// Floats are tested for finiteness before limiting because a NaN would pass through jlimit
// unchanged. A glide of 900 becomes 500, while a NaN or infinite one becomes 24. Min and max are
// limited separately, so a min above max stays that way.
jorv::qnt::AudioEngine::MidiControlLane jorv::qnt::AudioEngine::sanitisedMidiControlLane(const MidiControlLane& lane) noexcept
{
    auto finiteIn = [](float value, float lo, float hi, float fallback) { return std::isfinite(value) ? juce::jlimit(lo, hi, value) : fallback; };

    MidiControlLane result;
    result.source = juce::jlimit(0, 4, lane.source);
    result.cc = juce::jlimit(0, 127, lane.cc);
    result.target = juce::jlimit(0, 20, lane.target);
    result.min = finiteIn(lane.min, 0.0f, 127.0f, 0.0f);
    result.max = finiteIn(lane.max, 0.0f, 127.0f, 127.0f);
    result.glide = finiteIn(lane.glide, 0.0f, 500.0f, 24.0f);
    result.channel = juce::jlimit(0, 16, lane.channel);
    return result;
}

jorv::qnt::AudioEngine::MidiControlLane jorv::qnt::AudioEngine::readMidiControlLane(const juce::ValueTree& root, int index)
{
    const auto i = (size_t) juce::jlimit(0, numMidiControlLanes - 1, index);
    MidiControlLane lane;
    lane.source = intProperty(root, ids::midiControlLaneSourceProperties[i], 0);
    lane.cc = intProperty(root, ids::midiControlLaneCcProperties[i], 1);
    lane.target = intProperty(root, ids::midiControlLaneTargetProperties[i], 0);
    lane.min = floatProperty(root, ids::midiControlLaneMinProperties[i], 0.0f);
    lane.max = floatProperty(root, ids::midiControlLaneMaxProperties[i], 127.0f);
    lane.glide = floatProperty(root, ids::midiControlLaneGlideProperties[i], 24.0f);
    lane.channel = intProperty(root, ids::midiControlLaneChannelProperties[i], 0);
    return sanitisedMidiControlLane(lane);
}

void jorv::qnt::AudioEngine::writeMidiControlLane(juce::ValueTree& root, int index, const MidiControlLane& lane)
{
    const auto i = (size_t) juce::jlimit(0, numMidiControlLanes - 1, index);
    const auto clean = sanitisedMidiControlLane(lane);
    // The null undo manager keeps lane writes out of any undo history.
    root.setProperty(ids::midiControlLaneSourceProperties[i], clean.source, nullptr);
    root.setProperty(ids::midiControlLaneCcProperties[i], clean.cc, nullptr);
    root.setProperty(ids::midiControlLaneTargetProperties[i], clean.target, nullptr);
    root.setProperty(ids::midiControlLaneMinProperties[i], (double) clean.min, nullptr);
    root.setProperty(ids::midiControlLaneMaxProperties[i], (double) clean.max, nullptr);
    root.setProperty(ids::midiControlLaneGlideProperties[i], (double) clean.glide, nullptr);
    root.setProperty(ids::midiControlLaneChannelProperties[i], clean.channel, nullptr);
}

// Fills the lanes from the root and restarts every lane's glide.
void jorv::qnt::AudioEngine::loadMidiControlLanesFromState()
{
    const auto& root = valueTreeState.state;
    const juce::ScopedLock lock(stateGuards.stateLock);
    // An invalid root puts every lane back to its defaults.
    for (int i = 0; i < numMidiControlLanes; ++i)
        midiControlLanes[(size_t) i] = root.isValid() ? readMidiControlLane(root, i) : MidiControlLane {};
    publishMidiControlLanes();
}

// The lanes as they stand, each with a new generation: the audio thread
// restarts the glides at its next block.
void jorv::qnt::AudioEngine::publishMidiControlLanes()
{
    // Callers may already hold this lock; a JUCE CriticalSection can be entered again by the same
    // thread.
    const juce::ScopedLock lock(stateGuards.stateLock);
    PublishedMidiControlLanes record;
    for (size_t i = 0; i < record.lanes.size(); ++i)
    {
        record.lanes[i] = sanitisedMidiControlLane(midiControlLanes[i]);
        // takeMidiControlLanes compares generations, so raising all of them makes an edit to one
        // lane restart the glides of the others too.
        record.generations[i] = ++midiControlLaneGenerations[i];
    }
    publishedMidiControlLanes.publishWhenFree(record);
}

void jorv::qnt::AudioEngine::writeMidiControlModeToState()
{
    // A ValueTree copy refers to the same shared data, so setting a property here changes the real
    // state.
    auto root = valueTreeState.state;
    if (! root.isValid())
        return;
    const juce::ScopedLock lock(stateGuards.stateLock);
    root.setProperty(ids::midiControlModeProperty, std::clamp(midiControlMode.load(), 0, 6), nullptr);
}

void jorv::qnt::AudioEngine::writeMidiControlLaneToState(int lane)
{
    auto root = valueTreeState.state;
    // Anything outside 0..2, negatives included, addresses lane 3.
    const int index = lane >= 0 && lane <= 2 ? lane : 3;
    const juce::ScopedLock lock(stateGuards.stateLock);
    // Copied whole before the first property is set, so reloads from a partly written tree cannot
    // alter what is being written.
    const auto values = sanitisedMidiControlLane(midiControlLanes[(size_t) index]);
    if (! root.isValid())
        return;
    // Each write makes the listener reload all four lanes from the tree; after
    // the last one the store holds exactly what was written.
    writeMidiControlLane(root, index, values);
}

void jorv::qnt::AudioEngine::setMidiControlLane(int lane, const MidiControlLane& values)
{
    const int index = lane >= 0 && lane <= 2 ? lane : 3;
    {
        const juce::ScopedLock lock(stateGuards.stateLock);
        // The store must change before the tree write below, which reads the lane back from it.
        midiControlLanes[(size_t) index] = sanitisedMidiControlLane(values);
        publishMidiControlLanes();
    }
    writeMidiControlLaneToState(index);
    // Lanes act only in custom map mode, so an edit switches to it.
    if (getMidiControlMode() != midiControlCustomMap)
        setMidiControlMode(midiControlCustomMap);
}

jorv::qnt::AudioEngine::MidiControlLane jorv::qnt::AudioEngine::getMidiControlLane(int lane) const
{
    const juce::ScopedLock lock(stateGuards.stateLock);
    return midiControlLanes[(size_t) std::clamp(lane, 0, numMidiControlLanes - 1)];
}

void jorv::qnt::AudioEngine::setMidiControlMode(int mode)
{
    // Stored first because the state write reads it back; a mode of 9 becomes 6.
    midiControlMode.store(std::clamp(mode, 0, 6));
    writeMidiControlModeToState();
}

jorv::qnt::AudioEngine::LearnedMidiControlSource jorv::qnt::AudioEngine::getLearnedMidiControlSource() const noexcept
{
    // Filled by dispatchModulationMidiEvent when a captured event reports a non-zero kind.
    return learnedMidiControlSource.read();
}
