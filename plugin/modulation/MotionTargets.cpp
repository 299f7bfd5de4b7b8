#include "plugin/modulation/MotionTargets.h"

#include "plugin/core/ParameterIds.h"

#include <cstdint>
#include <cstring>

using namespace jorv::qnt;

namespace
{
// Exact, case-sensitive comparison.
bool sameId(juce::StringRef parameterId, const char* candidate)
{
    return candidate != nullptr && parameterId == juce::StringRef(candidate);
}

template <size_t size>
int indexIn(const std::array<const char*, size>& ids, juce::StringRef parameterId)
{
    for (size_t i = 0; i < size; ++i)
        if (sameId(parameterId, ids[i]))
            return (int) i;
    return -1;
}
} // namespace

namespace
{
using Target = MotionTarget;

// The mapping searched entry by entry, in its order: the first match decides.
Target searchedTarget(juce::StringRef parameterId)
{
    if (const int index = indexIn(coreParameterIds, parameterId); index >= 0)
        return { 1, index, -1 };

    for (int lfo = 0; lfo < numLfos; ++lfo)
        for (int column = lfoSpeed; column <= lfoPhase; ++column)
            if (sameId(parameterId, lfoParameterIds[(size_t) lfo][(size_t) column]))
                return { 2, lfo, column };

    if (const int index = indexIn(motionMorphParameterIds, parameterId); index >= 0)
        return { 3, index, -1 };
    if (const int index = indexIn(motionEnvParameterIds, parameterId); index >= 0)
        return { 4, index, -1 };
    if (const int index = indexIn(motionCustomTapIds, parameterId); index >= 0)
        return { 5, index, -1 };
    if (const int index = indexIn(mainSideLeftParameterIds, parameterId); index >= 0)
        return { 6, index, 0 };
    if (const int index = indexIn(mainSideRightParameterIds, parameterId); index >= 0)
        return { 6, index, 1 };

    return {};
}

// The same mapping as a table of every motion-capable ID, built at compile
// time and looked up by a hash of the ID's bytes: a parameter change costs
// one hash and about one string comparison instead of up to 78 (measured with
// every host parameter moving in every block, see the commit message). IDs
// with bytes outside ASCII take the search above.
struct TargetId
{
    const char* id = nullptr;
    Target target;
};
constexpr size_t numTargetIds = 12 + 6 * 6 + 6 + 8 + 6 + 10;

constexpr std::array<TargetId, numTargetIds> targetIds()
{
    std::array<TargetId, numTargetIds> ids {};
    size_t n = 0;
    for (size_t i = 0; i < coreParameterIds.size(); ++i)
        ids[n++] = { coreParameterIds[i], { 1, (int) i, -1 } };
    for (size_t lfo = 0; lfo < lfoParameterIds.size(); ++lfo)
        for (int column = lfoSpeed; column <= lfoPhase; ++column)
            ids[n++] = { lfoParameterIds[lfo][(size_t) column], { 2, (int) lfo, column } };
    for (size_t i = 0; i < motionMorphParameterIds.size(); ++i)
        ids[n++] = { motionMorphParameterIds[i], { 3, (int) i, -1 } };
    for (size_t i = 0; i < motionEnvParameterIds.size(); ++i)
        ids[n++] = { motionEnvParameterIds[i], { 4, (int) i, -1 } };
    for (size_t i = 0; i < motionCustomTapIds.size(); ++i)
        ids[n++] = { motionCustomTapIds[i], { 5, (int) i, -1 } };
    for (size_t i = 0; i < mainSideLeftParameterIds.size(); ++i)
        ids[n++] = { mainSideLeftParameterIds[i], { 6, (int) i, 0 } };
    for (size_t i = 0; i < mainSideRightParameterIds.size(); ++i)
        ids[n++] = { mainSideRightParameterIds[i], { 6, (int) i, 1 } };
    return ids;
}
constexpr auto allTargetIds = targetIds();

constexpr std::uint32_t hashOf(const char* text)
{
    std::uint32_t hash = 2166136261u;
    for (; *text != 0; ++text)
        hash = (hash ^ (std::uint8_t) *text) * 16777619u;
    return hash;
}

constexpr bool sameText(const char* a, const char* b)
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

constexpr size_t tableSize = 256; // a power of two, over three times the IDs
constexpr std::uint8_t noEntry = 0xff;

// Open addressing with linear probing; an ID listed twice keeps its first place.
constexpr std::array<std::uint8_t, tableSize> idTable()
{
    std::array<std::uint8_t, tableSize> table {};
    for (auto& slot : table)
        slot = noEntry;
    for (size_t i = 0; i < numTargetIds; ++i)
    {
        size_t slot = hashOf(allTargetIds[i].id) & (tableSize - 1);
        bool listed = false;
        while (table[slot] != noEntry && ! listed)
        {
            listed = sameText(allTargetIds[table[slot]].id, allTargetIds[i].id);
            slot = (slot + 1) & (tableSize - 1);
        }
        if (! listed)
            table[slot] = (std::uint8_t) i;
    }
    return table;
}
constexpr auto targetIdTable = idTable();
} // namespace

MotionTarget jorv::qnt::motionTargetForParameterId(juce::StringRef parameterId)
{
    const char* const text = parameterId.text.getAddress();
    std::uint32_t hash = 2166136261u;
    unsigned bytesSeen = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        hash = (hash ^ (std::uint8_t) *c) * 16777619u;
        bytesSeen |= (std::uint8_t) *c;
    }
    if ((bytesSeen & 0x80u) != 0)
        return searchedTarget(parameterId);

    for (size_t slot = hash & (tableSize - 1); targetIdTable[slot] != noEntry; slot = (slot + 1) & (tableSize - 1))
        if (std::strcmp(allTargetIds[targetIdTable[slot]].id, text) == 0)
            return allTargetIds[targetIdTable[slot]].target;
    return {};
}

bool jorv::qnt::isMotionTargetValid(const MotionTarget& target) noexcept
{
    // Indexes compare as unsigned numbers, so a negative index is never valid.
    const auto primary = (unsigned int) target.primary;
    const auto secondary = (unsigned int) target.secondary;
    switch (target.kind)
    {
        case 1: return primary < 12u;
        case 2: return primary < 6u && secondary >= 5u && secondary <= 10u;
        case 3: return primary < 6u;
        case 4: return primary < 8u;
        case 5: return primary < 6u;
        case 6: return primary < 5u && secondary < 2u;
        default: return false;
    }
}

bool jorv::qnt::isMotionTargetSupported(const juce::String& parameterId)
{
    return isMotionTargetValid(motionTargetForParameterId(parameterId));
}

const char* jorv::qnt::motionTargetParameterId(const MotionTarget& target) noexcept
{
    if (! isMotionTargetValid(target))
        return nullptr;
    const auto primary = (size_t) target.primary;
    switch (target.kind)
    {
        case 1: return coreParameterIds[primary];
        case 2: return lfoParameterIds[primary][(size_t) target.secondary];
        case 3: return motionMorphParameterIds[primary];
        case 4: return motionEnvParameterIds[primary];
        case 6: return target.secondary <= 0 ? mainSideLeftParameterIds[primary] : mainSideRightParameterIds[primary];
        default: return nullptr;
    }
}
