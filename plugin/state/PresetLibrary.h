#pragma once

#include "plugin/state/PresetStateAccess.h"
#include "plugin/state/ProgramChangePresetCache.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace jorv::qnt
{
// The preset library: the user and factory preset folders and the lists
// built from them, the factory manifest check, saving, renaming and loading
// preset files, the performance set file, the list MIDI program changes
// index, and the preset identity (which preset the sound still equals, and
// the one the editor last showed). It reaches the state store and the program
// bank only through PresetStateAccess.
//
// Threads: everything but the remembered identity runs on the message thread.
// programChangePresetCacheLock guards the program-change list cache alone and
// is held only while the record is read or replaced, never while folders are
// listed or files read. presetIdentityLock guards the three remembered
// identity fields; any thread may read or write them, and callers get copies.
class PresetLibrary
{
public:
    explicit PresetLibrary(std::unique_ptr<PresetStateAccess> access);

    //==========================================================================
    // Folders and lists (state/PresetFolders.cpp, state/FactoryManifest.cpp).
    // Classes: 0 not a usable preset file, 1 listed factory preset, 2 user
    // preset, 3 any other preset file.
    juce::File userPresetDirectoryForProgramChanges() const;
    juce::File factoryPresetDirectoryForProgramChanges() const;
    bool isBundledFactoryPresetFile(const juce::File& file) const;
    int classifyPresetFile(const juce::File& file) const;
    // Listed factory presets merged with user presets, sorted by name.
    std::vector<juce::File> presetFilesForUserInterface() const;

    // Preset files (state/PresetRename.cpp, state/PresetSaving.cpp,
    // state/PresetFolders.cpp).
    bool renameUserPresetFile(const juce::File& source, const juce::File& target, juce::File& newFile) const;
    // A preset chunk in memory replaces the sound at once, ending a running
    // host program slide first; bytes that do not parse change nothing.
    bool loadPresetStateInformation(const void* data, int sizeInBytes);
    // Writes the current sound as a preset file (no host program slots, no
    // preset-local settings), replacing the file only once it is complete.
    // False, with the file as it was, when the chunk, its folder or the write fails.
    bool savePresetFile(const juce::File& file);

    // The performance set file (state/PerformanceSet.cpp).
    juce::File activePresetSetFileForProgramChanges() const;
    std::vector<juce::File> activePresetSetFilesForProgramChanges() const;
    std::vector<juce::File> activePresetSetFilesForProgramChanges(const juce::File& userPresetDirectory, const juce::File& setFile) const;
    void saveActivePresetSetForProgramChanges(const std::vector<juce::File>& slots) const;

    // The list MIDI program changes index, entry n at position n - 1: the
    // performance set while it has slots, else the merged list; cached while
    // the folders and the set file are unchanged (state/ProgramChangePresetList.cpp).
    std::vector<juce::File> presetFilesForProgramChanges() const;
    // Empties the cache, so the next program change lists the folders again.
    void invalidateProgramChangePresetCache() const;
    // Whether the cache holds a list.
    bool isProgramChangePresetCacheValid() const;

    //==========================================================================
    // Preset identity (state/PresetIdentity.cpp): whether a patch still equals
    // a preset, and which preset the editor last showed.
    struct EditorPresetIdentity
    {
        juce::File presetFile;      // the preset the sound equals; empty when none
        juce::File editedFromFile;  // the preset the current edits started from
        juce::String presetLabel { "INIT" };
    };
    // Each builds and destroys a scratch state of its own; message thread.
    static bool normaliseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result);
    static bool quantiseStateForPresetIdentity(const juce::MemoryBlock& state, juce::MemoryBlock& result);
    static bool statesCloseForPresetIdentity(const juce::MemoryBlock& a, const juce::MemoryBlock& b);
    // The remembered identity, under presetIdentityLock; any thread.
    EditorPresetIdentity makeEditorHistoryPresetIdentitySnapshot() const;
    void getRememberedEditorPresetIdentity(juce::File& presetFile, juce::File& editedFromFile, juce::String& presetLabel) const;
    void rememberEditorPresetIdentity(const juce::File& presetFile, const juce::File& editedFromFile, const juce::String& presetLabel);
    // Runs edit(presetFile, editedFromFile, presetLabel) on the remembered
    // fields under the lock, for a change that depends on what they hold.
    template <typename Edit>
    void editRememberedPresetIdentity(Edit&& edit)
    {
        const juce::ScopedLock lock(presetIdentityLock);
        edit(rememberedPresetFile, rememberedEditedFromFile, rememberedPresetLabel);
    }

private:
    std::unique_ptr<PresetStateAccess> stateAccess;

    mutable juce::CriticalSection programChangePresetCacheLock;
    mutable ProgramChangePresetCache programChangePresetCache;
    std::vector<juce::File> mergedPresetFiles() const;

    mutable juce::CriticalSection presetIdentityLock;
    juce::File rememberedPresetFile;
    juce::File rememberedEditedFromFile;
    juce::String rememberedPresetLabel { "INIT" };

    JUCE_DECLARE_NON_COPYABLE(PresetLibrary)
};
} // namespace jorv::qnt
