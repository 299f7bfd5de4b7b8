#include "plugin/state/EditorHistory.h"

namespace jorv::qnt
{

// What an opening editor does to the edit history. The history lives here so
// that it survives the editor window: an editor that opens on entries keeps
// them, with their index and a change still pending, and UNDO goes on from
// where the last window left off. An action the closed editor left open (its
// window went away between prepare and commit) would otherwise hold back
// every later flush, so it is closed. Only an empty history gets the
// "Initial state" entry; a host restore since the last window started it
// again from the restored patch.
void EditorHistory::openEditorHistoryForEditor()
{
    takeEditorHistoryResetRequest();
    clearValueTreeUndoHistory();
    editorHistoryActionOpen = false;
    if (! editorHistory.empty())
        return;

    editorHistoryChangePending = false;
    pendingEditorHistoryActionName.clear();
    auto block = currentState();
    if (block.isEmpty())
    {
        editorHistoryIndex = -1;
        return;
    }
    editorHistory.push_back(makeEditorHistoryEntry(std::move(block), "Initial state", nullptr));
    editorHistoryIndex = 0;
}
} // namespace jorv::qnt
