#include "support/SupportFolders.h"

#include <cstdlib>

namespace jorv::qnt::support
{
namespace
{
// The environment value with white space trimmed from both ends; empty when unset.
juce::String trimmedEnvironmentValue(const char* variableName)
{
    if (variableName == nullptr)
        return {};
    const char* value = std::getenv(variableName);
    return value != nullptr ? juce::String::fromUTF8(value).trim() : juce::String();
}

// JUCE's File constructor wants an absolute path (it asserts on anything else),
// so a relative one is resolved against the working directory here.
juce::File fileFromPathText(const juce::String& path)
{
    if (path.startsWithChar('/') || path.startsWithChar('~'))
        return juce::File(path);
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

juce::File supportDirectoryBelow(const juce::File& base)
{
    return base.getChildFile("Jorv Soft").getChildFile("JorvQNT");
}
} // namespace

juce::File supportBaseLocation(juce::File::SpecialLocationType location)
{
    if (location == juce::File::userApplicationDataDirectory)
    {
        // Relative values are invalid by the XDG rules and are ignored.
        if (const auto configHome = trimmedEnvironmentValue("XDG_CONFIG_HOME"); configHome.startsWithChar('/'))
            return juce::File(configHome);
    }
    return juce::File::getSpecialLocation(location);
}

juce::File applicationSupportDirectory(juce::File::SpecialLocationType location)
{
    return supportDirectoryBelow(supportBaseLocation(location));
}

juce::File legacyMacUserSupportDirectory()
{
    return supportDirectoryBelow(supportBaseLocation(juce::File::userApplicationDataDirectory));
}

juce::File fileFromEnvironmentOverride(const char* variableName)
{
    const auto path = trimmedEnvironmentValue(variableName);
    return path.isEmpty() ? juce::File() : fileFromPathText(path);
}

juce::File userPresetDirectory()
{
    if (auto overridden = fileFromEnvironmentOverride(presetDirectoryOverrideVariable); overridden != juce::File())
        return overridden;
    return applicationSupportDirectory(juce::File::userApplicationDataDirectory).getChildFile(userPresetFolderName);
}

juce::File factoryPresetDirectory()
{
    if (auto overridden = fileFromEnvironmentOverride(factoryPresetDirectoryOverrideVariable); overridden != juce::File())
        return overridden;
    return applicationSupportDirectory(juce::File::commonApplicationDataDirectory).getChildFile(factoryPresetFolderName);
}

juce::File uiPreferencesFile()
{
    if (auto overridden = fileFromEnvironmentOverride(uiPreferencesFileOverrideVariable); overridden != juce::File())
        return overridden;
    return applicationSupportDirectory(juce::File::userApplicationDataDirectory).getChildFile(uiPreferencesFileName);
}

void copyLegacyFileIfMissing(const juce::File& source, const juce::File& destination)
{
    if (! source.existsAsFile() || destination == juce::File() || destination.exists())
        return;

    if (destination.getParentDirectory().createDirectory().failed())
        return;

    // Nothing to report and nothing to retry: the next process tries again.
    (void) source.copyFileTo(destination);
}

bool migrateLegacyUserSupportFiles(std::atomic<bool>& alreadyAttempted,
                                   const juce::File& legacyFolder,
                                   const juce::File& supportFolder)
{
    // Claimed before anything else, so a migration that was switched off or
    // failed is not tried again, and concurrent callers never wait for it.
    bool expected = false;
    if (! alreadyAttempted.compare_exchange_strong(expected, true))
        return false;

    if (trimmedEnvironmentValue(disableLegacyMigrationVariable).isNotEmpty())
        return true;

    const auto legacyPresets = legacyFolder.getChildFile(userPresetFolderName);
    if (legacyPresets.isDirectory())
    {
        auto files = legacyPresets.findChildFiles(juce::File::findFiles, false, presetFilePattern);
        files.addArray(legacyPresets.findChildFiles(juce::File::findFiles, false, performanceSetFilePattern));

        const auto targetPresets = supportFolder.getChildFile(userPresetFolderName);
        if (! files.isEmpty() && targetPresets.createDirectory().wasOk())
            for (const auto& file : files)
                copyLegacyFileIfMissing(file, targetPresets.getChildFile(file.getFileName()));
    }

    copyLegacyFileIfMissing(legacyFolder.getChildFile(uiPreferencesFileName),
                            supportFolder.getChildFile(uiPreferencesFileName));
    return true;
}

void migrateLegacyUserSupportFiles()
{
    // The migration always copies between the two default places; the folder
    // overrides play no part.
    static std::atomic<bool> alreadyAttempted { false };
    (void) migrateLegacyUserSupportFiles(alreadyAttempted,
                                         legacyMacUserSupportDirectory(),
                                         applicationSupportDirectory(juce::File::userApplicationDataDirectory));
}
} // namespace jorv::qnt::support
