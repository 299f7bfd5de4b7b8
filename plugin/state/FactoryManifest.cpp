#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"

using namespace jorv::qnt;

namespace
{
constexpr const char* manifestFileName = "Factory Presets.manifest";

// Whether one manifest line vouches for this name and digest. The digest runs
// to the first space; a tab does not separate, and "#" starts a comment.
bool manifestLineMatches(const juce::String& rawLine, const juce::String& fileName, const juce::String& digest)
{
    const auto line = rawLine.trim();
    if (line.isEmpty() || line.startsWithChar('#'))
        return false;
    const int space = line.indexOfChar(' ');
    if (space < 0)
        return false;
    return line.substring(space + 1).trim() == fileName && line.substring(0, space).toLowerCase() == digest;
}
} // namespace

bool PresetLibrary::isBundledFactoryPresetFile(const juce::File& file) const
{
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory() || ! presetfiles::hasPresetExtension(file))
        return false;

    const auto folder = factoryPresetDirectoryForProgramChanges();
    if (! presetfiles::isDirectlyInside(file, folder))
        return false;

    const auto manifest = folder.getChildFile(manifestFileName);
    if (! manifest.existsAsFile())
        return false;

    juce::MemoryBlock manifestBytes;
    if (! presetfiles::readRegularFile(manifest, manifestBytes))
        return false;

    const auto digest = presetfiles::sha256OfFile(file);
    if (digest.isEmpty())
        return false;

    // Lines may end in LF, CR LF or CR.
    juce::StringArray lines;
    lines.addLines(juce::String::createStringFromData(manifestBytes.getData(), (int) manifestBytes.getSize()));
    const auto fileName = file.getFileName();
    for (const auto& line : lines)
        if (manifestLineMatches(line, fileName, digest))
            return true;
    return false;
}
