// Surfaces, pages and LFO selection: clamping, saving, what each choice shows,
// and the mode captions' caret.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/SyntheticMouse.h"

using namespace jorv::qnt::test;

// Page and LFO setters accept any integer and move it to the nearest end: page 7 becomes the
// random page, page -2 the taps page and LFO 11 becomes 5, the last of the six.
TEST_F(EditorTest, PagesOutsideTheRangeAreClamped)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    // The second argument asks for the choice to be saved. The page is stored under its name after
    // clamping, so the out-of-range 7 never reaches the preferences.
    e.setActiveMode(7, true);
    EXPECT_EQ(e.activeMode, Editor::randomMode);
    EXPECT_TRUE(e.randomPanel->isVisible());
    EXPECT_TRUE(preferencesText().contains("\"activeMode\": \"random\","));

    e.setActiveMode(-2, true);
    EXPECT_EQ(e.activeMode, Editor::tapsMode);
    EXPECT_TRUE(e.tapPanel->isVisible());
    EXPECT_FALSE(e.randomPanel->isVisible());

    e.setSelectedLfoIndex(11, false);
    EXPECT_EQ(e.selectedLfoIndex, 5);
}

TEST_F(EditorTest, TheMainSurfaceIsThePlaySurfaceAndIsSavedAsPlay)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    // Passing false must leave the disk untouched. The missing file also proves that the text
    // checked below comes from the next call.
    EXPECT_FALSE(preferencesFile().exists());
    e.setUiMode(Editor::mainUiMode, true);
    // The main surface is replaced by play before it is stored, so the field, the saved name and
    // the button states must all say play.
    EXPECT_EQ(e.uiMode, Editor::playUiMode);
    EXPECT_TRUE(preferencesText().contains("\"uiMode\": \"play\","));
    EXPECT_TRUE(e.creaturePanel->isVisible());
    EXPECT_TRUE(e.playModeButton.getToggleState());
    EXPECT_FALSE(e.deepModeButton.getToggleState());
    EXPECT_FALSE(e.mainModeButton.isVisible());
}

// These three calls ask for saving but name the choices a fresh editor already has. If any of them
// wrote without comparing first, the preferences file would exist.
TEST_F(EditorTest, OnlyAChangedChoiceIsSaved)
{
    auto& e = openEditor();
    e.setUiMode(Editor::playUiMode, true); // already play
    e.setActiveMode(Editor::tapsMode, true);
    e.setSelectedLfoIndex(0, true);
    EXPECT_FALSE(preferencesFile().exists());
}

TEST_F(EditorTest, OnTheLfoPageOnlyTheSelectedLfoShows)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::lfoMode, false);
    e.setSelectedLfoIndex(3, false);
    // The index i serves two sets of buttons. For panels and selectors it is an LFO number and
    // must match the selected 3; for the page tabs it is a page number and must match lfoMode.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(e.lfoPanels[(size_t) i]->isVisible(), i == 3) << i;
        EXPECT_TRUE(e.lfoSelectButtons[(size_t) i].isVisible()) << i;
        EXPECT_EQ(e.lfoSelectButtons[(size_t) i].getToggleState(), i == 3) << i;
        EXPECT_EQ(e.pageTabButtons[(size_t) i].getToggleState(), i == Editor::lfoMode) << i;
    }
    for (auto* page : std::initializer_list<juce::Component*> { e.envPanel.get(), e.morphPanel.get(), e.kTrackPanel.get(),
                                                                e.randomPanel.get(), e.tapPanel.get(), e.creaturePanel.get() })
        EXPECT_FALSE(page->isVisible()) << page->getName();
    // The tap overview belongs to the deep surface as a whole, so it stays visible on the LFO page
    // although the tap page itself is hidden.
    EXPECT_TRUE(e.tapOverviewPanel->isVisible());

    // On another page the selectors hide but keep following the selection.
    e.setActiveMode(Editor::envMode, false);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FALSE(e.lfoPanels[(size_t) i]->isVisible()) << i;
        EXPECT_FALSE(e.lfoSelectButtons[(size_t) i].isVisible()) << i;
        // Selector 3 keeps its toggle while hidden, so returning to the LFO page needs no new
        // selection.
        EXPECT_EQ(e.lfoSelectButtons[(size_t) i].getToggleState(), i == 3) << i;
    }
    EXPECT_TRUE(e.envPanel->isVisible());
}

TEST_F(EditorTest, ThePlaySurfaceHidesTheTabsAndPages)
{
    auto& e = openEditor();
    EXPECT_EQ(e.uiMode, Editor::playUiMode);
    EXPECT_TRUE(e.creaturePanel->isVisible());
    EXPECT_FALSE(e.tapOverviewPanel->isVisible());
    // Loop by reference, since the tabs are components and cannot be copied.
    for (auto& tab : e.pageTabButtons)
        EXPECT_FALSE(tab.isVisible());
    for (auto* control : std::initializer_list<juce::Component*> { &e.delayPad, &e.widthPad, &e.mixSlider, &e.inputMeter,
                                                                   &e.twelveTapButton })
        EXPECT_TRUE(control->isVisible()) << control->getName();
    EXPECT_FALSE(e.coreReadoutLabel.isVisible()) << "no message and no knob readout to show";
}

TEST_F(EditorTest, EnteringTheDeepSurfaceClearsTheReadoutButEnteringPlayDoesNot)
{
    auto& e = openEditor();
    // The second argument makes the message sticky. Even a sticky message must go on entering
    // deep, together with the hovered button and the sticky flag.
    e.showReadoutMessage("hello", true);
    e.setUiMode(Editor::deepUiMode, false);
    EXPECT_TRUE(e.readoutMessage.isEmpty());
    EXPECT_EQ(e.hoverReadoutButton, nullptr);
    EXPECT_FALSE(e.readoutMessageSticky);

    e.showReadoutMessage("again", true);
    e.setUiMode(Editor::playUiMode, false);
    // The message is stored in capitals, so "again" comes back as "AGAIN". The switch from deep to
    // play leaves it in place.
    EXPECT_EQ(e.readoutMessage, "AGAIN");
}

TEST_F(EditorTest, AChangeOfPageClosesTheAssignmentPopup)
{
    auto& e = openEditor();
    e.setUiMode(Editor::deepUiMode, false);
    // The popup is installed by hand, owned by the editor's pointer and added as a child, so the
    // test depends on no mouse input to open it.
    e.assignmentPopup = std::make_unique<Editor::AssignmentPopup>();
    e.addAndMakeVisible(*e.assignmentPopup);
    // Read the serial before the page change: closing must advance it by exactly one as well as
    // release the popup.
    const int serial = e.assignmentPopupSerial;
    e.setActiveMode(Editor::lfoMode, false);
    EXPECT_EQ(e.assignmentPopup, nullptr);
    EXPECT_EQ(e.assignmentPopupSerial, serial + 1);
}

TEST(EditorModeLabel, TheCaretSitsRightOfCentre)
{
    // For a label of 80 by 20 the first two corners form a level top edge from x 64.2 to 70.2. The
    // third lies midway at 67.2 and lower, at y 14, so the caret points down, well right of the
    // centre at x 40.
    const auto corners = Editor::ModeLabel::caretPoints(80.0f, 20.0f);
    EXPECT_FLOAT_EQ(corners[0].x, 64.2f);
    EXPECT_FLOAT_EQ(corners[1].x, 70.2f);
    EXPECT_FLOAT_EQ(corners[0].y, 8.4f);
    EXPECT_FLOAT_EQ(corners[1].y, 8.4f);
    EXPECT_FLOAT_EQ(corners[2].x, 67.2f);
    EXPECT_FLOAT_EQ(corners[2].y, 14.0f);
}

TEST(EditorModeLabel, OnlyALeftPressReachesItsHandler)
{
    Editor::ModeLabel label;
    label.setBounds(0, 0, 80, 20);
    int presses = 0;
    label.onMouseDown = [&](const juce::MouseEvent&) { ++presses; };
    // The right press comes first, while the count is still 0, so a handler call by the wrong
    // button cannot be hidden by the left press that follows.
    label.mouseDown(eventOn(label, { 10, 10 }, rightButton));
    EXPECT_EQ(presses, 0);
    label.mouseDown(eventOn(label, { 10, 10 }, leftButton));
    EXPECT_EQ(presses, 1);
}

TEST_F(EditorTest, ATapPickedOnOneTapViewIsPickedOnTheOther)
{
    auto& e = openEditor();
    e.setParameterValue("twelveTap", 1.0f);
    int pageCalls = 0, overviewCalls = 0;
    // The editor's own handlers are copied before being replaced. The counting wrappers call these
    // copies; calling the member instead would make a wrapper call itself without end.
    const auto pageHandler = e.tapPanel->onTapSelected;
    const auto overviewHandler = e.tapOverviewPanel->onTapSelected;
    e.tapPanel->onTapSelected = [&](int tap) { ++pageCalls; pageHandler(tap); };
    e.tapOverviewPanel->onTapSelected = [&](int tap) { ++overviewCalls; overviewHandler(tap); };

    e.tapPanel->selectTap(7, true);
    EXPECT_EQ(e.tapOverviewPanel->selectedTap, 7);
    // If the overview notified on a forwarded selection, its handler would pass the tap back to
    // the page, and the two views could keep calling one another.
    EXPECT_EQ(overviewCalls, 0); // forwarded without notifying back

    e.tapOverviewPanel->selectTap(2, true);
    EXPECT_EQ(e.tapPanel->selectedTap, 2);
    EXPECT_EQ(pageCalls, 1); // only the page's own selection of tap 7
}

TEST_F(EditorTest, LfoPagesStartFromTheirOwnDefaultSpeeds)
{
    auto& e = openEditor();
    const double speeds[] = { 16, 32, 64, 8, 24, 48 };
    // The defaults differ per LFO and are not in rising order, so a panel built with the wrong
    // index is caught here.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(e.lfoPanels[i]->defaultSpeed, speeds[i]) << i;
}

TEST_F(EditorTest, ClosingTheHelpAndMidiOverlaysHidesThem)
{
    auto& e = openEditor();
    e.handlePresetMenuResult(1);
    // The assertion stops the test if the menu result did not open the overlay. Otherwise the
    // hidden check after closing would pass for an overlay that was never shown.
    ASSERT_TRUE(e.helpPopupOverlay.isVisible());
    e.helpPopupOverlay.onClose();
    EXPECT_FALSE(e.helpPopupOverlay.isVisible());
    e.handlePresetMenuResult(7);
    ASSERT_TRUE(e.midiControlPanel->isVisible());
    e.midiControlPanel->onClose();
    EXPECT_FALSE(e.midiControlPanel->isVisible());
}
