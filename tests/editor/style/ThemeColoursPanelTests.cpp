// The colours panel, seen only through its six callbacks: layout, hex
// editing, the colour selector and its lifetime, the hue sweep, the palette
// buttons, RESET, VISUAL and CLOSE. Text changes of a field arrive through the
// message queue, so typing pumps messages.
#include <gtest/gtest.h>

#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemeColoursPanel.h"
#include "editor/style/ThemePalette.h"
#include "support/MessagePump.h"
#include "support/RenderProbes.h"
#include "support/SyntheticMouse.h"
#include "support/ThemePaletteFixture.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;
using Panel = JorvQNTAudioProcessorEditor::ThemeColoursPanel;

namespace
{
// Everything the panel reported, in order.
struct Reports
{
    // Kept as ARGB, so the tests can also check the alpha that was reported.
    std::vector<std::pair<ColourSlot, juce::uint32>> slotColours;
    std::vector<ThemePalette> palettes;
    // The hue slider's value at the moment of each palette report, in step with palettes while the
    // callbacks from wire() are in place. applyChosenPalettes() replaces that callback and records
    // no hue.
    std::vector<double> hueAtPaletteReport;
    std::vector<ColourSlot> slotResets;
    int resetAlls = 0, visualToggles = 0, closes = 0;

    int total() const
    {
        // hueAtPaletteReport is left out, since it only accompanies palettes and would count the
        // same report twice.
        return static_cast<int>(slotColours.size() + palettes.size() + slotResets.size()) + resetAlls + visualToggles + closes;
    }
};

// Waits until no call-out box is modal any more (they close through the message queue).
void pumpUntilNoModalComponents()
{
    // Gives up after 50 rounds of about 10 ms, so a box that never closes cannot hang the run; a
    // test that depends on the result checks the count itself.
    for (int i = 0; i < 50 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; ++i)
        pumpMessagesFor(10);
}

class ColoursPanelTest : public ThemePaletteTest
{
protected:
    ColoursPanelTest()
    {
        panel = std::make_unique<Panel>();
        panel->setBounds(0, 0, 470, 540);
        wire(*panel, reports);
    }

    ~ColoursPanelTest() override
    {
        // The callbacks refer to reports, which as the later member would be destroyed before the
        // panel, so the panel goes first by hand. Its call-out closes through messages, hence the
        // pumping afterwards.
        panel.reset();
        pumpUntilNoModalComponents();
    }

    static void wire(Panel& p, Reports& r)
    {
        p.onSlotColourChanged = [&r](ColourSlot slot, juce::Colour c) { r.slotColours.emplace_back(slot, c.getARGB()); };
        // The slider is read inside the callback, because only then does it show whether the hue
        // was reset before the report or after it.
        p.onPaletteChosen = [&r, &p](const ThemePalette& palette) {
            r.palettes.push_back(palette);
            r.hueAtPaletteReport.push_back(p.hueSlider.getValue());
        };
        p.onSlotReset = [&r](ColourSlot slot) { r.slotResets.push_back(slot); };
        p.onResetAll = [&r] { ++r.resetAlls; };
        p.onVisualAccessToggled = [&r] { ++r.visualToggles; };
        p.onClose = [&r] { ++r.closes; };
    }

    // As the editor does: apply the palette, then let the panel show it.
    void applyChosenPalettes()
    {
        // The order matters: refreshFromPalette() shows the current palette, so the chosen one has
        // to be set first.
        panel->onPaletteChosen = [this](const ThemePalette& palette) {
            reports.palettes.push_back(palette);
            setCurrentPalette(palette);
            panel->refreshFromPalette();
        };
    }

    // Types one character after another into a row's field, as a keyboard would.
    void typeInto(int row, const juce::String& text)
    {
        auto& field = panel->rows[static_cast<size_t>(row)].hexEditor;
        // Inserting one character at a time sends each through the field's filter on its own, and
        // the short pump delivers its text change before the next one comes.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            field.insertTextAtCaret(juce::String::charToString(*p));
            pumpMessagesFor(3);
        }
    }

    void clearField(int row)
    {
        auto& field = panel->rows[static_cast<size_t>(row)].hexEditor;
        // false keeps this clearing from sending a text change, so only what is typed afterwards
        // can lead to a report.
        field.setText({}, false);
        field.moveCaretToEnd();
    }

    // Clicks the swatch's centre and looks for the selector among the call-out's children. Null
    // means that no box opened or that it holds no selector. The caller does not own the result
    // and must not use it after the box has closed.
    juce::ColourSelector* openSelector(int row)
    {
        const auto swatch = panel->rows[static_cast<size_t>(row)].swatchBounds;
        panel->mouseDown(eventOn(*panel, swatch.getCentre().toFloat(), leftButton));
        if (panel->activeCallOut == nullptr)
            return nullptr;
        for (auto* child : panel->activeCallOut->getChildren())
            if (auto* selector = dynamic_cast<juce::ColourSelector*>(child))
                return selector;
        return nullptr;
    }

    std::unique_ptr<Panel> panel;
    Reports reports;
};
} // namespace

TEST_F(ColoursPanelTest, LayoutAt470By540)
{
    using R = juce::Rectangle<int>;
    // Four buttons of 104 with gaps of 5 put the left edges 109 apart: 18, 127, 236, 345.
    EXPECT_EQ(panel->defButton.getBounds(), R(18, 54, 104, 24));
    EXPECT_EQ(panel->neonButton.getBounds(), R(127, 54, 104, 24));
    EXPECT_EQ(panel->oceanButton.getBounds(), R(236, 54, 104, 24));
    EXPECT_EQ(panel->emberButton.getBounds(), R(345, 54, 104, 24));
    EXPECT_EQ(panel->hueSlider.getBounds(), R(60, 88, 350, 20));
    for (int k = 0; k < numColourSlots; ++k)
    {
        // Rows are 27 apart, so row 0 starts at y 114 and row 12 at 438. They follow the order of
        // allColourSlots, which lets the tests below address a slot by its row number.
        const int y = 114 + 27 * k;
        const auto& row = panel->rows[static_cast<size_t>(k)];
        EXPECT_EQ(row.caption.getBounds(), R(18, y, 150, 25)) << "row " << k;
        EXPECT_EQ(row.swatchBounds, R(182, y + 5, 26, 15)) << "row " << k;
        EXPECT_EQ(row.hexEditor.getBounds(), R(262, y + 1, 96, 22)) << "row " << k;
        EXPECT_EQ(row.resetButton.getBounds(), R(410, y + 1, 40, 22)) << "row " << k;
        EXPECT_EQ(row.caption.getText(), juce::String(colourSlotCaption(allColourSlots[static_cast<size_t>(k)])));
    }
    EXPECT_EQ(panel->visualAccessButton.getBounds(), R(186, 476, 80, 24));
    EXPECT_EQ(panel->resetAllButton.getBounds(), R(279, 476, 88, 24));
    EXPECT_EQ(panel->closeButton.getBounds(), R(381, 476, 68, 24));
}

TEST_F(ColoursPanelTest, ASixthHexDigitReportsTheColourOnce)
{
    for (const juce::String typed : { "#80d6a6", "80d6a6" })
    {
        reports = {};
        wire(*panel, reports);
        clearField(3);
        // With the leading # these are six characters but five digits, so the digits have to be
        // counted, not the characters. Without it, the sixth character completes the colour.
        typeInto(3, typed.dropLastCharacters(1));
        EXPECT_TRUE(reports.slotColours.empty()) << typed;
        EXPECT_FALSE(panel->rows[3].valid);
        typeInto(3, typed.getLastCharacters(1));
        ASSERT_EQ(reports.slotColours.size(), 1u) << typed;
        EXPECT_EQ(reports.slotColours[0].first, ColourSlot::editorPanelEdge);
        EXPECT_EQ(reports.slotColours[0].second, 0xFF80D6A6u);
        EXPECT_TRUE(panel->rows[3].valid);
    }
}

TEST_F(ColoursPanelTest, AnIncompleteColourIsMarkedAndRestoredWhenLeft)
{
    auto& row = panel->rows[5];
    EXPECT_EQ(row.hexEditor.getText(), "#F2ECDC");
    row.hexEditor.moveCaretToEnd();
    // Removing one character leaves "#F2ECD". The change arrives by message, so the field is
    // judged only after pumping.
    row.hexEditor.deleteBackwards(false);
    pumpMessagesFor(5);
    EXPECT_FALSE(row.valid);
    EXPECT_EQ(reports.total(), 0);
    EXPECT_EQ(row.hexEditor.findColour(juce::TextEditor::outlineColourId), atAlphaByte(coral, 0xE0));

    // The coral swatch outline shows where the swatch's edge runs.
    auto image = blankImage(470, 540);
    {
        juce::Graphics g(image);
        panel->paint(g);
    }
    const auto edge = image.getPixelAt(row.swatchBounds.getX() + 13, row.swatchBounds.getY());
    EXPECT_TRUE(nearerTo(edge, coral, cream));

    ASSERT_TRUE(row.hexEditor.onFocusLost != nullptr);
    // Called by hand, since a component without a window gets no keyboard focus to lose.
    row.hexEditor.onFocusLost();
    EXPECT_TRUE(row.valid);
    EXPECT_EQ(row.hexEditor.getText(), "#F2ECDC");
    EXPECT_EQ(row.hexEditor.findColour(juce::TextEditor::outlineColourId), atAlphaByte(green, 0xA8));
    EXPECT_EQ(reports.total(), 0);
}

TEST_F(ColoursPanelTest, TheFieldRefusesAnEighthCharacterAndNonHexCharacters)
{
    clearField(0);
    // G and x are not hex digits and are dropped, which leaves # and five digits, so nothing may
    // be reported.
    typeInto(0, "#12G3x45");
    EXPECT_EQ(panel->rows[0].hexEditor.getText(), "#12345");
    EXPECT_TRUE(reports.slotColours.empty());
    // The 6 completes the colour at seven characters including the #. Z is not a hex digit, and 7
    // and 8 find the field full.
    typeInto(0, "6Z78");
    EXPECT_EQ(panel->rows[0].hexEditor.getText(), "#123456");
    // A refused keystroke still counts as a text change for the field, so the
    // complete colour may be reported again, never another one.
    ASSERT_FALSE(reports.slotColours.empty());
    for (const auto& [slot, colour] : reports.slotColours)
    {
        EXPECT_EQ(slot, ColourSlot::surface);
        EXPECT_EQ(colour, 0xFF123456u);
    }
}

TEST_F(ColoursPanelTest, APickedColourArrivesOpaqueAndResetsTheHueWithoutASecondReport)
{
    // The hue has to be away from 0 beforehand, or its return to 0 after the pick would prove
    // nothing.
    panel->hueSlider.setValue(40.0, juce::sendNotificationSync);
    ASSERT_EQ(reports.palettes.size(), 1u);
    reports = {};
    wire(*panel, reports);

    auto* selector = openSelector(11);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(panel->selectedRow, 11);
    EXPECT_EQ(selector->getCurrentColour().getARGB(), green.getARGB());

    // The selector follows a new colour through its own sliders, so its change
    // arrives through the message queue, as it does while the user drags.
    selector->setCurrentColour(juce::Colour(0x80123456u), juce::sendNotificationAsync);
    pumpMessagesFor(30);
    ASSERT_FALSE(reports.slotColours.empty());
    // Several reports may arrive for one pick, so each is checked, not their number. The picked
    // alpha 0x80 has to become FF.
    for (const auto& [slot, colour] : reports.slotColours)
    {
        EXPECT_EQ(slot, ColourSlot::linkedBlob);
        EXPECT_EQ(colour, 0xFF123456u);
    }
    EXPECT_TRUE(reports.palettes.empty());
    EXPECT_EQ(panel->hueSlider.getValue(), 0.0);
    EXPECT_EQ(panel->rows[11].hexEditor.getText(), "#123456");
}

TEST_F(ColoursPanelTest, AClickWithin4PixelsOfASwatchOpensItsSelector)
{
    const auto swatch = panel->rows[2].swatchBounds;
    // Six pixels to the right misses; the second click, 4 to the left and 3 below, is still within
    // reach on both axes.
    panel->mouseDown(eventOn(*panel, { static_cast<float>(swatch.getRight() + 6), static_cast<float>(swatch.getY()) }, leftButton));
    EXPECT_EQ(panel->activeCallOut, nullptr);
    EXPECT_EQ(panel->selectedRow, -1);

    panel->mouseDown(eventOn(*panel, { static_cast<float>(swatch.getX() - 4), static_cast<float>(swatch.getBottom() + 3) }, leftButton));
    EXPECT_NE(panel->activeCallOut, nullptr);
    EXPECT_EQ(panel->selectedRow, 2);
}

TEST_F(ColoursPanelTest, CloseClosesTheSelectorAndReports)
{
    ASSERT_NE(openSelector(4), nullptr);
    // The panel lets go of the box at once, but the box is deleted later by a message. A
    // SafePointer turns null at that moment, so the final check can tell whether it really went.
    juce::Component::SafePointer<juce::CallOutBox> box = panel->activeCallOut;
    panel->closeButton.onClick();
    EXPECT_EQ(reports.closes, 1);
    EXPECT_EQ(panel->selectedRow, -1);
    EXPECT_EQ(panel->activeCallOut, nullptr);
    pumpUntilNoModalComponents();
    pumpMessagesFor(20);
    EXPECT_EQ(box, nullptr);
}

TEST_F(ColoursPanelTest, AChangeQueuedByTheSelectorNeverReachesAClosedPanel)
{
    // Another swatch: the first selector's queued change is dropped.
    auto* first = openSelector(6);
    ASSERT_NE(first, nullptr);
    // The change must still be waiting in the queue when the next swatch is clicked, so nothing is
    // pumped in between.
    first->setCurrentColour(juce::Colour(0xFF102030u), juce::sendNotificationAsync);
    ASSERT_NE(openSelector(7), nullptr);
    pumpMessagesFor(30);
    EXPECT_TRUE(reports.slotColours.empty());

    // The panel destroyed while its selector's change is still queued.
    auto* second = openSelector(8);
    ASSERT_NE(second, nullptr);
    second->setCurrentColour(juce::Colour(0xFF405060u), juce::sendNotificationAsync);
    panel.reset();
    pumpMessagesFor(30);
    pumpUntilNoModalComponents();
    EXPECT_TRUE(reports.slotColours.empty());
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(ColoursPanelTest, TheHueSweepTurnsOnlyColouredAccentsEdgesAndText)
{
    applyChosenPalettes();
    auto start = defaultThemePalette;
    colourForSlot(start, ColourSlot::mutedText) = juce::Colour(0xFF808080u);      // grey
    colourForSlot(start, ColourSlot::editorPanelEdge) = juce::Colour(0xFF060201u); // near-black
    setCurrentPalette(start);
    panel->refreshFromPalette();

    panel->hueSlider.setValue(40.0, juce::sendNotificationSync);
    ASSERT_EQ(reports.palettes.size(), 1u);
    const auto swept = currentPalette();
    EXPECT_EQ(panel->hueSlider.getValue(), 40.0);
    EXPECT_EQ(panel->lastHueSweepDegrees, 40.0);

    // The last two are here because of the colours set above, grey and near-black; the other five
    // are panels, backgrounds and detail, which the sweep leaves out.
    for (const auto slot : { ColourSlot::surface, ColourSlot::editorPanel, ColourSlot::playPanel,
                             ColourSlot::outerBackground, ColourSlot::inkDetail, ColourSlot::mutedText,
                             ColourSlot::editorPanelEdge })
        EXPECT_EQ(argb(colourForSlot(swept, slot)), argb(colourForSlot(start, slot))) << colourSlotKey(slot);
    for (const auto slot : { ColourSlot::playPanelEdge, ColourSlot::text, ColourSlot::warning, ColourSlot::leftBlob,
                             ColourSlot::linkedBlob, ColourSlot::rightBlob })
    {
        const float turned = colourForSlot(swept, slot).getHue() - colourForSlot(start, slot).getHue();
        // Hue runs from 0 to 1 and wraps: from 0.95, a turn of 40 degrees ends near 0.06, a
        // difference of -0.89, and subtracting its floor of -1 gives 0.11, which is 40 / 360. The
        // tolerance of 0.02 allows for 8-bit colour rounding.
        const float wrapped = turned - std::floor(turned);
        EXPECT_NEAR(wrapped, 40.0f / 360.0f, 0.02f) << colourSlotKey(slot);
    }

    // A change of 0.0001 degrees or less does nothing.
    panel->lastHueSweepDegrees = 39.99995;
    panel->hueSlider.onValueChange();
    EXPECT_EQ(reports.palettes.size(), 1u);
    // Put back, so that the sweep to 0 starts from the full 40 degrees.
    panel->lastHueSweepDegrees = 40.0;

    // Back to 0: every colour within 8-bit rounding of where it started.
    panel->hueSlider.setValue(0.0, juce::sendNotificationSync);
    ASSERT_EQ(reports.palettes.size(), 2u);
    for (const auto slot : allColourSlots)
    {
        const auto a = colourForSlot(currentPalette(), slot), b = colourForSlot(start, slot);
        // One 8-bit rounding on the way there, one on the way back.
        EXPECT_LE(std::abs(a.getRed() - b.getRed()), 2) << colourSlotKey(slot);
        EXPECT_LE(std::abs(a.getGreen() - b.getGreen()), 2) << colourSlotKey(slot);
        EXPECT_LE(std::abs(a.getBlue() - b.getBlue()), 2) << colourSlotKey(slot);
        EXPECT_EQ(a.getAlpha(), b.getAlpha());
    }
}

TEST_F(ColoursPanelTest, PaletteButtonsResetTheHueBeforeReporting)
{
    panel->hueSlider.setValue(25.0, juce::sendNotificationSync);
    reports = {};
    wire(*panel, reports);
    EXPECT_EQ(panel->hueSlider.getValue(), 25.0);

    const std::pair<JorvQNTAudioProcessorEditor::UtilityButton*, const ThemePalette*> buttons[] {
        { &panel->defButton, &defaultThemePalette },
        { &panel->neonButton, &neonThemePalette },
        { &panel->oceanButton, &oceanThemePalette },
        { &panel->emberButton, &emberThemePalette },
    };
    for (const auto& [button, palette] : buttons)
    {
        // Moving the slider silently and setting the last sweep to match puts the panel at 25
        // degrees for each button without a report of its own, so the count of four at the end
        // holds one per button.
        panel->hueSlider.setValue(25.0, juce::dontSendNotification);
        panel->lastHueSweepDegrees = 25.0;
        button->onClick();
        ASSERT_FALSE(reports.palettes.empty());
        EXPECT_TRUE(reports.palettes.back() == *palette) << button->labelText;
        EXPECT_EQ(reports.hueAtPaletteReport.back(), 0.0) << button->labelText;
        EXPECT_EQ(panel->lastHueSweepDegrees, 0.0);
    }
    EXPECT_EQ(reports.palettes.size(), 4u);
}

TEST_F(ColoursPanelTest, RowResetsResetAllVisualAndTheirPresentation)
{
    panel->rows[9].resetButton.onClick();
    panel->resetAllButton.onClick();
    panel->visualAccessButton.onClick();
    ASSERT_EQ(reports.slotResets.size(), 1u);
    EXPECT_EQ(reports.slotResets[0], ColourSlot::inkDetail);
    EXPECT_EQ(reports.resetAlls, 1);
    EXPECT_EQ(reports.visualToggles, 1);
    EXPECT_FALSE(panel->visualAccessButton.getToggleState()); // the editor decides, then tells the panel

    EXPECT_EQ(panel->visualAccessButton.hoverText, "VISUAL ACCESS OFF");
    EXPECT_EQ(panel->visualAccessButton.accentColour, lfoBlue);
    // The mode is set from outside, as the button itself only reports. The presentation is then
    // brought into line by its own call: the hover text names the present state, the tooltip what
    // a click would do.
    panel->visualAccessibilityMode = true;
    panel->updateVisualAccessButtonPresentation();
    EXPECT_TRUE(panel->visualAccessButton.getToggleState());
    EXPECT_EQ(panel->visualAccessButton.hoverText, "VISUAL ACCESS ON");
    EXPECT_EQ(panel->visualAccessButton.getTooltip(), "Turn visual access mode off");
    EXPECT_EQ(panel->visualAccessButton.accentColour, yellow);
}

TEST_F(ColoursPanelTest, RefreshShowsTheUsersPaletteWithoutReporting)
{
    setCurrentPalette(emberThemePalette);
    panel->refreshFromPalette();
    // Text changes arrive by message, so the check for no reports means something only after the
    // queue has run.
    pumpMessagesFor(5);
    for (int k = 0; k < numColourSlots; ++k)
        EXPECT_EQ(panel->rows[static_cast<size_t>(k)].hexEditor.getText(),
                  hexStringForColour(colourForSlot(emberThemePalette, allColourSlots[static_cast<size_t>(k)])));
    EXPECT_EQ(reports.total(), 0);

    auto image = blankImage(470, 540);
    {
        juce::Graphics g(image);
        panel->paintEntireComponent(g, false);
    }
    const auto swatch = panel->rows[12].swatchBounds.getCentre();
    // Row 12 is the right blob; a swatch still showing the default colour would be nearer to the
    // second colour and fail.
    EXPECT_TRUE(nearerTo(image.getPixelAt(swatch.x, swatch.y), colourForSlot(emberThemePalette, ColourSlot::rightBlob),
                         colourForSlot(defaultThemePalette, ColourSlot::rightBlob)));
    EXPECT_TRUE(writePng(image, artefactFolder("colours-panel").getChildFile("ember.png")));
}
