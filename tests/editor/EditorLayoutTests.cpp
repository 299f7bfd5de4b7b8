// Where every child of the editor sits, at the smallest and the largest window,
// in the deep and the play view: the worked positions of the layout, toggles
// sized by the text they show, and what the layout hides.
#include <gtest/gtest.h>

#include "editor/EditorGeometry.h"
#include "editor/style/Fonts.h"
#include "support/EditorFixture.h"

#include <cmath>
#include <functional>

using namespace jorv::qnt::test;

namespace
{
using R = juce::Rectangle<int>;
using Pick = std::function<juce::Component&(Editor&)>;

// One row of the table: a window size, a view, one child and the bounds it must have there. The
// name is carried only for the failure message; pick fetches the child from whichever editor the
// test has open, so the table can be built before any editor exists.
struct Placement
{
    int width, height;
    bool deep;
    const char* name;
    Pick pick;
    R expected;
};

// Expands to two initialisers, the member's name as text and a getter for it, which fill name and
// pick in that order. A row therefore keeps its field order only if the macro stands between deep
// and expected.
#define CHILD(member) #member, [](Editor& e) -> juce::Component& { return e.member; }
// The same pair for a member held through a pointer; the getter dereferences it only when a row is
// checked, so the panel has to exist by then.
#define OWNED(member) #member, [](Editor& e) -> juce::Component& { return *e.member; }

// The numbers hang together. The header ends 28 px from the right edge (984 + 88 = 1072 = 1100 -
// 28), so its right group moves by the full 220 between the two widths, while what follows the
// preset box moves only by the 88 px the box gains. The play view drops the 178 px tap overview
// and its 12 px gap, which puts OUTPUT and MIX 190 px further right. An empty expected rectangle
// means the layout must give the child no area at all in that view.
const Placement placements[] = {
    // Header: the same in both views; only the preset box and what follows it grow.
    { 1100, 720, true, CHILD(syncButton), { 778, 30, 84, 24 } },
    { 1100, 720, true, CHILD(playModeButton), { 870, 30, 52, 24 } },
    { 1100, 720, true, CHILD(deepModeButton), { 926, 30, 52, 24 } },
    { 1100, 720, true, CHILD(bypassButton), { 984, 30, 88, 24 } },
    { 1320, 920, true, CHILD(syncButton), { 998, 30, 84, 24 } },
    { 1320, 920, true, CHILD(playModeButton), { 1090, 30, 52, 24 } },
    { 1320, 920, true, CHILD(deepModeButton), { 1146, 30, 52, 24 } },
    { 1320, 920, true, CHILD(bypassButton), { 1204, 30, 88, 24 } },
    { 1100, 720, true, CHILD(menuButton), { 220, 28, 40, 28 } },
    { 1100, 720, true, CHILD(titleLabel), { 28, 22, 126, 40 } },
    { 1100, 720, true, CHILD(versionLabel), { 154, 39, 58, 18 } },
    { 1320, 920, false, CHILD(menuButton), { 220, 28, 40, 28 } },
    { 1320, 920, false, CHILD(titleLabel), { 28, 22, 126, 40 } },
    { 1320, 920, false, CHILD(versionLabel), { 154, 39, 58, 18 } },
    { 1100, 720, true, CHILD(undoButton), { 268, 28, 40, 28 } },
    { 1100, 720, true, CHILD(redoButton), { 312, 28, 40, 28 } },
    { 1100, 720, true, CHILD(previousPresetButton), { 360, 28, 26, 28 } },
    { 1100, 720, true, CHILD(nextPresetButton), { 390, 28, 26, 28 } },
    { 1100, 720, true, CHILD(presetBoxButton), { 422, 28, 172, 28 } },
    { 1100, 720, true, CHILD(initButton), { 600, 28, 36, 28 } },
    { 1100, 720, true, CHILD(saveButton), { 640, 28, 40, 28 } },
    { 1100, 720, true, CHILD(randomiseButton), { 684, 28, 36, 28 } },
    { 1100, 720, true, CHILD(motionRecordButton), { 726, 30, 48, 24 } },
    { 1320, 920, true, CHILD(presetBoxButton), { 422, 28, 260, 28 } },
    { 1320, 920, true, CHILD(initButton), { 688, 28, 36, 28 } },
    { 1320, 920, true, CHILD(motionRecordButton), { 814, 30, 48, 24 } },
    { 1100, 720, false, CHILD(presetBoxButton), { 422, 28, 172, 28 } },

    // Columns: INPUT left, OUTPUT and MIX right.
    { 1100, 720, true, CHILD(inputCaption), { 47, 88, 92, 22 } },
    { 1100, 720, true, CHILD(inputMeter), { 46, 113, 94, 226 } },
    { 1100, 720, true, CHILD(outputCaption), { 771, 88, 92, 22 } },
    { 1100, 720, true, CHILD(outputMeter), { 770, 113, 94, 186 } },
    { 1100, 720, true, CHILD(mixCaption), { 771, 306, 92, 14 } },
    { 1100, 720, true, CHILD(mixSlider), { 772, 321, 90, 18 } },
    { 1320, 920, true, CHILD(inputMeter), { 46, 113, 94, 226 } },
    { 1320, 920, true, CHILD(outputMeter), { 990, 113, 94, 186 } },
    { 1100, 720, false, CHILD(outputMeter), { 960, 113, 94, 186 } },
    { 1100, 720, false, CHILD(mixSlider), { 962, 321, 90, 18 } },
    { 1320, 920, false, CHILD(outputMeter), { 1180, 113, 94, 186 } },

    // Centre grid.
    { 1100, 720, true, CHILD(inputFilterCaption), { 167, 85, 100, 22 } },
    { 1100, 720, true, CHILD(inputFilterPlane), { 168, 110, 98, 100 } },
    { 1100, 720, true, CHILD(delayCaption), { 285, 85, 100, 22 } },
    { 1100, 720, true, CHILD(delayPad), { 286, 110, 98, 100 } },
    { 1100, 720, true, CHILD(depthPad), { 404, 110, 98, 100 } },
    { 1100, 720, true, CHILD(spreadPad), { 522, 110, 98, 100 } },
    { 1100, 720, true, CHILD(skewPad), { 640, 110, 98, 100 } },
    { 1100, 720, true, CHILD(speedCaption), { 167, 217, 100, 22 } },
    { 1100, 720, true, CHILD(speedPad), { 168, 242, 98, 100 } },
    { 1100, 720, true, CHILD(lowpassValueLabel), { 286, 217, 216, 22 } },
    { 1100, 720, true, CHILD(feedbackFilterPlane), { 287, 242, 214, 100 } },
    { 1100, 720, true, CHILD(feedbackCaption), { 521, 217, 100, 22 } },
    { 1100, 720, true, CHILD(feedbackPad), { 522, 242, 98, 100 } },
    { 1100, 720, true, CHILD(widthPad), { 640, 242, 98, 100 } },
    { 1320, 920, true, CHILD(delayCaption), { 329, 85, 144, 22 } },
    { 1320, 920, true, CHILD(delayPad), { 330, 110, 142, 100 } },
    { 1320, 920, true, CHILD(feedbackFilterPlane), { 331, 242, 302, 100 } },
    { 1100, 720, false, CHILD(delayPad), { 324, 110, 136, 100 } },
    { 1100, 720, false, CHILD(feedbackFilterPlane), { 325, 242, 290, 100 } },
    { 1320, 920, false, CHILD(delayPad), { 368, 110, 180, 100 } },
    { 1320, 920, false, CHILD(widthPad), { 968, 242, 180, 100 } },

    // Below the core area.
    { 1100, 720, true, OWNED(tapOverviewPanel), { 894, 70, 178, 628 } },
    { 1320, 920, true, OWNED(tapOverviewPanel), { 1114, 70, 178, 828 } },
    { 1100, 720, false, OWNED(tapOverviewPanel), {} },
    { 1320, 920, false, OWNED(tapOverviewPanel), {} },
    { 1100, 720, false, OWNED(creaturePanel), { 28, 404, 1044, 294 } },
    { 1320, 920, false, OWNED(creaturePanel), { 28, 404, 1264, 494 } },
    { 1100, 720, true, OWNED(tapPanel), { 112, 419, 758, 264 } },
    { 1100, 720, true, OWNED(envPanel), { 112, 419, 758, 264 } },
    { 1100, 720, true, OWNED(randomPanel), { 112, 419, 758, 264 } },
    { 1320, 920, true, OWNED(morphPanel), { 112, 419, 978, 464 } },
    { 1320, 920, true, OWNED(kTrackPanel), { 112, 419, 978, 464 } },

    // Overlays, centred in the content area, and the help overlay over everything.
    { 1100, 720, true, OWNED(themeColoursPanel), { 315, 90, 470, 540 } },
    { 1100, 720, true, OWNED(midiControlPanel), { 90, 110, 920, 500 } },
    // Centred it would be (44, 38, 1012, 644); its top stops at the core area.
    { 1100, 720, true, OWNED(presetLibraryPanel), { 44, 70, 1012, 612 } },
    { 1320, 920, false, OWNED(themeColoursPanel), { 425, 190, 470, 540 } },
    { 1320, 920, false, OWNED(midiControlPanel), { 200, 210, 920, 500 } },
    { 1320, 920, false, OWNED(presetLibraryPanel), { 130, 110, 1060, 700 } },
    { 1100, 720, false, CHILD(helpPopupOverlay), { 0, 0, 1100, 720 } },
    { 1320, 920, true, CHILD(helpPopupOverlay), { 0, 0, 1320, 920 } },
};

// Brings one editor to a given size and view. The view is set first, so that the layout made for
// the new size already belongs to it.
void showSurface(Editor& e, int width, int height, bool deep)
{
    e.setUiMode(deep ? Editor::deepUiMode : Editor::playUiMode, false);
    e.setSize(width, height);
    // JUCE sends resized() from setSize only when the size really changes. The explicit call lays
    // the children out again even when just the view, a label or a visibility differs from the
    // last time.
    e.resized();
}

// Works out a toggle's expected width from the rendered text, apart from the editor's own layout.
// The text part is held within 10..34 and 24 is added, so results run from 34 to 58: a text 9 px
// wide gives 10 + 24 = 34, one of 90 px gives 34 + 24 = 58.
int measuredToggleWidth(const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(juce::Font(10.5f, juce::Font::bold), text, 0.0f, 0.0f);
    // A count of -1 takes in every glyph from index 0, and true counts white space too. Rounding
    // up makes a part of a pixel count as a whole one: 10.2 becomes 11.
    const int measured = (int) std::ceil(glyphs.getBoundingBox(0, -1, true).getWidth());
    return juce::jlimit(10, 34, measured) + 24;
}
} // namespace

// One editor goes through the whole table, jumping between sizes and views, so a row also fails if
// its layout depends on what was shown before.
TEST_F(EditorTest, EveryChildSitsWhereTheLayoutPutsItAtBothLimits)
{
    auto& e = openEditor();
    for (const auto& p : placements)
    {
        showSurface(e, p.width, p.height, p.deep);
        // A mismatch does not stop the loop; the message names the child, size and view, as the
        // line number is the same for every row.
        EXPECT_EQ(p.pick(e).getBounds(), p.expected)
            << p.name << " at " << p.width << " x " << p.height << (p.deep ? " deep" : " play");
    }
}

// The six tabs fill the lower area less 10 px at the top and bottom. At height 720 that is 414 to
// 688, or 274 px: five gaps of 5 leave 249, which six tabs cannot share evenly, so the first three
// get 42 and the rest 41. At 920 it is 474 px, six times 74 plus five gaps of 6.
TEST_F(EditorTest, TabsAndLfoSelectorsShareTheLowerAreaHeight)
{
    struct Case
    {
        int width, height;
        std::array<int, 6> tabY, tabHeight;
        // The left edge of the first selector. It moves by 110 when the window gains 220, half of
        // the extra width.
        int selectorX;
    };
    const Case cases[] = {
        { 1100, 720, { 414, 461, 508, 555, 601, 647 }, { 42, 42, 42, 41, 41, 41 }, 350 },
        { 1320, 920, { 414, 494, 574, 654, 734, 814 }, { 74, 74, 74, 74, 74, 74 }, 460 },
    };
    auto& e = openEditor();
    for (const auto& c : cases)
    {
        showSurface(e, c.width, c.height, true);
        // The page is chosen after the layout has run and no further resized() follows here, so
        // the bounds below must hold once setActiveMode returns.
        e.setActiveMode(Editor::lfoMode, false);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(e.pageTabButtons[i].getBounds(), R(34, c.tabY[i], 52, c.tabHeight[i])) << c.height << " tab " << i;
            // A step of 60 px is a selector of 54 plus a gap of 6, so the last one at width 1100
            // starts at 350 + 300 = 650.
            EXPECT_EQ(e.lfoSelectButtons[i].getBounds(), R(c.selectorX + 60 * (int) i, 431, 54, 24))
                << c.width << " selector " << i;
            // The six LFO panels lie on top of each other in the same page area as the tap panel,
            // whichever of them is selected.
            EXPECT_EQ(e.lfoPanels[i]->getBounds(), e.tapPanel->getBounds()) << i;
        }
    }
}

// Rebuilds the row from the right: the total width fixes where the first toggle starts, then each
// next one follows after a 6 px gap. A change in any text therefore moves all toggles to its left.
TEST_F(EditorTest, TogglesAreSizedByTheirTextAndRightAligned)
{
    auto& e = openEditor();
    // Listed from left to right as they stand on screen; the running x below is only right in this
    // order.
    const std::array<Editor::UtilityButton*, 6> toggles { &e.twelveTapButton,    &e.wetSourceButton,
                                                          &e.crossFeedbackButton, &e.driftButton,
                                                          &e.feedbackTameButton,  &e.gainCompensationButton };
    struct Case
    {
        int width;
        bool deep;
        // The right end of the row, 12 px inside the core area. At width 1100 the core ends at 882
        // in the deep view and at 1072 in the play view, which gives 870 and 1060.
        int innerRight;
    };
    for (const auto c : { Case { 1100, true, 870 }, Case { 1320, true, 1090 }, Case { 1100, false, 1060 } })
    {
        // A text wider than the cap, one narrower than the floor, and the ordinary ones.
        e.twelveTapButton.setLabelText("WIDE TOGGLE TEXT");
        e.driftButton.setLabelText(".");
        // Comes after the two texts are set, so that this layout measures the new labels.
        showSurface(e, c.width, 720, c.deep);
        // The five gaps of 6 px between six toggles; the widths are added to it.
        int rowWidth = 30;
        for (auto* toggle : toggles)
            rowWidth += measuredToggleWidth(toggle->labelText);
        // The rounding of every text is already in rowWidth, so the last toggle ends exactly at
        // innerRight.
        int x = c.innerRight - rowWidth;
        for (auto* toggle : toggles)
        {
            const int w = measuredToggleWidth(toggle->labelText);
            EXPECT_EQ(toggle->getBounds(), R(x, 354, w, 24)) << toggle->labelText << " at " << c.width;
            x += w + 6;
        }
        // Plain numbers beside the helper's results: the cap 34 + 24 here and the floor 10 + 24
        // below, whatever font the texts are measured with.
        EXPECT_EQ(e.twelveTapButton.getWidth(), 58);
        EXPECT_EQ(e.driftButton.getWidth(), 34);
        // The readout takes what the toggles leave, from x 40 to 12 px before the first of them.
        // Even with all six at 58 the row is 378 wide, so at 1100 in the deep view the readout
        // still has 870 - 378 - 12 - 40 = 440.
        EXPECT_EQ(e.coreReadoutArea, R(40, 354, c.innerRight - rowWidth - 12 - 40, 24)) << c.width;
    }
}

// Checks the editor's own width rule with given text widths, without fonts or a window.
TEST(EditorLayoutRule, ToggleWidthIsTheClampedTextPlusItsPlate)
{
    // The rows sit around the two limits: 10.0 still gives 34, 10.2 rounds up to 11 and gives 35,
    // and 33.1 rounds up to 34 and already reaches the cap of 58. Negative widths and NaN must
    // give the floor; converting NaN to int is undefined in C++, so it has to be settled before a
    // cast.
    const std::pair<float, int> cases[] = { { 0.0f, 34 },  { 9.2f, 34 },  { 10.0f, 34 }, { 10.2f, 35 },
                                            { 22.0f, 46 }, { 33.1f, 58 }, { 34.0f, 58 }, { 90.0f, 58 },
                                            { -3.0f, 34 }, { std::nanf(""), 34 } };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(jorv::qnt::ui::soundToggleWidth(text), width) << text;
}

// Goes through both views at both limits, because a child that one layout clears could keep old
// bounds from another.
TEST_F(EditorTest, TheLayoutHidesTheKnobsBehindThePadsAndWhatIsNotShown)
{
    auto& e = openEditor();
    for (const bool deep : { true, false })
        for (const auto size : { juce::Point<int> { 1100, 720 }, juce::Point<int> { 1320, 920 } })
        {
            showSurface(e, size.x, size.y, deep);
            // Both conditions are needed: a rectangle without area can still have a position, and
            // only an empty one at the origin shows that the bounds were cleared. The sliders
            // remain live objects whose values other tests read and set.
            for (auto* hidden : std::initializer_list<juce::Component*> {
                     &e.delaySlider, &e.depthSlider, &e.speedSlider, &e.feedbackSlider, &e.widthSlider, &e.spreadSlider,
                     &e.skewSlider, &e.lowpassSlider, &e.highpassSlider, &e.inputFilterSlider, &e.inputHighpassSlider,
                     &e.inputSlider, &e.outputGainSlider, &e.lowpassCaption, &e.highpassCaption, &e.highpassValueLabel,
                     &e.inputFilterModeLabel, &e.spreadScopeLabel, &e.skewScopeLabel, &e.mainModeButton,
                     &e.bpmLabel })
                EXPECT_TRUE(hidden->getBounds().isEmpty() && hidden->getPosition().isOrigin())
                    << hidden->getName() << " " << hidden->getBounds().toString() << (deep ? " deep" : " play");
        }
}

// Up to its cap the box takes every extra pixel: its width is the window's less 928, at most 260.
// So 1150 gives 222, 1187 gives 259, and from 1188 on it stays at 260.
TEST_F(EditorTest, OnlyThePresetBoxGrowsWithTheWidth)
{
    const std::pair<int, int> cases[] = { { 1100, 172 }, { 1101, 173 }, { 1150, 222 }, { 1187, 259 },
                                          { 1188, 260 }, { 1250, 260 }, { 1320, 260 } };
    auto& e = openEditor();
    for (const auto& [width, presetWidth] : cases)
    {
        showSurface(e, width, 720, true);
        EXPECT_EQ(e.presetBoxButton.getBounds(), R(422, 28, presetWidth, 28)) << width;
        // The button after the box follows its right edge at 6 px, while the undo button before it
        // must not move at all.
        EXPECT_EQ(e.initButton.getX(), 422 + presetWidth + 6) << width;
        EXPECT_EQ(e.undoButton.getBounds(), R(268, 28, 40, 28)) << width;
    }
}

// Takes the bounds at height 720 as the reference and compares taller windows with them, at a
// width between the two limits.
TEST_F(EditorTest, ATallerWindowGrowsOnlyTheLowerArea)
{
    auto& e = openEditor();
    for (const bool deep : { true, false })
    {
        showSurface(e, 1200, 720, deep);
        std::vector<R> fixed;
        // The order matters only in that fixed is filled and read back in the same sequence, by
        // the index i.
        const std::initializer_list<juce::Component*> upper { &e.presetBoxButton, &e.bypassButton, &e.inputMeter,
                                                              &e.outputMeter,     &e.delayPad,     &e.feedbackFilterPlane,
                                                              &e.mixSlider,       &e.gainCompensationButton };
        for (auto* c : upper)
            fixed.push_back(c->getBounds());
        // Each view has its own panel in the lower area, so the one that is laid out there stands
        // for it.
        const auto lowerAt720 = deep ? e.tapPanel->getBounds() : e.creaturePanel->getBounds();
        for (const int height : { 721, 800, 920 })
        {
            showSurface(e, 1200, height, deep);
            size_t i = 0;
            for (auto* c : upper)
                EXPECT_EQ(c->getBounds(), fixed[i++]) << c->getName() << " at " << height;
            const auto lower = deep ? e.tapPanel->getBounds() : e.creaturePanel->getBounds();
            // Giving both the same height leaves x, y and width to compare; the next check then
            // wants the panel to gain exactly what the window gained, 200 px from 720 to 920.
            EXPECT_EQ(lower.withHeight(lowerAt720.getHeight()), lowerAt720) << height;
            EXPECT_EQ(lower.getHeight() - lowerAt720.getHeight(), height - 720) << height;
        }
    }
}

// The 190 px are the tap overview's 178 and the 12 px gap beside it, which the play view gives to
// the core area. The header does not depend on the view.
TEST_F(EditorTest, SwitchingToPlayMovesTheRightColumnAndTogglesBy190)
{
    auto& e = openEditor();
    showSurface(e, 1100, 720, true);
    const auto meter = e.outputMeter.getBounds();
    const auto toggle = e.gainCompensationButton.getBounds();
    const auto header = e.bypassButton.getBounds();
    showSurface(e, 1100, 720, false);
    EXPECT_EQ(e.outputMeter.getBounds(), meter.translated(190, 0));
    EXPECT_EQ(e.gainCompensationButton.getBounds(), toggle.translated(190, 0));
    EXPECT_EQ(e.bypassButton.getBounds(), header);
    // The centre grid has five columns, each with 20 px around its pad. Integer division drops the
    // rest: 784 / 5 is 156, so the pad is 136 wide, against 594 / 5 - 20 = 98 in the deep view.
    EXPECT_EQ(e.delayPad.getWidth(), (594 + 190) / 5 - 20);
}

TEST_F(EditorTest, AVisibleOverlayComesToFrontAndAHiddenOneIsStillPlaced)
{
    auto& e = openEditor();
    showSurface(e, 1100, 720, true);
    e.themeColoursPanel->setVisible(false);
    e.midiControlPanel->setVisible(true);
    // Visibility was changed without a new size, so the layout, which also orders the overlays,
    // has to be asked for.
    e.resized();
    EXPECT_EQ(e.themeColoursPanel->getBounds(), R(315, 90, 470, 540));
    // The visible MIDI panel comes above the main view and the hidden help
    // overlay (the library alone stays above everything); a shown help overlay above it.
    const auto z = [&e](juce::Component& c) { return e.getIndexOfChildComponent(&c); };
    // JUCE keeps children from back to front, so a higher index is drawn later and lies above.
    EXPECT_GT(z(*e.midiControlPanel), z(e.delayPad));
    EXPECT_GT(z(*e.midiControlPanel), z(*e.themeColoursPanel));
    EXPECT_GT(z(*e.midiControlPanel), z(e.helpPopupOverlay));

    e.helpPopupOverlay.setVisible(true);
    // Showing the help overlay is followed by a new layout, and that layout is expected to lift it
    // above the MIDI panel.
    e.resized();
    EXPECT_GT(z(e.helpPopupOverlay), z(*e.midiControlPanel));
    EXPECT_EQ(z(*e.presetLibraryPanel), e.getNumChildComponents() - 1);
}

// Checks the frame and overlay rules as plain functions, at 800 x 600, a size below the window's
// limits that an editor is not resized to in these tests.
TEST(EditorLayoutRule, OverlaysOverhangANarrowContentArea)
{
    // Below the overlays' minimum size the overlay keeps its size and overhangs.
    const auto frame = jorv::qnt::ui::editorFrameFor(800, 600, false); // deep view
    // The margins are 28 px at the sides and 22 at top and bottom: 800 - 56 = 744 and 600 - 44 =
    // 556.
    EXPECT_EQ(frame.content, R(28, 22, 744, 556));
    // The content width less 190 for the tap overview, starting 48 px below the content's top.
    EXPECT_EQ(frame.core, R(28, 70, 554, 320));
    // Starts 14 px under the core, which ends at 390, and takes the rest down to 578.
    EXPECT_EQ(frame.lower, R(28, 404, 554, 174));
    // Inset in the lower area by 84 px on the left for the tabs, 12 on the right and 15 at top and
    // bottom.
    EXPECT_EQ(frame.pageArea, R(112, 419, 458, 144));
    using namespace jorv::qnt::ui;
    // The content's centre is (400, 300), so x is 400 - 235 = 165 and y is 300 - 260 = 40.
    EXPECT_EQ(centredOverlayBounds(frame, themeColoursOverlaySize), R(165, 40, 470, 520));
    // 840 px is wider than the content: 400 - 420 = -20, so the overlay starts left of the window
    // and is neither shrunk nor shifted.
    EXPECT_EQ(centredOverlayBounds(frame, midiControlOverlaySize), R(-20, 50, 840, 500));
    EXPECT_EQ(centredOverlayBounds(frame, presetLibraryOverlaySize), R(-30, 30, 860, 540));
    // The library's top stops at the core area (y 70); its bottom stays at 570.
    EXPECT_EQ(presetLibraryOverlayBounds(frame), R(-30, 70, 860, 500));
}

#undef CHILD
#undef OWNED
