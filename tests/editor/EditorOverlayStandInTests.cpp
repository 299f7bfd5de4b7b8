// The preset library and the MIDI page, while they are plain plates, can
// always be left: by Escape (wherever the focus is), by their own CLOSE, and
// by choosing again the menu item that opened them. The library leaves the
// header, and so the menu, uncovered.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"

#include <functional>

using namespace jorv::qnt::test;

namespace
{
constexpr int presetManagerItem = 18, midiItem = 7;

struct StandIn
{
    const char* name;
    int menuItem;
    std::function<Editor::OverlayStandIn&(Editor&)> overlay;
};

const StandIn standIns[] {
    { "preset library", presetManagerItem, [](Editor& e) -> Editor::OverlayStandIn& { return *e.presetLibraryPanel; } },
    { "MIDI page", midiItem, [](Editor& e) -> Editor::OverlayStandIn& { return *e.midiControlPanel; } },
};

struct WayOut
{
    const char* name;
    std::function<void(Editor&, Editor::OverlayStandIn&, int menuItem)> leave;
};

const juce::KeyPress escape(juce::KeyPress::escapeKey);

const WayOut waysOut[] {
    { "Escape to the overlay", [](Editor&, Editor::OverlayStandIn& o, int) { EXPECT_TRUE(o.keyPressed(escape)); } },
    { "Escape to the editor", [](Editor& e, Editor::OverlayStandIn&, int) { EXPECT_TRUE(e.keyPressed(escape)); } },
    { "Escape from a knob", [](Editor& e, Editor::OverlayStandIn&, int) { EXPECT_TRUE(e.keyPressed(escape, &e.mixSlider)); } },
    { "its CLOSE", [](Editor&, Editor::OverlayStandIn& o, int) { o.closeButton.onClick(); } },
    { "the menu item again", [](Editor& e, Editor::OverlayStandIn&, int item) { e.handlePresetMenuResult(item); } },
};
} // namespace

TEST_F(EditorTest, EachOverlayStandInClosesByEveryWayOut)
{
    for (const auto& standIn : standIns)
        for (const auto& way : waysOut)
        {
            auto& e = openEditor();
            auto& overlay = standIn.overlay(e);
            e.handlePresetMenuResult(standIn.menuItem);
            ASSERT_TRUE(overlay.isVisible()) << standIn.name;
            EXPECT_TRUE(overlay.closeButton.isVisible()) << standIn.name;
            EXPECT_TRUE(overlay.getLocalBounds().contains(overlay.closeButton.getBounds())) << standIn.name;

            way.leave(e, overlay, standIn.menuItem);
            EXPECT_FALSE(overlay.isVisible()) << standIn.name << " by " << way.name;
            closeEditor();
        }
}

TEST_F(EditorTest, EscapeWithAModifierOrWithNoOverlayOpenIsNotTaken)
{
    auto& e = openEditor();
    const juce::KeyPress shiftEscape(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    e.handlePresetMenuResult(midiItem);
    EXPECT_FALSE(e.midiControlPanel->keyPressed(shiftEscape));
    EXPECT_FALSE(e.keyPressed(shiftEscape));
    EXPECT_TRUE(e.midiControlPanel->isVisible());

    EXPECT_TRUE(e.keyPressed(escape));
    EXPECT_FALSE(e.keyPressed(escape)) << "nothing left to close";
}

// The library is centred in the content area like the other overlays
// (1044 x 676 at the smallest size, 1264 x 876 at the largest, its size the
// area less 32 px within 860..1060 x 540..700) but its top never rises above
// the core area at y 70: at 1100 x 720 the centred (44, 38, 1012, 644) keeps
// its bottom at 682 and starts at 70; at 1320 x 920 (130, 110, 1060, 700) is
// already below it.
TEST_F(EditorTest, ThePresetLibraryLeavesTheHeaderUncovered)
{
    struct Size
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    const Size sizes[] {
        { 1100, 720, { 44, 70, 1012, 612 } },
        { 1320, 920, { 130, 110, 1060, 700 } },
    };
    for (const auto& size : sizes)
    {
        auto& e = openEditor();
        e.setSize(size.width, size.height);
        e.handlePresetMenuResult(presetManagerItem);
        const auto library = e.presetLibraryPanel->getBounds();
        EXPECT_EQ(library, size.expected) << size.width << " x " << size.height;
        for (auto* header : std::initializer_list<juce::Component*> { &e.menuButton, &e.titleLabel, &e.presetBoxButton,
                                                                     &e.playModeButton, &e.deepModeButton })
            EXPECT_FALSE(library.intersects(header->getBounds())) << header->getName() << " at " << size.width;
        closeEditor();
    }
}
