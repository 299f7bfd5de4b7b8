#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace jorv::qnt
{
// The editor's undo and redo, 64 steps of the whole state chunk, a step that
// moved one host parameter alone also kept as that parameter's values. It
// lives beside the processor, not in the editor, so that it survives the
// editor's window, and it is never saved.
//
// Threads: everything runs on the message thread, without a lock, except
// requestEditorHistoryReset, which a host restore calls on whatever thread it
// comes: it only raises an atomic flag that the next message-thread call takes.
// The preset identity kept in each entry is read and written through the
// plug-in's identity lock (Plugin below).
class EditorHistory
{
public:
    struct EditorHistoryEntry
    {
        int kind = 0;             // 0 whole state, 1 one parameter
        juce::MemoryBlock state;  // the state after the step, preset-local settings kept
        juce::String actionName;
        juce::File presetFile;    // the preset identity of the step's moment
        juce::File editedFromFile;
        juce::String presetLabel { "INIT" };
        juce::String parameterId;                  // kind 1: the parameter that moved
        std::array<float, 2> normalisedValues {};  // kind 1: its value before and after, 0..1
    };

    // What the history needs of the rest of the plug-in; called on the message thread.
    class Plugin
    {
    public:
        virtual ~Plugin() = default;
        // The live state chunk without host program slots, preset-local settings kept.
        virtual void copyCurrentStateForHistory(juce::MemoryBlock& block) = 0;
        virtual bool makeStateTreeFromBinary(const void* data, int sizeInBytes, juce::ValueTree& result) const = 0;
        virtual bool restoreStateTree(juce::ValueTree tree, bool preserveMotion) = 0;
        // The host's whole-state restore, without starting this history again.
        virtual bool restoreHostState(const void* data, int sizeInBytes) = 0;
        // The audio thread jumps to the restored values instead of gliding.
        virtual void requestSmoothedValuesSnap() = 0;
        virtual void getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const = 0;
        virtual void rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel) = 0;
        // Runs `edit` on the remembered identity under the identity's lock.
        using PresetIdentityEdit = std::function<void(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel)>;
        virtual void editRememberedEditorPresetIdentity(const PresetIdentityEdit& edit) = 0;
        virtual void cancelHostProgramSlide() = 0;
        // The plug-in's millisecond clock (tests step it by hand).
        virtual double nowMs() = 0;
    };

    // The value-tree state gives the host parameters, their lookup by ID and
    // the undo manager whose history each restore clears.
    EditorHistory(juce::AudioProcessorValueTreeState& valueTreeState, std::unique_ptr<Plugin> plugin);

    EditorHistoryEntry makeEditorHistoryEntry(juce::MemoryBlock state, const juce::String& actionName, const juce::MemoryBlock* previousState) const;
    void noteEditorHistoryStateChanged(const juce::String& actionName);
    bool flushPendingEditorHistory(bool force);
    void prepareEditorHistoryAction();
    void commitEditorHistoryAction(const juce::String& actionName);
    void restoreEditorHistorySnapshot(const EditorHistoryEntry& entry);
    bool restoreEditorHistoryParameterValue(const EditorHistoryEntry& entry, bool useValueAfter);
    // The editor's commands: each returns whether it moved through the history.
    bool undoEditorHistory();
    bool redoEditorHistory();
    // A fresh history whose first entry, "Initial state", is the state of this moment.
    void resetEditorHistory();
    // An opening editor keeps the history it finds; an action a closed editor
    // left open is closed, and an empty history gets its "Initial state"
    // (state/EditorHistoryOpening.cpp).
    void openEditorHistoryForEditor();
    bool canUndoEditorHistory() const noexcept;
    bool canRedoEditorHistory() const noexcept;

    // Raised by a host restore on any thread: the history starts again from
    // the live patch when the message thread next uses it.
    void requestEditorHistoryReset() noexcept { editorHistoryResetRequest.store(true); }

    // Raised by every undo and redo: the editor tells the change messages a
    // restore causes from new edits by it.
    int getEditorHistoryRestoreCount() const noexcept { return editorHistoryRestoreCount; }
    bool wasLastEditorHistoryRestoreParameterOnly() const noexcept { return lastEditorHistoryRestoreWasParameter; }
    bool isRestoringEditorHistory() const noexcept { return restoringEditorHistory; }

    // The entries, oldest first, and where the live state stands among them.
    const std::vector<EditorHistoryEntry>& getEntries() const noexcept { return editorHistory; }
    int getIndex() const noexcept { return editorHistoryIndex; }
    bool isChangePending() const noexcept { return editorHistoryChangePending; }
    bool isActionOpen() const noexcept { return editorHistoryActionOpen; }
    const juce::String& getPendingActionName() const noexcept { return pendingEditorHistoryActionName; }

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<Plugin> plugin;

    std::vector<EditorHistoryEntry> editorHistory;
    int editorHistoryIndex = -1;
    bool editorHistoryChangePending = false;
    bool editorHistoryActionOpen = false;
    bool restoringEditorHistory = false;
    bool lastEditorHistoryRestoreWasParameter = false;
    int editorHistoryRestoreCount = 0;
    double lastEditorHistoryChangeMs = 0.0;
    juce::String pendingEditorHistoryActionName;
    std::atomic<bool> editorHistoryResetRequest { false };

    void takeEditorHistoryResetRequest();
    void stepEditorHistory(int target, bool forward);
    void rememberIdentityOf(const EditorHistoryEntry& entry);
    juce::MemoryBlock currentState();
    void clearValueTreeUndoHistory();
};
} // namespace jorv::qnt
