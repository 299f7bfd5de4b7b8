/*
 * Passes five read-only queries from a const processor to its edit history, so tests read that
 * state in one place and change nothing.
 */
#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/EditorHistory.h"

// Reads the edit history the processor keeps for the editor.
struct JorvQNTEditorHistoryTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    using Entry = jorv::qnt::EditorHistory::EditorHistoryEntry;
    // Hands on a reference, so copy the list to compare it before and after an edit.
    static const std::vector<Entry>& entries(const Processor& p) { return p.getEditorHistory().getEntries(); }
    static int index(const Processor& p) { return p.getEditorHistory().getIndex(); }
    static bool changePending(const Processor& p) { return p.getEditorHistory().isChangePending(); }
    static bool actionOpen(const Processor& p) { return p.getEditorHistory().isActionOpen(); }
    static const juce::String& pendingName(const Processor& p) { return p.getEditorHistory().getPendingActionName(); }
};
