#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"

using namespace jorv::qnt;

namespace
{
// A change of letter case only goes through a temporary name, so that file
// systems that ignore case see a real move. Puts the file back when the
// second step fails.
bool moveThroughTemporaryName(const juce::File& source, const juce::File& target)
{
    const auto temporary = source.getParentDirectory().getNonexistentChildFile(
        source.getFileNameWithoutExtension() + " Rename Temp", presetfiles::presetExtension, false);
    if (! source.moveFileTo(temporary))
        return false;
    if (temporary.moveFileTo(target))
        return true;
    (void) temporary.moveFileTo(source);
    return false;
}
} // namespace

bool PresetLibrary::renameUserPresetFile(const juce::File& source, const juce::File& target, juce::File& newFile) const
{
    newFile = juce::File();

    // Renaming never moves a preset out of the user folder.
    if (classifyPresetFile(source) != 2 || target.getFullPathName().isEmpty() || ! presetfiles::hasPresetExtension(target)
        || ! presetfiles::isDirectlyInside(target, userPresetDirectoryForProgramChanges()))
        return false;

    const auto sourcePath = source.getFullPathName();
    const auto targetPath = target.getFullPathName();
    if (targetPath == sourcePath)
    {
        newFile = source;
        return true;
    }

    // Where letter case matters, "Pad" and "pad" can be two presets: a target
    // that exists as another file is never replaced, whatever its case (nor
    // a folder, which a move would delete when empty).
    const bool caseOnly = targetPath.equalsIgnoreCase(sourcePath);
    if (target.exists() && ! (caseOnly && presetfiles::isSameFileOnDisk(source, target)))
        return false;

    if (caseOnly ? ! moveThroughTemporaryName(source, target) : ! source.moveFileTo(target))
        return false;

    if (! target.existsAsFile())
        return false;

    newFile = target;
    invalidateProgramChangePresetCache();
    return true;
}
