/*
 * Connects the state store to the processor by forwarding its requests to the processor's engine,
 * randomiser, program bank and models. Root settings travel both ways: members are gathered into a
 * detached tree and copied to the root, and a restored or edited root is read back into the
 * members with range limits. Writing to a live root runs the listener, which can call back into
 * this class, so the order of reads and writes matters. The link is owned by the store and holds a
 * plain reference to the processor.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>

namespace ids = jorv::qnt::stateid;
using namespace jorv::qnt;
using namespace jorv::qnt::statetree;

namespace
{
// Has to equal the size of the randomiser's lock array, which the loops below index without a
// bounds check.
constexpr int numRandomLocks = 23;

// Limits in 64 bits before narrowing, so a huge value lands on the nearer bound instead of
// wrapping: 4294967299 with the range 0 to 6 gives 6, where a plain cast to int would give 3. The
// fallback is limited too.
int intProperty(const juce::ValueTree& tree, const juce::Identifier& property, int fallback, int minimum, int maximum)
{
    return (int) juce::jlimit((juce::int64) minimum, (juce::int64) maximum, wholeNumberProperty(tree, property, fallback));
}
} // namespace

// What the state store reaches of the processor: the neighbouring models, the
// root settings the processor mirrors in members, and the audio side's
// requests. Called on the thread of the store call, under the state lock
// where the store holds it.
class JorvQNTAudioProcessor::StateStoreLink final : public StateStore::Plugin
{
public:
    explicit StateStoreLink(JorvQNTAudioProcessor& processorToUse) : processor(processorToUse) {}

    CustomTapMap& customTapMap() override { return processor.customTapMap; }
    MorphCorners& morphCorners() override { return processor.morphCorners; }
    MainSideControlStore& mainSideStore() override { return processor.mainSideStore; }
    MotionRecorder& motionRecorder() override { return processor.motionRecorder; }
    // The bank is dereferenced at the time of the call, so it must exist before the store first
    // asks for it, though not yet when the link is built.
    ProgramBank& programBank() override { return *processor.programBank; }

    void writeRootSettingsToState(juce::ValueTree& root) override
    {
        // Everything is read before the first write: each write runs the tree
        // listener, which reloads the locks and the lanes from the tree as it
        // stands half-written.
        const auto lanes = processor.audioEngine.midiControlLanes;
        const auto locks = processor.patchRandomiser.randomPreclusions;
        const bool locksEnabled = processor.patchRandomiser.randomPreclusionsEnabled;
        // A detached tree collects the values, so filling it does not run the live root's
        // listener.
        juce::ValueTree settings("RootSettings");
        writePresetLocalSettings(settings);
        // The mirrored view is added here and not in writePresetLocalSettings, so a preset load
        // does not carry it over: the loaded root decides it.
        settings.setProperty(ids::stereoMirrorVisualSwappedProperty, processor.audioEngine.stereoMirrorVisualSwapped, nullptr);

        setPropertiesFrom(root, settings);

        // The listener has reloaded from the tree; the members keep what was
        // written, which is what they held (clamped) before.
        processor.audioEngine.midiControlLanes = lanes;
        for (auto& lane : processor.audioEngine.midiControlLanes)
            lane = AudioEngine::sanitisedMidiControlLane(lane);
        processor.patchRandomiser.randomPreclusions = locks;
        processor.patchRandomiser.randomPreclusionsEnabled = locksEnabled;
    }

    // Writes to whatever tree it is given and changes no member. It serves both the full write
    // above and the settings a restore sets aside before replacing the tree.
    void writePresetLocalSettings(juce::ValueTree& settings) override
    {
        const auto& bank = *processor.programBank;
        settings.setProperty(ids::manualTempoBpmProperty, processor.audioEngine.manualTempoBpm.load(), nullptr);
        settings.setProperty(ids::dryAuditionEnabledProperty, processor.audioEngine.dryAuditionEnabled.load(), nullptr);
        settings.setProperty(ids::motionRecordQuantizeProperty, juce::jlimit(0, 4, processor.audioEngine.motionRecordQuantizeIndex), nullptr);
        settings.setProperty(ids::midiControlModeProperty, processor.audioEngine.midiControlMode.load(), nullptr);
        settings.setProperty(ids::midiProgramChangeEnabledProperty, bank.midiProgramChangeEnabled.load(), nullptr);
        settings.setProperty(ids::midiPresetNoteLoadingEnabledProperty, bank.midiPresetNoteLoadingEnabled.load(), nullptr);
        settings.setProperty(ids::midiPresetNoteChannelProperty, bank.midiPresetNoteChannel.load(), nullptr);
        for (int i = 0; i < numMidiControlLanes; ++i)
            AudioEngine::writeMidiControlLane(settings, i, processor.audioEngine.midiControlLanes[(size_t) i]);
        // One bit per lock, lock 0 lowest. With all 23 set the mask is 8388607, still a positive
        // int, which matters because the readers treat anything not above zero as no locks.
        settings.setProperty(ids::randomPreclusionMaskStateProperty, randomLockMask(processor.patchRandomiser.randomPreclusions), nullptr);
        // Stored even when no lock is set, so a later read takes the switch as saved and does not
        // derive it from the mask.
        settings.setProperty(ids::randomPreclusionsEnabledStateProperty, processor.patchRandomiser.randomPreclusionsEnabled, nullptr);
    }

    void readRestoredRootSettings(juce::ValueTree& root) override
    {
        auto& randomiser = processor.patchRandomiser;
        const auto mask = wholeNumberProperty(root, ids::randomPreclusionMaskStateProperty, 0);
        // A negative mask clears all locks, and bits above the 23rd are dropped. For example,
        // 0x800005 becomes 5, which sets locks 0 and 2.
        const auto kept = mask > 0 ? (mask & 0x7fffff) : 0;
        for (size_t i = 0; i < randomiser.randomPreclusions.size(); ++i)
            randomiser.randomPreclusions[i] = (kept & (juce::int64 { 1 } << i)) != 0;
        // Locks written before the switch existed were in force whenever any was set.
        randomiser.randomPreclusionsEnabled = (bool) root.getProperty(ids::randomPreclusionsEnabledStateProperty, kept != 0);

        // A missing tempo keeps the current one, unlike the settings below, which fall back to
        // fixed defaults. A finite tempo is held to 20 to 300, so 500 becomes 300. NaN, or a
        // number too large for a float, which floatProperty returns as infinity, gives 120.
        const float tempo = floatProperty(root, ids::manualTempoBpmProperty, (float) processor.audioEngine.manualTempoBpm.load());
        processor.audioEngine.manualTempoBpm.store(std::isfinite(tempo) ? (double) juce::jlimit(20.0f, 300.0f, tempo) : 120.0);
        processor.audioEngine.dryAuditionEnabled.store((bool) root.getProperty(ids::dryAuditionEnabledProperty, false));
        processor.audioEngine.motionRecordQuantizeIndex = juce::jlimit(0, 4, statetree::intProperty(root, ids::motionRecordQuantizeProperty, 1));
        processor.audioEngine.midiControlMode.store(juce::jlimit(0, 6, statetree::intProperty(root, ids::midiControlModeProperty, 0)));
        auto& bank = *processor.programBank;
        // For a root without these properties the defaults match the initial values of
        // MirroredRootSettings: program change on, note loading off, channel 0. applyRootSetting
        // uses the same ones, so a default changed in one place has to change in the others.
        bank.midiProgramChangeEnabled = (bool) root.getProperty(ids::midiProgramChangeEnabledProperty, true);
        bank.midiPresetNoteLoadingEnabled.store((bool) root.getProperty(ids::midiPresetNoteLoadingEnabledProperty, false));
        bank.midiPresetNoteChannel.store(juce::jlimit(0, 16, statetree::intProperty(root, ids::midiPresetNoteChannelProperty, 0)));

        if (processor.wrapperType == wrapperType_Standalone)
        {
            processor.audioEngine.midiControlMode.store(0);
            // The root is corrected along with the member, otherwise the tree would still hold the
            // mode it was loaded with.
            root.setProperty(ids::midiControlModeProperty, 0, nullptr);
        }

        // This call is not handed the root. restoreStateTree has already made it the live state by
        // this point.
        processor.audioEngine.loadMidiControlLanesFromState();
        processor.audioEngine.stereoMirrorVisualSwapped = (bool) root.getProperty(ids::stereoMirrorVisualSwappedProperty, false);
    }

    // Reads the value from the live root, with the same limits and defaults as a restore. Manual
    // tempo, dry audition and the lane properties are not handled here and return false, so the
    // caller can tell that nothing was taken.
    bool applyRootSetting(const juce::Identifier& property) override
    {
        const auto& root = processor.valueTreeState.state;
        // The lock is re-entrant, so a thread that already holds it, as a restore or the chunk
        // writer does, can come through here.
        const juce::ScopedLock lock(processor.stateGuards.stateLock);
        auto& bank = *processor.programBank;

        // Mask and switch are read together whichever of them changed, because a root without the
        // switch derives it from the mask. While both are being written, the first write therefore
        // pairs the new mask with the old switch; writeRootSettingsToState puts its copies back
        // afterwards for that reason.
        if (property == ids::randomPreclusionMaskStateProperty || property == ids::randomPreclusionsEnabledStateProperty)
        {
            auto& randomiser = processor.patchRandomiser;
            auto mask = wholeNumberProperty(root, ids::randomPreclusionMaskStateProperty, 0);
            // Evaluates to 0x7fffff for 23 locks, the same limit that readRestoredRootSettings
            // applies.
            mask = mask > 0 ? (mask & ((juce::int64 { 1 } << numRandomLocks) - 1)) : 0;
            for (int i = 0; i < numRandomLocks; ++i)
                randomiser.randomPreclusions[(size_t) i] = (mask & (juce::int64 { 1 } << i)) != 0;
            randomiser.randomPreclusionsEnabled = (bool) root.getProperty(ids::randomPreclusionsEnabledStateProperty, mask != 0);
        }
        else if (property == ids::stereoMirrorVisualSwappedProperty)
            processor.audioEngine.stereoMirrorVisualSwapped = (bool) root.getProperty(property, false);
        else if (property == ids::midiControlModeProperty)
            processor.audioEngine.midiControlMode = intProperty(root, property, 0, 0, 6);
        else if (property == ids::motionRecordQuantizeProperty)
            processor.audioEngine.motionRecordQuantizeIndex = intProperty(root, property, 1, 0, 4);
        else if (property == ids::midiProgramChangeEnabledProperty)
            bank.midiProgramChangeEnabled = (bool) root.getProperty(property, true);
        else if (property == ids::midiPresetNoteLoadingEnabledProperty)
            bank.midiPresetNoteLoadingEnabled = (bool) root.getProperty(property, false);
        else if (property == ids::midiPresetNoteChannelProperty)
            bank.midiPresetNoteChannel = intProperty(root, property, 0, 0, 16);
        else
            return false;

        return true;
    }

    // Returns copies, so a result kept by the caller does not follow later changes.
    StateStore::MirroredRootSettings readMirroredRootSettings() const override
    {
        const auto& bank = *processor.programBank;
        StateStore::MirroredRootSettings settings;
        settings.midiProgramChangeEnabled = bank.midiProgramChangeEnabled;
        settings.midiPresetNoteLoadingEnabled = bank.midiPresetNoteLoadingEnabled;
        settings.midiPresetNoteChannel = bank.midiPresetNoteChannel;
        settings.midiControlMode = processor.audioEngine.midiControlMode;
        settings.motionRecordQuantize = processor.audioEngine.motionRecordQuantizeIndex;
        settings.stereoMirrorVisualSwapped = processor.audioEngine.stereoMirrorVisualSwapped;
        settings.randomLocks = processor.patchRandomiser.randomPreclusions;
        settings.randomLocksEnabled = processor.patchRandomiser.randomPreclusionsEnabled;
        return settings;
    }

    void loadMidiControlLanesFromState() override { processor.audioEngine.loadMidiControlLanesFromState(); }

    // Works on the root passed in and touches no member, so it can run on a tree that is not live.
    void normaliseMidiControlLanes(juce::ValueTree& root) const override
    {
        for (int i = 0; i < numMidiControlLanes; ++i)
            AudioEngine::writeMidiControlLane(root, i, AudioEngine::readMidiControlLane(root, i));
    }

    double manualTempoBpm() const override { return processor.audioEngine.manualTempoBpm.load(); }
    void initialiseBlobControlAssignments() override { processor.audioEngine.initialiseBlobControlAssignments(); }

    void raiseWetFlushRequest(int level) override { processor.audioEngine.raiseWetFlushRequest(level); }

    void clearPublishedDisplayRecords() override
    {
        processor.audioEngine.clearPublishedMeters();
        processor.audioEngine.clearModulationSnapshot();
    }

    bool isCallingFromAudioCallback() const override { return processor.audioEngine.isCallingFromAudioCallback(); }

private:
    // Not owned. The processor must outlive the store, which owns this link.
    JorvQNTAudioProcessor& processor;
};

// The store keeps references to the value-tree state and the undo manager, so both must outlive
// it, and it takes ownership of the link. Its constructor just stores these arguments, so no model
// is reached yet.
std::unique_ptr<StateStore> JorvQNTAudioProcessor::makeStateStore()
{
    return std::make_unique<StateStore>(valueTreeState, undoManager, std::make_unique<StateStoreLink>(*this));
}
