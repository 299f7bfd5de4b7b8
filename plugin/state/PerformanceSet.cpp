/*
 * Reads and writes the XML file that assigns preset files to numbered program-change slots.
 * Reading checks and parses the file, collects its entries, sorts them by number and spreads them
 * over a vector whose position is the slot number, with an empty File for a gap. Saving writes the
 * used slots with their numbers and then drops the cached preset list. Both resolve short paths
 * against the user preset folder.
 */
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetFileAccess.h"
#include "plugin/state/ProgramBank.h"
#include "plugin/state/StateChunkReader.h"

#include <algorithm>
#include <cctype>

using namespace jorv::qnt;

namespace
{
constexpr int numSetSlots = 128;
constexpr int maxSetNesting = maxStateElementDepth;
constexpr const char* setTag = "JorvQNTPresetSet";
constexpr const char* slotTag = "Slot";

// C atoi rules (leading white space, a sign, digits up to the first other
// character, 0 without digits), saturating instead of overflowing.
int leadingInteger(const juce::String& text)
{
    // Points into the caller's string, which must stay alive and unchanged during the scan.
    const char* p = text.toRawUTF8();
    while (*p != 0 && std::isspace((unsigned char) *p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long value = 0;
    // The cap at 2^40 on each digit keeps the next multiplication by ten within range. "12abc"
    // gives 12, "-5" gives -5, and a very long number ends at the largest int, which the slot
    // clamp turns into 127.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1LL << 40);
    return (int) juce::jlimit(-(1LL << 31), (1LL << 31) - 1, negative ? -value : value);
}

// Returns null for a file that cannot be read, is nested too deeply or is not well-formed XML; the
// caller treats all three as an empty set.
std::unique_ptr<juce::XmlElement> parseSetFile(const juce::File& setFile)
{
    juce::MemoryBlock bytes;
    if (! presetfiles::readRegularFile(setFile, bytes))
        return nullptr;
    // The parser recurses per level and expands declared entities: a hostile
    // file is refused before parsing.
    if (xmlElementNestingDepth(static_cast<const char*>(bytes.getData()), bytes.getSize(), maxSetNesting) > maxSetNesting)
        return nullptr;
    juce::XmlDocument document(juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize()));
    return document.getDocumentElement();
}

// Replaces the target through a file beside it, so a failed write leaves the old file.
bool writeDocumentReplacing(const juce::XmlElement& document, const juce::File& target)
{
    // The whole text is built in memory first, so the target is replaced only once the document is
    // complete.
    juce::MemoryOutputStream text;
    document.writeTo(text);
    return presetfiles::replaceFileWithData(target, text.getData(), text.getDataSize(), 16384);
}
} // namespace

juce::File PresetLibrary::activePresetSetFileForProgramChanges() const
{
    return userPresetDirectoryForProgramChanges().getChildFile("Active").withFileExtension(presetfiles::performanceSetExtension);
}

std::vector<juce::File> PresetLibrary::activePresetSetFilesForProgramChanges() const
{
    return activePresetSetFilesForProgramChanges(userPresetDirectoryForProgramChanges(), activePresetSetFileForProgramChanges());
}

// An empty result stands for a missing file, an unreadable one, a foreign root element or a set
// without usable slots alike.
std::vector<juce::File> PresetLibrary::activePresetSetFilesForProgramChanges(const juce::File& userPresetDirectory,
                                                                                     const juce::File& setFile) const
{
    std::vector<juce::File> slots;
    if (setFile.getFullPathName().isEmpty() || ! setFile.exists() || setFile.isDirectory())
        return slots;

    const auto root = parseSetFile(setFile);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase(setTag))
        return slots;

    struct Entry
    {
        int index = 0;
        juce::File file;
    };
    // Its size also numbers slots without an index, counting accepted entries and not the highest
    // index: after a single entry with index 10, the next unnumbered slot gets 1, not 11.
    std::vector<Entry> entries;
    for (const auto* slot : root->getChildIterator())
    {
        if (! slot->getTagName().equalsIgnoreCase(slotTag))
            continue;

        // Attribute names match exactly; a slot without an index takes the next number.
        const int index = juce::jlimit(0, numSetSlots - 1, slot->hasAttribute("index") ? leadingInteger(slot->getStringAttribute("index"))
                                                                                          : (int) entries.size());
        // A slot without a path is skipped before it is added, so it does not use up a number.
        const auto path = slot->getStringAttribute("path").trim();
        if (path.isEmpty())
            continue;

        // getChildFile returns an absolute path as it is, so paths with a drive letter work too.
        // Whether the file exists is not checked here, and a missing preset still holds its slot.
        const auto file = path.startsWithChar('~') || path.startsWithChar('/') ? juce::File(path) : userPresetDirectory.getChildFile(path);
        if (file.getFullPathName().isNotEmpty())
            entries.push_back({ index, file });
    }

    // Equal numbers keep their document order, so the last one wins below.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });
    // The vector grows only to the highest index used: entries 0 and 5 give six elements, with 1
    // to 4 empty.
    for (const auto& entry : entries)
    {
        if (slots.size() <= (size_t) entry.index)
            slots.resize((size_t) entry.index + 1);
        slots[(size_t) entry.index] = entry.file;
    }
    return slots;
}

void PresetLibrary::saveActivePresetSetForProgramChanges(const std::vector<juce::File>& slots) const
{
    const auto folder = userPresetDirectoryForProgramChanges();
    if (folder.getFullPathName().isEmpty() || folder.createDirectory().failed())
        return;

    juce::XmlElement root(setTag);
    root.setAttribute("version", 1);
    // Files beyond the first 128 are not written.
    for (size_t i = 0; i < std::min(slots.size(), (size_t) numSetSlots); ++i)
    {
        const auto& file = slots[i];
        // Gaps need no element, since each slot carries its own index.
        if (file.getFullPathName().isEmpty())
            continue;
        auto* slot = root.createNewChildElement(slotTag);
        slot->setAttribute("index", (int) i);
        // A preset directly in the user folder is stored by name alone, so the set still finds it
        // after the folder moves.
        slot->setAttribute("path", presetfiles::isDirectlyInside(file, folder) ? file.getFileName() : file.getFullPathName());
    }

    // A failed write leaves the old file in place, so the cache still matches it and is kept.
    if (writeDocumentReplacing(root, activePresetSetFileForProgramChanges()))
        invalidateProgramChangePresetCache();
}
