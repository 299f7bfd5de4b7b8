/*
 * Records edits as snapshots of the whole plug-in state and moves the live state back and forth
 * through them. Noting a change only marks it as pending; a flush compares the live bytes with the
 * entry at the index and appends a new entry when they differ. Named actions sit between a prepare
 * and a commit call, each of which forces a flush. Undo and redo also flush first, then restore
 * one parameter value where that is enough and the whole snapshot otherwise. While a restore runs,
 * restoringEditorHistory keeps notes and flushes from recording it.
 */
#include "plugin/state/EditorHistory.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/state/PresetIdentity.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/StateTreeFunctions.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace jorv::qnt
{
namespace
{
constexpr size_t maxEditorHistoryEntries = 64;
// Changes noted without an action become one entry once they have been quiet this long.
constexpr double editorHistoryQuietMs = 220.0;
// A parameter whose plain value moved by no more than this has not changed.
constexpr float parameterChangeThreshold = 0.000001f;

const char* const unnamedStepName = "State change";
const char* const initialStepName = "Initial state";

struct SingleParameterChange
{
    juce::String parameterId;
    float before = 0.0f; // normalised
    float after = 0.0f;  // normalised
};

// The one host parameter that differs between the two states, when nothing
// else in them differs.
std::optional<SingleParameterChange> findSingleParameterChange(const EditorHistory::Plugin& plugin, const juce::AudioProcessor& processor,
                                                               const juce::MemoryBlock& previous, const juce::MemoryBlock& current)
{
    juce::ValueTree previousTree, currentTree;
    if (! plugin.makeStateTreeFromBinary(previous.getData(), (int) previous.getSize(), previousTree)
        || ! plugin.makeStateTreeFromBinary(current.getData(), (int) current.getSize(), currentTree))
        return std::nullopt;

    std::optional<SingleParameterChange> change;
    for (const auto* base : processor.getParameters())
    {
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*>(base);
        if (parameter == nullptr || parameter->getParameterID().isEmpty())
            continue;

        const auto id = parameter->getParameterID();
        const auto before = statetree::getParameterStatePlainValue(previousTree, id.toRawUTF8());
        const auto after = statetree::getParameterStatePlainValue(currentTree, id.toRawUTF8());
        if (! before || ! after)
            return std::nullopt;
        // The negated form makes a NaN difference count as no change here; the tree comparison at
        // the end then decides.
        if (! (std::abs(*after - *before) > parameterChangeThreshold))
            continue;
        if (change)
            return std::nullopt;

        change = SingleParameterChange { id, parameter->convertTo0to1(*before), parameter->convertTo0to1(*after) };
        if (! std::isfinite(change->before) || ! std::isfinite(change->after))
            return std::nullopt;
    }

    // The loop sees only parameters, so this check catches a difference elsewhere in the tree,
    // which replaying a single value would lose.
    if (! change || ! identity::valueTreesMatchExceptSingleParameterValue(previousTree, currentTree, change->parameterId))
        return std::nullopt;
    return change;
}

bool sameBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept { return a == b; }
} // namespace

void EditorHistory::clearValueTreeUndoHistory()
{
    if (valueTreeState.undoManager != nullptr)
        valueTreeState.undoManager->clearUndoHistory();
}

EditorHistory::EditorHistory(juce::AudioProcessorValueTreeState& state, std::unique_ptr<Plugin> pluginToUse)
    : valueTreeState(state), plugin(std::move(pluginToUse))
{
    jassert(plugin != nullptr);
}

juce::MemoryBlock EditorHistory::currentState()
{
    juce::MemoryBlock block;
    plugin->copyCurrentStateForHistory(block);
    return block;
}

void EditorHistory::rememberIdentityOf(const EditorHistoryEntry& entry)
{
    plugin->rememberEditorPresetIdentity(entry.presetFile, entry.editedFromFile, entry.presetLabel);
}

// Without a previous state the entry stays a whole-state one. The identity is read at this moment,
// so a caller that changes it for a step must do so first.
EditorHistory::EditorHistoryEntry EditorHistory::makeEditorHistoryEntry(juce::MemoryBlock state, const juce::String& actionName,
                                                                        const juce::MemoryBlock* previousState) const
{
    EditorHistoryEntry entry;
    entry.actionName = actionName;
    plugin->getRememberedEditorPresetIdentity(entry.presetFile, entry.editedFromFile, entry.presetLabel);

    if (previousState != nullptr)
    {
        if (const auto change = findSingleParameterChange(*plugin, valueTreeState.processor, *previousState, state))
        {
            entry.kind = 1;
            entry.parameterId = change->parameterId;
            entry.normalisedValues = { juce::jlimit(0.0f, 1.0f, change->before), juce::jlimit(0.0f, 1.0f, change->after) };
        }
    }
    // Moved in last, because the comparison above still reads it.
    entry.state = std::move(state);
    return entry;
}

void EditorHistory::takeEditorHistoryResetRequest()
{
    // The exchange lowers the flag as it reads it, so one request gives one reset. During a
    // restore the flag stays raised for a later call.
    if (! restoringEditorHistory && editorHistoryResetRequest.exchange(false))
        resetEditorHistory();
}

void EditorHistory::noteEditorHistoryStateChanged(const juce::String& actionName)
{
    takeEditorHistoryResetRequest();
    if (restoringEditorHistory)
        return;
    editorHistoryChangePending = true;
    // Each note restarts the quiet time. With notes at 1000 and 1150 ms, an unforced flush at 1300
    // does nothing and one at 1370 records both as one step.
    lastEditorHistoryChangeMs = plugin->nowMs();
    // An unnamed note keeps the name given earlier to the same pending change.
    if (actionName.isNotEmpty())
        pendingEditorHistoryActionName = actionName;
}

// Returns true only when a step was added after an existing entry; filling an empty history
// returns false, as it gives nothing to undo. Force skips both the quiet time and the wait for an
// open action.
bool EditorHistory::flushPendingEditorHistory(bool force)
{
    takeEditorHistoryResetRequest();
    if (restoringEditorHistory || ! editorHistoryChangePending || (! force && editorHistoryActionOpen))
        return false;
    if (! force && plugin->nowMs() - lastEditorHistoryChangeMs < editorHistoryQuietMs)
        return false;

    auto current = currentState();
    // Cleared before the outcome is known, so a change that left the bytes equal is not compared
    // again by the next flush.
    editorHistoryChangePending = false;
    auto name = std::exchange(pendingEditorHistoryActionName, {});
    if (current.isEmpty())
        return false;
    if (name.isEmpty())
        name = unnamedStepName;

    if (editorHistory.empty())
    {
        editorHistory.push_back(makeEditorHistoryEntry(std::move(current), name, nullptr));
        editorHistoryIndex = 0;
        return false;
    }

    editorHistoryIndex = juce::jlimit(0, (int) editorHistory.size() - 1, editorHistoryIndex);
    const auto& base = editorHistory[(size_t) editorHistoryIndex].state;
    if (sameBytes(current, base))
        return false;

    // Measured against the entry the live state came from.
    auto entry = makeEditorHistoryEntry(std::move(current), name, &base);
    // A new step drops the redo steps: with five entries and index 2, entries 3 and 4 go and the
    // new one becomes 3. The entry had to be built before this, as base points into the vector and
    // push_back may move its storage.
    editorHistory.erase(editorHistory.begin() + editorHistoryIndex + 1, editorHistory.end());
    editorHistory.push_back(std::move(entry));
    while (editorHistory.size() > maxEditorHistoryEntries)
        editorHistory.erase(editorHistory.begin());
    // Taken after trimming: a 65th entry pushes out the oldest and the index stays at 63.
    editorHistoryIndex = (int) editorHistory.size() - 1;
    return true;
}

void EditorHistory::prepareEditorHistoryAction()
{
    // What changed since the last entry and was not yet recorded becomes its
    // own step, so the action's entry holds the action alone.
    if (! restoringEditorHistory)
    {
        // Noted even if nobody reported a change, since the flush compares states only when one is
        // pending.
        noteEditorHistoryStateChanged({});
        flushPendingEditorHistory(true);
    }
    editorHistoryChangePending = false;
    // Until the commit, unforced flushes record nothing, so a long action is not split by a pause.
    editorHistoryActionOpen = true;
    pendingEditorHistoryActionName = {};
}

void EditorHistory::commitEditorHistoryAction(const juce::String& actionName)
{
    const auto name = actionName.trim();
    const bool editorSetsIdentity = name.isEmpty() || name == "Init preset" || name.startsWithIgnoreCase("Load preset")
                                 || name == "Reload preset";
    // The identity is edited before the flush below, so that the new entry stores the edited one.
    if (! editorSetsIdentity)
    {
        plugin->editRememberedEditorPresetIdentity([&name](juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel)
        {
            const auto label = presetLabel.trim();
            if (name == "Randomise patch" || name == "Randomise split patch")
            {
                presetFile = juce::File();
                presetLabel = "Random";
            }
            else if (presetFile != juce::File())
            {
                // The first edit of a preset with a file moves that file to editedFromFile. The
                // next edit finds no presetFile and the label "Edited", and changes nothing, so
                // the origin is kept.
                editedFromFile = presetFile;
                presetFile = juce::File();
                presetLabel = "Edited";
            }
            else if (! (label.equalsIgnoreCase("Random") || label.equalsIgnoreCase("Edited") || label.equalsIgnoreCase("Edited Init")))
            {
                presetLabel = label.equalsIgnoreCase("INIT") ? "Edited Init" : "Edited";
            }
        });
    }

    if (! restoringEditorHistory)
    {
        noteEditorHistoryStateChanged(actionName);
        flushPendingEditorHistory(true);
    }
    editorHistoryActionOpen = false;
}

void EditorHistory::restoreEditorHistorySnapshot(const EditorHistoryEntry& entry)
{
    if (entry.state.isEmpty())
        return;

    const ScopedGuardFlag restoring(restoringEditorHistory);
    editorHistoryChangePending = false;
    pendingEditorHistoryActionName = {};
    lastEditorHistoryRestoreWasParameter = false;

    // The state chunk reader refuses any size it cannot hold.
    const int size = (int) juce::jmin(entry.state.getSize(), (size_t) std::numeric_limits<int>::max());
    juce::ValueTree tree;
    if (plugin->makeStateTreeFromBinary(entry.state.getData(), size, tree))
        plugin->restoreStateTree(tree, false);
    else
        plugin->restoreHostState(entry.state.getData(), size);

    // The audio thread jumps to the restored values instead of gliding.
    plugin->requestSmoothedValuesSnap();
    // Done last, so the entry's identity stands whatever the restore above did to it.
    rememberIdentityOf(entry);
}

// Returns false before changing anything when the entry or its parameter does not fit;
// stepEditorHistory then restores the whole snapshot.
bool EditorHistory::restoreEditorHistoryParameterValue(const EditorHistoryEntry& entry, bool useValueAfter)
{
    if (entry.kind != 1 || entry.parameterId.isEmpty())
        return false;
    auto* parameter = valueTreeState.getParameter(entry.parameterId);
    if (parameter == nullptr)
        return false;

    const ScopedGuardFlag restoring(restoringEditorHistory);
    editorHistoryChangePending = false;
    pendingEditorHistoryActionName = {};
    lastEditorHistoryRestoreWasParameter = true;

    // One host gesture, as a knob move would make; the audio thread glides
    // to the value as it does for any parameter change.
    const float value = juce::jlimit(0.0f, 1.0f, entry.normalisedValues[useValueAfter ? 1 : 0]);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(value);
    parameter->endChangeGesture();

    rememberIdentityOf(entry);
    // The value reaches its node now rather than on the value-tree state's
    // timer, so the undo manager holds nothing of it once cleared.
    (void) valueTreeState.copyState();
    clearValueTreeUndoHistory();
    return true;
}

void EditorHistory::stepEditorHistory(int target, bool forward)
{
    const int from = editorHistoryIndex;
    // The step crossed is the later of the two entries: going from 3 to 2 uses entry 3 with its
    // value before, and going from 2 to 3 uses entry 3 with its value after.
    const auto& step = editorHistory[(size_t) (forward ? target : from)];

    bool restored = false;
    if (step.kind == 1)
    {
        // One parameter moves back alone only while the live state is still
        // exactly the one the step starts (redo) or ends (undo) at.
        if (sameBytes(currentState(), editorHistory[(size_t) from].state))
        {
            editorHistoryIndex = target;
            if (restoreEditorHistoryParameterValue(step, forward))
            {
                // The call above remembered the identity stored with the step, which is the one
                // after the edit. An undo needs the earlier one, which the target entry holds.
                rememberIdentityOf(editorHistory[(size_t) target]);
                restored = true;
            }
        }
    }

    editorHistoryIndex = target;
    if (! restored)
        restoreEditorHistorySnapshot(editorHistory[(size_t) target]);
    ++editorHistoryRestoreCount;
}

bool EditorHistory::undoEditorHistory()
{
    plugin->cancelHostProgramSlide();
    // A pending edit becomes a step first, so it is the one undone: at index 2 it is recorded as
    // 3, and the undo returns to 2.
    flushPendingEditorHistory(true);

    const int i = editorHistoryIndex;
    if (i <= 0 || i >= (int) editorHistory.size())
        return false;
    stepEditorHistory(i - 1, false);
    return true;
}

bool EditorHistory::redoEditorHistory()
{
    plugin->cancelHostProgramSlide();
    // Recording a pending edit cuts off the later entries, so redo then finds nothing and returns
    // false.
    flushPendingEditorHistory(true);

    const int i = editorHistoryIndex;
    if (i < 0 || i + 1 >= (int) editorHistory.size())
        return false;
    stepEditorHistory(i + 1, true);
    return true;
}

void EditorHistory::resetEditorHistory()
{
    editorHistory.clear();
    editorHistoryIndex = -1;
    editorHistoryChangePending = false;
    editorHistoryActionOpen = false;
    lastEditorHistoryRestoreWasParameter = false;
    pendingEditorHistoryActionName = {};
    lastEditorHistoryChangeMs = 0.0;

    auto chunk = currentState();
    // Cleared after the chunk is written: writing it flushes the parameters
    // into the tree through the undo manager.
    clearValueTreeUndoHistory();
    // With no state to store, the history stays empty at index -1 and a later flush creates the
    // first entry.
    if (chunk.isEmpty())
        return;
    editorHistory.push_back(makeEditorHistoryEntry(std::move(chunk), initialStepName, nullptr));
    editorHistoryIndex = 0;
}

bool EditorHistory::canUndoEditorHistory() const noexcept
{
    // Only read here, not taken, as this method cannot change the history; the waiting reset will
    // discard the entries.
    if (editorHistoryResetRequest.load())
        return false;
    // A pending change counts even at index 0, because the flush in undoEditorHistory can turn it
    // into a step.
    return editorHistoryChangePending || (editorHistoryIndex > 0 && editorHistoryIndex < (int) editorHistory.size());
}

bool EditorHistory::canRedoEditorHistory() const noexcept
{
    if (editorHistoryResetRequest.load())
        return false;
    // A pending change rules redo out, since recording it would drop the entries ahead.
    return ! editorHistoryChangePending && editorHistoryIndex >= 0 && editorHistoryIndex + 1 < (int) editorHistory.size();
}
} // namespace jorv::qnt
