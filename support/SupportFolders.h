#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Where jorvQNT keeps its user data (presets, performance sets, editor
// preferences) and where it finds the factory presets. Nothing here creates a
// folder except the legacy migration.
namespace jorv::qnt::support
{
// Environment variables that redirect one folder or file (used by tests and
// by people who keep their data elsewhere). Blank values are ignored.
inline constexpr const char* presetDirectoryOverrideVariable = "JORVQNT_PRESET_DIR_FOR_TESTS";
inline constexpr const char* factoryPresetDirectoryOverrideVariable = "JORVQNT_FACTORY_PRESET_DIR_FOR_TESTS";
inline constexpr const char* uiPreferencesFileOverrideVariable = "JORVQNT_UI_PREFS_FILE_FOR_TESTS";
inline constexpr const char* disableLegacyMigrationVariable = "JORVQNT_DISABLE_LEGACY_SUPPORT_MIGRATION_FOR_TESTS";

inline constexpr const char* userPresetFolderName = "Presets";
inline constexpr const char* factoryPresetFolderName = "Factory Presets";
inline constexpr const char* uiPreferencesFileName = "JorvQNT-ui.json";
inline constexpr const char* presetFilePattern = "*.jorvqntpreset";
inline constexpr const char* performanceSetFilePattern = "*.jorvqntset";

// The base folder of a special location. The per-user base follows
// XDG_CONFIG_HOME when it holds an absolute path (JUCE 7 only looks at
// ~/.config), otherwise it is JUCE's user application-data location.
juce::File supportBaseLocation(juce::File::SpecialLocationType location);

// The support folder below a special location: base / "Jorv Soft" / "JorvQNT",
// without the "Application Support" level of macOS. Not created.
juce::File applicationSupportDirectory(juce::File::SpecialLocationType location);

// The older per-user folder (user application data / "Jorv Soft" / "JorvQNT").
// On Linux this is the same folder as the per-user support folder.
juce::File legacyMacUserSupportDirectory();

// The file named by an environment variable, read afresh on every call; the
// empty file when the variable is unset or blank. A relative value is taken
// relative to the current working directory, a leading "~" is the home folder.
juce::File fileFromEnvironmentOverride(const char* variableName);

// The places of the table every subsystem uses, each honouring its override.
juce::File userPresetDirectory();
juce::File factoryPresetDirectory();
juce::File uiPreferencesFile();

// Copies one file unless the source is missing or the destination exists;
// an existing destination is never overwritten. Failures are silent.
void copyLegacyFileIfMissing(const juce::File& source, const juce::File& destination);

// At most once per process: copies the user's presets, performance sets and
// editor preferences from the older per-user folder into the per-user support
// folder where they are missing. Never changes the older folder.
void migrateLegacyUserSupportFiles();

// The same migration between two given folders, claiming the given run-once
// flag. Returns true when this call claimed the flag (whether or not the
// migration was then switched off). The parameterless form uses the default
// folders and a process-wide flag.
bool migrateLegacyUserSupportFiles(std::atomic<bool>& alreadyAttempted,
                                   const juce::File& legacyFolder,
                                   const juce::File& supportFolder);
} // namespace jorv::qnt::support
