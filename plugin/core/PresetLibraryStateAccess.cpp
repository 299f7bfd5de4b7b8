#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"

// The preset library's way into the processor's state road and program
// switches. A scratch state owns its processor; the live one borrows it.
class JorvQNTAudioProcessor::PresetLibraryStateAccess final : public jorv::qnt::PresetStateAccess
{
public:
    explicit PresetLibraryStateAccess(JorvQNTAudioProcessor& live) : processor(live) {}
    explicit PresetLibraryStateAccess(std::unique_ptr<JorvQNTAudioProcessor> scratch) : owned(std::move(scratch)), processor(*owned) {}

    void copyCurrentStateToBlock(juce::MemoryBlock& block, bool includeHostProgramSlots, bool keepPresetLocalSettings) override
    {
        processor.stateStore->copyCurrentStateToBlock(block, includeHostProgramSlots, keepPresetLocalSettings);
    }
    bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const override
    {
        return processor.stateStore->makeStateTreeFromBinary(data, sizeInBytes, result);
    }
    void setStateInformation(const void* data, int sizeInBytes) override { processor.setStateInformation(data, sizeInBytes); }
    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) override { return processor.stateStore->restoreStateTree(tree, preserveMotion); }
    void cancelHostProgramSlide() override { processor.programBank->cancelHostProgramSlide(); }
    juce::CriticalSection& getHostProgramSwitchLock() override { return processor.programBank->getHostProgramSwitchLock(); }

private:
    std::unique_ptr<JorvQNTAudioProcessor> owned;
    JorvQNTAudioProcessor& processor;
};

std::unique_ptr<jorv::qnt::PresetLibrary> JorvQNTAudioProcessor::makePresetLibrary()
{
    return std::make_unique<jorv::qnt::PresetLibrary>(std::make_unique<PresetLibraryStateAccess>(*this));
}

std::unique_ptr<jorv::qnt::PresetStateAccess> jorv::qnt::makeScratchPresetState()
{
    // Its timer is stopped at once, so nothing of it runs between the calls
    // made on it.
    auto scratch = std::make_unique<JorvQNTAudioProcessor>();
    scratch->stopTimer();
    return std::make_unique<JorvQNTAudioProcessor::PresetLibraryStateAccess>(std::move(scratch));
}
