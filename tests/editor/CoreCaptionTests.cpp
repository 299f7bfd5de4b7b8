// The core captions as the timer's ticks leave them: a hovered or dragged
// control's value tinted toward its side's colour, the name at rest in the
// muted colour; a caption being typed into left alone; and the core tooltips
// assembled from the processor's values, in either locale.
#include <gtest/gtest.h>

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/taps/CustomTapMap.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorFixture.h"
#include "support/PadMouse.h"

using namespace jorv::qnt::test;

namespace
{
namespace ui = jorv::qnt::ui;

// Drives the editor by hand: a test changes the processor or the pointer, runs a timer pass or
// calls an update method directly, then reads the captions. Nothing on screen is expected to
// change between those calls.
class CoreCaptions : public EditorTest
{
protected:
    // Gives the pads and captions fixed bounds, because the hovered column depends on the pad's
    // width and the text size on the caption's. A test that needs a narrow caption resizes it
    // after this call.
    Editor& open()
    {
        auto& e = openEditor();
        for (auto* pad : std::initializer_list<juce::Component*> { &e.delayPad, &e.depthPad, &e.speedPad, &e.feedbackPad,
                                                                    &e.widthPad, &e.spreadPad, &e.skewPad })
            pad->setBounds(0, 0, 108, 108);
        for (auto* caption : { &e.delayCaption, &e.spreadCaption, &e.inputCaption, &e.mixCaption, &e.widthCaption })
            caption->setBounds(0, 0, 120, 18);
        return e;
    }

    // Moves the clock on by 33 ms and then calls the callback directly, so no message loop has to
    // run and the test decides how many passes take place.
    void tick()
    {
        nowMs += 33.0;
        editor->timerCallback();
    }

    // The fraction runs across the pad's width: 0.05 lands in the left column, 0.5 in the linked
    // one and 0.95 in the right one. The caption follows at the next tick or label update, not
    // from the mouse event itself.
    static void hover(juce::Component& pad, float fraction)
    {
        pad.mouseEnter(eventOn(pad, { xAt(fraction), 50.0f }, {}));
        pad.mouseMove(eventOn(pad, { xAt(fraction), 50.0f }, {}));
    }

    // The x of 200 lies outside the 108 px pad, so the exit position cannot be taken for a column.
    static void leave(juce::Component& pad) { pad.mouseExit(eventOn(pad, { 200.0f, 50.0f }, {})); }

    static juce::Colour raw(ui::ColourSlot slot) { return ui::colourForSlot(ui::currentPalette(), slot); }
    // Blends from cream towards the given colour, so an amount of 0.24 leaves the text 76 per cent
    // cream.
    static juce::Colour tinted(juce::Colour towards, float amount) { return ui::cream.interpolatedWith(towards, amount); }
    // The resting colour comes from the display palette, while raw reads the current palette. Its
    // alpha of 0xe0 is 224 of 255.
    static juce::Colour atRest() { return ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::mutedText).withAlpha((juce::uint8) 0xe0); }
    static juce::Colour textOf(const juce::Label& label) { return label.findColour(juce::Label::textColourId); }
};
} // namespace

TEST_F(CoreCaptions, AHoveredSidePadColumnShowsThatSidesValueInItsColour)
{
    auto& e = open();
    auto& sides = processor.getMainSideControlStore();
    // The second argument picks the side: 1 appears under L and 2 under R. The linked value is not
    // written and keeps its 54.
    sides.setMainSideControlValueForScope(0, 1, 30.0f, false);
    sides.setMainSideControlValueForScope(0, 2, 70.0f, false);
    tick();
    EXPECT_EQ(e.delayCaption.getText(), "DELAY");
    EXPECT_EQ(textOf(e.delayCaption), atRest());

    struct Case
    {
        float x;
        const char* text;
        ui::ColourSlot side;
    };
    // The linked column shows its own stored 54.00, not the mean of 30 and 70, which would be
    // 50.00.
    const Case cases[] { { 0.95f, "R 70.00", ui::ColourSlot::rightBlob },
                         { 0.05f, "L 30.00", ui::ColourSlot::leftBlob },
                         { 0.5f, "L+R 54.00", ui::ColourSlot::linkedBlob } };
    for (const auto& c : cases)
    {
        hover(e.delayPad, c.x);
        tick();
        EXPECT_EQ(e.delayCaption.getText(), c.text);
        EXPECT_EQ(textOf(e.delayCaption), tinted(raw(c.side), 0.24f)) << c.text;
        // Leaving between columns checks that both the name and the resting colour come back each
        // time, so no row inherits the previous row's tint.
        leave(e.delayPad);
        tick();
        EXPECT_EQ(e.delayCaption.getText(), "DELAY");
        EXPECT_EQ(textOf(e.delayCaption), atRest());
    }
}

TEST_F(CoreCaptions, WhileSyncedTheDelayCaptionNamesTheDivision)
{
    auto& e = open();
    processor.setParameterPlainValue("syncMode", 1.0f, false);
    tick();
    hover(e.delayPad, 0.5f);
    tick();
    // The column prefix stays as it is in free time; only the number gives way to the division.
    EXPECT_EQ(e.delayCaption.getText(), "L+R 1/256T");
}

// The pointer rests on the right column while the text editor is open, so a tick would normally
// write both text and tint. Neither may change until the editor closes.
TEST_F(CoreCaptions, ACaptionBeingTypedIntoIsNeverRewritten)
{
    auto& e = open();
    tick();
    const auto colour = textOf(e.delayCaption);
    e.delayCaption.showEditor();
    ASSERT_TRUE(e.delayCaption.isBeingEdited());
    hover(e.delayPad, 0.95f);
    tick();
    EXPECT_EQ(e.delayCaption.getText(), "DELAY");
    EXPECT_EQ(textOf(e.delayCaption), colour);
    // Passing true discards the editor's contents, so the label still holds its name. The pointer
    // has not left the pad, and the next tick therefore shows the right side's value.
    e.delayCaption.hideEditor(true);
    tick();
    EXPECT_EQ(e.delayCaption.getText(), "R 54.00");
}

// A value wider than its caption takes the largest size, in half-point
// steps from 11.2 down, whose width (rounded up) fits 4 px inside the caption.
TEST_F(CoreCaptions, AWideValueShrinksToTheLargestSizeThatFits)
{
    auto& e = open();
    const auto fits = [](float size, const juce::String& text, int width) {
        return std::ceil(ui::textWidth(ui::uiFont(size, true), text)) <= (float) width;
    };
    // A 52 px caption less the 4 px leaves 48, the width given to the fit checks below.
    e.delayCaption.setSize(52, 18);
    hover(e.delayPad, 0.5f);
    tick();
    const auto text = e.delayCaption.getText();
    ASSERT_EQ(text, "L+R 54.00");
    // Guards the case itself: with a font in which the text fits at 11.2, the checks below would
    // prove nothing.
    ASSERT_FALSE(fits(11.2f, text, 48)) << "the case needs a value wider than the caption";
    const float size = e.delayCaption.getFont().getHeight();
    EXPECT_LT(size, 11.2f);
    EXPECT_GE(size, 7.5f);
    EXPECT_TRUE(fits(size, text, 48)) << size;
    // One step larger must fail, which shows that the search stopped at the first size that fits.
    // A result of 10.7, for example, is tested against 11.2.
    EXPECT_FALSE(fits(size + 0.5f, text, 48)) << size;

    // At rest the name fits at full size again.
    leave(e.delayPad);
    tick();
    EXPECT_FLOAT_EQ(e.delayCaption.getFont().getHeight(), 11.2f);
}

TEST_F(CoreCaptions, TheFeedbackFilterValuesShareOneLabel)
{
    auto& e = open();
    // Puts stale text in the label first, so the empty string expected below shows that the tick
    // clears it and not merely that nobody wrote to it.
    e.highpassValueLabel.setText("HP 7.25", juce::dontSendNotification);
    tick();
    EXPECT_EQ(e.highpassValueLabel.getText(), "");
    EXPECT_EQ(e.lowpassValueLabel.getText(), "FEEDBACK FILTER");
    EXPECT_EQ(textOf(e.lowpassValueLabel), atRest());
    EXPECT_EQ(e.lowpassCaption.getText(), "LOW PASS");
    EXPECT_EQ(e.highpassCaption.getText(), "HIGH PASS");
}

TEST_F(CoreCaptions, SpreadShowsItsAmountWithTwoDecimalsInEitherLocale)
{
    struct Case
    {
        float amount; // the processor's, -1..1; the pad shows it as (amount + 1) x 63.5
        const char* text;
    };
    const Case cases[] { { 0.5f, "L+R 0.50" }, { -1.0f, "L+R -1.00" }, { 1.0f, "L+R 1.00" }, { 0.0f, "L+R 0.00" } };
    // The decimal comma locale would turn 0.50 into 0,50 if the text were formatted through the
    // process locale. The editor is opened and closed inside each round, so it lives entirely
    // under one locale.
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        hover(e.spreadPad, 0.5f);
        for (const auto& c : cases)
        {
            processor.getCustomTapMap().setCustomTapSpreadForScope(0, c.amount);
            tick(); // the tap pads take the processor's amounts after the captions' pass
            tick();
            EXPECT_EQ(e.spreadCaption.getText(), c.text);
            EXPECT_EQ(textOf(e.spreadCaption), tinted(raw(ui::ColourSlot::linkedBlob), 0.24f));
        }
        EXPECT_FLOAT_EQ(e.spreadPad.linkedValue, 63.5f);
        // Changes the pad alone, while the processor still holds 0. The caption then reads 95.25 /
        // 63.5 - 1 = 0.50, which shows that it takes its value from the pad.
        e.spreadPad.linkedValue = 95.25f;
        e.updateCoreControlLabels();
        EXPECT_EQ(e.spreadCaption.getText(), "L+R 0.50");
        leave(e.spreadPad);
        tick();
        EXPECT_EQ(e.spreadCaption.getText(), "SPREAD");
        closeEditor();
    }
}

// The gain and MIX captions while their readout runs; INPUT FILTER while its
// high-pass carrier's does.
TEST_F(CoreCaptions, ControlsWithAReadoutShowTheirValueInTheirAccent)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        tick();
        EXPECT_EQ(e.inputCaption.getText(), "INPUT");

        // Setting the pointer stands in for a drag. The label update compares against it, so no
        // mouse events or ticks are needed.
        e.dragReadoutSlider = &e.inputSlider;
        e.updateCoreControlLabels();
        EXPECT_EQ(e.inputCaption.getText(), "INPUT +0.0 DB");
        EXPECT_EQ(textOf(e.inputCaption),
                  tinted(e.inputSlider.findColour(juce::Slider::rotarySliderFillColourId), 0.24f));

        // There is one readout pointer, so moving it to another slider returns INPUT to its name
        // in the same update that gives MIX its value.
        e.dragReadoutSlider = &e.mixSlider;
        e.updateCoreControlLabels();
        EXPECT_EQ(e.inputCaption.getText(), "INPUT");
        EXPECT_EQ(e.mixCaption.getText(), "100.00");
        EXPECT_EQ(textOf(e.mixCaption), tinted(e.mixSlider.findColour(juce::Slider::rotarySliderFillColourId), 0.24f));

        // The high-pass slider brings up both ends of the filter in one caption. Its tint uses the
        // right side's palette colour at 0.22, not the slider's own fill colour at 0.24.
        e.dragReadoutSlider = &e.inputHighpassSlider;
        e.updateCoreControlLabels();
        EXPECT_EQ(e.inputFilterCaption.getText(), "HP 0.00 / LP 127.00");
        EXPECT_EQ(textOf(e.inputFilterCaption), tinted(raw(ui::ColourSlot::rightBlob), 0.22f));

        e.dragReadoutSlider = nullptr;
        e.updateCoreControlLabels();
        EXPECT_EQ(e.mixCaption.getText(), "MIX");
        EXPECT_EQ(e.inputFilterCaption.getText(), "INPUT FILTER");
        closeEditor();
    }
}

TEST_F(CoreCaptions, TheWidthCaptionNamesTheLaneItShows)
{
    auto& e = open();
    tick();
    hover(e.widthPad, 0.5f);
    e.updateCoreControlLabels();
    // The linked column keeps the control's name here instead of the L+R prefix used by delay and
    // spread.
    EXPECT_EQ(e.widthCaption.getText(), "WIDTH 88.00");
    hover(e.widthPad, 0.05f);
    e.updateCoreControlLabels();
    // The expected number comes from the slider's own formatter, so this checks that caption and
    // slider agree without fixing the left value.
    EXPECT_EQ(e.widthCaption.getText(), "L " + e.widthSlider.getTextFromValue(e.widthPad.leftValue));
    EXPECT_EQ(textOf(e.widthCaption), tinted(raw(ui::ColourSlot::leftBlob), 0.24f));
    leave(e.widthPad);
    e.updateCoreControlLabels();
    EXPECT_EQ(e.widthCaption.getText(), "WIDTH");
}

//==============================================================================
// Tooltips.

TEST_F(CoreCaptions, MixTooltipOnTheFaderAndItsCaption)
{
    auto& e = open();
    processor.setParameterPlainValue("mix", 100.0f, false);
    e.updateCoreTooltips();
    // The tooltip gives the mix with one decimal, while the caption's readout uses two.
    const juce::String expected = "Mix 100.0 / drag up-down for dry-wet crossfade; 127 is wet only unless Dry Audition is enabled";
    EXPECT_EQ(e.mixSlider.getTooltip(), expected);
    EXPECT_EQ(e.mixCaption.getTooltip(), expected);
}

TEST_F(CoreCaptions, ASidePadTooltipStarsTheActiveSides)
{
    auto& e = open();
    e.updateCoreTooltips();
    // With no side set, the three values are equal, and neither the SPLIT marker nor a star
    // appears.
    EXPECT_TRUE(e.delayPad.getTooltip().startsWith("DELAY pad / L 54.00  L+R 54.00  R 54.00 / ")) << e.delayPad.getTooltip();

    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 30.0f, false);
    e.updateCoreTooltips();
    // Only the left side was written, so it alone gets the star, and right still reads 54.00. More
    // text follows this head, which is why the check is on the start.
    const juce::String head = "DELAY pad / SPLIT / L* 30.00  L+R 54.00  R 54.00 / L+R reunifies sides; "
                              "Shift-drag L+R moves the current L/R split; L/R remain directly editable / ";
    for (auto* client : std::initializer_list<juce::SettableTooltipClient*> { &e.delayPad, &e.delaySlider, &e.delayCaption })
        EXPECT_TRUE(client->getTooltip().startsWith(head)) << client->getTooltip();
}

TEST_F(CoreCaptions, TheFeedbackTooltipSaysWhetherTameIsOn)
{
    auto& e = open();
    e.updateCoreTooltips();
    // The front of the tooltip carries current values, so the checks look only at the ending,
    // which changes with the parameter.
    EXPECT_TRUE(e.feedbackPad.getTooltip().endsWith(
        "/ recirculates the chorus taps; high values can self-oscillate; use TAME to enable loop suppression"));
    processor.setParameterPlainValue("feedbackSuperTame", 1.0f, false);
    e.updateCoreTooltips();
    EXPECT_TRUE(e.feedbackPad.getTooltip().endsWith(
        "; TAMED is on: high feedback gets loop-memory suppression and transient clearing"))
        << e.feedbackPad.getTooltip();
}

TEST_F(CoreCaptions, ASplitSpreadNamesBothSides)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.0f);
        e.updateCoreTooltips();
        const juce::String tail = " / L+R reunifies sides; Shift-drag L+R moves the current L/R split";
        EXPECT_EQ(e.spreadPad.getTooltip(), "Spread pad / L 0.00  L+R 0.00  R 0.00" + tail);

        // Scope 1 is the left side. A value that differs from the linked 0.00 brings up SPLIT, but
        // unlike the delay pad's tooltip this one puts no star on the side.
        processor.getCustomTapMap().setCustomTapSpreadForScope(1, 0.25f);
        e.updateCoreTooltips();
        for (auto* client : std::initializer_list<juce::SettableTooltipClient*> { &e.spreadPad, &e.spreadSlider, &e.spreadCaption })
            EXPECT_EQ(client->getTooltip(), "Spread pad / SPLIT / L 0.25  L+R 0.00  R 0.00" + tail);
        // The processor outlives the editor, so the left side is set back to the linked value.
        // Otherwise the second locale would start out split and fail its first check.
        processor.getCustomTapMap().setCustomTapSpreadForScope(1, 0.0f);
        closeEditor();
    }
}
