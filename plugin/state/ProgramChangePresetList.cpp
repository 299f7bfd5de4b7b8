/*
 * Serves the preset list that MIDI program changes index, from a cache while its key still
 * matches. Each request builds a fresh key from the folders and the set file, and compares it
 * under the lock. On a mismatch it lists the files again and stores list and key together.
 * Invalidating empties the record, so the next request rebuilds.
 */
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"
#include "support/SupportFolders.h"

using namespace jorv::qnt;

std::vector<juce::File> PresetLibrary::presetFilesForProgramChanges() const
{
    support::migrateLegacyUserSupportFiles();

    const auto userFolder = userPresetDirectoryForProgramChanges();
    const auto factoryFolder = factoryPresetDirectoryForProgramChanges();
    const auto setFile = activePresetSetFileForProgramChanges();

    ProgramChangePresetCache key;
    key.userPresetDirectoryPath = userFolder.getFullPathName();
    key.factoryPresetDirectoryPath = factoryFolder.getFullPathName();
    // A missing folder counts as time 0, so its later appearance changes the key.
    key.userPresetDirectoryModifiedMs = userFolder.isDirectory() ? presetfiles::modificationTimeMs(userFolder) : 0;
    key.factoryPresetDirectoryModifiedMs = factoryFolder.isDirectory() ? presetfiles::modificationTimeMs(factoryFolder) : 0;
    key.activeSetExists = setFile.existsAsFile();
    key.activeSetModifiedMs = key.activeSetExists ? presetfiles::modificationTimeMs(setFile) : 0;

    {
        const juce::ScopedLock lock(programChangePresetCacheLock);
        if (programChangePresetCache.matches(key))
            return programChangePresetCache.files;
    }

    // Built outside the lock: listing hashes every factory preset.
    std::vector<juce::File> files;
    if (key.activeSetExists)
        files = activePresetSetFilesForProgramChanges(userFolder, setFile);
    // An active set that yields no files falls back to the merged list.
    if (files.empty())
        files = mergedPresetFiles();

    // The key predates the listing: a folder whose time changes meanwhile mismatches on the next
    // request.
    key.files = files;
    key.valid = true;
    const juce::ScopedLock lock(programChangePresetCacheLock);
    programChangePresetCache = std::move(key);
    return files;
}

void PresetLibrary::invalidateProgramChangePresetCache() const
{
    const juce::ScopedLock lock(programChangePresetCacheLock);
    programChangePresetCache = {};
}

bool PresetLibrary::isProgramChangePresetCacheValid() const
{
    // True means only that a list is stored; the folders may have changed since.
    const juce::ScopedLock lock(programChangePresetCacheLock);
    return programChangePresetCache.valid;
}
