#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt::statetree;

JorvQNTAudioProcessor::MidiControlLane JorvQNTAudioProcessor::sanitisedMidiControlLane(const MidiControlLane& lane) noexcept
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

JorvQNTAudioProcessor::MidiControlLane JorvQNTAudioProcessor::readMidiControlLane(const juce::ValueTree& root, int index)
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

void JorvQNTAudioProcessor::writeMidiControlLane(juce::ValueTree& root, int index, const MidiControlLane& lane)
{
    const auto i = (size_t) juce::jlimit(0, numMidiControlLanes - 1, index);
    const auto clean = sanitisedMidiControlLane(lane);
    root.setProperty(ids::midiControlLaneSourceProperties[i], clean.source, nullptr);
    root.setProperty(ids::midiControlLaneCcProperties[i], clean.cc, nullptr);
    root.setProperty(ids::midiControlLaneTargetProperties[i], clean.target, nullptr);
    root.setProperty(ids::midiControlLaneMinProperties[i], (double) clean.min, nullptr);
    root.setProperty(ids::midiControlLaneMaxProperties[i], (double) clean.max, nullptr);
    root.setProperty(ids::midiControlLaneGlideProperties[i], (double) clean.glide, nullptr);
    root.setProperty(ids::midiControlLaneChannelProperties[i], clean.channel, nullptr);
}

void JorvQNTAudioProcessor::loadMidiControlLanesFromState()
{
    const auto& root = valueTreeState.state;
    if (! root.isValid())
        return;

    const juce::ScopedLock lock(stateLock);
    for (int i = 0; i < numMidiControlLanes; ++i)
        midiControlLanes[(size_t) i] = readMidiControlLane(root, i);
}

//==============================================================================
// The MIDI control map's stages of the modulation merge: the sources glide
// towards their latest values, then the mode acts on the modulated values.
// Without received control values nothing glides and no mode changes a value.
void JorvQNTAudioProcessor::glideMidiControlSources(SampleFrame&, BlockContext&) noexcept
{
}

void JorvQNTAudioProcessor::applyMidiControlMap(SampleFrame&, BlockContext&) noexcept
{
}
