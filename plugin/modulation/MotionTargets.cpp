#include "plugin/modulation/MotionTargets.h"

#include "plugin/core/ParameterIds.h"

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

// The mapping searched entry by entry, in its order: the first match decides.
MotionTarget jorv::qnt::motionTargetForParameterId(juce::StringRef parameterId)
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
