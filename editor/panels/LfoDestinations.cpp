/*
 * Links two combo boxes to the LFO's Page and Dest parameters, with item ids one above the stored
 * values because JUCE reserves id 0 for no selection. A user's page choice saves the outgoing
 * Dest, writes the new page, then restores or picks a Dest for it. A change arriving from the
 * parameters only updates the boxes and writes nothing back. Two flags mark selections made by
 * code; each is put back to its previous value, so nested updates do not clear it early.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/style/ComponentProperties.h"

// Where an LFO goes: its Page (DESTINATION) and Dest (PARAMETER), kept in step
// with the parameters both ways, one remembered Dest per page, and never the
// LFO itself.
namespace
{
using LfoPanelType = JorvQNTEditorTypes::LfoPanel;

// Pages 2 to 7 are the LFOs, LFO 1 being page 2.
constexpr int lfoPageOff = 0, lfoPageChorus = 1, lfoPageXy = 8, lfoPageEnv = 9;

bool lfoPageIsLfo(int page) noexcept
{
    return page >= 2 && page <= 7;
}

// How many Dest values the page lists (ids 1..limit).
int lfoDestinationLimit(int page) noexcept
{
    switch (page)
    {
        case lfoPageChorus: return 28;
        case lfoPageXy: return 6;
        case lfoPageEnv: return 8;
        default: return 11;
    }
}

// LFO pages accept only 5 to 10, the other pages 0 up to their limit, and page 0 only 0. Dest 3 is
// therefore valid on page 1 but not on page 2.
bool lfoDestinationValidOn(int page, int dest) noexcept
{
    if (dest < 0)
        return false;
    if (page == lfoPageOff)
        return dest == 0;
    if (lfoPageIsLfo(page))
        return dest >= 5 && dest <= 10;
    return page >= 0 && page <= 9 && dest < lfoDestinationLimit(page);
}

int lfoRoundedOrZero(float value) noexcept
{
    return std::isfinite(value) ? juce::roundToInt(value) : 0;
}
} // namespace

// Takes the page from the box but Dest from the parameter, so the box must already show the wanted
// page.
void JorvQNTEditorTypes::LfoPanel::updateDestinationItems()
{
    using jorv::qnt::ui::addItemsWithIds;
    const int dest = lfoRoundedOrZero(plainValue(parameterIds[destSlot], 0.0f));
    const int selected = destinationBox.getSelectedId();
    const int page = selected > 0 ? selected - 1 : 0;

    parameterBox.getProperties().set(jorv::qnt::ui::chorusDestinationPopupProperty, false);
    parameterBox.clear(juce::dontSendNotification);
    if (page == lfoPageOff)
    {
        parameterBox.addItem("NO TARGET", 1);
        parameterBox.setEnabled(false);
        const auto previous = std::exchange(updatingDestinationCombo, true);
        parameterBox.setSelectedId(1, juce::dontSendNotification);
        updatingDestinationCombo = previous;
        return;
    }

    parameterBox.setEnabled(true);
    if (page == lfoPageChorus)
        jorv::qnt::ui::addChorusDestinationItems(parameterBox, true, 0);
    else if (page == lfoPageXy)
        addItemsWithIds(parameterBox, { { 1, "X" }, { 2, "Y" }, { 3, "DEPTH" }, { 4, "PERLIN RATE" }, { 5, "PERLIN DEPTH" },
                                        { 6, "PERLIN NOISE" } });
    else if (page == lfoPageEnv)
        addItemsWithIds(parameterBox, { { 5, "THRESHOLD" }, { 6, "ATTACK" }, { 7, "HOLD" }, { 8, "RELEASE" }, { 1, "DEPTH P1" },
                                        { 2, "DEPTH P2" }, { 3, "DEPTH P3" }, { 4, "DEPTH P4" } });
    else
        addItemsWithIds(parameterBox, { { 6, "SPEED" }, { 7, "INTERLACE" }, { 8, "OFFSET" }, { 9, "SLEW" }, { 10, "DEPTH -/+" },
                                        { 11, "PHASE" } });

    // On an LFO page a Dest of 0 to 4 is below the limit but not listed, so it is shown as SPEED
    // (5) while the parameter keeps its value. Dest 20 on the XY page, whose limit is 6, takes the
    // last branch.
    const int limit = lfoDestinationLimit(page);
    if (dest >= 0 && dest < limit && parameterBox.indexOfItemId(dest + 1) >= 0)
        setDestinationFromParameter((float) dest);
    else if (dest >= 0 && dest < limit && lfoPageIsLfo(page))
        setDestinationFromParameter(5.0f);
    else if (dest < 0)
        setDestinationFromParameter(0.0f);
    else
    {
        // A Dest the page does not offer is shown as it is, not changed.
        parameterBox.addItem("LOCKED", dest + 1);
        const auto previous = std::exchange(updatingDestinationCombo, true);
        parameterBox.setSelectedId(dest + 1, juce::dontSendNotification);
        updatingDestinationCombo = previous;
    }
}

// Only selects an item and never writes the parameter. A value the list lacks falls back to its
// first Dest: id 6 on LFO pages, id 1 elsewhere.
void JorvQNTEditorTypes::LfoPanel::setDestinationFromParameter(float plainDest)
{
    const int pageId = destinationBox.getSelectedId();
    int target = 1;
    if (pageId > 1)
    {
        const int limit = lfoDestinationLimit(pageId - 1);
        target = lfoRoundedOrZero(plainDest) + 1;
        if (target - 1 < 0 || target - 1 >= limit)
            target = 1;
        if (parameterBox.indexOfItemId(target) < 0)
            target = lfoPageIsLfo(pageId - 1) ? 6 : 1;
    }
    const auto previous = std::exchange(updatingDestinationCombo, true);
    parameterBox.setSelectedId(target, juce::dontSendNotification);
    updatingDestinationCombo = previous;
}

void JorvQNTEditorTypes::LfoPanel::showPageFromParameter(float plainPage)
{
    const int p = juce::jlimit(0, 9, lfoRoundedOrZero(plainPage));
    // An LFO routed to itself is shown as going nowhere; the parameter stays.
    const int id = p == lfoNumber + 1 ? 1 : p + 1;
    // Raised so that onPageChosen, if it runs meanwhile, rebuilds the list without writing.
    const auto previous = std::exchange(refreshingFromParameters, true);
    destinationBox.setSelectedId(id, juce::dontSendNotification);
    updateDestinationItems();
    refreshingFromParameters = previous;
}

void JorvQNTEditorTypes::LfoPanel::onPageChosen()
{
    const int selected = destinationBox.getSelectedId();
    if (refreshingFromParameters || selected <= 0)
    {
        updateDestinationItems();
        return;
    }

    // Read before the new page is written, while both parameters still describe the page being
    // left.
    const int outgoingPage = lfoRoundedOrZero(plainValue(parameterIds[pageSlot], 0.0f));
    const int outgoingDest = lfoRoundedOrZero(plainValue(parameterIds[destSlot], 0.0f));
    if (outgoingPage >= 0 && outgoingPage <= 9 && lfoDestinationValidOn(outgoingPage, outgoingDest))
        pageDestinationMemory[(size_t) outgoingPage] = outgoingDest;

    setParameterValue(parameterIds[pageSlot], (float) (selected - 1));
    updateDestinationItems();

    const int page = selected - 1;
    const int dest = lfoRoundedOrZero(plainValue(parameterIds[destSlot], 0.0f));
    const int remembered = pageDestinationMemory[(size_t) page];
    // The page's remembered Dest comes first, then the current one if it is valid here, then the
    // page's first. Going from XY with Dest 2 to an LFO page with nothing valid remembered writes
    // 5.
    if (lfoDestinationValidOn(page, remembered))
    {
        setParameterValue(parameterIds[destSlot], (float) remembered);
        setDestinationFromParameter((float) remembered);
    }
    else if (lfoDestinationValidOn(page, dest))
    {
        pageDestinationMemory[(size_t) page] = dest;
        setDestinationFromParameter((float) dest);
    }
    else
    {
        const float first = lfoPageIsLfo(page) ? 5.0f : 0.0f;
        setParameterValue(parameterIds[destSlot], first);
        setDestinationFromParameter(first);
    }
    // The first rebuild still saw the old Dest and may have added a LOCKED item; this one lists
    // the page with its final Dest.
    updateDestinationItems();
}

void JorvQNTEditorTypes::LfoPanel::onDestinationChosen()
{
    const int selected = parameterBox.getSelectedId();
    if (updatingDestinationCombo || selected <= 0)
        return;
    const int value = selected - 1;
    const int pageId = destinationBox.getSelectedId();
    const int page = pageId > 0 ? pageId - 1 : 0;
    // Choosing a LOCKED item writes its value but does not store it in the page's memory, so the
    // memory holds no invalid choice from here.
    if (lfoDestinationValidOn(page, value))
        pageDestinationMemory[(size_t) page] = value;
    setParameterValue(parameterIds[destSlot], (float) value);
}
