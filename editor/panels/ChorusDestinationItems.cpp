/*
 * Fills combo boxes either from the chorus destinations in a fixed menu order or from a list of id
 * and text pairs.
 */
#include "editor/panels/ChorusDestinationItems.h"

#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"

namespace jorv::qnt::ui
{
const std::array<int, 28> visibleChorusDestinationOrder { 9,  8,  10, 0,  18, 19, 1,  20, 21, 12, 14, 15, 13, 16,
                                                          17, 2,  22, 23, 7,  6,  4,  24, 25, 5,  26, 27, 3,  11 };

void addItemsWithIds(juce::ComboBox& combo, std::initializer_list<std::pair<int, const char*>> items)
{
    for (const auto& [id, text] : items)
    {
        const auto upper = juce::String(text).toUpperCase();
        // A ComboBox keeps id 0 for "nothing selected", so such a pair can't become an item.
        if (id != 0 && upper.isNotEmpty())
            combo.addItem(upper, id);
    }
}

void addChorusDestinationItems(juce::ComboBox& combo, bool marksPopup, int popupOffset)
{
    combo.getProperties().set(chorusDestinationPopupProperty, marksPopup);
    combo.getProperties().set(chorusDestinationPopupOffsetProperty, popupOffset);
    for (const int index : visibleChorusDestinationOrder)
    {
        const auto caption = chorusDestinationNameForIndex(index);
        // The id comes from the destination index, not the menu position: the first entry, index
        // 9, gets id 10. A skipped caption therefore shifts no other id.
        if (caption.isNotEmpty())
            combo.addItem(caption, index + 1);
    }
}
} // namespace jorv::qnt::ui
