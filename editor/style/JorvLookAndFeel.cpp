/*
 * Draws the editor's sliders, knobs and popup rows. drawLinearSlider chooses between a compact
 * value bar, a width aperture, a standard bar and the stock drawing, and each of these finishes
 * with the motion strip so that it lies on top. drawRotarySlider paints the face first and then
 * lays the default tick, the motion ring and the clear preview over it. What sets one control
 * apart comes from its named properties, its range and its name, read again at each paint, so a
 * changed property shows at the next repaint.
 */
#include "editor/style/JorvLookAndFeel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ModulationOverlay.h"
#include "editor/style/MotionStrips.h"
#include "editor/style/RotaryFaceGlyph.h"
#include "editor/style/RotaryValueLabel.h"
#include "editor/style/SliderGeometry.h"
#include "editor/style/ThemePalette.h"

#include <cmath>

using namespace jorv::qnt::ui;

namespace
{
// Pixels taken off the left of a per-side destination row.
constexpr int destinationIndent = 26;

// Lets a submenu that holds nothing but separators be treated as no submenu.
bool hasNonSeparatorItem(const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

// Draws the value as text in a box without any track; E scales each alpha set here, so a smaller E
// fades the box, outline and text together.
void drawCompactValueBar(juce::Graphics& g, juce::Rectangle<float> box, juce::Slider& slider, float E, bool engaged,
                         bool down)
{
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;
    g.setColour(atAlpha(surface, (down ? 0.82f : 0.62f) * E));
    g.fillRoundedRectangle(box, 5.0f);
    g.setColour(engaged || down ? atAlpha(slider.findColour(juce::Slider::trackColourId), 0.82f * E)
                                : atAlpha(cream, 0.2f * E));
    g.drawRoundedRectangle(box.reduced(0.5f), 5.0f, down ? 1.5f : 1.0f);

    auto text = slider.getTextFromValue(slider.getValue()).trim();
    // A slider whose text function yields nothing still shows its value, rounded to a whole
    // number.
    if (text.isEmpty())
        text = juce::String(juce::roundToInt(slider.getValue()));
    g.setColour(atAlpha(cream, (engaged || down ? 0.98f : 0.88f) * E));
    g.setFont(uiFont(17.0f, true));
    // drawFittedText takes whole pixels, so the box is rounded here, and the sizes are held at 0
    // so the insets cannot make them negative.
    const int X = juce::roundToInt(box.getX()), Y = juce::roundToInt(box.getY());
    const int BW = std::max(juce::roundToInt(box.getWidth()), 0), BH = std::max(juce::roundToInt(box.getHeight()), 0);
    // One line, which may be squeezed to 72% of its width before it is shortened.
    g.drawFittedText(text, { X + 3, Y + 1, std::max(BW - 6, 0), std::max(BH - 2, 0) }, juce::Justification::centred, 1, 0.72f);

    drawMotionTopStrip(g, slider, box, 0.0f);
}

// Shows the value as the opening of an aperture inside a well. Tint, opacity and side glow all
// grow with the normalised value t, so a wider setting also looks more coloured.
void drawWidthApertureSlider(juce::Graphics& g, juce::Rectangle<float> bounds, juce::Slider& slider, float E,
                             bool engaged, bool down)
{
    const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
    // An empty range gives 0 instead of a division by zero; on a range of 0 to 200, a value of 50
    // gives 0.25.
    const float t = maximum > minimum
                        ? juce::jlimit(0.0f, 1.0f, static_cast<float>((slider.getValue() - minimum) / (maximum - minimum)))
                        : 0.0f;
    const auto geometry = widthApertureGeometryFor(bounds, slider, t);
    if (geometry.housing.isEmpty() || geometry.well.isEmpty() || geometry.aperture.isEmpty())
        return;
    const auto& aperture = geometry.aperture;
    const auto accent = slider.findColour(juce::Slider::trackColourId);

    g.setColour(atAlpha(surface, 0.30f * E));
    g.fillRoundedRectangle(geometry.housing, 6.0f);
    g.setColour(atAlpha(cream, (engaged ? 0.085f : 0.055f) * E));
    g.drawRoundedRectangle(geometry.housing.reduced(0.5f), 6.0f, engaged ? 1.25f : 1.0f);

    g.setColour(atAlpha(surface.brighter(0.04f), (engaged ? 0.64f : 0.52f) * E));
    g.fillRoundedRectangle(geometry.well, 4.0f);

    // The left and right hues are softened towards the surface and tied to the slider's accent, so
    // they follow the theme and the control.
    const auto L = lfoBlue.interpolatedWith(surface, 0.30f).interpolatedWith(accent, 0.10f);
    const auto R = yellow.interpolatedWith(surface, 0.32f).interpolatedWith(accent, 0.10f);
    // Strength of the side hues: 0 at t = 0, where the fill is pure accent, about 0.43 at t = 0.5
    // and 0.74 at t = 1.
    const float e = 0.74f * std::pow(t, 0.78f);
    const float a = (0.30f + 0.24f * t) * E;
    const float cy = aperture.getCentreY();
    juce::ColourGradient fill(atAlpha(accent.interpolatedWith(L, e), a), aperture.getX(), cy,
                              atAlpha(accent.interpolatedWith(R, e), a), aperture.getRight(), cy, false);
    // The stops mirror each other around the middle (0.18 with 0.82, 0.46 with 0.54), which keeps
    // a plain accent band in the centre.
    fill.addColour(0.18, atAlpha(accent.interpolatedWith(L, 0.36f * e), 0.96f * a));
    fill.addColour(0.46, atAlpha(accent, (0.31f + 0.25f * t) * E));
    fill.addColour(0.54, atAlpha(accent, (0.31f + 0.25f * t) * E));
    fill.addColour(0.82, atAlpha(accent.interpolatedWith(R, 0.36f * e), 0.96f * a));
    g.setGradientFill(fill);
    g.fillRoundedRectangle(aperture, 4.0f);

    // A nearly closed aperture is too narrow for two side glows, so they start above 8%.
    if (t > 0.08f)
    {
        juce::Path shape;
        shape.addRoundedRectangle(aperture, 4.0f);
        // Restores the clip at the end of this block; without it the outline and the motion strip
        // below would be cut to the aperture.
        const juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(shape);
        // At t = 1 the 0.46 share is limited to 0.44, so the two glows leave the middle 12% of the
        // aperture free.
        const float glow = juce::jlimit(0.18f * aperture.getWidth(), 0.44f * aperture.getWidth(),
                                        (0.24f + 0.22f * t) * aperture.getWidth());
        const float b = (0.065f + 0.155f * t) * E;

        // Fades to the same hue at zero alpha. A gradient continues its end colour beyond its last
        // point, so filling the whole shape leaves the far side untouched.
        juce::ColourGradient left(atAlpha(L, b), aperture.getX(), cy, L.withAlpha(0.0f), aperture.getX() + glow, cy, false);
        left.addColour(0.30, atAlpha(L.interpolatedWith(accent, 0.20f), 0.66f * b));
        left.addColour(0.68, atAlpha(L.interpolatedWith(accent, 0.48f), 0.18f * b));
        g.setGradientFill(left);
        g.fillPath(shape);

        juce::ColourGradient right(R.withAlpha(0.0f), aperture.getRight() - glow, cy, atAlpha(R, b), aperture.getRight(), cy, false);
        right.addColour(0.32, atAlpha(R.interpolatedWith(accent, 0.48f), 0.18f * b));
        right.addColour(0.70, atAlpha(R.interpolatedWith(accent, 0.20f), 0.66f * b));
        g.setGradientFill(right);
        g.fillPath(shape);
    }

    // Drawn after the fills and glows so that they do not cover the border.
    g.setColour(atAlpha(cream.interpolatedWith(accent, 0.45f), (engaged || down ? 0.82f : 0.58f) * E));
    g.drawRoundedRectangle(aperture.reduced(0.5f), 4.0f, down ? 1.8f : 1.3f);

    // Spans the well horizontally, but takes its top and height from the whole slider.
    drawMotionTopStrip(g, slider, { geometry.well.getX(), bounds.getY(), geometry.well.getWidth(), bounds.getHeight() }, 0.0f);
}

// Draws track, filled part and square thumb in that order, each over the last. Unlike the other
// two bars it places its mark from sliderPos, a pixel position, and not from the value.
void drawStandardBar(juce::Graphics& g, juce::Rectangle<float> bounds, float sliderPos, juce::Slider& slider, float E,
                     bool engaged, bool down)
{
    // Chosen by the slider's name, ignoring case and outer spaces; renaming the control changes
    // its look.
    const bool mix = slider.getName().trim().equalsIgnoreCase("MIX");
    const float x = bounds.getX(), y = bounds.getY(), W = bounds.getWidth(), H = bounds.getHeight();
    // The height above the text box; the track is centred in this part and not in the full bounds.
    const float innerHeight = std::max(H - static_cast<float>(sliderTextBoxHeight(slider)), 0.0f);
    // An inner height of 20 gives 3.6; the limits apply below about 16.7 and above about 27.8.
    const float k = juce::jlimit(3.0f, 5.0f, 0.18f * innerHeight);
    const float left = x + 5.0f, width = std::max(W - 10.0f, 0.0f);
    const float top = y + innerHeight / 2.0f - k / 2.0f;
    // Keeps the thumb's centre on the track when sliderPos falls outside the inset ends.
    const float p = juce::jlimit(left, left + width, sliderPos);

    const auto background = slider.findColour(juce::Slider::backgroundColourId);
    // The alpha floor keeps the groove visible when the theme or slider sets a nearly transparent
    // background.
    g.setColour(atAlpha(background, std::max(background.getFloatAlpha(), 0.14f) * E));
    g.fillRoundedRectangle({ left, top - 1.0f, width, k + 2.0f }, 1.5f);
    g.setColour(atAlpha(cream, 0.075f * E));
    g.drawRoundedRectangle({ left - 0.5f, top - 1.5f, width + 1.0f, k + 3.0f }, 1.5f, 1.0f);

    const auto track = slider.findColour(juce::Slider::trackColourId);
    g.setColour(mix ? atAlpha(green, 0.70f * E) : atAlpha(track, std::max(track.getFloatAlpha(), 0.34f) * E));
    // At least one pixel wide, so the minimum position still shows a sliver of fill.
    g.fillRoundedRectangle({ left, top - 1.0f, std::max(p - left, 1.0f), k + 2.0f }, 1.5f);

    // For an inner height of 30 the thumb is 9 pixels wide at rest and 10.8 while pressed.
    const float side = juce::jlimit(8.0f, 12.0f, innerHeight * (down ? 0.36f : 0.30f));
    const auto thumb = juce::Rectangle<float>(side, side).withCentre({ p, top + k / 2.0f });
    const auto fill = mix ? atAlpha(green, 0.9f * E) : atAlpha(track, std::max(track.getFloatAlpha(), 0.64f) * E);
    const float outlineAlpha = (down ? 0.92f : (engaged ? 0.78f : 0.58f)) * E;
    const float outlineWidth = down ? 1.4f : 1.0f;
    const auto outlineArea = thumb.reduced(0.5f);
    if (mix)
    {
        g.setColour(fill);
        g.fillRect(thumb);
        g.setColour(atAlpha(cream.interpolatedWith(green, 0.2f), outlineAlpha));
        g.drawRect(outlineArea, outlineWidth);
    }
    else
    {
        g.setColour(fill.interpolatedWith(cream, engaged ? 0.2f : 0.08f));
        g.fillRoundedRectangle(thumb, 1.0f);
        g.setColour(atAlpha(cream, outlineAlpha));
        g.drawRoundedRectangle(outlineArea, 1.0f, outlineWidth);
        // Whole pixels and never below 2: a 9-pixel thumb gives 2, a 12-pixel one gives 3.
        const float grip = std::max(std::floor(0.32f * side), 2.0f);
        g.setColour(atAlpha(cream, (down ? 0.92f : 0.72f) * E));
        g.fillRect(juce::Rectangle<float>(grip, grip).withCentre(thumb.getCentre()));
    }

    drawMotionTopStrip(g, slider, { x + 5.0f, y, W - 10.0f, H }, 0.0f);
}
} // namespace

namespace jorv::qnt::ui
{
// Decides from the properties of the combo that opened the popup, because the item itself carries
// no mark. Without a target component no row is indented.
bool isIndentedDestinationItem(const juce::Component* popupComponent, const juce::PopupMenu::Item& item)
{
    if (popupComponent == nullptr || item.itemID <= 0 || item.isSeparator)
        return false;
    const auto& properties = popupComponent->getProperties();
    const bool chorus = static_cast<bool>(properties[chorusDestinationPopupProperty]);
    const bool envelope = static_cast<bool>(properties[envDestinationPopupProperty]);
    const int offset = static_cast<int>(properties[chorusDestinationPopupOffsetProperty]);
    const int id = item.itemID;
    // id - offset - 1 is the zero-based destination index. With an offset of 0, id 15 gives 14,
    // "SPREAD L", the first per-side name.
    if (chorus && id > offset && id - offset - 1 >= 14)
        return true;
    // The envelope list uses a fixed id range, so its ids must stay in step with these bounds.
    return envelope && id >= 58 && id <= 71;
}
} // namespace jorv::qnt::ui

void JorvQNTAudioProcessorEditor::JorvLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g,
                                                                                const juce::Rectangle<int>& area,
                                                                                bool isHighlighted,
                                                                                const juce::PopupMenu::Item& item,
                                                                                const juce::PopupMenu::Options& options)
{
    // This framework's popup options carry no separate top-level target, and
    // the destination combos are flat lists, so the target is the combo.
    auto itemArea = area;
    if (isIndentedDestinationItem(options.getTargetComponent(), item))
    {
        // The shared row drawing below gets the trimmed area, so its highlight would miss the
        // indent; the full row is filled first.
        if (isHighlighted && item.isEnabled)
        {
            g.setColour(isColourSpecified(juce::PopupMenu::highlightedBackgroundColourId)
                            ? findColour(juce::PopupMenu::highlightedBackgroundColourId)
                            : juce::Colours::black);
            g.fillRect(area.reduced(1));
        }
        itemArea = area.withTrimmedLeft(destinationIndent);
    }

    // A default-constructed colour means the item has none of its own, which is passed on as null.
    const auto* colour = item.colour != juce::Colour() ? &item.colour : nullptr;
    // An item with id 0 cannot be chosen itself, so its submenu counts even when it is empty.
    const bool hasSubMenu = item.subMenu != nullptr && (item.itemID == 0 || hasNonSeparatorItem(*item.subMenu));
    drawPopupMenuItem(g, itemArea, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked, hasSubMenu, item.text,
                      item.shortcutKeyDescription, item.image.get(), colour);
}

void JorvQNTAudioProcessorEditor::JorvLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width,
                                                                    int height, float sliderPos, float minSliderPos,
                                                                    float maxSliderPos, juce::Slider::SliderStyle style,
                                                                    juce::Slider& slider)
{
    const juce::Rectangle<float> bounds(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                        static_cast<float>(height));
    if (style != juce::Slider::LinearHorizontal)
    {
        // Other styles, vertical ones included, keep the stock drawing and only gain the motion
        // strip.
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawMotionTopStrip(g, slider, bounds, 6.0f);
        return;
    }

    const float E = enabledAlphaScale(slider);
    const bool engaged = isEngaged(slider);
    const bool down = slider.isMouseButtonDown();
    // Tested before the width check, so a slider that meets both is drawn as a compact bar.
    if (static_cast<bool>(slider.getProperties()[compactValueSliderProperty]))
        drawCompactValueBar(g, bounds.reduced(1.0f, 2.0f), slider, E, engaged, down);
    else if (isWidthSlider(slider))
        drawWidthApertureSlider(g, bounds, slider, E, engaged, down);
    else
        drawStandardBar(g, bounds, sliderPos, slider, E, engaged, down);
}

// Works from the proportional position JUCE passes in; the start and end angles it also passes are
// ignored in favour of the shared sweep constants, so face, tick and ring agree.
void JorvQNTAudioProcessorEditor::JorvLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width,
                                                                    int height, float sliderPosProportional, float, float,
                                                                    juce::Slider& slider)
{
    const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
    // Both signs must lie strictly inside the range: 0 to 10 is not bipolar, -1 to 1 is.
    const bool bipolar = minimum < 0.0 && maximum > 0.0;
    auto accent = slider.findColour(juce::Slider::rotarySliderFillColourId);
    if (bipolar && slider.getValue() < 0.0)
        accent = coral;
    // Where zero sits on the sweep: a range of -12 to 24 gives 12/36, about 0.33. One-sided ranges
    // pass the middle.
    const float zero = bipolar ? juce::jlimit(0.0f, 1.0f, static_cast<float>((0.0 - minimum) / (maximum - minimum))) : 0.5f;

    const auto face = rotaryFaceGeometryFor({ static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                              static_cast<float>(height) },
                                            slider);
    const float size = face.square.getWidth();
    // NaN is caught first because a range limit would let it through: both of its comparisons are
    // false.
    const float v = std::isnan(sliderPosProportional) ? 0.0f : juce::jlimit(0.0f, 1.0f, sliderPosProportional);
    const auto faceCode = rotaryFaceNameForSlider(slider);
    // For "INTL" faces a pressed mouse button is what counts as engaged, not the general test.
    const bool engaged = faceCode.toUpperCase().startsWith("INTL") ? slider.isMouseButtonDown() : isEngaged(slider);
    const auto& properties = slider.getProperties();

    drawRotaryFaceGlyph(g, faceCode, face.centre, face.radius, v, accent, zero, bipolar, engaged,
                        static_cast<int>(properties[rotaryDiceFaceProperty]));

    // Tested for presence, because an absent key would read as 0, which is a valid default. An
    // empty range draws no tick.
    if (const auto* stored = properties.getVarPointer(rotaryDefaultValueProperty); stored != nullptr && maximum > minimum)
    {
        const double d = juce::jlimit(0.0, 1.0, (static_cast<double>(*stored) - minimum) / (maximum - minimum));
        const float phi = rotaryAngleFor(static_cast<float>(d));
        // With a face radius of 50, r is 41.16 and the tick runs from about 42.4 to 46.5 pixels
        // off the centre.
        const float r = 0.42f * (2.0f * face.radius - 2.0f);
        g.setColour(atAlphaByte(cream, 0x38));
        g.drawLine(juce::Line<float>(rotaryPointAt(face.centre, phi, 1.03f * r), rotaryPointAt(face.centre, phi, 1.13f * r)), 1.1f);
    }

    const bool recording = static_cast<bool>(properties[motionIndicatorRecordingProperty]);
    if (recording || static_cast<bool>(properties[motionIndicatorActiveProperty]))
    {
        const auto colour = motionIndicatorColour(slider);
        const double stored = static_cast<double>(properties[motionIndicatorPhaseProperty]);
        // A non-finite phase becomes 0, and the upper limit keeps the position just short of the
        // sweep's end.
        const float p = juce::jlimit(0.0f, 0.999999f, std::isfinite(stored) ? static_cast<float>(stored) : 0.0f);
        const float q = 0.47f * size;
        const bool isMuted = static_cast<bool>(properties[motionIndicatorMutedProperty]);

        juce::Path ring;
        // Recording fills the whole sweep. Playback draws up to the phase but covers at least 8%
        // of it, so at phase 0.02 the arc ends at 0.08 while the head mark stays at 0.02.
        ring.addCentredArc(face.centre.x, face.centre.y, q, q, 0.0f, rotarySweepStart,
                           recording ? rotarySweepStart + rotarySweepLength : rotaryAngleFor(std::max(p, 0.08f)), true);
        // Muting wins over recording: the ring is then dimmed to about 18% alpha, against 74% for
        // recording and 34% for playback.
        g.setColour(atAlphaByte(colour, isMuted ? 0x2E : (recording ? 0xBD : 0x57)));
        g.strokePath(ring, juce::PathStrokeType(recording ? 1.75f : 1.25f, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
        if (! recording)
        {
            const float head = rotaryAngleFor(p);
            g.setColour(atAlphaByte(colour, 0xD1));
            g.drawLine(juce::Line<float>(rotaryPointAt(face.centre, head, 0.92f * q), rotaryPointAt(face.centre, head, 1.03f * q)), 1.7f);
        }
    }

    // Independent of the ring above; it needs just its own property.
    if (static_cast<bool>(properties[motionIndicatorClearPreviewProperty]))
    {
        // The centre lies 0.72 c in from the top right corner, which leaves a margin of 0.22 c
        // around the box. A face 60 pixels wide gives c = 13.2.
        const float c = juce::jlimit(10.0f, 16.0f, 0.22f * size);
        drawMotionClearPreviewXInBox(g, juce::Rectangle<float>(c, c).withCentre({ face.square.getRight() - 0.72f * c,
                                                                                 face.square.getY() + 0.72f * c }));
    }
}

juce::Label* JorvQNTAudioProcessorEditor::JorvLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The slider takes ownership of the returned label, so the smart pointer has to let go of it
    // here.
    return createRotaryValueLabel(slider).release();
}

juce::Slider::SliderLayout JorvQNTAudioProcessorEditor::JorvLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    // Linear sliders and knobs without a text box keep the stock layout.
    if (! isRotarySlider(slider) || slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        return juce::LookAndFeel_V2::getSliderLayout(slider);

    const int w = slider.getWidth(), h = slider.getHeight();
    const int s = std::min(w, h);
    const int boxWidth = juce::jlimit(42, 78, juce::roundToInt(0.68 * s));
    const int boxHeight = juce::jlimit(18, 24, juce::roundToInt(0.22 * s));
    juce::Slider::SliderLayout layout;
    // The knob takes the full bounds and the value box lies over its centre, so the text costs the
    // face no space.
    layout.sliderBounds = { 0, 0, w, h };
    // A slider of 100 by 120 has s = 100 and gets a box of 68 by 22 at 16, 49.
    layout.textBoxBounds = { (w - boxWidth) / 2, (h - boxHeight) / 2, boxWidth, boxHeight };
    return layout;
}
