/*
 * Moves the values of one LFO between its parameters and a clipboard held in the editor. Copy
 * reads the parameters into the clipboard, while cut, paste and reset all end in
 * applyLfoClipboardValuesToSelectedLfo, which corrects the route and writes the values. The
 * selected index is limited to 0..5 before it picks a parameter table, and the readout shows it
 * counted from 1. Paste needs an earlier copy or cut; reset leaves the clipboard as it was.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/panels/LfoBlankValues.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/state/EditorHistory.h"

#include <cmath>

// The keyboard's LFO clipboard: the thirteen values of one LFO, held by the
// editor for as long as it lives. Copy takes the selected LFO; cut and reset
// blank it; paste writes the held values onto it, never routing an LFO into
// itself. Every write is one history step.
namespace
{
// Whether a destination exists on a page: OFF 0, CHORUS 0..27, another LFO
// 5..10, XY 0..5, ENV 0..7.
int validDestinationOnPage(int page, float destination)
{
    // NaN and infinity become -1, which lies in no page's range, so they take the page's fallback.
    // Limiting before rounding keeps the conversion to int in range.
    const int d = std::isfinite(destination) ? juce::roundToInt(juce::jlimit(-1.0f, 100.0f, destination)) : -1;
    const auto within = [d](int lo, int hi, int otherwise) { return d >= lo && d <= hi ? d : otherwise; };
    switch (page)
    {
        case 0: return 0;
        case 1: return within(0, 27, 0);
        case 8: return within(0, 5, 0);
        case 9: return within(0, 7, 0);
        // Page 1 with 30 gives 0, while an LFO page with 2 gives 5, the first destination there.
        default: return within(5, 10, 5);
    }
}
} // namespace

void JorvQNTAudioProcessorEditor::copySelectedLfoToClipboard()
{
    const int a = juce::jlimit(0, 5, selectedLfoIndex);
    const auto blank = jorv::qnt::ui::blankLfoValues(jorv::qnt::lfoDefaultSpeedValues[(size_t) a]);
    const auto& ids = jorv::qnt::lfoClipboardParameterIds[(size_t) a];
    auto& state = connection.getValueTreeState();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const auto* raw = state.getRawParameterValue(ids[i]);
        // A parameter that can't be found is copied as its blank value, so the clipboard is filled
        // completely.
        lfoClipboardValues[i] = raw != nullptr ? raw->load() : blank[i];
    }
    lfoClipboardSourceIndex = a;
    lfoClipboardHasValues = true;
    showReadoutMessage("COPIED LFO " + juce::String(a + 1), false);
}

void JorvQNTAudioProcessorEditor::cutSelectedLfoToClipboard()
{
    const int a = juce::jlimit(0, 5, selectedLfoIndex);
    // Copying comes first because the blanking below overwrites the parameters it reads.
    copySelectedLfoToClipboard();
    applyLfoClipboardValuesToSelectedLfo(jorv::qnt::ui::blankLfoValues(jorv::qnt::lfoDefaultSpeedValues[(size_t) a]),
                                         "Cut LFO " + juce::String(a + 1), "CUT LFO " + juce::String(a + 1) + " TO CLIPBOARD");
}

void JorvQNTAudioProcessorEditor::pasteLfoClipboardToSelectedLfo()
{
    if (! lfoClipboardHasValues)
    {
        showReadoutMessage("COPY AN LFO FIRST", false);
        return;
    }
    const auto s = juce::String(juce::jlimit(0, 5, lfoClipboardSourceIndex) + 1);
    const auto d = juce::String(juce::jlimit(0, 5, selectedLfoIndex) + 1);
    applyLfoClipboardValuesToSelectedLfo(lfoClipboardValues, "Paste LFO " + s + " to LFO " + d, "PASTED LFO " + s + " > LFO " + d);
}

void JorvQNTAudioProcessorEditor::resetSelectedLfoFromKeyboard()
{
    const int a = juce::jlimit(0, 5, selectedLfoIndex);
    applyLfoClipboardValuesToSelectedLfo(jorv::qnt::ui::blankLfoValues(jorv::qnt::lfoDefaultSpeedValues[(size_t) a]),
                                         "Reset LFO " + juce::String(a + 1), "RESET LFO " + juce::String(a + 1) + " TO BLANK");
}

// The values arrive as a copy, so route corrections made here for one LFO stay out of the
// clipboard, and a later paste onto another LFO starts from the held route.
void JorvQNTAudioProcessorEditor::applyLfoClipboardValuesToSelectedLfo(std::array<float, 13> values, const juce::String& historyName,
                                                                        const juce::String& readout)
{
    using jorv::qnt::lfoDest;
    using jorv::qnt::lfoPage;
    const int m = juce::jlimit(0, 5, selectedLfoIndex);
    const int page = std::isfinite(values[lfoPage]) ? juce::roundToInt(juce::jlimit(-1.0f, 100.0f, values[lfoPage])) : 0;
    juce::String suffix;
    // Page m + 2 stands for LFO m itself. For LFO 3, m is 2, so a held page 4 would be a self
    // route and both page and destination go to 0.
    if (std::min(page, 9) == m + 2)
    {
        values[lfoPage] = values[lfoDest] = 0.0f;
        suffix = " / SELF ROUTE CLEARED";
    }
    else
    {
        const int clamped = juce::jlimit(0, 9, page);
        values[lfoPage] = (float) clamped;
        const int valid = validDestinationOnPage(clamped, values[lfoDest]);
        // The destination is replaced when it rounds to something else than the valid one, so 7.2
        // on an LFO page is kept as it is.
        if (! std::isfinite(values[lfoDest]) || juce::roundToInt(values[lfoDest]) != valid)
            values[lfoDest] = (float) valid;
    }

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    const auto& ids = jorv::qnt::lfoClipboardParameterIds[(size_t) m];
    for (size_t i = 0; i < ids.size(); ++i)
        setParameterValue(ids[i], values[i]);
    history.commitEditorHistoryAction(historyName);

    connection.clearPublishedDisplays();
    // The panel slot can be empty, so it is tested before the refresh.
    if (auto& panel = lfoPanels[(size_t) m])
        panel->refreshFromProcessorState(connection.getCurrentBpm());
    showReadoutMessage(readout + suffix, false);
    repaint();
}
