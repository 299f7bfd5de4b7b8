/*
 * Paints a button from its members and toggle state, and handles its mouse events. Painting first
 * works out the plate colours and then takes one of three ways, pill, glyph or label text, each
 * ending with the visual-access rings. Hovering is reported to the enclosing editor, if there is
 * one. A press goes to the secondary handler or on to juce::Button, with a dice roll in between
 * where it applies. Members are read only while painting, so an owner that writes one directly
 * must also cause a repaint.
 */
#include "editor/style/UtilityButton.h"
#include "editor/JorvQNTEditor.h"

#include "editor/panels/EditorThreadRandom.h"
#include "editor/style/ButtonGlyphs.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/PopupClick.h"
#include "editor/style/RoundedOutline.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

using UtilityButton = JorvQNTAudioProcessorEditor::UtilityButton;

namespace jorv::qnt::ui
{
// From face 5 a roll of 2 gives 2 and a roll of 5 gives 6; from face 6 a roll of 6 gives 1. With
// an even roll the face after the current one therefore comes up in two cases of six, and each
// other new face in one.
int nextDiceFace(int currentFace, int roll) noexcept
{
    const int current = juce::jlimit(1, 6, currentFace);
    const int rolled = juce::jlimit(1, 6, roll);
    if (rolled != current)
        return rolled;
    return rolled == 6 ? 1 : rolled + 1;
}
} // namespace jorv::qnt::ui

namespace
{
using namespace jorv::qnt::ui;

// nextInt(6) yields 0 to 5, so one is added to reach the faces 1 to 6.
int rollDie()
{
    return 1 + editorThreadRandom().nextInt(6);
}

struct PlateColours
{
    juce::Colour fill, border, text;
};

// Here e is the enabled factor (1 or 0.38), down is 0.12 while pressed and hover 0.08 while
// highlighted. A lit plate leaves early: hovering does not change it and its text stays full cream
// even when disabled. A strong lit plate that is enabled and pressed gets a fill alpha of 0.12 +
// 0.28 = 0.40.
PlateColours plateColours(const UtilityButton& b, bool lit, float e, float down, float hover, bool highlighted)
{
    const auto accent = b.accentColour;
    PlateColours c;
    if (lit)
    {
        c.fill = atAlpha(accent, (down + (b.strongLitStyle ? 0.28f : 0.18f)) * e);
        c.border = atAlpha(accent, (b.strongLitStyle ? 0.88f : 0.7f) * e);
        c.text = cream;
        return c;
    }
    if (b.accentedPlate)
    {
        // Hover is scaled down for the fill but not for the border: an enabled, hovered plate has
        // a fill alpha of 0.35 * 0.08 + 0.034 = 0.062 and a border alpha of 0.28.
        c.fill = atAlpha(accent, (0.35f * hover + 0.034f + down) * e);
        c.border = atAlpha(accent, (0.2f + hover) * e);
        c.text = muted.interpolatedWith(accent, highlighted ? 0.68f : 0.34f);
    }
    else
    {
        c.fill = atAlpha(cream, (0.052f + hover + down) * e);
        c.border = atAlpha(cream, (0.12f + hover) * e);
        c.text = muted.interpolatedWith(cream, highlighted ? 0.55f : 0.22f);
    }
    // Only unlit text is dimmed when disabled, by its own factor instead of e: an alpha of 255
    // becomes 117.
    if (e < 1.0f)
        c.text = atAlphaByte(c.text, juce::roundToInt(static_cast<float>(c.text.getAlpha()) * 0.46f));
    return c;
}

// Outer and inner ring, and on text buttons the lit bar; only while the
// button is hovered, lit or holds the keyboard focus.
void drawVisualAccessRings(juce::Graphics& g, const UtilityButton& b, bool highlighted, float outerCorner,
                           float innerCorner, bool withLitBar)
{
    const bool lit = b.getToggleState();
    const bool focused = b.hasKeyboardFocus(true);
    if (! b.visualAccessibilityMode || ! (highlighted || lit || focused))
        return;

    // Lit or focused buttons get the stronger rings; hovering alone gives the fainter, thinner
    // pair.
    const bool strong = lit || focused;
    const float W = static_cast<float>(b.getWidth()), H = static_cast<float>(b.getHeight());
    g.setColour(atAlphaByte(cream, strong ? 224 : 148));
    drawRoundedOutline(g, { 1.0f, 1.0f, std::max(W - 2.0f, 0.0f), std::max(H - 2.0f, 0.0f) }, outerCorner, strong ? 1.8f : 1.2f);
    g.setColour(atAlphaByte(b.accentColour, strong ? 184 : 107));
    // The sizes are held at zero because a very small button would otherwise give a negative one:
    // a width of 4 would make this ring -2 wide.
    drawRoundedOutline(g, { 3.0f, 3.0f, std::max(W - 6.0f, 0.0f), std::max(H - 6.0f, 0.0f) }, innerCorner, 1.0f);
    if (withLitBar && lit)
    {
        g.setColour(atAlphaByte(cream, 235));
        g.fillRoundedRectangle(1.5f, 4.5f, 2.0f, std::max(H - 9.0f, 0.0f), 1.5f);
    }
}

void drawPill(juce::Graphics& g, const UtilityButton& b, const PlateColours& colours, bool highlighted)
{
    const bool lit = b.getToggleState();
    const float W = static_cast<float>(b.getWidth()), H = static_cast<float>(b.getHeight());
    const juce::Rectangle<float> box(0.5f, 0.5f, std::max(W - 1.0f, 0.0f), std::max(H - 1.0f, 0.0f));
    // Half the box height as corner radius makes the ends of the pill round.
    const float c = 0.5f * std::max(H - 1.0f, 0.0f);

    g.setColour(colours.fill);
    g.fillRoundedRectangle(box, c);
    g.setColour(colours.border);
    drawRoundedOutline(g, box, c, lit ? 1.4f : 1.0f);

    // The knob follows the height within 10 to 16 and sits centred on it. At height 24, c is 11.5,
    // d is 16 and y is 4; when lit it moves from the left end to the right.
    const float d = juce::jlimit(10.0f, 16.0f, H - 8.0f);
    const float y = c + 0.5f - d / 2.0f;
    const float x = lit ? W - 4.5f - d : 4.5f;
    g.setColour(lit ? b.accentColour : atAlphaByte(muted, 148));
    g.fillEllipse(x, y, d, d);

    // Marks the state by shape as well as colour: the knob carries a minus when off and a plus
    // when lit.
    if (b.visualAccessibilityMode)
    {
        const float cx = x + d / 2.0f, cy = y + d / 2.0f;
        g.setColour(atAlphaByte(cream, lit ? 235 : 173));
        g.drawEllipse(x + 0.75f, y + 0.75f, d - 1.5f, d - 1.5f, lit ? 1.5f : 1.1f);
        g.drawLine(cx - 3.0f, cy, cx + 3.0f, cy, 1.2f);
        if (lit)
            g.drawLine(cx, y + 3.0f, cx, y + d - 3.0f, 1.2f);
    }

    g.setFont(uiFont(10.0f, true));
    g.setColour(colours.text);
    // The text keeps clear of the knob on whichever side it stands. At width 80 with a 16 pixel
    // knob, lit text spans 7 to 59 and the knob starts at 59.5; unlit text starts at 22, past the
    // knob's end at 20.5.
    const auto textArea = lit ? juce::Rectangle<float>(7.0f, 1.0f, std::max(W - 28.0f, 0.0f), std::max(H - 2.0f, 0.0f))
                              : juce::Rectangle<float>(22.0f, 1.0f, std::max(W - 40.0f, 0.0f), std::max(H - 2.0f, 0.0f));
    g.drawText(b.labelText, textArea, juce::Justification::centred, true);

    drawVisualAccessRings(g, b, highlighted, c, std::max(c - 2.0f, 1.0f), false);
}

void drawLabelText(juce::Graphics& g, const UtilityButton& b, juce::Colour colour)
{
    const float W = static_cast<float>(b.getWidth()), H = static_cast<float>(b.getHeight());
    // The starting size is 0.27 of the height, at least 10.5 and at most base: height 30 gives
    // 10.5, height 60 gives 15.5 (from 16.2) and height 100 gives 18.
    const float base = H < 46.0f ? 13.0f : (H < 96.0f ? 15.5f : 18.0f);
    const float proportional = 0.27f * H;
    const float start = proportional < 10.5f ? 10.5f : std::min(proportional, base);
    // Two pixels less than the box drawn into below, so the font is fitted with a little room to
    // spare; drawText shortens with an ellipsis what still does not fit.
    const int available = juce::roundToInt(std::max(W - 8.0f, 0.0f)) - 2;

    g.setFont(fitFontForText(b.labelText, { available, 1 }, start, 7.2f, true));
    g.setColour(colour);
    g.drawText(b.labelText, juce::Rectangle<float>(4.0f, 1.0f, std::max(W - 8.0f, 0.0f), std::max(H - 2.0f, 0.0f)),
               juce::Justification::centred, true);
}
} // namespace

// The name also becomes the button text, the last choice of hoverReadoutText. The accent is a copy
// of green as it is now, so a later palette change does not reach it unless the owner sets it
// again.
UtilityButton::UtilityButton(const juce::String& name)
    : juce::Button(name), labelText(name), accentColour(green)
{
}

UtilityButton::~UtilityButton() = default;

void UtilityButton::setLabelText(const juce::String& newText)
{
    // The button text is left alone, so the hover fallback keeps the name given at construction
    // unless setButtonText changes it.
    if (newText == labelText)
        return;
    labelText = newText;
    repaint();
}

juce::String UtilityButton::hoverReadoutText()
{
    // Each candidate is trimmed before the test, so a hover text of spaces only falls through to
    // the tooltip. If all three are blank the result is empty.
    for (const auto& candidate : { hoverText, getTooltip(), getButtonText() })
        if (const auto trimmed = candidate.trim(); trimmed.isNotEmpty())
            return trimmed;
    return {};
}

void UtilityButton::mouseEnter(const juce::MouseEvent& event)
{
    juce::Button::mouseEnter(event);
    // Outside an editor there is no such parent and nothing is reported. The text is taken on
    // entry, so a hover text changed later is not sent from here.
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
        editor->utilityButtonHoverStarted(*this, hoverReadoutText());
}

void UtilityButton::mouseExit(const juce::MouseEvent& event)
{
    juce::Button::mouseExit(event);
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
        editor->utilityButtonHoverEnded(*this);
}

void UtilityButton::mouseDown(const juce::MouseEvent& event)
{
    // Comes before the early return below, so a secondary click asks for the focus as well.
    if (auto* top = getTopLevelComponent())
        top->grabKeyboardFocus();

    const bool secondary = isPopupClick(event);
    // Returning here keeps the click from the base class, so the button is neither pressed nor
    // clicked. Without a handler, a popup click carries on as an ordinary press but does not roll
    // the dice.
    if (secondary && onSecondaryClick)
    {
        onSecondaryClick(event);
        return;
    }
    // Rolls before the base call, so a click handler triggered by the press or its release already
    // finds the new face.
    if (! secondary && glyphKind == diceGlyph)
    {
        diceFace = nextDiceFace(diceFace, rollDie());
        repaint();
    }
    juce::Button::mouseDown(event);
}

void UtilityButton::paintButton(juce::Graphics& g, bool highlighted, bool drawnDown)
{
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const bool lit = getToggleState();
    const float e = isEnabled() ? 1.0f : 0.38f;
    const float down = drawnDown ? 0.12f : 0.0f;
    const float hover = highlighted ? 0.08f : 0.0f;
    const auto colours = plateColours(*this, lit, e, down, hover, highlighted);

    // A pill ignores the marks, glyph and label icon set on the button, as it returns before any
    // of them is drawn.
    if (pillPlate)
    {
        drawPill(g, *this, colours, highlighted);
        return;
    }

    const juce::Rectangle<float> box(0.5f, 0.5f, std::max(W - 1.0f, 0.0f), std::max(H - 1.0f, 0.0f));
    g.setColour(colours.fill);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(colours.border);
    drawRoundedOutline(g, box, 6.0f, lit ? (strongLitStyle ? 1.55f : 1.2f) : 1.0f);

    // Both marks may be set and are then both drawn; an unlit button shows neither.
    if (lit && (sideBarMark || underlineMark))
    {
        g.setColour(atAlpha(accentColour.interpolatedWith(cream, 0.18f), 0.76f * e));
        if (sideBarMark)
            g.fillRoundedRectangle(W - 4.5f, 7.5f, 3.0f, std::max(H - 15.0f, 0.0f), 1.4f);
        if (underlineMark)
            g.fillRoundedRectangle(8.5f, H - 4.5f, std::max(W - 17.0f, 0.0f), 3.0f, 1.4f);
    }

    if (glyphKind != labelGlyph)
    {
        const auto glyphColour = colours.text.interpolatedWith(lit ? accentColour : cream, highlighted ? 0.22f : 0.08f);
        drawButtonGlyph(g, glyphKind, W, H, drawnDown, visualAccessibilityMode, diceFace, glyphColour);
        drawVisualAccessRings(g, *this, highlighted, 6.0f, 4.0f, false);
        return;
    }

    // Drawn before the label, so the text lies on top of the icon. An enabled, lit and hovered
    // button gives an alpha of 0.44 + 0.7 * 0.08 = 0.496.
    if (defaultTextStyle)
    {
        const auto iconColour = lit ? cream.interpolatedWith(accentColour, 0.34f) : accentColour.interpolatedWith(muted, 0.34f);
        const float alpha = juce::jlimit(0.0f, 0.62f, (lit ? 0.44f : 0.18f) * e + 0.7f * hover);
        drawLabelIcon(g, labelText, W, H, atAlpha(iconColour, alpha));
    }
    drawLabelText(g, *this, colours.text);
    drawVisualAccessRings(g, *this, highlighted, 6.0f, 4.0f, true);
}
