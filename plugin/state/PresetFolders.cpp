#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"
#include "support/SupportFolders.h"

#include <algorithm>

using namespace jorv::qnt;

namespace
{
// Appends the preset files directly inside a folder. A file whose name (with
// extension) is already listed, ignoring case, takes over that entry when
// replacing is on and is skipped otherwise.
template <typename Accept>
void appendPresetFilesOfFolder(const juce::File& folder, bool replaceSameName, Accept&& accept, std::vector<juce::File>& list)
{
    if (! folder.isDirectory())
        return;

    // JUCE's wildcard is case-sensitive here, so the extension is tested per file.
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
    {
        if (! presetfiles::hasPresetExtension(file) || ! accept(file))
            continue;
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            continue;

        const auto name = file.getFileName();
        const auto same = std::find_if(list.begin(), list.end(),
                                       [&name](const juce::File& listed) { return listed.getFileName().equalsIgnoreCase(name); });
        if (same == list.end())
            list.push_back(file);
        else if (replaceSameName)
            *same = file;
    }
}

// By name without extension, case-insensitively; digits compare as characters.
void sortByPresetName(std::vector<juce::File>& list)
{
    std::sort(list.begin(), list.end(), [](const juce::File& a, const juce::File& b)
              { return a.getFileNameWithoutExtension().compareIgnoreCase(b.getFileNameWithoutExtension()) < 0; });
}
} // namespace

PresetLibrary::PresetLibrary(std::unique_ptr<PresetStateAccess> access) : stateAccess(std::move(access))
{
    jassert(stateAccess != nullptr);
}

juce::File PresetLibrary::userPresetDirectoryForProgramChanges() const
{
    return support::userPresetDirectory();
}

juce::File PresetLibrary::factoryPresetDirectoryForProgramChanges() const
{
    return support::factoryPresetDirectory();
}

int PresetLibrary::classifyPresetFile(const juce::File& file) const
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory() || ! presetfiles::hasPresetExtension(file))
        return 0;
    if (presetfiles::isDirectlyInside(file, factoryPresetDirectoryForProgramChanges()))
        return isBundledFactoryPresetFile(file) ? 1 : 3;
    return presetfiles::isDirectlyInside(file, userPresetDirectoryForProgramChanges()) ? 2 : 3;
}

std::vector<juce::File> PresetLibrary::mergedPresetFiles() const
{
    std::vector<juce::File> list;
    appendPresetFilesOfFolder(factoryPresetDirectoryForProgramChanges(), false,
                              [this](const juce::File& file) { return isBundledFactoryPresetFile(file); }, list);
    appendPresetFilesOfFolder(userPresetDirectoryForProgramChanges(), true, [](const juce::File&) { return true; }, list);
    sortByPresetName(list);
    return list;
}

std::vector<juce::File> PresetLibrary::presetFilesForUserInterface() const
{
    support::migrateLegacyUserSupportFiles();
    return mergedPresetFiles();
}

bool PresetLibrary::loadPresetStateInformation(const void* data, int sizeInBytes)
{
    // A chunk that does not parse changes nothing, a running slide included.
    juce::ValueTree tree;
    if (! stateAccess->makeStateTreeFromBinary(data, sizeInBytes, tree))
        return false;

    const juce::ScopedLock switchLock(stateAccess->getHostProgramSwitchLock());
    stateAccess->cancelHostProgramSlide();
    return stateAccess->restoreStateTree(tree, true);
}
