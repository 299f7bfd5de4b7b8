// The editor's look-and-feel: knobs, the three horizontal slider looks, the
// indentation of destination popups and the value-box layout. Sliders are
// painted into images without a window and probed away from glyphs; every
// look is also written as PNG files next to the test binary.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/JorvLookAndFeel.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ModulationOverlay.h"
#include "editor/style/RotaryFaceGlyph.h"
#include "editor/style/RotaryValueLabel.h"
#include "editor/style/ThemePalette.h"
#include "support/RenderProbes.h"
#include "support/ThemePaletteFixture.h"

using namespace jorv::qnt::ui;
using namespace jorv::qnt::test;

namespace
{
using LookAndFeel = JorvQNTAudioProcessorEditor::JorvLookAndFeel;
// A blue well apart from both coral and the surface colour, so a probe can tell which of them was
// drawn even where edges are blended.
const juce::Colour knobAccent(0xFF3366CCu);
// Painting enlarged gives thin arcs and ticks several pixels of thickness, so a rounded probe
// position still lands inside the stroke.
constexpr float knobScale = 3.0f;

// Tests build sliders with makeSlider or knob, render them with paint or paintBar, and probe the
// image in unscaled slider coordinates. The helpers apply knobScale themselves.
class LookAndFeelTest : public ThemePaletteTest
{
protected:
    ~LookAndFeelTest() override
    {
        // A JUCE look-and-feel must not be destroyed while components still use it, so the sliders
        // let go of it before any member is torn down.
        for (auto* slider : sliders)
            slider->setLookAndFeel(nullptr);
    }

    // A knob 200 x 200 without a text box, drawing through the look-and-feel.
    juce::Slider& knob(double minimum, double maximum, double value, const juce::String& caption = "DELAY")
    {
        auto& slider = makeSlider(juce::Slider::RotaryHorizontalVerticalDrag);
        // The range comes before the value, because setValue limits the value to the range in
        // force at that moment.
        slider.setRange(minimum, maximum);
        slider.setValue(value, juce::dontSendNotification);
        slider.setColour(juce::Slider::rotarySliderFillColourId, knobAccent);
        // NaN leaves the default value unstored, so these knobs have no default tick unless a test
        // configures them again.
        configureRotaryFace(slider, caption, std::numeric_limits<double>::quiet_NaN(), false, false);
        slider.setBounds(0, 0, 200, 200);
        return slider;
    }

    juce::Slider& makeSlider(juce::Slider::SliderStyle style)
    {
        // The array holds pointers, so a returned reference stays valid when a test creates
        // further sliders.
        auto& slider = *owned.add(new juce::Slider(style, juce::Slider::NoTextBox));
        slider.setLookAndFeel(&lookAndFeel);
        sliders.add(&slider);
        return slider;
    }

    // The slider painted at three times its size.
    juce::Image paint(juce::Slider& slider)
    {
        auto image = blankImage(juce::roundToInt(slider.getWidth() * knobScale), juce::roundToInt(slider.getHeight() * knobScale));
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(knobScale));
        // Paints the slider together with its children, as on screen, so a value box would appear
        // too. That is why the knobs are built with NoTextBox.
        slider.paintEntireComponent(g, false);
        return image;
    }

    // A horizontal slider's own drawing over its whole bounds with a chosen thumb position.
    juce::Image paintBar(juce::Slider& slider, float sliderPos)
    {
        auto image = blankImage(juce::roundToInt(slider.getWidth() * knobScale), juce::roundToInt(slider.getHeight() * knobScale));
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(knobScale));
        // Calls the drawing method directly, so the thumb position is what the test passes in and
        // is not derived from the slider's value. Tests for looks that depend on the value have to
        // set both.
        lookAndFeel.drawLinearSlider(g, 0, 0, slider.getWidth(), slider.getHeight(), sliderPos, 0.0f,
                                     (float) slider.getWidth(), juce::Slider::LinearHorizontal, slider);
        return image;
    }

    static juce::Colour at(const juce::Image& image, float x, float y)
    {
        return image.getPixelAt(juce::roundToInt(x * knobScale), juce::roundToInt(y * knobScale));
    }

    // Declared first so that it is destroyed last, after the sliders in owned.
    LookAndFeel lookAndFeel;
    juce::OwnedArray<juce::Slider> owned;
    juce::Array<juce::Slider*> sliders;
};

// Knob geometry of a 200 x 200 knob: face square 194, normal radius.
const juce::Point<float> knobCentre(100.0f, 100.0f);
// In numbers: the face radius is 87.3, the value arc lies at 0.42 * 172.6 = 72.5 and the motion
// ring at 91.2. The ring is therefore outside the face, over a transparent background, and its
// alpha can be read directly.
constexpr float knobRadius = 0.45f * 194.0f;
const float arcRadius = 0.42f * (2.0f * knobRadius - 2.0f);
const float ringRadius = 0.47f * 194.0f;

juce::Colour onCircle(const juce::Image& image, float radius, float position)
{
    // Position runs from 0 at the start of the knob's sweep to 1 at its end. The point is computed
    // in slider coordinates and scaled afterwards, so radii are given unscaled.
    const auto p = rotaryPointAt(knobCentre, rotaryAngleFor(position), radius) * knobScale;
    return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y));
}

// The clock icon's accent hand, well inside the centre disc.
juce::Colour clockHand(const juce::Image& image)
{
    // The icon's square has a side of about 63 and starts at 68.5, which puts the probe near
    // (106.3, 103.2). It needs the clock glyph, so the knob must keep the helper's "DELAY"
    // caption.
    const float side = 1.46f * 0.25f * (2.0f * knobRadius - 2.0f);
    const float left = knobCentre.x - side / 2.0f, top = knobCentre.y - side / 2.0f;
    return image.getPixelAt(juce::roundToInt((left + 0.60f * side) * knobScale), juce::roundToInt((top + 0.55f * side) * knobScale));
}
} // namespace

TEST_F(LookAndFeelTest, BipolarKnobBelowZeroTurnsCoralWithItsArcUpToTheZeroTick)
{
    // One step below zero is enough to change the colour. The arc is then a mere 1/254 of the
    // sweep, too short to probe, so the icon's hand is checked instead.
    const auto below = paint(knob(-127.0, 127.0, -1.0));
    const auto atZero = paint(knob(-127.0, 127.0, 0.0));
    EXPECT_TRUE(nearerTo(clockHand(below), coral, knobAccent));
    EXPECT_TRUE(nearerTo(clockHand(atZero), knobAccent, coral));

    const auto far = paint(knob(-127.0, 127.0, -60.0));
    // -60 lies at 67 / 254 = 0.264 of the sweep and zero at 0.5. The arc must fill the stretch
    // between them, probed at its middle, 0.382, and leave 0.214 and 0.6 bare.
    const float value = (127.0f - 60.0f) / 254.0f;
    EXPECT_TRUE(nearerTo(onCircle(far, arcRadius, (value + 0.5f) / 2.0f), coral, surface));
    EXPECT_TRUE(nearerTo(onCircle(far, arcRadius, 0.6f), surface, coral));
    EXPECT_TRUE(nearerTo(onCircle(far, arcRadius, value - 0.05f), surface, coral));
    // At exactly zero a bipolar knob has no arc on either side of the tick.
    for (float p : { 0.2f, 0.4f, 0.6f, 0.8f })
        EXPECT_TRUE(nearerTo(onCircle(atZero, arcRadius, p), surface, knobAccent)) << p;
}

TEST_F(LookAndFeelTest, UnipolarKnobArcIsAbsentAtZeroAndFullAtOne)
{
    const auto empty = paint(knob(0.0, 127.0, 0.0));
    const auto full = paint(knob(0.0, 127.0, 127.0));
    // The outer probes sit close to the ends of the sweep, so an arc that starts late or stops
    // short is caught as well.
    for (float p : { 0.03f, 0.3f, 0.7f, 0.97f })
    {
        EXPECT_TRUE(nearerTo(onCircle(empty, arcRadius, p), surface, knobAccent)) << p;
        EXPECT_TRUE(nearerTo(onCircle(full, arcRadius, p), knobAccent, surface)) << p;
    }
}

TEST_F(LookAndFeelTest, MotionRingIsFullWhileRecordingAndShortAtTheStartOfAPlayingLoop)
{
    auto& recording = knob(0.0, 127.0, 64.0);
    // The ring is driven by properties on the slider, not by its value: all three knobs here stand
    // at 64.
    recording.getProperties().set(motionIndicatorRecordingProperty, true);
    auto& playing = knob(0.0, 127.0, 64.0);
    playing.getProperties().set(motionIndicatorActiveProperty, true);
    playing.getProperties().set(motionIndicatorPhaseProperty, 0.02);
    const auto still = paint(knob(0.0, 127.0, 64.0));

    const auto recorded = paint(recording);
    // Full length is checked near both ends and between them, with the alpha compared to the
    // recording ring's 0xBD.
    for (float p : { 0.04f, 0.3f, 0.6f, 0.96f })
        EXPECT_TRUE(hasAlphaNear(onCircle(recorded, ringRadius, p), 0xBD, 6)) << p;

    // The arc covers 0.08 of the sweep.
    const auto played = paint(playing);
    // The loop has only reached 0.02, yet the ring is already drawn at 0.05, ahead of the play
    // head. It has to be gone by 0.12.
    EXPECT_TRUE(isDrawn(played, rotaryPointAt(knobCentre, rotaryAngleFor(0.05f), ringRadius) * knobScale));
    for (float p : { 0.12f, 0.5f, 0.9f })
        EXPECT_FALSE(isDrawn(played, rotaryPointAt(knobCentre, rotaryAngleFor(p), ringRadius) * knobScale)) << p;
    // Without either property no ring is drawn at all, which shows that the ink found above comes
    // from the motion state.
    for (float p : { 0.05f, 0.5f })
        EXPECT_FALSE(isDrawn(still, rotaryPointAt(knobCentre, rotaryAngleFor(p), ringRadius) * knobScale)) << p;

    // The play head crosses the ring at the loop position, just outside the face.
    const float headRadius = 0.97f * ringRadius;
    // The radius is 88.4, just beyond the face's 87.3, so the head's alpha is not mixed with the
    // face below it.
    EXPECT_TRUE(hasAlphaNear(onCircle(played, headRadius, 0.02f), 0xD1, 12));
    EXPECT_FALSE(isDrawn(played, rotaryPointAt(knobCentre, rotaryAngleFor(0.5f), headRadius) * knobScale));
    // About 95 from the centre lies past the outer edge of the ring, which must not spill that far
    // even when full.
    EXPECT_FALSE(isDrawn(recorded, rotaryPointAt(knobCentre, rotaryAngleFor(0.5f), 1.02f * ringRadius + 2.0f) * knobScale));
}

TEST_F(LookAndFeelTest, DefaultTickIsDrawnOnlyWhereTheDefaultIsStored)
{
    auto& withDefault = knob(0.0, 100.0, 80.0);
    // Configuring again adds the default the helper left out. 25 in a range of 0 to 100 puts the
    // tick at 0.25.
    configureRotaryFace(withDefault, "DELAY", 25.0, false, false);
    const auto marked = paint(withDefault);
    const auto plain = paint(knob(0.0, 100.0, 80.0));

    // 78.3, slightly outside the value arc, so the filled arc, which runs to 0.8 on both knobs,
    // does not hide the tick.
    const float tickRadius = 1.08f * arcRadius;
    const auto tick = onCircle(marked, tickRadius, 0.25f);
    const auto noTick = onCircle(plain, tickRadius, 0.25f);
    EXPECT_GT(tick.getBrightness(), noTick.getBrightness() + 0.02f);
    // Away from the tick the two knobs must match exactly, so the brightness difference above
    // cannot come from anything else in the face.
    EXPECT_EQ(onCircle(marked, tickRadius, 0.65f), onCircle(plain, tickRadius, 0.65f));
}

TEST_F(LookAndFeelTest, WidthApertureSpansAThirdAtMinimumAndTheWholeWellAtMaximum)
{
    // The geometry function needs no look-and-feel; the slider is passed for its text box, which
    // takes height from the housing.
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    const juce::Rectangle<float> bounds(0.0f, 0.0f, 300.0f, 40.0f);
    // The aperture grows linearly from a third of the well less 10 px, 274 / 3 = 91.3, to the full
    // 284. Halfway that is 91.3 + 192.7 / 2 = 187.7. Positions outside 0 to 1 are clamped, so -2
    // and 3 repeat the ends.
    const struct
    {
        float t, width;
    } cases[] = { { 0.0f, (284.0f - 10.0f) / 3.0f }, { -2.0f, (284.0f - 10.0f) / 3.0f },
                  { 0.5f, 274.0f / 3.0f + (284.0f - 274.0f / 3.0f) / 2.0f }, { 1.0f, 284.0f }, { 3.0f, 284.0f } };
    for (const auto& c : cases)
    {
        const auto geometry = widthApertureGeometryFor(bounds, slider, c.t);
        // The housing is the bounds less 4 px at the sides and 2 px above and below, and the well
        // is inset by another 4 px all round.
        EXPECT_EQ(geometry.housing, juce::Rectangle<float>(4.0f, 2.0f, 292.0f, 36.0f));
        EXPECT_EQ(geometry.well, juce::Rectangle<float>(8.0f, 6.0f, 284.0f, 28.0f));
        EXPECT_FLOAT_EQ(geometry.aperture.getWidth(), c.width) << c.t;
        EXPECT_FLOAT_EQ(geometry.aperture.getCentreX(), 150.0f);
        EXPECT_EQ(geometry.aperture.getY(), 6.0f);
    }
    // A narrow well still opens one pixel; a text box shortens the housing.
    EXPECT_FLOAT_EQ(widthApertureGeometryFor({ 0.0f, 0.0f, 20.0f, 40.0f }, slider, 0.0f).aperture.getWidth(), 1.0f);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 60, 14);
    EXPECT_FLOAT_EQ(widthApertureGeometryFor(bounds, slider, 0.0f).housing.getHeight(), 40.0f - 14.0f - 4.0f);
    // Bounds 8 wide leave no housing at all, and here the aperture is empty: the one-pixel minimum
    // must not draw outside a missing well.
    EXPECT_TRUE(widthApertureGeometryFor({ 0.0f, 0.0f, 8.0f, 40.0f }, slider, 0.5f).aperture.isEmpty());

    // Drawn: the well shows beside the narrow aperture; at maximum the aperture reaches the well's edge.
    auto& width = makeSlider(juce::Slider::LinearHorizontal);
    // The look is chosen by the component name, and the spaces and small letters show that it is
    // compared trimmed and without regard to case.
    width.setName(" width ");
    width.setRange(0.0, 1.0);
    width.setColour(juce::Slider::trackColourId, knobAccent);
    width.setBounds(0, 0, 300, 40);
    // At minimum the aperture runs from 104.3 to 195.7, so x 30 is bare well and x 114.3 is inside
    // the opening.
    const float apertureLeft = 150.0f - 274.0f / 6.0f;
    width.setValue(0.0, juce::dontSendNotification);
    const auto narrow = paintBar(width, 0.0f);
    // Value and thumb position are moved together so that they describe the same state to the
    // drawing code.
    width.setValue(1.0, juce::dontSendNotification);
    const auto open = paintBar(width, 300.0f);
    EXPECT_NE(at(narrow, 30.0f, 20.0f), at(narrow, apertureLeft + 10.0f, 20.0f));
    EXPECT_EQ(at(narrow, 30.0f, 20.0f), at(narrow, 20.0f, 20.0f)); // plain well, no glow
    // At maximum the opening begins at x 8, so the same point at x 30 now lies inside it.
    EXPECT_NE(at(open, 30.0f, 20.0f), at(narrow, 30.0f, 20.0f));

    // At minimum the aperture is lit evenly from both sides: no blue and yellow
    // edge glows, which at half width make its two sides differ.
    const float apertureRight = 300.0f - apertureLeft;
    EXPECT_LE(colourDistance(at(narrow, apertureLeft + 4.0f, 20.0f), at(narrow, apertureRight - 4.0f, 20.0f)), 3);
    width.setValue(0.5, juce::dontSendNotification);
    const auto half = paintBar(width, 150.0f);
    // At half width the opening runs from 56.2 to 243.8. The probes sit 4 px inside each edge,
    // where the coloured glows are strongest apart.
    const float halfLeft = 150.0f - (274.0f / 3.0f + (284.0f - 274.0f / 3.0f) / 2.0f) / 2.0f;
    EXPECT_GT(colourDistance(at(half, halfLeft + 4.0f, 20.0f), at(half, 300.0f - halfLeft - 4.0f, 20.0f)), 20);
}

TEST_F(LookAndFeelTest, HorizontalBarsShowFillAndThumbColoursAndDimWhenDisabled)
{
    const juce::Colour track(0xFF2A9DF4u);

    // Standard bar 200 x 40: track from x 5 to 195, 5 px thick around y 20; thumb 12 px.
    auto& standard = makeSlider(juce::Slider::LinearHorizontal);
    // A name that selects no special look, so the standard bar is drawn.
    standard.setName("DRIFT");
    standard.setBounds(0, 0, 200, 40);
    standard.setColour(juce::Slider::trackColourId, track);
    // A transparent background leaves the unfilled track as the only ink at x 150, so its alpha of
    // 0.14 can be measured by itself.
    standard.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    const auto bar = paintBar(standard, 100.0f);
    EXPECT_TRUE(nearerTo(at(bar, 50.0f, 20.0f), track, green));
    EXPECT_TRUE(hasAlphaNear(at(bar, 50.0f, 20.0f), 255, 1));
    EXPECT_TRUE(hasAlphaNear(at(bar, 150.0f, 20.0f), juce::roundToInt(0.14f * 255.0f)));
    // The thumb reaches from y 14 to 26 and the track from 17.5 to 22.5, so y 17 shows the thumb
    // without the track behind it.
    EXPECT_TRUE(nearerTo(at(bar, 96.0f, 17.0f), track.interpolatedWith(cream, 0.08f), surface));

    // MIX draws in green whatever its track colour.
    auto& mix = makeSlider(juce::Slider::LinearHorizontal);
    mix.setName("Mix");
    mix.setBounds(0, 0, 200, 40);
    mix.setColour(juce::Slider::trackColourId, track);
    const auto mixBar = paintBar(mix, 100.0f);
    EXPECT_TRUE(nearerTo(at(mixBar, 50.0f, 20.0f), green, track));
    EXPECT_TRUE(nearerTo(at(mixBar, 97.0f, 20.0f), green, track));

    // Compact value bar: box from (1, 2), surface at 0.62.
    auto& compact = makeSlider(juce::Slider::LinearHorizontal);
    // Unlike WIDTH and MIX, the compact look is chosen by a property, so the slider's name is free
    // for other use.
    compact.getProperties().set(compactValueSliderProperty, true);
    compact.setBounds(0, 0, 200, 40);
    compact.setRange(0.0, 127.0, 1.0);
    compact.setValue(64.0, juce::dontSendNotification);
    const auto value = paintBar(compact, 100.0f);
    EXPECT_TRUE(hasAlphaNear(at(value, 8.0f, 20.0f), juce::roundToInt(0.62f * 255.0f)));
    EXPECT_TRUE(nearerTo(at(value, 8.0f, 20.0f), surface, cream));

    // Disabled (through the parent): every alpha at 0.38.
    juce::Component parent;
    parent.addChildComponent(standard);
    parent.addChildComponent(compact);
    parent.setEnabled(false);
    const auto dimBar = paintBar(standard, 100.0f);
    EXPECT_TRUE(hasAlphaNear(at(dimBar, 150.0f, 20.0f), juce::roundToInt(0.14f * 0.38f * 255.0f), 2));
    // Once dimmed, the fill no longer hides the track under it, so the alphas combine: 0.38 +
    // 0.0532 * 0.62 = 0.413, about 105 of 255. At full strength the fill is opaque and the track
    // makes no difference.
    const float dimFill = 0.38f + 0.14f * 0.38f * (1.0f - 0.38f);
    EXPECT_TRUE(hasAlphaNear(at(dimBar, 50.0f, 20.0f), juce::roundToInt(dimFill * 255.0f), 3));
    EXPECT_TRUE(hasAlphaNear(at(paintBar(compact, 100.0f), 8.0f, 20.0f), juce::roundToInt(0.62f * 0.38f * 255.0f), 2));
    // The parent merely borrows the sliders, which belong to the fixture, so they are handed back
    // before it goes out of scope.
    parent.removeAllChildren();
}

TEST_F(LookAndFeelTest, CompactBarWithoutValueTextShowsTheNearestInteger)
{
    const auto bar = [this](std::function<juce::String(double)> text) {
        auto& slider = makeSlider(juce::Slider::LinearHorizontal);
        slider.getProperties().set(compactValueSliderProperty, true);
        slider.setBounds(0, 0, 200, 40);
        // No interval is given, so 63.6 is kept as it is. With a step of 1 the slider itself would
        // round it and the fallback would not be tested.
        slider.setRange(0.0, 127.0);
        slider.setValue(63.6, juce::dontSendNotification);
        slider.textFromValueFunction = std::move(text);
        return paintBar(slider, 100.0f);
    };
    // Blank text counts as no text, and the bar falls back to the value rounded to 64. The "63"
    // image shows both that the text is visible in the comparison and that the fallback does not
    // truncate.
    const auto fallback = bar([](double) { return juce::String("  "); });
    const auto written = bar([](double) { return juce::String("64"); });
    const auto other = bar([](double) { return juce::String("63"); });
    EXPECT_TRUE(sameImage(fallback, written));
    EXPECT_FALSE(sameImage(fallback, other));
}

TEST(DestinationPopup, PerSideDestinationsAreIndented)
{
    // The popup's kind is read from properties on the combo box that opened it. The offset moves
    // the range of item ids, so one menu layout can be reused with shifted ids.
    juce::ComboBox chorus, chorusWithOffset, envelope, replaced;
    chorus.getProperties().set(chorusDestinationPopupProperty, true);
    chorus.getProperties().set(chorusDestinationPopupOffsetProperty, 0);
    chorusWithOffset.getProperties().set(chorusDestinationPopupProperty, true);
    chorusWithOffset.getProperties().set(chorusDestinationPopupOffsetProperty, 100);
    envelope.getProperties().set(envDestinationPopupProperty, true);
    replaced.getProperties().set(chorusDestinationPopupProperty, false);

    const struct
    {
        const juce::Component* popup;
        int id;
        bool separator, indented;
    } cases[] = {
        { &chorus, 15, false, true },           { &chorus, 14, false, false },
        { &chorus, 28, false, true },           { &chorus, 15, true, false },
        { &chorus, 0, false, false },           { &chorusWithOffset, 115, false, true },
        { &chorusWithOffset, 114, false, false }, { &chorusWithOffset, 15, false, false },
        { &envelope, 58, false, true },         { &envelope, 57, false, false },
        { &envelope, 71, false, true },         { &envelope, 72, false, false },
        { &envelope, 58, true, false },         { &replaced, 20, false, false },
        { nullptr, 20, false, false },
    };
    for (const auto& c : cases)
    {
        juce::PopupMenu::Item item;
        item.itemID = c.id;
        item.isSeparator = c.separator;
        // The text is the same in all rows, including those not indented, so the decision must
        // rest on the id and not on the trailing "L".
        item.text = "SPREAD L";
        EXPECT_EQ(isIndentedDestinationItem(c.popup, item), c.indented) << c.id << (c.separator ? " separator" : "");
    }
}

TEST_F(LookAndFeelTest, AHighlightedIndentedItemIsFilledAcrossItsIndent)
{
    juce::ComboBox chorus;
    // The offset property is left unset, so id 20 has to be recognised with an offset of 0.
    chorus.getProperties().set(chorusDestinationPopupProperty, true);
    lookAndFeel.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::red);
    juce::PopupMenu::Item item;
    item.itemID = 20;
    item.text = "DEPTH L";
    const auto draw = [&](const juce::PopupMenu::Options& options) {
        auto image = blankImage(200, 24);
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuItemWithOptions(g, image.getBounds(), true, item, options);
        return image;
    };
    // The target component is how the drawing code gets from the menu item back to the combo and
    // its properties.
    const auto indented = draw(juce::PopupMenu::Options().withTargetComponent(&chorus));
    // x 12 lies in the space the indent leaves before the text, where a background drawn in the
    // shifted area would leave a gap. The outermost column stays clear because the highlight is
    // inset from the item's edge.
    EXPECT_EQ(indented.getPixelAt(12, 12), juce::Colours::red);
    EXPECT_EQ(indented.getPixelAt(0, 12).getAlpha(), 0);
}

TEST_F(LookAndFeelTest, ValueBoxSitsInTheMiddleOfAKnob)
{
    // With s the shorter side, the box is 0.68 s by 0.22 s, limited to 42 to 78 wide and 18 to 24
    // high, then centred. For 200 x 150 that is 102 x 33, cut to 78 x 24. On a 40 x 40 knob the
    // minimum width is larger than the knob, so x becomes -1.
    const struct
    {
        int w, h;
        juce::Rectangle<int> box;
    } cases[] = {
        { 100, 100, { 16, 39, 68, 22 } },
        { 40, 40, { -1, 11, 42, 18 } },
        { 200, 150, { 61, 63, 78, 24 } },
        { 61, 90, { 9, 36, 42, 18 } }, // 0.68 s = 41.48 and 0.22 s = 13.42 are clamped up
    };
    for (const auto& c : cases)
    {
        auto& slider = makeSlider(juce::Slider::RotaryVerticalDrag);
        // The position and the 50 x 20 asked for here have no effect on the layout: the box goes
        // over the middle and the knob keeps its full bounds.
        slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 50, 20);
        slider.setSize(c.w, c.h);
        const auto layout = lookAndFeel.getSliderLayout(slider);
        EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 0, c.w, c.h));
        EXPECT_EQ(layout.textBoxBounds, c.box) << c.w << " x " << c.h;
    }
}

TEST_F(LookAndFeelTest, EverySliderGetsAStyledValueBox)
{
    auto& slider = makeSlider(juce::Slider::RotaryVerticalDrag);
    // makeSlider creates sliders without a text box, so the label exists only after this call,
    // made by the look-and-feel already attached.
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 50, 20);
    const juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<RotaryValueLabel*>(child))
            box = label;
    // The checks below dereference the pointer, so the test has to stop here if no such label was
    // found.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(box->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_FLOAT_EQ(box->getFont().getHeight(), 15.0f);
    EXPECT_EQ(box->findColour(juce::Label::textColourId), cream);
    EXPECT_EQ(box->findColour(juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    // While editing, the box gets an almost opaque background so that the typed digits stay
    // readable over the knob's face; at rest it is fully transparent.
    EXPECT_EQ(box->findColour(juce::Label::backgroundWhenEditingColourId), surface.withAlpha((juce::uint8) 0xEB));
    EXPECT_EQ(box->findColour(juce::TextEditor::outlineColourId), green.withAlpha((juce::uint8) 0xC7));
    EXPECT_EQ(box->findColour(juce::TextEditor::highlightColourId), green.withAlpha((juce::uint8) 0x47));
}

TEST_F(LookAndFeelTest, EverySliderLookIsWrittenAsPng)
{
    // These images are for viewing by eye. The test fails if a file cannot be written, but it does
    // not compare the pictures with anything.
    const auto folder = artefactFolder("slider-looks");
    const auto write = [&](const juce::String& name, const juce::Image& image) {
        EXPECT_TRUE(writePng(image, folder.getChildFile(name + ".png")));
    };
    // The values include both ends and the pair -1 and 0, where the colour changes. The sign stays
    // in the file name, as in "knob-bipolar--127".
    for (double v : { -127.0, -1.0, 0.0, 60.0, 127.0 })
        write("knob-bipolar-" + juce::String(juce::roundToInt(v)), paint(knob(-127.0, 127.0, v, "FEEDBACK")));
    auto& recording = knob(0.0, 127.0, 90.0, "DEPTH");
    recording.getProperties().set(motionIndicatorRecordingProperty, true);
    write("knob-motion-recording", paint(recording));
    auto& playing = knob(0.0, 127.0, 30.0, "SPEED");
    playing.getProperties().set(motionIndicatorActiveProperty, true);
    playing.getProperties().set(motionIndicatorPhaseProperty, 0.4);
    playing.getProperties().set(motionIndicatorClearPreviewProperty, true);
    // Run again after the helper to store a default and to show the name at rest, so the picture
    // combines tick, motion ring and clear preview.
    configureRotaryFace(playing, "SPEED", 64.0, true, false);
    write("knob-motion-playing-clear-default", paint(playing));

    // Four looks, three positions and two states make 24 files, named like "MIX-50-disabled".
    for (const char* look : { "standard", "MIX", "compact", "WIDTH" })
        for (float t : { 0.0f, 0.5f, 1.0f })
            for (bool enabled : { true, false })
            {
                auto& slider = makeSlider(juce::Slider::LinearHorizontal);
                slider.setBounds(0, 0, 240, 40);
                slider.setRange(0.0, 1.0);
                slider.setValue(t, juce::dontSendNotification);
                slider.setColour(juce::Slider::trackColourId, knobAccent);
                // "compact" has to go through its property, while the others go by name.
                // "standard" matches no special look and so ends on the standard bar.
                if (juce::String(look) == "compact")
                    slider.getProperties().set(compactValueSliderProperty, true);
                else
                    slider.setName(look);
                slider.setEnabled(enabled);
                write(juce::String(look) + "-" + juce::String(juce::roundToInt(t * 100.0f)) + (enabled ? "" : "-disabled"),
                      paintBar(slider, 5.0f + 230.0f * t));
            }
}
