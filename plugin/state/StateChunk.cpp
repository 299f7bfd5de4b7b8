#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"

#include <cstring>

namespace ids = jorv::qnt::stateid;

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
} // namespace

juce::ValueTree JorvQNTAudioProcessor::makeStateTreeFromBinary(const void* data, int sizeInBytes)
{
    // The framework's binary XML chunk: magic, text length, UTF-8 text, a zero byte.
    // A host can hand over a wrong size (the VST3 wrapper trusts the size field of
    // its own trailer), so the text must lie wholly inside the block as given, and
    // it is decoded from a zero-padded copy: a multi-byte sequence cut off at the
    // end of the block then cannot make the decoder read past it.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != binaryXmlMagic)
        return {};

    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    if (textLength == 0 || textLength > (size_t) sizeInBytes - 8)
        return {};

    juce::HeapBlock<char> text(textLength + 4, true);
    std::memcpy(text.get(), bytes + 8, textLength);
    if (! juce::CharPointer_UTF8::isValidString(text.get(), (int) textLength))
        return {};

    auto xml = juce::parseXML(juce::String(juce::CharPointer_UTF8(text.get())));
    if (xml == nullptr || ! xml->hasTagName("Parameters"))
        return {};

    return juce::ValueTree::fromXml(*xml);
}

void JorvQNTAudioProcessor::copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings)
{
    block.reset();

    const juce::ScopedLock lock(stateLock);
    auto root = valueTreeState.state;
    root.setProperty(ids::manualTempoBpmProperty, manualTempoBpm.load(), nullptr);
    root.setProperty(ids::dryAuditionEnabledProperty, dryAuditionEnabled.load(), nullptr);
    root.setProperty(ids::motionRecordQuantizeProperty, juce::jlimit(0, 4, motionRecordQuantizeIndex), nullptr);
    root.setProperty(ids::midiControlModeProperty, midiControlMode.load(), nullptr);
    root.setProperty(ids::midiProgramChangeEnabledProperty, midiProgramChangeEnabled, nullptr);
    root.setProperty(ids::midiPresetNoteLoadingEnabledProperty, midiPresetNoteLoadingEnabled.load(), nullptr);
    root.setProperty(ids::midiPresetNoteChannelProperty, midiPresetNoteChannel.load(), nullptr);
    root.setProperty(ids::stereoMirrorVisualSwappedProperty, stereoMirrorVisualSwapped, nullptr);
    initialiseBlobControlAssignments();
    initialiseMainSideControlState();

    auto copy = valueTreeState.copyState();
    copy.removeChild(copy.getChildWithName(ids::hostProgramSlotsType), nullptr);
    copy.removeProperty(ids::hostProgramIndexProperty, nullptr);

    // The random locks belong to the user's session, not to the patch.
    if (! keepPresetLocalSettings)
    {
        copy.removeProperty(ids::randomPreclusionMaskStateProperty, nullptr);
        copy.removeProperty(ids::randomPreclusionsEnabledStateProperty, nullptr);
    }

    if (includeHostProgramSlots)
    {
        copy.setProperty(ids::hostProgramIndexProperty, juce::jlimit(0, numHostPrograms - 1, currentHostProgram), nullptr);
        juce::ValueTree slots(ids::hostProgramSlotsType);
        slots.setProperty(ids::hostProgramSlotsVersionProperty, 1, nullptr);

        const juce::ScopedLock programLock(hostProgramLock);
        for (int i = 0; i < numHostPrograms; ++i)
        {
            const auto& slot = hostProgramSlots[(size_t) i];
            juce::ValueTree child(ids::hostProgramSlotType);
            child.setProperty(ids::hostProgramSlotIndexProperty, i, nullptr);
            child.setProperty(ids::hostProgramSlotNameProperty, slot.name, nullptr);
            child.setProperty(ids::hostProgramSlotStateProperty, slot.state.toBase64Encoding(), nullptr);
            slots.appendChild(child, nullptr);
        }
        copy.appendChild(slots, nullptr);
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary(*xml, block);
}

bool JorvQNTAudioProcessor::restoreStateTree(juce::ValueTree tree, bool)
{
    if (! tree.isValid() || ! tree.hasType(valueTreeState.state.getType()))
        return false;

    const juce::ScopedLock lock(stateLock);
    const jorv::qnt::ScopedGuardFlag suppressMotion(motionSuppressRecording);

    detachStateListeners();
    tree.removeChild(tree.getChildWithName(ids::hostProgramSlotsType), nullptr);
    valueTreeState.replaceState(tree);
    undoManager.clearUndoHistory();

    auto root = valueTreeState.state;
    manualTempoBpm = (double) root.getProperty(ids::manualTempoBpmProperty, manualTempoBpm.load());
    dryAuditionEnabled.store((bool) root.getProperty(ids::dryAuditionEnabledProperty, false));
    motionRecordQuantizeIndex = juce::jlimit(0, 4, (int) root.getProperty(ids::motionRecordQuantizeProperty, 1));
    midiProgramChangeEnabled = (bool) root.getProperty(ids::midiProgramChangeEnabledProperty, true);
    midiPresetNoteLoadingEnabled = (bool) root.getProperty(ids::midiPresetNoteLoadingEnabledProperty, false);
    midiPresetNoteChannel = juce::jlimit(0, 16, (int) root.getProperty(ids::midiPresetNoteChannelProperty, 0));
    midiControlMode = juce::jlimit(0, 6, (int) root.getProperty(ids::midiControlModeProperty, 0));
    if (wrapperType == wrapperType_Standalone)
    {
        midiControlMode = 0;
        root.setProperty(ids::midiControlModeProperty, 0, nullptr);
    }

    loadMidiControlLanesFromState();
    initialiseBlobControlAssignments();
    initialiseMainSideControlState();
    loadMorphCapturesFromState();
    loadMainSideControlsFromState();
    loadCustomTapMapFromState();
    attachStateListeners();
    return true;
}

void JorvQNTAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    storeCurrentHostProgramSlot();
    copyCurrentStateToBlock(destData, true, true);
}

void JorvQNTAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto tree = makeStateTreeFromBinary(data, sizeInBytes);
    if (! tree.isValid())
        return;

    if (auto slots = tree.getChildWithName(ids::hostProgramSlotsType); slots.isValid())
    {
        const juce::ScopedLock programLock(hostProgramLock);
        for (auto& slot : hostProgramSlots)
            slot = {};
        for (const auto& child : slots)
        {
            if (! child.hasType(ids::hostProgramSlotType))
                continue;
            const int index = (int) child.getProperty(ids::hostProgramSlotIndexProperty, -1);
            if (index < 0 || index >= numHostPrograms)
                continue;
            auto& slot = hostProgramSlots[(size_t) index];
            slot.name = child.getProperty(ids::hostProgramSlotNameProperty).toString().trim();
            // A slot whose chunk does not decode is left empty: it loads the INIT patch.
            if (! slot.state.fromBase64Encoding(child.getProperty(ids::hostProgramSlotStateProperty).toString()))
                slot.state.reset();
        }
        currentHostProgram = juce::jlimit(0, numHostPrograms - 1, (int) tree.getProperty(ids::hostProgramIndexProperty, 0));
    }

    cancelHostProgramSlide();
    restoreStateTree(tree, false);
}
