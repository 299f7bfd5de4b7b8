#include "plugin/modulation/MotionTargets.h"

#include "plugin/core/ParameterIds.h"

#include <algorithm>
#include <cstring>

using namespace jorv::qnt;

namespace
{
struct NamedTarget
{
    const char* id;
    MotionTarget target;
};

struct TargetTable
{
    std::array<NamedTarget, coreParameterIds.size() + numLfos * (lfoPhase - lfoSpeed + 1) + motionMorphParameterIds.size()
                                + motionEnvParameterIds.size() + motionCustomTapIds.size() + 2 * mainSideLeftParameterIds.size()>
        entries {};
    size_t size = 0;
};

// Every ID a motion lane can move, with its target, in the mapping's order,
// then sorted by ID (stably: were an ID listed twice, its first entry would
// decide). Built once and without the heap, so any thread may look up.
TargetTable makeTargetTable()
{
    TargetTable table;
    const auto add = [&table](const char* id, MotionTarget target) {
        if (id != nullptr)
            table.entries[table.size++] = { id, target };
    };
    const auto addAll = [&add](const auto& ids, int kind, int secondary) {
        for (size_t i = 0; i < ids.size(); ++i)
            add(ids[i], { kind, (int) i, secondary });
    };
    addAll(coreParameterIds, 1, -1);
    for (int lfo = 0; lfo < numLfos; ++lfo)
        for (int column = lfoSpeed; column <= lfoPhase; ++column)
            add(lfoParameterIds[(size_t) lfo][(size_t) column], { 2, lfo, column });
    addAll(motionMorphParameterIds, 3, -1);
    addAll(motionEnvParameterIds, 4, -1);
    addAll(motionCustomTapIds, 5, -1);
    addAll(mainSideLeftParameterIds, 6, 0);
    addAll(mainSideRightParameterIds, 6, 1);

    for (size_t i = 1; i < table.size; ++i)
        for (size_t j = i; j > 0 && std::strcmp(table.entries[j].id, table.entries[j - 1].id) < 0; --j)
            std::swap(table.entries[j], table.entries[j - 1]);
    return table;
}
} // namespace

// Every parameter change asks (an editor's drag sends many): a binary search
// of the sorted IDs instead of comparing with each in turn (-7 % time on the
// in-process "sides-automated" benchmark run).
MotionTarget jorv::qnt::motionTargetForParameterId(juce::StringRef parameterId)
{
    static const TargetTable table = makeTargetTable();
    const char* id = parameterId.text.getAddress();
    const auto end = table.entries.begin() + (std::ptrdiff_t) table.size;
    const auto found = std::lower_bound(table.entries.begin(), end, id,
                                        [](const NamedTarget& entry, const char* key) { return std::strcmp(entry.id, key) < 0; });
    return found != end && std::strcmp(found->id, id) == 0 ? found->target : MotionTarget {};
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
