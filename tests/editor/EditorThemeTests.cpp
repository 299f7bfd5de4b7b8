// A theme change carried into the open editor: cached colours follow their
// slots (also where slots share an RGB), named widgets are recoloured, the
// choice is saved; visual access reaches every utility button.
#include <gtest/gtest.h>

#include "editor/CachedPaletteColours.h"
#include "editor/style/DisplayPalette.h"
#include "support/EditorFixture.h"

using namespace jorv::qnt::test;
namespace ui = jorv::qnt::ui;
using ui::ColourSlot;

namespace
{
ui::PaletteChange changeFrom(const ui::ThemePalette& oldRaw, const ui::ThemePalette& oldDisplay,
                             const ui::ThemePalette& newRaw, const ui::ThemePalette& newDisplay)
{
    return { oldRaw, oldDisplay, newRaw, newDisplay };
}

juce::Colour slotOf(const ui::ThemePalette& p, ColourSlot s) { return ui::colourForSlot(p, s); }

ui::ThemePalette with(ui::ThemePalette p, ColourSlot s, juce::uint32 argb)
{
    ui::colourForSlot(p, s) = juce::Colour(argb);
    return p;
}
} // namespace

TEST(EditorThemeRemap, ColoursOfUnknownOriginFollowTheirRgb)
{
    const auto oldRaw = with(with(ui::defaultThemePalette, ColourSlot::playPanelEdge, 0xff123456), ColourSlot::editorPanelEdge, 0xff334455);
    auto oldDisplay = ui::defaultThemePalette;
    ui::colourForSlot(oldDisplay, ColourSlot::playPanel) = juce::Colour(0xff123456);        // slot 2, like raw slot 4
    ui::colourForSlot(oldDisplay, ColourSlot::editorPanelEdge) = juce::Colour(0xff334455); // slot 3, like raw slot 3
    const auto newRaw = ui::oceanThemePalette;
    const auto newDisplay = ui::contrastSafeDisplayPalette(newRaw);
    const auto change = changeFrom(oldRaw, oldDisplay, newRaw, newDisplay);

    struct Case
    {
        const char* what;
        juce::Colour cached, expected;
    };
    const Case cases[] = {
        { "raw text at half alpha", slotOf(oldRaw, ColourSlot::text).withAlpha((juce::uint8) 0x80),
          slotOf(newRaw, ColourSlot::text).withAlpha((juce::uint8) 0x80) },
        { "display slot 2 before raw slot 4", juce::Colour(0x40123456),
          slotOf(newDisplay, ColourSlot::playPanel).withAlpha((juce::uint8) 0x40) },
        { "raw before display in one slot", juce::Colour(0xff334455), slotOf(newRaw, ColourSlot::editorPanelEdge) },
        { "no slot's colour", juce::Colour(0xff010203), juce::Colour(0xff010203) },
        { "transparent keeps alpha 0", slotOf(oldRaw, ColourSlot::warning).withAlpha((juce::uint8) 0),
          slotOf(newRaw, ColourSlot::warning).withAlpha((juce::uint8) 0) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::remappedPaletteColour(c.cached, std::nullopt, change), c.expected) << c.what;
}

TEST(EditorThemeRemap, ARecordedSlotWinsOverASharedRgb)
{
    ThemePaletteRestorer restorer;
    const auto neonDisplay = ui::contrastSafeDisplayPalette(ui::neonThemePalette);
    const auto defDisplay = ui::contrastSafeDisplayPalette(ui::defaultThemePalette);
    const auto change = changeFrom(ui::neonThemePalette, neonDisplay, ui::defaultThemePalette, defDisplay);
    // NEON's editorPanel, outerBackground and inkDetail share black.
    ASSERT_EQ(slotOf(ui::neonThemePalette, ColourSlot::inkDetail).getARGB(),
              slotOf(ui::neonThemePalette, ColourSlot::outerBackground).getARGB());

    const auto black = juce::Colour(0xff000000);
    const ui::PaletteColourOrigin ink { ColourSlot::inkDetail, false };
    EXPECT_EQ(ui::remappedPaletteColour(black, ink, change), slotOf(ui::defaultThemePalette, ColourSlot::inkDetail));
    // A colour written over the recorded one since is matched by its RGB.
    const auto other = slotOf(ui::neonThemePalette, ColourSlot::leftBlob);
    EXPECT_EQ(ui::remappedPaletteColour(other, ink, change), slotOf(ui::defaultThemePalette, ColourSlot::leftBlob));
}

TEST_F(EditorTest, ColoursTakenUnderNeonFollowTheirOwnSlotsBackToDefault)
{
    auto& e = openEditor();
    e.themeColoursPanel->onPaletteChosen(ui::neonThemePalette);

    juce::Label fromPanel, fromInk, fromOuter;
    for (auto* label : { &fromPanel, &fromInk, &fromOuter })
        e.addChildComponent(label);
    ui::setPaletteColour(fromPanel, juce::Label::textColourId, ColourSlot::editorPanel, true);
    ui::setPaletteColour(fromInk, juce::Label::textColourId, ColourSlot::inkDetail, false, 0x80);
    ui::setPaletteColour(fromOuter, juce::Label::backgroundColourId, ColourSlot::outerBackground, false);
    EXPECT_EQ(fromInk.findColour(juce::Label::textColourId), juce::Colour(0x80000000));

    e.themeColoursPanel->onPaletteChosen(ui::defaultThemePalette);
    EXPECT_EQ(fromPanel.findColour(juce::Label::textColourId), juce::Colour(0xff1f2223));
    EXPECT_EQ(fromInk.findColour(juce::Label::textColourId), juce::Colour(0x800a0c0d));
    EXPECT_EQ(fromOuter.findColour(juce::Label::backgroundColourId), juce::Colour(0xff191c1c));
    for (auto* label : { &fromPanel, &fromInk, &fromOuter })
        e.removeChildComponent(label);
}

TEST_F(EditorTest, AThemeChangeRecoloursTheOpenEditorAndIsSaved)
{
    auto& e = openEditor();
    e.themeColoursPanel->onPaletteChosen(ui::neonThemePalette);
    EXPECT_EQ(ui::currentPalette(), ui::neonThemePalette);
    EXPECT_EQ(e.lastAppliedPalette, ui::neonThemePalette);
    EXPECT_EQ(e.versionLabel.findColour(juce::Label::textColourId), ui::muted);
    EXPECT_EQ(e.playModeButton.accentColour, slotOf(ui::neonThemePalette, ColourSlot::rightBlob));
    EXPECT_EQ(e.syncButton.accentColour, slotOf(ui::neonThemePalette, ColourSlot::linkedBlob));
    // A caption at rest ends in the muted text at alpha e0 its own refresh gives it after the theme's e6.
    EXPECT_EQ(e.delayCaption.findColour(juce::Label::textColourId), ui::muted.withAlpha((juce::uint8) 0xe0));
    for (const auto slot : ui::allColourSlots)
        EXPECT_TRUE(preferencesText().contains(ui::hexStringForColour(slotOf(ui::neonThemePalette, slot))))
            << ui::colourSlotKey(slot);

    // One slot, then a reset of that slot, then all.
    e.themeColoursPanel->onSlotColourChanged(ColourSlot::leftBlob, juce::Colour(0xff0060ff));
    EXPECT_EQ(slotOf(ui::currentPalette(), ColourSlot::leftBlob), juce::Colour(0xff0060ff));
    EXPECT_TRUE(preferencesText().contains("#0060FF"));
    e.themeColoursPanel->onSlotReset(ColourSlot::leftBlob);
    EXPECT_EQ(slotOf(ui::currentPalette(), ColourSlot::leftBlob), slotOf(ui::defaultThemePalette, ColourSlot::leftBlob));
    e.themeColoursPanel->onResetAll();
    EXPECT_EQ(ui::currentPalette(), ui::defaultThemePalette);
    EXPECT_EQ(e.lastAppliedDisplayPalette, ui::contrastSafeDisplayPalette(ui::defaultThemePalette));
}

TEST_F(EditorTest, ApplyingTheSamePaletteTwiceChangesNothing)
{
    auto& e = openEditor();
    e.themeColoursPanel->onPaletteChosen(ui::emberThemePalette);
    std::vector<juce::uint32> before;
    const auto record = [&e](std::vector<juce::uint32>& into) {
        for (auto* c : std::initializer_list<juce::Component*> { &e.titleLabel, &e.versionLabel, &e.delayCaption,
                                                                 &e.delaySlider, &e.bpmLabel, &e.lowpassValueLabel })
            for (const int id : ui::cachedPaletteColourIds)
                into.push_back(c->findColour(id).getARGB());
    };
    record(before);
    e.themeColoursPanel->onPaletteChosen(ui::emberThemePalette);
    std::vector<juce::uint32> after;
    record(after);
    EXPECT_EQ(before, after);
}

TEST_F(EditorTest, VisualAccessReachesEveryUtilityButtonAndLeavesThePalettes)
{
    auto& e = openEditor();
    const auto palette = ui::currentPalette();
    const auto display = ui::currentDisplayPalette();
    e.themeColoursPanel->onVisualAccessToggled();
    EXPECT_TRUE(e.visualAccessibilityMode);

    std::function<void(juce::Component&)> check = [&](juce::Component& c) {
        if (auto* b = dynamic_cast<Editor::UtilityButton*>(&c))
        {
            EXPECT_TRUE(b->visualAccessibilityMode) << b->getName();
        }
        for (int i = 0; i < c.getNumChildComponents(); ++i)
            check(*c.getChildComponent(i));
    };
    check(e);
    // Buttons of hidden overlays and pages are reached as well.
    EXPECT_TRUE(e.themeColoursPanel->closeButton.visualAccessibilityMode);
    EXPECT_TRUE(e.helpPopupOverlay.closeButton.visualAccessibilityMode);
    EXPECT_TRUE(e.lfoPanels[5]->motionPlane.visualAccessibilityMode);
    EXPECT_TRUE(e.kTrackPanel->lanes[3].valueBar.visualAccessibilityMode);
    EXPECT_TRUE(e.themeColoursPanel->visualAccessibilityMode);
    EXPECT_TRUE(e.delayPad.visualAccessibilityMode);
    EXPECT_EQ(ui::currentPalette(), palette);
    EXPECT_EQ(ui::currentDisplayPalette(), display);
    EXPECT_TRUE(preferencesText().contains("\"visualAccessibilityMode\": true"));
}

// The thirteen core captions and knobs open in the colours a theme action
// gives them: captions at rest muted text at alpha e0, as their refresh after
// the theme leaves them (DEF's display palette is DEF itself, so 0xe09a9f97), each knob's fill its accent (DELAY and MIX the
// linked blob 0xff80d6a6, FEEDBACK the warning colour 0xffeb6f5c), its outline
// text at alpha 1f; choosing DEF again changes none of it.
TEST_F(EditorTest, CoreCaptionsAndKnobsOpenInTheColoursOfTheThemeInForce)
{
    auto& e = openEditor();
    struct Case
    {
        juce::Label* caption;
        juce::Slider* knob;
        juce::uint32 fill;
    };
    const Case cases[] {
        { &e.delayCaption, &e.delaySlider, 0xff80d6a6 },
        { &e.mixCaption, &e.mixSlider, 0xff80d6a6 },
        { &e.feedbackCaption, &e.feedbackSlider, 0xffeb6f5c },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.caption->findColour(juce::Label::textColourId).getARGB(), 0xe09a9f97u) << c.caption->getName();
        EXPECT_EQ(c.knob->findColour(juce::Slider::rotarySliderFillColourId).getARGB(), c.fill) << c.caption->getName();
        EXPECT_EQ(c.knob->findColour(juce::Slider::rotarySliderOutlineColourId).getARGB(), 0x1ff2ecdcu)
            << c.caption->getName();
    }

    const auto coreColours = [&e] {
        std::vector<juce::uint32> colours;
        for (const auto& [knob, caption] : e.captionedKnobs())
            for (auto* c : std::initializer_list<juce::Component*> { knob, caption })
                for (const int id : ui::cachedPaletteColourIds)
                    colours.push_back(c->isColourSpecified(id) ? c->findColour(id).getARGB() : 0u);
        return colours;
    };
    const auto opened = coreColours();
    e.themeColoursPanel->onPaletteChosen(ui::defaultThemePalette);
    EXPECT_EQ(coreColours(), opened);
}

// Colours the editor takes from one slot follow that slot, also where another
// slot had the same RGB: with the left and linked blobs both 0xff63b8ee, a new
// linked blob 0xff00ff7e reaches the WIDTH track (linked blob at c2) and the
// captions' editing outline (at b8), while the left blob stays.
TEST_F(EditorTest, CachedColoursFollowTheirOwnSlotWhereTwoSlotsShareAnRgb)
{
    auto shared = ui::defaultThemePalette;
    ui::colourForSlot(shared, ColourSlot::linkedBlob) = juce::Colour(0xff63b8ee);
    ui::setCurrentPalette(shared);
    writePreferences("{ \"themeColours\": { \"linkedBlob\": \"#63B8EE\" } }");
    auto& e = openEditor();
    ASSERT_EQ(slotOf(ui::currentPalette(), ColourSlot::linkedBlob), slotOf(ui::currentPalette(), ColourSlot::leftBlob));

    e.themeColoursPanel->onSlotColourChanged(ColourSlot::linkedBlob, juce::Colour(0xff00ff7e));
    EXPECT_EQ(e.widthSlider.findColour(juce::Slider::trackColourId).getARGB(), 0xc200ff7eu);
    EXPECT_EQ(e.widthCaption.findColour(juce::Label::outlineWhenEditingColourId).getARGB(), 0xb800ff7eu);
    EXPECT_EQ(slotOf(ui::currentPalette(), ColourSlot::leftBlob).getARGB(), 0xff63b8eeu);
}
