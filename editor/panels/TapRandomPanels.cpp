/*
 * Keeps a tap selection, or the randomiser's controls, behind panels that paint a captioned plate.
 * Selecting a tap clamps the index by the twelveTap switch, takes a fresh display snapshot through
 * the connection and then, on request, tells the listener. The panels hold the connection by
 * reference, so it must outlive them.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/TapRandomPanels.h"

#include "editor/RawParameterReads.h"
#include "plugin/taps/PatchRandomiserControl.h"

namespace jorv::qnt::ui
{
int clampTapToActiveTaps(int tap, bool twelveTaps) noexcept
{
    const int index = juce::jlimit(0, 11, tap);
    const int perSide = twelveTaps ? 6 : 3;
    // Indices 0 to 5 are one side and 6 to 11 the other, so the remainder is the place within a
    // side. With six per side this test always passes.
    if (index % 6 < perSide)
        return index;
    // With three per side, 4 becomes 2 and 10 becomes 8.
    return index < 6 ? perSide - 1 : perSide + 5;
}
} // namespace jorv::qnt::ui

//==============================================================================
JorvQNTEditorTypes::TapPanel::TapPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("TAPS");
    setVisible(false);
}

void JorvQNTEditorTypes::TapPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

juce::String JorvQNTEditorTypes::TapPanel::plateCaption() const
{
    // Taps count from 0 inside and from 1 on screen.
    return getName() + " / TAP " + juce::String(selectedTap + 1);
}

void JorvQNTEditorTypes::TapPanel::selectTap(int tap, bool notify)
{
    selectedTap = jorv::qnt::ui::clampTapToActiveTaps(tap, jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "twelveTap"));
    heldSnapshot = connection.getTapDisplaySnapshot();
    holdsSnapshot = true;
    updateControlsFromSnapshot(heldSnapshot);
    repaint();
    // The listener gets the clamped tap, after selection and snapshot are stored. Passing false
    // lets a caller copy a selection from elsewhere without being called back.
    if (notify && onTapSelected)
        onTapSelected(selectedTap);
}

void JorvQNTEditorTypes::TapPanel::updateControlsFromSnapshot(const jorv::qnt::TapDisplaySnapshot& snapshot)
{
    shownSnapshot = snapshot;
}

//==============================================================================
JorvQNTEditorTypes::TapOverviewPanel::TapOverviewPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("TAP OVERVIEW");
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setVisible(false);
}

void JorvQNTEditorTypes::TapOverviewPanel::paint(juce::Graphics& g)
{
    paintPlate(g, *this);
}

void JorvQNTEditorTypes::TapOverviewPanel::selectTap(int tap, bool notify)
{
    // Same order as in TapPanel, but with no controls to refresh.
    selectedTap = jorv::qnt::ui::clampTapToActiveTaps(tap, jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "twelveTap"));
    heldSnapshot = connection.getTapDisplaySnapshot();
    holdsSnapshot = true;
    repaint();
    if (notify && onTapSelected)
        onTapSelected(selectedTap);
}

//==============================================================================
JorvQNTEditorTypes::RandomPanel::RandomPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("RND");
    for (auto* rotary : { &amountRotary, &seedRotary, &orderRotary, &chaosRotary })
    {
        // An interval of 0.0 leaves the values continuous, without snapping to steps.
        rotary->setRange(0.0, 127.0, 0.0);
        rotary->getProperties().set("jorvRotaryDiceFace", 5);
    }
    setVisible(false);
}

void JorvQNTEditorTypes::RandomPanel::paint(juce::Graphics& g)
{
    paintPlate(g, *this);
}

void JorvQNTEditorTypes::RandomPanel::updateRandomiseReadout() { randomiseReadout = "RND"; }

void JorvQNTEditorTypes::RandomPanel::updatePrecludeButtons() { shownLocks = connection.getPatchRandomiser().randomPreclusions; }
