#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <initializer_list>
#include <utility>

// The destination combos of the modulation pages (LFO, envelope, key
// tracking): the chorus destinations in the order their menus list them, and
// how a combo is filled. Message thread only.
namespace jorv::qnt::ui
{
// The menu order of the 28 chorus destinations (destination indexes).
extern const std::array<int, 28> visibleChorusDestinationOrder;

// Fills a destination combo with the chorus destinations in menu order (item
// id = destination index + 1, captions from chorusDestinationNameForIndex)
// and marks it as a chorus-destination popup with the given offset.
void addChorusDestinationItems(juce::ComboBox& combo, bool marksPopup, int popupOffset);

// Adds each pair whose id is not 0 and whose upper-cased text is not empty.
void addItemsWithIds(juce::ComboBox& combo, std::initializer_list<std::pair<int, const char*>> items);
} // namespace jorv::qnt::ui
