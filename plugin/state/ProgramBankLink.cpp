#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateTreeFunctions.h"

// What the program bank reaches of the processor: the state chunk and its
// restore, the initial patch, the random locks under the state lock, the
// clock, the last block's tempo and the preset library's lists.
class JorvQNTAudioProcessor::ProgramBankLink final : public jorv::qnt::ProgramBank::Plugin
{
public:
    explicit ProgramBankLink(JorvQNTAudioProcessor& processorToUse) : processor(processorToUse) {}

    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings) override
    {
        processor.stateStore->copyCurrentStateToBlock(block, includeHostProgramSlots, keepPresetLocalSettings);
    }

    bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const override
    {
        return processor.stateStore->makeStateTreeFromBinary(data, sizeInBytes, result);
    }

    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) override { return processor.stateStore->restoreStateTree(tree, preserveMotion); }
    const juce::MemoryBlock& getInitialStateBlock() const override { return processor.stateStore->getInitialStateBlock(); }

    void readRandomLocks(int& lockMask, bool& locksEnabled) override
    {
        const juce::ScopedLock lock(processor.stateGuards.stateLock);
        lockMask = jorv::qnt::statetree::randomLockMask(processor.patchRandomiser.randomPreclusions);
        locksEnabled = processor.patchRandomiser.randomPreclusionsEnabled;
    }

    // Callers hold the bank's switch lock, under which the clock is replaced.
    double nowMs() override { return processor.millisecondClock(); }
    double currentBpm() const override { return (double) processor.audioEngine.getCurrentBpm(); }

    std::vector<juce::File> presetFilesForProgramChanges() const override { return processor.presetLibrary->presetFilesForProgramChanges(); }

private:
    JorvQNTAudioProcessor& processor;
};

std::unique_ptr<jorv::qnt::ProgramBank> JorvQNTAudioProcessor::makeProgramBank()
{
    return std::make_unique<jorv::qnt::ProgramBank>(valueTreeState, std::make_unique<ProgramBankLink>(*this));
}
