#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkReader.h"
#include "plugin/state/StateTreeFunctions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

// Short ways to the components' public interfaces that the state, motion and
// engine tests share: lanes put in place as a load would, the engine's
// records, one sample of the modulation merge.
struct JorvQNTStateTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    static auto& midiControlLanes(Processor& p) { return p.getAudioEngine().midiControlLanes; }
    static const auto& motionEditLanes(Processor& p) { return p.getMotionRecorder().getMotionEditLanes(); }
    static auto& motionRuntimeLanes(Processor& p) { return p.getAudioEngine().getMotionRuntimeLanes(); }
    static int motionActiveLaneCount(Processor& p) { return p.getMotionRecorder().getActiveLaneCount(); }
    static auto& randomLocks(Processor& p) { return p.getPatchRandomiser().randomPreclusions; }
    static bool& randomLocksEnabled(Processor& p) { return p.getPatchRandomiser().randomPreclusionsEnabled; }
    static bool& stereoMirrorVisualSwapped(Processor& p) { return p.getAudioEngine().stereoMirrorVisualSwapped; }
    static auto& wetFlushRequest(Processor& p) { return p.getAudioEngine().getWetFlushRequestFlag(); }
    // Publishes a block's modulation for the editor as the audio thread does.
    static void publishModulationDisplay(Processor& p, const jorv::qnt::ModulationDisplayValues& values)
    {
        auto& display = p.getAudioEngine().getModulationDisplayRecord();
        display.publish(values, display.clearRequestsSeen());
    }
    static auto& midiControlMode(Processor& p) { return p.getAudioEngine().midiControlMode; }
    static const auto& heldNotes(const Processor& p) { return p.getAudioEngine().getHeldNotes(); }
    static int& motionRecordQuantize(Processor& p) { return p.getAudioEngine().motionRecordQuantizeIndex; }
    static auto& currentBpm(Processor& p) { return p.getAudioEngine().getCurrentBpmRecord(); }
    // Takes the snap request as the next audio block would.
    static bool takeSnapRequest(Processor& p) { return p.getAudioEngine().getSmoothedValuesSnapRequest().exchange(false); }

    static void setLastBlockTempo(Processor& p, double bpm, double beatPosition, bool beatValid)
    {
        p.getAudioEngine().getLastBlockTempoRecord().publishWhenFree({ bpm, beatPosition, beatValid });
    }

    // The block start's motion and morph copies, and one sample of the
    // modulation merge from the smoothed values of the parameters: what the
    // engines would get for that sample at the current motion clock.
    static jorv::qnt::BlockContext modulationBlock(Processor& p)
    {
        jorv::qnt::BlockContext block;
        block.tapSnapshot = p.getCustomTapMap().getCustomTapSnapshot();
        p.getAudioEngine().readModulationBlockFlags(block);
        p.getAudioEngine().prepareModulationBlock(block);
        return block;
    }
    static jorv::qnt::SampleFrame mergedSample(Processor& p, double beatPosition = std::numeric_limits<double>::quiet_NaN())
    {
        auto block = modulationBlock(p);
        jorv::qnt::SampleFrame frame;
        frame.beatPosition = beatPosition;
        for (size_t i = 0; i < frame.coreBase.size(); ++i)
            frame.coreBase[i] = p.getValueTreeState().getRawParameterValue(jorv::qnt::coreParameterIds[i])->load();
        frame.coreModulated = frame.coreBase;
        p.getAudioEngine().runModulationSources(frame, block);
        p.getAudioEngine().mergePerSideValues(frame, block);
        return frame;
    }
    // The offset the block's playback gives runtime lane `lane` with the
    // motion clock at `clockSeconds` and the sample at `beatPosition` (NaN for
    // none); none while the lane does not play.
    static std::optional<float> playedMotionOffset(Processor& p, int lane, double clockSeconds,
                                                   double beatPosition = std::numeric_limits<double>::quiet_NaN())
    {
        p.getAudioEngine().motionClockSeconds.store(clockSeconds);
        const auto block = modulationBlock(p);
        const auto& lanes = block.motionLanes;
        for (int k = 0; k < lanes.count; ++k)
        {
            if (lanes.lanes[(size_t) k].lane != lane)
                continue;
            const int kind = lanes.lanes[(size_t) k].kind;
            jorv::qnt::MotionLaneOffsets offsets;
            p.getAudioEngine().motionLaneOffsetsOfKind(lanes, beatPosition, kind, offsets);
            for (int q = lanes.kindStart[(size_t) kind], position = 0; q < lanes.kindStart[(size_t) kind + 1]; ++q, ++position)
                if (lanes.lanes[(size_t) q].lane == lane)
                    return offsets[(size_t) position].offset;
        }
        return std::nullopt;
    }
    // One sample of the envelope stage: the working settings the follower
    // used, after the LFOs on the envelope page and the envelope's lanes.
    static jorv::qnt::EnvRuntimeValues envelopeStageSettings(Processor& p, double beatPosition = std::numeric_limits<double>::quiet_NaN())
    {
        auto block = modulationBlock(p);
        jorv::qnt::SampleFrame frame;
        frame.beatPosition = beatPosition;
        p.getAudioEngine().runEnvelopeFollowerStage(frame, block);
        return frame.envelopeSettings;
    }

    // A lane holding points at the given loop fractions, published as a load would.
    static void putMotionLane(Processor& p, int index, const char* parameterId, std::initializer_list<std::pair<float, float>> points,
                              float loopSeconds = 2.0f)
    {
        jorv::qnt::MotionEditLane lane;
        lane.parameterId = parameterId;
        lane.target = jorv::qnt::motionTargetForParameterId(parameterId);
        lane.loopSeconds = loopSeconds;
        lane.hasMotion = true;
        for (const auto& [t, v] : points)
            lane.points.push_back({ loopSeconds * t, 0.0f, v });
        p.getMotionRecorder().setMotionLane(index, std::move(lane));
    }
};

namespace jorv::qnt::test
{
inline juce::MemoryBlock chunkOf(JorvQNTAudioProcessor& processor, bool withSlots = false, bool keepLocal = true)
{
    juce::MemoryBlock block;
    processor.getStateStore().copyCurrentStateToBlock(block, withSlots, keepLocal);
    return block;
}

// One host program slot's name or block replaced, the other kept.
inline void setSlotName(JorvQNTAudioProcessor& processor, int index, const juce::String& name)
{
    auto slot = processor.getProgramBank().getHostProgramSlot(index);
    slot.name = name;
    processor.getProgramBank().setHostProgramSlot(index, std::move(slot));
}

inline void setSlotState(JorvQNTAudioProcessor& processor, int index, const juce::MemoryBlock& state)
{
    auto slot = processor.getProgramBank().getHostProgramSlot(index);
    slot.state = state;
    processor.getProgramBank().setHostProgramSlot(index, std::move(slot));
}

inline juce::MemoryBlock hostStateOf(JorvQNTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// The chunk header with any length field and text.
inline juce::MemoryBlock rawChunk(juce::uint32 magic, juce::uint32 length, const void* text, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt((int) magic);
    out.writeInt((int) length);
    out.write(text, size);
    return out.getMemoryBlock();
}

inline constexpr juce::uint32 chunkMagic = 0x21324356;

// A well-formed chunk of the given XML text (length, text, NUL).
inline juce::MemoryBlock chunkOfText(const juce::String& xml)
{
    const auto utf8 = xml.toStdString();
    auto block = rawChunk(chunkMagic, (juce::uint32) utf8.size(), utf8.data(), utf8.size());
    block.append("", 1);
    return block;
}

inline juce::MemoryBlock chunkOfTree(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// Loads a state whose MIDI map is in its custom mode with one lane:
// controller 7 on mix, without glide.
inline void loadControllerSevenOnMix(JorvQNTAudioProcessor& processor)
{
    JorvQNTAudioProcessor source;
    auto tree = source.getValueTreeState().copyState();
    tree.setProperty("midiControlMode", 6, nullptr);
    tree.setProperty("midiControlLane1Source", 1, nullptr);
    tree.setProperty("midiControlLane1Cc", 7, nullptr);
    tree.setProperty("midiControlLane1Target", 9, nullptr);
    tree.setProperty("midiControlLane1Glide", 0.0, nullptr);
    const auto chunk = chunkOfTree(tree);
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
}

// The tree inside a chunk as written, before any migration.
inline juce::ValueTree rawTreeOf(const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int) chunk.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

// A parameter node as the value-tree state writes it.
inline juce::ValueTree parameterNode(const char* id, const juce::var& value)
{
    juce::ValueTree node(stateid::parameterStateType);
    node.setProperty(stateid::parameterIdStateProperty, id, nullptr);
    node.setProperty(stateid::parameterValueStateProperty, value, nullptr);
    return node;
}

// The processor's "CustomTapMap" subtree (invalid while the map has none).
inline juce::ValueTree customTapMapNodeOf(JorvQNTAudioProcessor& p)
{
    return p.getValueTreeState().state.getChildWithName(stateid::customTapStateType);
}

// Every number attribute of the tree and its descendants whose whole text is
// one number that is not finite ("nan", "-inf", "1e999"), as
// "Element.attribute=text"; the state blocks of program slots are opened and
// searched the same way. Attributes that hold texts (IDs, names) are skipped:
// "nan" is a name like any other.
inline void collectNonFiniteNumbers(const juce::ValueTree& tree, juce::StringArray& found)
{
    const juce::Identifier texts[] { stateid::parameterIdStateProperty, stateid::hostProgramSlotNameProperty, stateid::motionParameterIdProperty,
                                     stateid::blobControlProperties[0], stateid::blobControlProperties[1], stateid::blobControlProperties[2],
                                     stateid::blobControlProperties[3] };
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        if (std::find(std::begin(texts), std::end(texts), name) != std::end(texts))
            continue;
        const auto text = tree.getProperty(name).toString().trim().toStdString();
        if (name == stateid::hostProgramSlotStateProperty)
        {
            juce::MemoryBlock block;
            if (block.fromBase64Encoding(text))
                if (auto xml = parseStateXmlFromBinary(block.getData(), (int) block.getSize()))
                    collectNonFiniteNumbers(juce::ValueTree::fromXml(*xml), found);
            continue;
        }
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (! text.empty() && end == text.c_str() + text.size() && ! std::isfinite(number))
            found.add(tree.getType().toString() + "." + name.toString() + "=" + juce::String(text));
    }
    for (const auto& child : tree)
        collectNonFiniteNumbers(child, found);
}

inline juce::StringArray nonFiniteNumbersIn(const juce::MemoryBlock& chunk)
{
    juce::StringArray found;
    if (auto xml = parseStateXmlFromBinary(chunk.getData(), (int) chunk.getSize()))
        collectNonFiniteNumbers(juce::ValueTree::fromXml(*xml), found);
    return found;
}

inline float plainValue(JorvQNTAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState().getRawParameterValue(id)->load();
}

inline float treeValue(const juce::ValueTree& tree, const char* id)
{
    return statetree::getParameterStatePlainValue(tree, id).value_or(-9999.0f);
}

// One parameter a host moves, as a plain value.
struct HostEdit
{
    const char* id;
    float plain;
};
} // namespace jorv::qnt::test
