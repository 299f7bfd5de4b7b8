/*
 * Translates parameter id strings into the small indices and bit masks that the creature's
 * controls work with. Per-side ids resolve to a side control index, which a table turns into a
 * core index. Masks use the core index as the bit number and bits 12 to 15 for spread, skew and
 * the two morph axes. Lookups without a match give -1, a mask of 0 or, for the renaming functions,
 * the id itself.
 */
#include "editor/creature/CreatureTargetIds.h"

#include "plugin/core/ParameterIds.h"

namespace jorv::qnt::ui::creature
{
namespace
{
// Core index 3 has no side control, so control 3 maps to 4. Every side control needs an entry
// here, because playTargetMaskForParameterId shifts by the result and a -1 would be an invalid
// shift.
constexpr std::array<int, 5> coreOfMainSideControl { 0, 1, 2, 4, 5 };

int indexIn(const std::array<const char*, numMainSideControls>& ids, juce::StringRef id)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (juce::String(ids[i]) == id)
            return (int) i;
    return -1;
}
} // namespace

int coreIndexForParameterId(juce::StringRef id)
{
    for (size_t i = 0; i < coreParameterIds.size(); ++i)
        if (juce::String(coreParameterIds[i]) == id)
            return (int) i;
    return -1;
}

int mainSideControlIndexForSpecialBlobTarget(juce::StringRef id)
{
    // The left and right ids of a control give the same index; mainSideScopeForSpecialBlobTarget
    // tells the sides apart.
    if (const int left = indexIn(mainSideLeftParameterIds, id); left >= 0)
        return left;
    return indexIn(mainSideRightParameterIds, id);
}

int mainSideScopeForSpecialBlobTarget(juce::StringRef id)
{
    // 1 for a left id, 2 for a right id, 0 for neither.
    if (indexIn(mainSideLeftParameterIds, id) >= 0)
        return 1;
    return indexIn(mainSideRightParameterIds, id) >= 0 ? 2 : 0;
}

int coreIndexForMainSideControl(int control) noexcept
{
    return control >= 0 && control < (int) coreOfMainSideControl.size() ? coreOfMainSideControl[(size_t) control] : -1;
}

int playTargetMaskForParameterId(juce::StringRef id)
{
    if (const int core = coreIndexForParameterId(id); core >= 0)
        return 1 << core;
    // A left or right id shares the bit of its core control: control 3 is core 4, so the mask is
    // 16.
    if (const int control = mainSideControlIndexForSpecialBlobTarget(id); control >= 0)
        return 1 << coreIndexForMainSideControl(control);
    const juce::String name(id);
    if (name == "customTapSpread" || name == "customTapSpreadLeft" || name == "customTapSpreadRight")
        return 1 << 12;
    if (name == "customTapSkew" || name == "customTapSkewLeft" || name == "customTapSkewRight")
        return 1 << 13;
    if (name == "morphX")
        return 1 << 14;
    if (name == "morphY")
        return 1 << 15;
    return 0;
}

bool isCustomTapBlobTarget(juce::StringRef id)
{
    return (playTargetMaskForParameterId(id) & ((1 << 12) | (1 << 13))) != 0;
}

juce::String linkedBlobGestureTargetId(juce::StringRef id)
{
    const juce::String name(id);
    if (name == "customTapSpreadLeft" || name == "customTapSpreadRight")
        return "customTapSpread";
    if (name == "customTapSkewLeft" || name == "customTapSkewRight")
        return "customTapSkew";
    return name;
}

juce::String motionRecordingBlobGestureTargetId(juce::StringRef id)
{
    // Side controls fold into their shared id here, which linkedBlobGestureTargetId does not do.
    if (const int control = mainSideControlIndexForSpecialBlobTarget(id); control >= 0)
        return mainSideControlParameterIds[(size_t) control];
    return linkedBlobGestureTargetId(id);
}

int mainSideControlIndexForRoutedTarget(juce::StringRef id)
{
    if (const int control = mainSideControlIndexForSpecialBlobTarget(id); control >= 0)
        return control;
    const int linked = indexIn(mainSideControlParameterIds, id);
    // Shared ids count only for controls 0 to 3, while the per-side ids above pass with any index.
    return linked >= 0 && linked < 4 ? linked : -1;
}

bool isMainSideRoutedBlobTarget(juce::StringRef id) { return mainSideControlIndexForRoutedTarget(id) >= 0; }

int coreIndexForBlobTarget(juce::StringRef id)
{
    if (const int control = mainSideControlIndexForSpecialBlobTarget(id); control >= 0)
        return coreIndexForMainSideControl(control);
    return coreIndexForParameterId(id);
}

// The lowest set bit wins, so a mask of 48 gives 4. Bits 12 and up are ignored, so spread, skew or
// morph alone gives -1.
int focusIndexForMask(int mask) noexcept
{
    for (int bit = 0; bit < 12; ++bit)
        if ((mask & (1 << bit)) != 0)
            return bit;
    return -1;
}
} // namespace jorv::qnt::ui::creature
