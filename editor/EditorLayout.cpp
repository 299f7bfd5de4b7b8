/*
 * Turns one frame into bounds for the editor's children. resized() builds the frame once and
 * passes it to each step, so header, core, lower part and overlays agree on the same edges. Rows
 * are filled from left to right out of a remaining width, so in a narrow window the last items
 * shrink, down to nothing, instead of running over their neighbours. Children without a place of
 * their own get empty bounds but stay alive. Order matters for stacking: the core step raises
 * pads, and the overlay step must come later to end up above them.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/EditorGeometry.h"
#include "editor/style/Fonts.h"

#include <algorithm>

// Where every child of the editor sits, from the window size and the surface
// alone: the header row, the core area with its columns, centre grid and
// toggle row, then either the creature (play view) or the tabs, pages, LFO
// selectors and tap overview (deep view), and last the centred overlays.

namespace
{
using jorv::qnt::ui::EditorFrame;
using jorv::qnt::ui::centredOverlayBounds;

// `width` x `height`, centred horizontally in `slot`, at `y`.
juce::Rectangle<int> centredIn(juce::Rectangle<int> slot, int width, int height, int y)
{
    // A slot narrower than `width` gives a negative offset, so the child overhangs both sides
    // evenly; an 88 px slot insets an 84 px button by 2.
    return { slot.getX() + (slot.getWidth() - width) / 2, y, width, height };
}

} // namespace

// Stacks six tabs in a band 10 px inside the lower area, sharing out the height so that the tabs
// and gaps fill it exactly. With a lower height of 300 the band is 280 and the gap 5, which leaves
// 255 px: 42 px a tab, and the 3 px over go to the first three.
std::array<juce::Rectangle<int>, 6> JorvQNTAudioProcessorEditor::pageTabBounds(const EditorFrame& frame)
{
    std::array<juce::Rectangle<int>, 6> tabs {};
    const int lowerHeight = frame.lower.getHeight();
    const int x = 34;
    const int width = std::max(std::min(frame.coreWidth, 64), 12) - 12;
    const int band = std::max(lowerHeight, 20) - 20;

    int gap = 0;
    if (lowerHeight >= 21)
    {
        // From 380 px up the gap grows with the band, from 360 / 72 = 5 to a limit of 10. The term
        // with 224 closes the gaps in a low window before the tabs have to shrink.
        const int largestGap = lowerHeight >= 380 ? std::min(band / 72, 10) : 5;
        gap = std::max(0, std::min((lowerHeight - 224) / 5, largestGap));
    }
    const int free = std::max(0, band - 5 * gap);
    const int base = std::max(free / 6, 24);
    int extra = std::max(0, free - 6 * base);

    int y = frame.lower.getY() + 10;
    int remaining = band;
    for (auto& tab : tabs)
    {
        int h = base;
        if (extra > 0)
        {
            ++h;
            --extra;
        }
        // The 24 px minimum can ask for more than there is: a band of 80 px gives heights of 24,
        // 24, 24, 8, 0 and 0.
        h = std::min(h, remaining);
        tab = { x, y, width, h };
        y += h;
        remaining -= h;
        const int g = std::min(gap, remaining);
        y += g;
        remaining -= g;
    }
    return tabs;
}

// Places six selectors in one row across the top of the page area, centred in a band whose left
// edge and width depend on the room beside the tab strip.
std::array<juce::Rectangle<int>, 6> JorvQNTAudioProcessorEditor::lfoSelectorBounds(const EditorFrame& frame)
{
    std::array<juce::Rectangle<int>, 6> buttons {};
    const int a72 = frame.tabStripWidth;
    const int e = frame.coreWidth - a72 - 10;
    const int bandX = e >= 379 ? a72 + 198 : a72 + 54;
    const int bandWidth = e >= 379 ? e - 258 : std::max(e, 42) - 42;
    const int rowWidth = std::min(bandWidth, 354);
    const bool narrow = bandWidth < 234;
    // Five gaps of 6 px take 30. A band of 340 px leaves 310, so buttons are 51 px and the first
    // four gain one each. Below 234 px, which is 6 x 34 + 30, buttons hold 34 px and the row
    // starts at the band's left edge.
    const int buttonWidth = narrow ? 34 : (rowWidth - 30) / 6;
    int extra = narrow ? 0 : std::max(0, rowWidth - 30 - 6 * buttonWidth);
    const int y = frame.pageArea.getY() + 12;
    // 54 is the 30 px the page area loses to its margins plus 12 px above and below the row, so
    // the buttons stay within the page.
    const int height = std::min(std::max(frame.lower.getHeight() - 54, 0), 24);

    int x = bandX + (bandWidth - rowWidth) / 2;
    for (auto& button : buttons)
    {
        int w = buttonWidth;
        if (extra > 0)
        {
            ++w;
            --extra;
        }
        button = { x, y, w, height };
        x += w + 6;
    }
    return buttons;
}

int JorvQNTAudioProcessorEditor::soundToggleWidthFor(const UtilityButton& button)
{
    // The text is measured at each call and nothing is kept, so a changed label alters the
    // toggle's width only when the row is laid out again.
    return jorv::qnt::ui::soundToggleWidth(
        jorv::qnt::ui::lineTextWidth(jorv::qnt::ui::uiFont(10.5f, true), button.labelText));
}

// Splits the header into a fixed block on the right, a fixed title block on the left and the
// preset strip between them, which takes up the changes in window width.
void JorvQNTAudioProcessorEditor::layOutHeader(const EditorFrame& frame)
{
    const int y24 = frame.row24Y, y28 = frame.row28Y;
    const int hh = frame.header.getHeight();
    mainModeButton.setBounds({});
    bpmLabel.setBounds({});

    auto left = frame.header;
    // 296 is 88 + 6 + 108 + 6 + 88: sync, the two view buttons, bypass and the gaps between. Keep
    // the sum in step with the slots below.
    auto right = left.removeFromRight(296);
    syncButton.setBounds(centredIn(right.removeFromLeft(88), 84, 24, y24));
    right.removeFromLeft(6);
    const auto views = right.removeFromLeft(108);
    playModeButton.setBounds(views.getX() + (views.getWidth() - 108) / 2, y24, 52, 24);
    deepModeButton.setBounds(playModeButton.getX() + 56, y24, 52, 24);
    right.removeFromLeft(6);
    bypassButton.setBounds(centredIn(right, 88, 24, y24));

    auto title = left.removeFromLeft(232);
    menuButton.setBounds(centredIn(title.removeFromRight(40), 40, 28, y28));
    title.removeFromRight(8);
    titleLabel.setBounds(title.removeFromLeft(126).withY(22).withHeight(hh));
    const int m = std::min(hh, 16);
    versionLabel.setBounds(title.getX(), 22 + m + 1, title.getWidth(), std::max(0, hh - m - 6));

    // Hands out the next slot of the strip. removeFromLeft gives no more than is left, so once the
    // strip runs out the later buttons narrow to zero.
    const auto take = [&left, y28](int width) {
        const auto slot = left.removeFromLeft(width);
        return juce::Rectangle<int>(slot.getX(), y28, slot.getWidth(), 28);
    };
    left.removeFromLeft(8);
    undoButton.setBounds(take(40));
    left.removeFromLeft(4);
    redoButton.setBounds(take(40));
    left.removeFromLeft(8);
    previousPresetButton.setBounds(take(26));
    left.removeFromLeft(4);
    nextPresetButton.setBounds(take(26));
    left.removeFromLeft(6);
    const int rest = left.getWidth();
    // 182 px are held back for what follows: 6 + 36 + 4 + 40 + 4 + 36 + 4 + 52. With 400 px left
    // the box takes 218; it stops growing at 260 and asks for at least 112, and below 294 px the
    // record button is the first to give way.
    presetBoxButton.setBounds(take(std::min(rest, std::min(260, std::max(rest, 294) - 182))));
    left.removeFromLeft(6);
    initButton.setBounds(take(36));
    left.removeFromLeft(4);
    saveButton.setBounds(take(40));
    left.removeFromLeft(4);
    randomiseButton.setBounds(take(36));
    left.removeFromLeft(4);
    const auto record = take(52);
    motionRecordButton.setBounds(record.getX() + 2, y28 + 2, std::max(0, record.getWidth() - 4), 24);
}

void JorvQNTAudioProcessorEditor::layOutCoreArea(const EditorFrame& frame)
{
    const auto& controls = frame.controls;
    const int innerHeight = controls.getHeight();
    // Goes negative when the area is under 12 px high, which is why the sizes derived from it
    // below are held at zero.
    const int c = std::min(innerHeight - 12, 22);
    const int top = controls.getY() + 6;

    // Left column: INPUT; right column: OUTPUT with the MIX strip at its bottom.
    const auto lc = frame.leftColumn, rc = frame.rightColumn;
    inputCaption.setBounds(lc.getX() + 7, top, std::max(0, lc.getWidth() - 14), std::max(0, c));
    inputMeter.setBounds(lc.getX() + 6, top + c + 3, std::max(0, lc.getWidth() - 12),
                         std::max(0, innerHeight - 12 - c - 4));
    // Height left under the caption. The MIX strip takes up to 34 px from its bottom and the meter
    // gets the rest less 8 px: with an inner height of 264, q is 228, the meter 186 and the slider
    // 18.
    const int q = innerHeight - 12 - c - 2;
    const int s = std::min(q, 34);
    outputCaption.setBounds(rc.getX() + 7, top, std::max(0, rc.getWidth() - 14), std::max(0, c));
    outputMeter.setBounds(rc.getX() + 6, top + c + 3, std::max(0, rc.getWidth() - 12), std::max(0, q - s - 8));
    const int mixY = top + c + 2 + q - s;
    mixCaption.setBounds(rc.getX() + 7, mixY, std::max(0, rc.getWidth() - 14), std::max(0, std::min(q, 14)));
    mixSlider.setBounds(rc.getX() + 8, mixY + 15, std::max(0, rc.getWidth() - 16), std::max(0, s - 16));
    inputSlider.setBounds({});
    outputGainSlider.setBounds({});

    // Centre grid: five columns, two rows; the feedback filter spans two cells.
    const int cw = frame.cellWidth, rh = frame.rowHeight;
    const auto place = [&frame, cw, rh](int column, int row, juce::Component& caption, juce::Component& control) {
        const auto cell = frame.cell(column, row);
        // The caption ends by 25 px into the cell and the control starts at 28, leaving 4 px free
        // at the bottom; a cell 132 px high holds a 100 px control.
        caption.setBounds(cell.getX() + 9, cell.getY() + 3, std::max(0, cw - 18), std::max(0, std::min(rh - 6, 22)));
        control.setBounds(cell.getX() + 10, cell.getY() + 28, std::max(0, cw - 20), std::max(0, rh - 32));
    };
    place(0, 0, inputFilterCaption, inputFilterPlane);
    place(1, 0, delayCaption, delayPad);
    place(2, 0, depthCaption, depthPad);
    place(3, 0, spreadCaption, spreadPad);
    place(4, 0, skewCaption, skewPad);
    place(0, 1, speedCaption, speedPad);
    place(3, 1, feedbackCaption, feedbackPad);
    place(4, 1, widthCaption, widthPad);
    // Starts at column 1 and is two cells wide, so place() must leave columns 1 and 2 of the
    // second row alone.
    const auto joined = frame.cell(1, 1);
    lowpassValueLabel.setBounds(joined.getX() + 10, joined.getY() + 3, std::max(0, 2 * cw - 20), 22);
    feedbackFilterPlane.setBounds(joined.getX() + 11, joined.getY() + 28, std::max(0, 2 * cw - 22),
                                  std::max(0, rh - 32));

    // The knobs stay as parameter holders behind their pads and planes.
    for (auto* hidden : std::initializer_list<juce::Component*> {
             &delaySlider, &depthSlider, &speedSlider, &feedbackSlider, &widthSlider, &spreadSlider, &skewSlider,
             &lowpassSlider, &highpassSlider, &inputFilterSlider, &inputHighpassSlider, &lowpassCaption,
             &highpassCaption, &highpassValueLabel, &inputFilterModeLabel, &spreadScopeLabel,
             &skewScopeLabel })
        hidden->setBounds({});

    // Raised in list order, so a later entry lies over an earlier one. Passing false leaves the
    // keyboard focus where it is.
    for (auto* front : std::initializer_list<juce::Component*> { &delayPad, &depthPad, &speedPad, &feedbackPad,
                                                                 &widthPad, &inputFilterPlane, &feedbackFilterPlane,
                                                                 &lowpassValueLabel, &highpassValueLabel })
        front->toFront(false);

    // Toggle row, right-aligned; the readout takes what is left of it.
    const std::array<UtilityButton*, 6> toggles { &twelveTapButton,    &wetSourceButton,    &crossFeedbackButton,
                                                  &driftButton,        &feedbackTameButton, &gainCompensationButton };
    std::array<int, 6> widths {};
    int rowWidth = 5 * 6;
    for (size_t i = 0; i < toggles.size(); ++i)
        rowWidth += widths[i] = soundToggleWidthFor(*toggles[i]);
    const auto& inner = frame.inner;
    // When the toggles need more than the inner width, the loop below serves them in order and the
    // last ones are cut short.
    rowWidth = std::min(rowWidth, inner.getWidth());
    const auto& t = frame.toggleRow;
    const int toggleY = t.getY() + (std::min(inner.getHeight(), 24) - 24) / 2;
    int x = inner.getRight() - rowWidth;
    int remaining = rowWidth;
    for (size_t i = 0; i < toggles.size(); ++i)
    {
        const int w = std::min(widths[i], remaining);
        toggles[i]->setBounds(x, toggleY, w, 24);
        x += w;
        remaining -= w;
        const int gap = std::min(6, remaining);
        x += gap;
        remaining -= gap;
    }
    // A 730 px inner area with a 300 px toggle row leaves 430, so the readout gets 418 and a 12 px
    // gap. The area has to be stored before the update that follows.
    const int f = inner.getWidth() - rowWidth;
    coreReadoutArea = { inner.getX(), t.getY(), f > 12 ? f - 12 : f, 24 };
    updateCoreReadoutBounds();
}

// The pages share one rectangle and lie on top of each other, so which one is seen is a matter of
// visibility, not of layout. A page that does not exist is passed over.
void JorvQNTAudioProcessorEditor::layOutDeepSurface(const EditorFrame& frame)
{
    const auto tabs = pageTabBounds(frame);
    for (size_t i = 0; i < tabs.size(); ++i)
        pageTabButtons[i].setBounds(tabs[i]);

    for (auto& page : lfoPanels)
        if (page != nullptr)
            page->setBounds(frame.pageArea);
    for (auto* page : std::initializer_list<juce::Component*> { envPanel.get(), morphPanel.get(), kTrackPanel.get(),
                                                                randomPanel.get(), tapPanel.get() })
        if (page != nullptr)
            page->setBounds(frame.pageArea);

    const auto selectors = lfoSelectorBounds(frame);
    for (size_t i = 0; i < selectors.size(); ++i)
        lfoSelectButtons[i].setBounds(selectors[i]);

    if (tapOverviewPanel != nullptr)
    {
        tapOverviewPanel->setBounds(frame.tapOverview);
        refreshTapOverviewFromProcessor();
    }
}

void JorvQNTAudioProcessorEditor::layOutOverlays(const EditorFrame& frame)
{
    const std::array<std::pair<juce::Component*, juce::Rectangle<int>>, 3> overlays { {
        { themeColoursPanel.get(), centredOverlayBounds(frame, jorv::qnt::ui::themeColoursOverlaySize) },
        { midiControlPanel.get(), centredOverlayBounds(frame, jorv::qnt::ui::midiControlOverlaySize) },
        { presetLibraryPanel.get(), jorv::qnt::ui::presetLibraryOverlayBounds(frame) },
    } };
    // Visible overlays are raised in array order, so the preset library ends up above the other
    // two, and the help popup, raised last, above all three.
    for (const auto& [overlay, bounds] : overlays)
    {
        if (overlay == nullptr)
            continue;
        overlay->setBounds(bounds);
        if (overlay->isVisible())
            overlay->toFront(false);
    }

    helpPopupOverlay.setBounds(getLocalBounds());
    helpPopupOverlay.cardBounds = {};
    // setBounds calls resized() only when the size changes, so this call makes it run for an
    // unchanged size as well, after the card's bounds have been cleared.
    helpPopupOverlay.resized();
    if (helpPopupOverlay.isVisible())
        helpPopupOverlay.toFront(false);
}

// Reads uiMode along with the size, so a change of view needs a new pass before the children move.
// Only the shown view's own children are placed; the pages and the creature keep their last bounds
// while the other view is up.
void JorvQNTAudioProcessorEditor::resized()
{
    const auto frame = jorv::qnt::ui::editorFrameFor(getWidth(), getHeight(), uiMode == playUiMode);
    layOutHeader(frame);
    layOutCoreArea(frame);

    if (frame.playView)
    {
        if (creaturePanel != nullptr)
            creaturePanel->setBounds(frame.lower);
        if (tapOverviewPanel != nullptr)
            tapOverviewPanel->setBounds({});
    }
    else
    {
        layOutDeepSurface(frame);
    }

    updateActiveModeVisibility();
    // Has to follow layOutCoreArea, whose toFront calls would otherwise put pads above an open
    // overlay.
    layOutOverlays(frame);

    if (! frame.playView)
        keepModulationAssignmentPopupInsideEditor();
}
