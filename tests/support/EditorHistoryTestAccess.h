#pragma once

#include "plugin/core/JorvQNTProcessor.h"

// Reads the edit history the processor keeps for the editor.
struct JorvQNTEditorHistoryTestAccess
{
    using Processor = JorvQNTAudioProcessor;
    static const std::vector<Processor::EditorHistoryEntry>& entries(const Processor& p) { return p.editorHistory; }
    static int index(const Processor& p) { return p.editorHistoryIndex; }
    static bool changePending(const Processor& p) { return p.editorHistoryChangePending; }
    static bool actionOpen(const Processor& p) { return p.editorHistoryActionOpen; }
    static const juce::String& pendingName(const Processor& p) { return p.pendingEditorHistoryActionName; }
    // Puts the history into a given shape (the editor's button and tick tables).
    static std::vector<Processor::EditorHistoryEntry>& mutableEntries(Processor& p) { return p.editorHistory; }
    static void setIndex(Processor& p, int index) { p.editorHistoryIndex = index; }
    static void setChangePending(Processor& p, bool pending) { p.editorHistoryChangePending = pending; }
    // Takes the snap request as the next audio block would.
    static bool takeSnapRequest(Processor& p) { return p.smoothedValuesSnapRequest.exchange(false); }
};
