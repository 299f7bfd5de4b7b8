#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/state/EditorHistory.h"

// Reads the edit history the processor keeps for the editor, and puts it into
// a given shape (the editor's button and tick tables).
struct JorvQNTEditorHistoryTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    using Entry = jorv::qnt::EditorHistory::EditorHistoryEntry;
    static const std::vector<Entry>& entries(const Processor& p) { return p.getEditorHistory().getEntries(); }
    static int index(const Processor& p) { return p.getEditorHistory().getIndex(); }
    static bool changePending(const Processor& p) { return p.getEditorHistory().isChangePending(); }
    static bool actionOpen(const Processor& p) { return p.getEditorHistory().isActionOpen(); }
    static const juce::String& pendingName(const Processor& p) { return p.getEditorHistory().getPendingActionName(); }
    static std::vector<Entry>& mutableEntries(Processor& p) { return p.getEditorHistory().editorHistory; }
    static void setIndex(Processor& p, int index) { p.getEditorHistory().editorHistoryIndex = index; }
    static void setChangePending(Processor& p, bool pending) { p.getEditorHistory().editorHistoryChangePending = pending; }
};
