#include "plugin/core/JorvQNTProcessor.h"

// The editor's undo/redo history: whole-state entries, recorded when an
// action commits or when noted changes have been quiet for 220 ms.

namespace
{
constexpr int maxHistoryEntries = 64;
constexpr double debounceMs = 220.0;
} // namespace

JorvQNTAudioProcessor::EditorHistoryEntry JorvQNTAudioProcessor::makeEditorHistoryEntry(juce::MemoryBlock state,
                                                                                        const juce::String& actionName,
                                                                                        const juce::MemoryBlock*) const
{
    EditorHistoryEntry entry;
    entry.state = std::move(state);
    entry.actionName = actionName;
    getRememberedEditorPresetIdentity(entry.presetFile, entry.editedFromFile, entry.presetLabel);
    return entry;
}

void JorvQNTAudioProcessor::noteEditorHistoryStateChanged(const juce::String& actionName)
{
    if (restoringEditorHistory)
        return;
    editorHistoryChangePending = true;
    lastEditorHistoryChangeMs = millisecondClock();
    if (actionName.isNotEmpty())
        pendingEditorHistoryActionName = actionName;
}

bool JorvQNTAudioProcessor::flushPendingEditorHistory(bool force)
{
    if (restoringEditorHistory || ! editorHistoryChangePending || (! force && editorHistoryActionOpen))
        return false;
    if (! force && millisecondClock() - lastEditorHistoryChangeMs < debounceMs)
        return false;

    juce::MemoryBlock current;
    copyCurrentStateToBlock(current, false, true);
    editorHistoryChangePending = false;
    const auto name = pendingEditorHistoryActionName.isEmpty() ? juce::String("State change") : pendingEditorHistoryActionName;
    pendingEditorHistoryActionName.clear();
    if (current.isEmpty())
        return false;

    if (editorHistory.empty())
    {
        editorHistory.push_back(makeEditorHistoryEntry(current, name, nullptr));
        editorHistoryIndex = 0;
        return false;
    }

    const auto& live = editorHistory[(size_t) juce::jlimit(0, (int) editorHistory.size() - 1, editorHistoryIndex)];
    if (live.state == current)
        return false;

    auto entry = makeEditorHistoryEntry(current, name, &live.state);
    editorHistory.erase(editorHistory.begin() + editorHistoryIndex + 1, editorHistory.end());
    editorHistory.push_back(std::move(entry));
    while ((int) editorHistory.size() > maxHistoryEntries)
        editorHistory.erase(editorHistory.begin());
    editorHistoryIndex = (int) editorHistory.size() - 1;
    return true;
}

void JorvQNTAudioProcessor::prepareEditorHistoryAction()
{
    if (! restoringEditorHistory)
    {
        noteEditorHistoryStateChanged({});
        flushPendingEditorHistory(true);
    }
    editorHistoryChangePending = false;
    editorHistoryActionOpen = true;
    pendingEditorHistoryActionName.clear();
}

void JorvQNTAudioProcessor::commitEditorHistoryAction(const juce::String& actionName)
{
    if (! restoringEditorHistory)
    {
        noteEditorHistoryStateChanged(actionName);
        flushPendingEditorHistory(true);
    }
    editorHistoryActionOpen = false;
}

void JorvQNTAudioProcessor::restoreEditorHistorySnapshot(const EditorHistoryEntry& entry)
{
    if (entry.state.isEmpty())
        return;

    const bool wasRestoring = restoringEditorHistory;
    restoringEditorHistory = true;
    editorHistoryChangePending = false;
    pendingEditorHistoryActionName.clear();
    lastEditorHistoryRestoreWasParameter = false;

    juce::ValueTree tree;
    if (makeStateTreeFromBinary(entry.state.getData(), (int) entry.state.getSize(), tree))
        restoreStateTree(tree, false);
    else
        setStateInformation(entry.state.getData(), (int) entry.state.getSize());
    requestSmoothedValuesSnap();
    rememberEditorPresetIdentity(entry.presetFile, entry.editedFromFile, entry.presetLabel);
    restoringEditorHistory = wasRestoring;
}

bool JorvQNTAudioProcessor::restoreEditorHistoryParameterValue(const EditorHistoryEntry&, bool)
{
    return false; // every entry is a whole-state entry
}

bool JorvQNTAudioProcessor::undoEditorHistory()
{
    cancelHostProgramSlide();
    flushPendingEditorHistory(true);
    const int i = editorHistoryIndex;
    if (i <= 0 || i >= (int) editorHistory.size())
        return false;
    editorHistoryIndex = i - 1;
    restoreEditorHistorySnapshot(editorHistory[(size_t) (i - 1)]);
    ++editorHistoryRestoreCount;
    return true;
}

bool JorvQNTAudioProcessor::redoEditorHistory()
{
    cancelHostProgramSlide();
    flushPendingEditorHistory(true);
    const int i = editorHistoryIndex;
    if (i < 0 || i + 1 >= (int) editorHistory.size())
        return false;
    editorHistoryIndex = i + 1;
    restoreEditorHistorySnapshot(editorHistory[(size_t) (i + 1)]);
    ++editorHistoryRestoreCount;
    return true;
}
