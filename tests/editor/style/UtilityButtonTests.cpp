// The utility button: its die, the route of a right-click, the hover readout
// text, and its painting (plates, pills, glyphs, label icons, visual-access
// rings) probed at points away from anti-aliased edges. PNGs of every glyph
// kind in every state are written next to the test binary.
#include <gtest/gtest.h>
#include "editor/JorvQNTEditor.h"

#include "editor/style/ThemePalette.h"
#include "editor/style/UtilityButton.h"
#include "support/RenderProbes.h"
#include "support/SyntheticMouse.h"
#include "support/ThemePaletteFixture.h"

#include <set>

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;
using UtilityButton = JorvQNTAudioProcessorEditor::UtilityButton;

//==============================================================================
// The die.
TEST(UtilityButtonDice, ARollNeverShowsTheFaceBefore)
{
    struct Case
    {
        int current, roll, expected;
    };
    // The roll is shown as it is unless it equals the current face, in which case the next face is
    // taken. 3 rolling 5 gives 5, but 3 rolling 3 gives 4. The current face is first brought into
    // 1 to 6, which is why 9 rolling 6 counts as 6 rolling 6 and wraps to 1.
    const Case cases[] {
        { 6, 6, 1 }, // the sixth face wraps to the first
        { 0, 1, 2 }, // a stored 0 counts as 1
        { -3, 1, 2 },
        { 9, 6, 1 }, // above 6 counts as 6
        { 1, 1, 2 },  { 3, 3, 4 }, { 5, 5, 6 },
        { 3, 5, 5 },  { 5, 1, 1 }, { 2, 6, 6 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextDiceFace(c.current, c.roll), c.expected) << c.current << " rolling " << c.roll;
}

namespace
{
// Drives a button with made-up mouse events and no window. Each test gets a fresh button, so
// settings made in one do not leak into the next.
class PressedButton : public ThemePaletteTest
{
protected:
    PressedButton()
    {
        // Gives the button an area around (30, 15), the point at which press() sends both events.
        button.setBounds(0, 0, 60, 30);
        button.setVisible(true);
    }

    // One whole click: down and up at the same point, with the keyboard modifiers kept and the
    // mouse buttons removed for the release.
    void press(juce::ModifierKeys mods)
    {
        button.mouseDown(eventOn(button, { 30.0f, 15.0f }, mods));
        // Has to be read between the two events, since the release ends the down state.
        wasDown = button.isDown();
        // Called through the base class because juce::Button does not make mouseUp public. The
        // call is virtual, so the button's own version still runs.
        static_cast<juce::Component&>(button).mouseUp(eventOn(button, { 30.0f, 15.0f }, mods.withoutMouseButtons()));
    }

    UtilityButton button { "RND" };
    bool wasDown = false;
};
} // namespace

TEST_F(PressedButton, EveryPressOfADiceButtonShowsANewFace)
{
    button.glyphKind = UtilityButton::diceGlyph;
    std::set<int> seen;
    // With even rolls, the chance that some face never turns up in 300 presses is far below one in
    // a billion, so the count after the loop does not make the test flaky.
    for (int i = 0; i < 300; ++i)
    {
        // Copied before the press, which overwrites diceFace.
        const int before = button.diceFace;
        press(leftButton);
        // Assertions, so the first bad roll ends the test instead of repeating the failure for the
        // remaining presses.
        ASSERT_NE(button.diceFace, before);
        ASSERT_GE(button.diceFace, 1);
        ASSERT_LE(button.diceFace, 6);
        seen.insert(button.diceFace);
    }
    // Together with the range checks above, six distinct values mean that each face from 1 to 6
    // was shown.
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(PressedButton, ARightClickWithoutAHandlerPressesButRollsNothing)
{
    button.glyphKind = UtilityButton::diceGlyph;
    button.diceFace = 3;
    press(rightButton);
    // The press did reach the ordinary button code; only the roll is withheld from a right-click.
    EXPECT_TRUE(wasDown);
    EXPECT_EQ(button.diceFace, 3);
}

TEST_F(PressedButton, ARightClickWithoutAHandlerFlipsAToggleLikeALeftClick)
{
    button.setClickingTogglesState(true);
    // The click then fires on the press, which needs no mouse over a window.
    button.setTriggeredOnMouseDown(true);
    // The callback refers to this local while the button belongs to the fixture and outlives it,
    // so nothing may press the button after the test body ends.
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    // The left-click switches the toggle on, so the right-click that follows has something to
    // switch off, and both must count as clicks.
    press(leftButton);
    EXPECT_TRUE(button.getToggleState());
    press(rightButton);
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(clicks, 2);
}

TEST_F(PressedButton, WithAHandlerARightClickNeitherPressesTogglesNorRolls)
{
    // Every reaction a press could cause is armed here: toggle, click on press and dice roll. The
    // checks after the right-click then show that none of them happened.
    button.setClickingTogglesState(true);
    button.setTriggeredOnMouseDown(true);
    button.glyphKind = UtilityButton::diceGlyph;
    button.diceFace = 4;
    int clicks = 0, secondary = 0;
    button.onClick = [&clicks] { ++clicks; };
    // Receives the original mouse event, with the right button still set in its modifiers.
    button.onSecondaryClick = [&secondary](const juce::MouseEvent& e) {
        EXPECT_TRUE(e.mods.isRightButtonDown());
        ++secondary;
    };

    press(rightButton);
    EXPECT_EQ(secondary, 1);
    // With a handler set, the press is not passed on to the ordinary button code, so the button
    // never goes down.
    EXPECT_FALSE(wasDown);
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(button.diceFace, 4);
    EXPECT_EQ(clicks, 0);

    // Ctrl is Command here: a Ctrl-click is an ordinary press.
    press(leftButton.withFlags(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(secondary, 1);
    EXPECT_TRUE(button.getToggleState());
    // Can't fail by chance, since a roll never repeats the face before it.
    EXPECT_NE(button.diceFace, 4);
}

//==============================================================================
// The text offered to the readout line.
TEST(UtilityButtonHover, HoverTextThenTooltipThenButtonTextTrimmed)
{
    // The sources are added from weakest to strongest, so each step has to override the one before
    // it, and each has spaces at its ends that must be gone from the result.
    UtilityButton button { "  SAVE " };
    EXPECT_EQ(button.hoverReadoutText(), "SAVE");
    button.setTooltip(" Save the preset ");
    EXPECT_EQ(button.hoverReadoutText(), "Save the preset");
    button.hoverText = "  save now  ";
    EXPECT_EQ(button.hoverReadoutText(), "save now");

    // With only spaces as hover text and neither a tooltip nor a name to fall back on, the readout
    // is empty.
    UtilityButton silent { "" };
    silent.hoverText = "   ";
    EXPECT_TRUE(silent.hoverReadoutText().isEmpty());
}

TEST(UtilityButtonLabel, TheLabelStartsAsTheNameAndChangesOnlyWhenDifferent)
{
    UtilityButton button { "DEF" };
    EXPECT_EQ(button.labelText, "DEF");
    button.setLabelText("NEON");
    EXPECT_EQ(button.labelText, "NEON");
    EXPECT_EQ(button.getButtonText(), "DEF"); // the button text is only a hover fallback
}

//==============================================================================
// Painting.
namespace
{
// The state a button is painted in, built up as Look().hovered().lit() ...
struct Look
{
    // highlighted and down are handed to paintButton() as arguments; the other four are set on the
    // button itself before it paints.
    bool highlighted = false, down = false, lit = false, enabled = true, visualAccess = false, pill = false;

    // Each step returns a changed copy, so steps can be chained on a temporary and a stored Look
    // is never altered.
    Look hovered() const { auto l = *this; l.highlighted = true; return l; }
    Look pressed() const { auto l = *this; l.down = true; return l; }
    Look on() const { auto l = *this; l.lit = true; return l; }
    Look disabled() const { auto l = *this; l.enabled = false; return l; }
    Look access() const { auto l = *this; l.visualAccess = true; return l; }
    Look asPill() const { auto l = *this; l.pill = true; return l; }
};

// Sets every property a Look covers on each call, so one button can be painted again and again
// without carrying over the previous state. Anything else, such as the glyph kind or the accent,
// stays as the test left it.
juce::Image render(UtilityButton& button, const Look& look, int width = 80, int height = 30)
{
    button.setBounds(0, 0, width, height);
    // Without a notification, so painting a lit button does not fire its callbacks.
    button.setToggleState(look.lit, juce::dontSendNotification);
    button.setEnabled(look.enabled);
    button.visualAccessibilityMode = look.visualAccess;
    button.pillPlate = look.pill;
    // Starts out transparent, so a pixel's alpha afterwards measures how strongly the button
    // painted there.
    auto image = blankImage(width, height);
    juce::Graphics g(image);
    // Called directly with the hover and press flags, so no real mouse has to be over the button.
    button.paintButton(g, look.highlighted, look.down);
    return image;
}

// Takes the nearest whole pixel: 9.6 reads column 10. An exact half goes to the even neighbour, so
// 2.5 reads column 2 and 67.5 reads column 68.
juce::Colour at(const juce::Image& image, float x, float y)
{
    return image.getPixelAt(juce::roundToInt(x), juce::roundToInt(y));
}
} // namespace

class UtilityButtonPainting : public ThemePaletteTest
{
};

TEST_F(UtilityButtonPainting, AnUnlitDisabledPlateIsDrawnAt038OfItsAlpha)
{
    // An empty label keeps the centre free of text, so the probe at (40, 15) sees the plate alone.
    UtilityButton button { "" };
    const auto enabled = render(button, {});
    const auto disabled = render(button, Look().disabled());
    // 0.052 * 255 is 13.26, so 13 is expected at rest; the disabled plate has 0.38 of that, about
    // 5. The tolerance of 1 absorbs rounding while blending.
    EXPECT_TRUE(hasAlphaNear(at(enabled, 40, 15), juce::roundToInt(0.052f * 255.0f), 1));
    EXPECT_TRUE(hasAlphaNear(at(disabled, 40, 15), juce::roundToInt(0.38f * 0.052f * 255.0f), 1));

    // A lit plate dims the same way.
    const auto lit = render(button, Look().on());
    const auto litDisabled = render(button, Look().on().disabled());
    // 46 when lit and 17 when lit but disabled.
    EXPECT_TRUE(hasAlphaNear(at(lit, 40, 15), juce::roundToInt(0.18f * 255.0f), 1));
    EXPECT_TRUE(hasAlphaNear(at(litDisabled, 40, 15), juce::roundToInt(0.38f * 0.18f * 255.0f), 1));
}

TEST_F(UtilityButtonPainting, PlateStrengthFollowsHoverPressAndAccent)
{
    UtilityButton button { "" };
    // Against 0.052 at rest, hover adds 0.08 and a press without hover adds 0.12, giving alphas of
    // 34 and 44.
    EXPECT_TRUE(hasAlphaNear(at(render(button, Look().hovered()), 40, 15), juce::roundToInt(0.132f * 255.0f), 1));
    EXPECT_TRUE(hasAlphaNear(at(render(button, Look().pressed()), 40, 15), juce::roundToInt(0.172f * 255.0f), 1));

    button.accentedPlate = true;
    button.accentColour = coral;
    const auto accented = render(button, Look().hovered());
    // An accented plate takes only 0.35 of the hover share and adds 0.034: 0.028 + 0.034 = 0.062,
    // or alpha 16, less than half of the plain hovered plate.
    EXPECT_TRUE(hasAlphaNear(at(accented, 40, 15), juce::roundToInt((0.35f * 0.08f + 0.034f) * 255.0f), 1));
    // Alpha says nothing about hue, so the colour is checked separately.
    EXPECT_TRUE(nearerTo(at(accented, 40, 15), coral, cream));

    button.strongLitStyle = true;
    // 71, where an ordinary lit plate has 46. The accent set above is still on.
    EXPECT_TRUE(hasAlphaNear(at(render(button, Look().on()), 40, 15), juce::roundToInt(0.28f * 255.0f), 1));
}

TEST_F(UtilityButtonPainting, ThePillKnobSitsLeftWhenUnlitAndRightWhenLit)
{
    UtilityButton button { "" };
    // 80 x 24: the knob is 16 across, its centre 12.5 in from either end.
    const auto unlit = render(button, Look().asPill(), 80, 24);
    const auto lit = render(button, Look().on().asPill(), 80, 24);

    // The knob is blended over the plate: 148 plus the part of the plate's 13 that shows through,
    // 13.26 * 107 / 255 = 5.6, gives about 154.
    EXPECT_TRUE(hasAlphaNear(at(unlit, 12.5f, 12.0f), 148 + juce::roundToInt(0.052f * 255.0f * (255 - 148) / 255.0f), 3));
    EXPECT_TRUE(nearerTo(at(unlit, 12.5f, 12.0f), muted, green));
    // The opposite end must show the bare plate, which proves that the knob moved and was not
    // drawn twice.
    EXPECT_TRUE(hasAlphaNear(at(unlit, 67.5f, 12.0f), juce::roundToInt(0.052f * 255.0f), 1));

    // The lit knob is opaque, so nothing of the plate shows through and no tolerance is needed.
    EXPECT_TRUE(hasAlphaNear(at(lit, 67.5f, 12.0f), 255, 0));
    EXPECT_TRUE(nearerTo(at(lit, 67.5f, 12.0f), green, muted));
    EXPECT_TRUE(hasAlphaNear(at(lit, 12.5f, 12.0f), juce::roundToInt(0.18f * 255.0f), 1));
}

TEST_F(UtilityButtonPainting, APillIgnoresGlyphsIconsAndMarks)
{
    UtilityButton plain { "ST" }, dressed { "ST" };
    dressed.glyphKind = UtilityButton::diceGlyph;
    dressed.sideBarMark = dressed.underlineMark = true;
    // The lit look matters here, because the side bar and underline appear only while lit and an
    // unlit comparison would pass without testing them.
    for (const auto& look : { Look().asPill(), Look().on().asPill() })
        EXPECT_TRUE(sameImage(render(plain, look), render(dressed, look)));
}

TEST_F(UtilityButtonPainting, GlyphKindNineDrawsOnlyThePlate)
{
    UtilityButton unknown { "RND" }, empty { "" };
    // One past the last glyph that draws something. The label "RND" must not appear either, so the
    // image has to match that of a button with no text.
    unknown.glyphKind = 9;
    for (const auto& look : { Look(), Look().hovered(), Look().hovered().access() })
        EXPECT_TRUE(sameImage(render(unknown, look), render(empty, look)));

    for (int kind = 1; kind <= 8; ++kind)
    {
        UtilityButton glyph { "RND" };
        glyph.glyphKind = kind;
        // Each of the eight kinds has to leave some mark of its own on the plate.
        EXPECT_FALSE(sameImage(render(glyph, {}), render(empty, {}))) << "kind " << kind;
    }
}

TEST_F(UtilityButtonPainting, TheDieShowsItsFace)
{
    UtilityButton die { "RND" };
    die.glyphKind = UtilityButton::diceGlyph;
    // 40 x 40: s = 26, the die square from (10.12, 10.62) with side 19.76, so
    // the centre pip (2.57 across) covers most of pixel (19, 20). It shows on
    // odd faces only.
    die.diceFace = 5;
    const auto five = render(die, {}, 40, 40);
    die.diceFace = 4;
    const auto four = render(die, {}, 40, 40);
    // The pip's centre is (10.12 + 9.88, 10.62 + 9.88) = (20, 20.5). Plate and outline are the
    // same in both images, so a difference above 100 can only come from the pip.
    EXPECT_GT(five.getPixelAt(19, 20).getAlpha(), four.getPixelAt(19, 20).getAlpha() + 100);
}

TEST_F(UtilityButtonPainting, LitMarksShowOnlyWhileLit)
{
    UtilityButton button { "" };
    button.sideBarMark = true;
    button.underlineMark = true;
    const auto unlit = render(button, {}, 80, 40);
    const auto lit = render(button, Look().on(), 80, 40);
    // Side bar (74.5 .. 77.5, 7.5 .. 32.5) and underline (8.5 .. 71.5, 35.5 .. 38.5).
    EXPECT_GT(at(lit, 76.0f, 20.0f).getAlpha(), 150);
    // The lit plate alone reaches only about 46, so more than 150 means that a mark lies on it.
    // The unlit plate has about 13, well under the limit of 40 below.
    EXPECT_GT(at(lit, 40.0f, 37.0f).getAlpha(), 150);
    EXPECT_LT(at(unlit, 76.0f, 20.0f).getAlpha(), 40);
    EXPECT_LT(at(unlit, 40.0f, 37.0f).getAlpha(), 40);
}

TEST_F(UtilityButtonPainting, LabelIconsOnlyForTheirTextAndTheDefaultStyle)
{
    // 120 x 40: the first dot of the upper row of "12T" lies at (9.6, 13), clear of the text.
    UtilityButton icon { "12T" }, styleOff { "12T" }, other { "12X" };
    styleOff.defaultTextStyle = false;
    const float plate = static_cast<float>(juce::roundToInt(0.052f * 255.0f));
    // The bare plate has alpha 13, so the dot must bring the pixel above 23.
    EXPECT_GT(at(render(icon, {}, 120, 40), 9.6f, 13.0f).getAlpha(), plate + 10);
    EXPECT_TRUE(hasAlphaNear(at(render(styleOff, {}, 120, 40), 9.6f, 13.0f), static_cast<int>(plate), 1));
    EXPECT_TRUE(hasAlphaNear(at(render(other, {}, 120, 40), 9.6f, 13.0f), static_cast<int>(plate), 1));
}

TEST_F(UtilityButtonPainting, VisualAccessRingsOnlyWhileHoveredOrLit)
{
    UtilityButton button { "" };
    // The outer ring runs along x = 1, the lit bar fills x 1.5 .. 3.5 from y 4.5.
    EXPECT_TRUE(sameImage(render(button, Look().access()), render(button, {})));
    const auto hovered = render(button, Look().hovered().access());
    const auto lit = render(button, Look().on().access());
    // Both sides have the same hovered plate, so the extra 40 has to come from the ring.
    EXPECT_GT(at(hovered, 1.0f, 15.0f).getAlpha(), at(render(button, Look().hovered()), 1.0f, 15.0f).getAlpha() + 40);
    EXPECT_TRUE(nearerTo(at(lit, 2.5f, 15.0f), cream, green));
    EXPECT_GT(at(lit, 2.5f, 15.0f).getAlpha(), 200);
    // Glyph buttons have no lit bar.
    button.glyphKind = UtilityButton::dotsGlyph;
    // The same pixel as above, where the bar gave more than 200.
    EXPECT_LT(at(render(button, Look().on().access()), 2.5f, 15.0f).getAlpha(), 200);
}

TEST_F(UtilityButtonPainting, ArtefactsOfEveryGlyphKindInEveryState)
{
    // The name becomes part of the file name, so two states must not share one.
    const std::pair<const char*, Look> states[] {
        { "rest", Look() },
        { "hovered", Look().hovered() },
        { "down", Look().hovered().pressed() },
        { "lit", Look().on() },
        { "disabled", Look().disabled() },
        { "lit-disabled", Look().on().disabled() },
        { "pill", Look().asPill() },
        { "pill-lit", Look().on().asPill() },
        { "pill-visual-access-lit", Look().on().access().asPill() },
        { "visual-access-hovered", Look().hovered().access() },
        { "visual-access-lit", Look().on().access() },
    };
    const char* labels[] { "SAVE", "12T", "XFB", "DRIFT", "COMP", "INFO", "MANUAL", "VIDEO", "ST", "MONO", "L-M", "R-M",
                           "A LABEL FAR TOO LONG" };
    const auto folder = artefactFolder("utility-buttons");

    // Kind 0 paints the label text and is repeated for each label; 1 to 8 are the glyphs, and 9
    // draws the plate alone.
    for (int kind = 0; kind <= 9; ++kind)
    {
        const int labelCount = kind == 0 ? static_cast<int>(std::size(labels)) : 1;
        for (int l = 0; l < labelCount; ++l)
        {
            UtilityButton button { kind == 0 ? labels[l] : "GLYPH" };
            button.glyphKind = kind;
            for (const auto& [name, look] : states)
            {
                const auto image = render(button, look, kind == 0 ? 72 : 40, kind == 0 ? 30 : 32);
                // Holds even for kind 9 and for disabled buttons, because the plate is painted in
                // every state.
                EXPECT_FALSE(isBlank(image));
                // Only kind 0 has several labels, so only its files carry one: a glyph gives
                // "kind3-lit.png", while a label adds its cleaned-up text after "kind0-".
                const auto file = "kind" + juce::String(kind) + (kind == 0 ? "-" + artefactName(labels[l]) : juce::String())
                                + "-" + name + ".png";
                EXPECT_TRUE(writePng(image, folder.getChildFile(file)));
            }
        }
    }
}
