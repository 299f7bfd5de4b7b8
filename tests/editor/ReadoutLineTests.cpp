// The readout line on a hand-stepped clock: showing, fading and ending a
// message, blocking, its width, and the hover readouts of utility buttons.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/SyntheticMouse.h"

#include <functional>

#include "editor/style/Fonts.h"

using namespace jorv::qnt::test;

namespace
{
// One byte step is 1/255, about 0.0039, so this allows for the rounding and little more.
constexpr float tolerance = 0.006f; // a component keeps its alpha in whole bytes
}

TEST_F(EditorTest, AMessageShowsTrimmedUpperCasedThenFadesAndEnds)
{
    auto& e = openEditor();
    const double t0 = nowMs;
    e.showReadoutMessage(" hello ", false);
    EXPECT_EQ(e.coreReadoutLabel.getText(), "HELLO");
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    EXPECT_NEAR(e.coreReadoutLabel.getAlpha(), 0.96f, tolerance);

    struct Step
    {
        double at;
        float alpha;
    };
    // An ordinary message lives 900 ms and fades over the last 220, with alpha 0.96 * remaining /
    // 220. At 680 exactly 220 ms remain, so it is still full; at 790 there are 110 left, giving
    // 0.48, and at 889 only 11, giving 0.048.
    for (const auto& step : { Step { 33, 0.96f }, Step { 660, 0.96f }, Step { 680, 0.96f }, Step { 790, 0.96f * 110.0f / 220.0f },
                              Step { 889, 0.96f * 11.0f / 220.0f } })
    {
        tickAt(t0 + step.at);
        EXPECT_TRUE(e.coreReadoutLabel.isVisible()) << step.at;
        EXPECT_NEAR(e.coreReadoutLabel.getAlpha(), step.alpha, tolerance) << step.at;
        EXPECT_EQ(e.readoutMessage, "HELLO") << step.at;
    }
    // The end is inclusive: at exactly 900 ms the label is hidden and the stored text is cleared
    // with it.
    tickAt(t0 + 900);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
    EXPECT_TRUE(e.readoutMessage.isEmpty());
}

TEST_F(EditorTest, ABlankMessageChangesNothing)
{
    auto& e = openEditor();
    e.showReadoutMessage("first", false);
    const double hideAt = e.readoutMessageHideAtMs;
    // Moving the clock makes a restarted timer visible, since a blank message that was accepted
    // would push the hide time 300 ms later.
    nowMs += 300.0;
    // Asking for a sticky message here means that a blank one which got through would also show up
    // in the sticky flag.
    for (const auto* blank : { "", "   ", "\t\n" })
        e.showReadoutMessage(blank, true);
    EXPECT_EQ(e.readoutMessage, "FIRST");
    EXPECT_FALSE(e.readoutMessageSticky);
    EXPECT_EQ(e.readoutMessageHideAtMs, hideAt);
    EXPECT_EQ(e.coreReadoutLabel.getText(), "FIRST");
}

TEST_F(EditorTest, AStickyMessageStaysUntilReplaced)
{
    auto& e = openEditor();
    const double t0 = nowMs;
    e.showReadoutMessage("stay", true);
    // Far beyond the 900 ms of an ordinary message, so only the sticky flag can be keeping it up.
    tickAt(t0 + 5000);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    EXPECT_EQ(e.readoutMessage, "STAY");
    e.showReadoutMessage("next", false);
    EXPECT_EQ(e.readoutMessage, "NEXT");
    // The replacement was shown at t0 + 5000 and is not sticky, so its own 900 ms run out exactly
    // here.
    tickAt(t0 + 5900);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
}

TEST_F(EditorTest, AMessageReplacesAKnobsDragReadout)
{
    auto& e = openEditor();
    // Sets up a running knob readout by hand. The message must take the line over and drop the
    // pointer to the slider as well as change the text.
    e.dragReadoutSlider = &e.depthSlider;
    e.dragReadoutSticky = true;
    e.showReadoutMessage("message", false);
    EXPECT_EQ(e.dragReadoutSlider, nullptr);
    EXPECT_EQ(e.coreReadoutLabel.getText(), "MESSAGE");
}

TEST_F(EditorTest, NothingShowsWhileTheColoursPanelIsOpen)
{
    auto& e = openEditor();
    // A sticky message and a non-zero highlight mask are put in place first, so the checks can
    // tell clearing from merely ignoring the new message.
    e.showReadoutMessage("before", true);
    e.coreHighlightMask = 0b101;
    e.themeColoursPanel->setVisible(true);
    e.showReadoutMessage("blocked", false);
    EXPECT_TRUE(e.readoutMessage.isEmpty());
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
    EXPECT_EQ(e.coreHighlightMask, 0);

    // The other overlays block the line the same way.
    e.themeColoursPanel->setVisible(false);
    for (auto* overlay : std::initializer_list<juce::Component*> { e.midiControlPanel.get(), e.presetLibraryPanel.get(),
                                                                   &e.helpPopupOverlay })
    {
        // Each overlay is shown alone and hidden again before the next, so a failure points to the
        // one named in the output.
        overlay->setVisible(true);
        e.showReadoutMessage("blocked", false);
        EXPECT_TRUE(e.readoutMessage.isEmpty()) << overlay->getName();
        overlay->setVisible(false);
    }
    // With every overlay hidden the line accepts text again, so the block follows visibility and
    // leaves nothing behind.
    e.showReadoutMessage("free", false);
    EXPECT_EQ(e.readoutMessage, "FREE");
}

TEST_F(EditorTest, TheLineGrowsWithItsTextInsideItsArea)
{
    auto& e = openEditor();
    e.coreReadoutArea = { 40, 500, 300, 24 };
    const auto font = jorv::qnt::ui::uiFont(12.0f, true);

    e.showReadoutMessage("OK", false);
    // Very short text gets a fixed width of 84 and not one measured from its letters.
    EXPECT_EQ(e.coreReadoutLabel.getBounds(), juce::Rectangle<int>(40, 500, 84, 24));

    const juce::String twenty("ABCDEFGHIJKLMNOPQRST");
    e.showReadoutMessage(twenty, false);
    // Longer text takes its measured width, rounded up, plus 22 pixels, but at least 112 and at
    // most the 300 of the area.
    const int expected = std::max(112, (int) std::ceil(jorv::qnt::ui::textWidth(font, twenty)) + 22);
    EXPECT_EQ(e.coreReadoutLabel.getWidth(), std::min(300, expected));
    EXPECT_GE(e.coreReadoutLabel.getWidth(), 112);

    juce::String wide("W");
    // 278 is the area's 300 less the 22 pixels added to the text. The loop stops at the first
    // string wider than that, which would need more than 300 and is cut to the full area.
    while (jorv::qnt::ui::textWidth(font, wide) <= 278.0f)
        wide << "W";
    e.showReadoutMessage(wide, false);
    EXPECT_EQ(e.coreReadoutLabel.getBounds(), juce::Rectangle<int>(40, 500, 300, 24));

    // An empty area must give empty bounds; the minimum widths do not apply to it.
    e.coreReadoutArea = {};
    e.updateCoreReadoutBounds();
    EXPECT_EQ(e.coreReadoutLabel.getBounds(), juce::Rectangle<int>());
}

TEST_F(EditorTest, AButtonsHoverReadoutEnds360MillisecondsAfterThePointerLeaves)
{
    auto& e = openEditor();
    e.syncButton.hoverText = "  sync hover  ";
    e.syncButton.mouseEnter(eventOn(e.syncButton, { 4, 4 }, {}));
    EXPECT_EQ(e.readoutMessage, "SYNC HOVER");
    EXPECT_TRUE(e.readoutMessageSticky);
    EXPECT_EQ(e.hoverReadoutButton, &e.syncButton);

    // A hover readout is sticky, so it outlasts the ordinary 900 ms for as long as the pointer
    // stays.
    tickAt(nowMs + 2000);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());

    const double left = nowMs;
    e.syncButton.mouseExit(eventOn(e.syncButton, { 4, 4 }, {}));
    EXPECT_EQ(e.hoverReadoutButton, nullptr);
    // The 360 ms after leaving include the same 220 ms fade, which therefore starts at 140. At 139
    // alpha is still full, at 250 there are 110 ms left, giving 0.48, and at 360 the line is gone.
    tickAt(left + 139);
    EXPECT_NEAR(e.coreReadoutLabel.getAlpha(), 0.96f, tolerance);
    tickAt(left + 250);
    EXPECT_NEAR(e.coreReadoutLabel.getAlpha(), 0.96f * 110.0f / 220.0f, tolerance);
    tickAt(left + 359);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    tickAt(left + 360);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
    EXPECT_TRUE(e.readoutMessage.isEmpty());
}

TEST_F(EditorTest, AHoverReadoutFallsBackToTheTooltipAndLeavesAKnobReadoutAlone)
{
    auto& e = openEditor();
    e.saveButton.setTooltip(" save it ");
    e.saveButton.mouseEnter(eventOn(e.saveButton, { 4, 4 }, {}));
    EXPECT_EQ(e.readoutMessage, "SAVE IT");
    e.saveButton.mouseExit(eventOn(e.saveButton, { 4, 4 }, {}));

    // From here a knob owns the line, and a button's hover must neither write its text nor take
    // the line over.
    e.dragReadoutSlider = &e.delaySlider;
    // The clock has not moved since the pointer left the save button, so its text is still stored
    // and has to be emptied for the next check to mean anything.
    e.readoutMessage.clear();
    e.initButton.mouseEnter(eventOn(e.initButton, { 4, 4 }, {}));
    EXPECT_TRUE(e.readoutMessage.isEmpty());
    EXPECT_EQ(e.dragReadoutSlider, &e.delaySlider);
}

TEST_F(EditorTest, InTheMidiPageAButtonsHoverGoesToThePagesDescription)
{
    auto& e = openEditor();
    Editor::UtilityButton learn("LEARN");
    learn.setTooltip("Learn the next controller");
    e.midiControlPanel->addAndMakeVisible(learn);
    e.midiControlPanel->setVisible(true);
    e.showReadoutMessage("old", true);
    e.midiControlPanel->setVisible(false);
    // A visible page blocks the line, so it is hidden while this sticky message is stored. The
    // hover below then has old text to clear.
    e.showReadoutMessage("old", true);
    e.midiControlPanel->setVisible(true);

    learn.mouseEnter(eventOn(learn, { 4, 4 }, {}));
    // The description keeps the tooltip's upper and lower case and puts "MIDI: " in front, while
    // its own tooltip gets the bare text.
    EXPECT_EQ(e.midiControlPanel->descriptionLabel.getText(), "MIDI: Learn the next controller");
    EXPECT_EQ(e.midiControlPanel->descriptionLabel.getTooltip(), "Learn the next controller");
    EXPECT_TRUE(e.readoutMessage.isEmpty());
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());

    learn.mouseExit(eventOn(learn, { 4, 4 }, {}));
    // Leaving puts the lane text back at once, with no fade and no clock step.
    EXPECT_EQ(e.midiControlPanel->descriptionLabel.getText(), "LANE 1");
    // The panel does not own this local button, so it is detached before it goes out of scope.
    e.midiControlPanel->removeChildComponent(&learn);
}

// A released readout leaves the line for good: entering the deep surface from a
// button's hover readout, or opening the colours panel over one, hides the line
// and no later layout or tick brings the old text back.
TEST_F(EditorTest, AReleasedReadoutStaysHiddenThroughLaterLayoutsAndTicks)
{
    struct Case
    {
        const char* name;
        std::function<void(Editor&)> release;
    };
    const Case cases[] {
        { "ADV clicked under its own hover readout", [](Editor& e) { e.setUiMode(Editor::deepUiMode, true); } },
        { "the colours panel opened", [](Editor& e) { e.openThemeColoursOverlay(); } },
    };
    for (const auto& c : cases)
    {
        auto& e = openEditor();
        // Starting in play mode makes the switch to deep mode in the first case a real change.
        e.setUiMode(Editor::playUiMode, false);
        e.deepModeButton.hoverText = "advanced editor panels";
        e.deepModeButton.mouseEnter(eventOn(e.deepModeButton, { 4, 4 }, {}));
        // The readout must be up before it is released, or the hidden checks below would pass
        // without testing anything.
        ASSERT_TRUE(e.coreReadoutLabel.isVisible()) << c.name;

        c.release(e);
        EXPECT_FALSE(e.coreReadoutLabel.isVisible()) << c.name;
        e.resized();
        e.updateActiveModeVisibility();
        // 40 ticks of 33 ms cover 1320 ms, longer than both the 900 ms message and the 360 ms
        // after a hover.
        for (int i = 1; i <= 40; ++i)
            tickAt(nowMs + 33);
        EXPECT_FALSE(e.coreReadoutLabel.isVisible()) << c.name << ": shown again by a layout or a tick";
        EXPECT_TRUE(e.coreReadoutLabel.getText().isEmpty()) << c.name;
        // Each case gets a new editor, so a mode or panel left open by one cannot affect the next.
        closeEditor();
    }
}
