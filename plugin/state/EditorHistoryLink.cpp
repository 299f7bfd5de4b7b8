/*
 * Adapts the processor to the interface the edit history calls back through. Each override
 * forwards at once to the state store, preset library, program bank or audio engine and keeps no
 * state of its own. The factory at the end hands one such adapter to a new history, which then
 * owns it.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/ProgramBank.h"

// What the edit history reaches of the processor: the state chunk, the
// restores, the remembered preset identity under its lock and the preset
// slide's clock. Message thread.
class JorvQNTAudioProcessor::EditorHistoryLink final : public jorv::qnt::EditorHistory::Plugin
{
public:
    explicit EditorHistoryLink(JorvQNTAudioProcessor& processorToUse) : processor(processorToUse) {}

    void copyCurrentStateForHistory(juce::MemoryBlock& block) override { processor.stateStore->copyCurrentStateToBlock(block, false, true); }

    bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const override
    {
        return processor.stateStore->makeStateTreeFromBinary(data, sizeInBytes, result);
    }

    bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) override { return processor.stateStore->restoreStateTree(tree, preserveMotion); }
    // Takes a raw host chunk, not a parsed tree: it also replaces the host program slots and
    // cancels a running slide. A chunk that cannot be parsed returns false before any of that.
    bool restoreHostState(const void* data, int sizeInBytes) override { return processor.stateStore->restoreHostState(data, sizeInBytes); }
    void requestSmoothedValuesSnap() override { processor.getAudioEngine().requestSmoothedValuesSnap(); }

    void getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const override
    {
        processor.presetLibrary->getRememberedEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    }

    void rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel) override
    {
        processor.presetLibrary->rememberEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
    }

    void editRememberedEditorPresetIdentity(const PresetIdentityEdit& edit) override
    {
        processor.presetLibrary->editRememberedPresetIdentity(edit);
    }

    void cancelHostProgramSlide() override { processor.programBank->cancelHostProgramSlide(); }

    double nowMs() override
    {
        // The clock is the preset slide's, replaced under the slide's lock.
        const juce::ScopedLock switchLock(processor.programBank->getHostProgramSwitchLock());
        // The call itself runs under the lock, because a std::function must not be reassigned
        // while it is being invoked.
        return processor.millisecondClock();
    }

private:
    // Not owned: the processor has to outlive the history that holds this link.
    JorvQNTAudioProcessor& processor;
};

// The link only stores the reference here. The processor's members are looked up on each call, so
// they must be set before the history first uses them.
std::unique_ptr<jorv::qnt::EditorHistory> JorvQNTAudioProcessor::makeEditorHistory()
{
    return std::make_unique<jorv::qnt::EditorHistory>(valueTreeState, std::make_unique<EditorHistoryLink>(*this));
}
