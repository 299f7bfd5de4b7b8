// The knob vocabulary: face codes, accents, destination captions, knob set-up,
// caption layout, font fitting, and typed entry reaching the host as one gesture.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/TextFitting.h"
#include "editor/style/ThemePalette.h"
#include "support/DecimalCommaLocale.h"
#include "support/HostGestureProbe.h"
#include "support/ThemePaletteFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace jorv::qnt::ui;
using jorv::qnt::test::argb;
using jorv::qnt::test::HostView;
using jorv::qnt::test::OneParameterProcessor;

//==============================================================================
// Face codes and accents.
TEST(FaceCodes, CaptionsToCodes)
{
    // Captions are matched without regard to case or outer spaces, and one with no row of its own
    // is cut to its first five characters: "LFO RATE" gives "LFO R". Near misses are listed on
    // purpose. "P1 DEPTH" is an amount, but "DEPTH P1" falls through to "DEPTH" rather than "DEP",
    // and "AMT X" keeps its suffix.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "DELAY", "DEL" },
        { "delay", "DEL" },
        { "DEPTH", "DEP" },
        { "SPEED", "SPD" },
        { "PRESET", "PSET" },
        { "PRESET LIST", "PSET" },
        { "FEEDBACK", "FB" },
        { "Feedback ", "FB" },
        { "WIDTH", "WID" },
        { "LOW PASS", "LP" },
        { "HIGH PASS", "HP" },
        { "INPUT LP", "IFLT" },
        { "INPUT FILTER", "IFLT" },
        { "INP FILTER", "IFLT" },
        { "INPUT", "INP" },
        { "INPUT GAIN", "INP" },
        { "INP GAIN", "INP" },
        { "OUTPUT", "OUT" },
        { "OUTPUT GAIN", "OUT" },
        { "SPREAD", "SPR" },
        { "SPREAD LEFT", "SPR" },
        { "SPREAD L", "SPR" },
        { "SKEW", "SKW" },
        { "SKEW R", "SKW" },
        { "MIX", "MIX" },
        { "PERLIN RATE", "P.RT" },
        { "PERLIN DEPTH", "P.DP" },
        { "PERLIN NOISE", "P.NZ" },
        { "AMOUNT", "AMT" },
        { "P1 DEPTH", "AMT" },
        { "PDEPTH", "AMT" },
        { "AMT X", "AMT X" },
        { "amt 2", "AMT 2" },
        { "ATTACK", "ATK" },
        { "HOLD", "HLD" },
        { "RELEASE", "REL" },
        { "THRESHOLD", "THR" },
        { "SEED", "SEED" },
        { "INTERLACE", "INTL" },
        { "OFFSET", "OFS" },
        { "SLEW", "SLW" },
        { "X", "X" },
        { "Y", "Y" },
        { "DEPTH -/+", "DEP" },
        { "DEP +/-", "DEP" },
        { "RANDOM AMOUNT", "AMT" },
        { "PHASE", "PHASE" },
        { "LFO RATE", "LFO R" },
        { "DEPTH P1", "DEPTH" },
        { "AMTX", "AMTX" },
        { "ab", "AB" },
        { "", "" },
        { "  ", "" },
        { "\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96\xc3\x9c", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x84\xc3\x96" }, // five characters, not five bytes
    };
    // Both sides go through fromUTF8 because juce::String's plain const char* constructor expects
    // ASCII, which would spoil the row with umlauts.
    for (const auto& [caption, code] : cases)
        EXPECT_EQ(compactRotaryFaceName(juce::String::fromUTF8(caption)), juce::String::fromUTF8(code))
            << '"' << caption << '"';
}

using Accents = jorv::qnt::test::ThemePaletteTest;

// Expected colours are rebuilt here from the palette's base colours with the same mixing amounts,
// so a change to a mix has to be made in both places.
TEST_F(Accents, AccentFollowsTheFaceCode)
{
    // Under a palette whose accents all differ, so a wrong row shows.
    setCurrentPalette(oceanThemePalette);
    // These mixes must be computed after the palette is set, since the base colours follow the
    // current palette. The second argument is the share of the other colour: 0.22f moves lfoBlue
    // 22 % of the way to green.
    const auto blueGreen = lfoBlue.interpolatedWith(green, 0.22f);
    const auto yellowGreen = yellow.interpolatedWith(green, 0.18f);
    const auto pale = lfoBlue.interpolatedWith(green, 0.10f).brighter(0.12f);
    const auto amount = yellow.interpolatedWith(green, 0.28f).brighter(0.10f);
    const auto seed = yellow.interpolatedWith(coral, 0.18f).brighter(0.08f);

    const std::vector<std::pair<const char*, juce::Colour>> cases {
        { "FEEDBACK", coral },   { "SPEED", blueGreen },     { "DEPTH", blueGreen },     { "SPREAD L", blueGreen },
        { "SKEW", blueGreen },   { "WIDTH", blueGreen },     { "LOW PASS", yellowGreen }, { "HIGH PASS", yellowGreen },
        { "INPUT FILTER", yellowGreen }, { "INPUT", yellowGreen }, { "OUTPUT", yellowGreen },
        { "INTERLACE", pale },   { "OFFSET", pale },         { "SLEW", pale },           { "PHASE", pale },
        { "PERLIN RATE", pale }, { "PERLIN DEPTH", pale },   { "PERLIN NOISE", pale },   { "X", pale },
        { "Y", pale },           { "AMOUNT", amount },       { "AMT X", amount },        { "P2 DEPTH", amount },
        { "ATTACK", amount },    { "HOLD", amount },         { "RELEASE", amount },      { "THRESHOLD", amount },
        { "SEED", seed },        { "DELAY", green },         { "MIX", green },           { "PRESET", green },
        { "LFO RATE", green },
    };
    // "LFO RATE" and "PRESET" have no accent of their own and end on green, the fallback that
    // "DELAY" and "MIX" share.
    for (const auto& [caption, colour] : cases)
        EXPECT_EQ(argb(coreAccentForLabel(caption)), argb(colour)) << caption;

    // Read at the call: a new palette gives new accents.
    setCurrentPalette(defaultThemePalette);
    // Literal values are used here instead of the palette names, so the check also fails if the
    // default palette's own green or coral changes.
    EXPECT_EQ(argb(coreAccentForLabel("MIX")), 0xFF80D6A6u);
    EXPECT_EQ(argb(coreAccentForLabel("FEEDBACK")), 0xFFEB6F5Cu);
}

TEST(FaceCodes, ChorusDestinationCaptions)
{
    // The order is the contract: the position in this list is the destination index. Entries 0 to
    // 13 act on both sides, and from 14 ("SPREAD L") to 27 ("WIDTH R") they come in left and right
    // pairs.
    const std::array<const char*, 28> captions { "DELAY",    "DEPTH",    "SPEED",     "MIX",          "FEEDBACK",
                                                 "WIDTH",    "FB LOW PASS", "FB HIGH PASS", "INPUT LP", "INPUT",
                                                 "INPUT HP", "OUTPUT",   "SPREAD",    "SKEW",         "SPREAD L",
                                                 "SPREAD R", "SKEW L",   "SKEW R",    "DELAY L",      "DELAY R",
                                                 "DEPTH L",  "DEPTH R",  "SPEED L",   "SPEED R",      "FEEDBACK L",
                                                 "FEEDBACK R", "WIDTH L", "WIDTH R" };
    // The loop bound repeats the array size, so a new destination needs both changed, along with
    // the upper clamp checks below.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(chorusDestinationNameForIndex(i), juce::String(captions[(size_t) i])) << i;

    // An index outside 0 to 27 is clamped to the nearer end instead of giving an empty caption.
    // The extreme int values would expose arithmetic on the index that overflows before the clamp.
    EXPECT_EQ(chorusDestinationNameForIndex(-1), "DELAY");
    EXPECT_EQ(chorusDestinationNameForIndex(std::numeric_limits<int>::min()), "DELAY");
    EXPECT_EQ(chorusDestinationNameForIndex(28), "WIDTH R");
    EXPECT_EQ(chorusDestinationNameForIndex(std::numeric_limits<int>::max()), "WIDTH R");
}

//==============================================================================
// Knob set-up.
TEST(KnobSetup, ConfigureRotaryFaceStoresNameCodeAndOptions)
{
    juce::Slider knob;
    // The caption is trimmed and put in capitals for the component name, and the short code is
    // derived from it and stored as a property. The two flags differ so that swapping them would
    // show.
    configureRotaryFace(knob, "  Feedback ", 42.0, true, false);
    EXPECT_EQ(knob.getName(), "FEEDBACK");
    EXPECT_EQ(rotaryFaceNameForSlider(knob), "FB");
    EXPECT_TRUE(static_cast<bool>(knob.getProperties()[rotaryShowsNameAtRestProperty]));
    EXPECT_FALSE(static_cast<bool>(knob.getProperties()[rotaryUsesLargeGlyphProperty]));
    EXPECT_EQ(static_cast<double>(knob.getProperties()[rotaryDefaultValueProperty]), 42.0);

    // A default that is not finite keeps the earlier one; the rest is still written.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity() })
    {
        // Caption and flags all differ from the first call while the default is unusable. This
        // shows that the call skips just the default: 42 survives from before, and the other
        // properties are overwritten.
        configureRotaryFace(knob, "width", bad, false, true);
        EXPECT_EQ(static_cast<double>(knob.getProperties()[rotaryDefaultValueProperty]), 42.0);
        EXPECT_EQ(knob.getName(), "WIDTH");
        EXPECT_EQ(rotaryFaceNameForSlider(knob), "WID");
        EXPECT_FALSE(static_cast<bool>(knob.getProperties()[rotaryShowsNameAtRestProperty]));
        EXPECT_TRUE(static_cast<bool>(knob.getProperties()[rotaryUsesLargeGlyphProperty]));
    }

    // With no earlier default to keep, the property must stay absent rather than hold NaN, because
    // its presence is what makes the knob draw a default tick.
    juce::Slider fresh;
    configureRotaryFace(fresh, "MIX", std::numeric_limits<double>::quiet_NaN(), false, false);
    EXPECT_FALSE(fresh.getProperties().contains(rotaryDefaultValueProperty));
}

TEST(KnobSetup, FaceNameIsReadTrimmedAndEmptyWhenAbsent)
{
    // A slider that was never configured has no face property, and reading it gives an empty
    // string, not an error.
    juce::Slider knob;
    EXPECT_EQ(rotaryFaceNameForSlider(knob), "");
    // The property is set directly here, past configureRotaryFace. The reader trims what it finds
    // but does not run it through the caption table again.
    knob.getProperties().set(rotaryFaceNameProperty, "  M.DP ");
    EXPECT_EQ(rotaryFaceNameForSlider(knob), "M.DP");
}

TEST(KnobSetup, CaptionLabelIsStyledForDoubleClickEntry)
{
    juce::Label label;
    // The same trimmed capitals serve as text, component name and start of the tooltip.
    configureAdvancedRotaryLabel(label, " depth ");
    EXPECT_EQ(label.getText(), "DEPTH");
    EXPECT_EQ(label.getName(), "DEPTH");
    EXPECT_EQ(label.getTooltip(), "DEPTH; double-click for exact value");
    EXPECT_FALSE(label.isEditableOnSingleClick());
    EXPECT_TRUE(label.isEditableOnDoubleClick());
    // Clicking elsewhere while typing keeps the entry. If loss of focus discarded changes, a typed
    // value would be lost unless the user pressed return.
    EXPECT_FALSE(label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ(label.getJustificationType(), juce::Justification::centred);
    // The cast picks the withAlpha overload that takes 0 to 255. A bare int would be ambiguous
    // between that one and the float overload, which takes 0 to 1.
    EXPECT_EQ(argb(label.findColour(juce::Label::textColourId)), argb(muted.withAlpha((juce::uint8) 0xE0)));
    EXPECT_EQ(argb(label.findColour(juce::Label::outlineWhenEditingColourId)), argb(green.withAlpha((juce::uint8) 0xB8)));
}

TEST(KnobSetup, CaptionAtRestShowsTheKnobName)
{
    juce::Slider knob;
    juce::Label label;
    configureRotaryFace(knob, "perlin depth", 0.0, false, false);
    configureAdvancedRotaryLabel(label, "perlin depth");
    // A text that matches neither knob nor caption makes it visible whether the update wrote
    // anything.
    label.setText("STALE", juce::dontSendNotification);

    // A label with no size is left alone.
    updateAdvancedRotaryLabel(knob, label);
    EXPECT_EQ(label.getText(), "STALE");

    // Once the label has a size, the update replaces the text with the knob's full name, not its
    // short face code "P.DP".
    label.setBounds(0, 0, 30, 19);
    updateAdvancedRotaryLabel(knob, label);
    EXPECT_EQ(label.getText(), "PERLIN DEPTH");
    // The fitting width is the label's 30 less 2 px on each side, hence 26. The font must match
    // what fitFontForText gives for that box, so caption and fitting cannot drift apart.
    EXPECT_EQ(label.getFont().getHeight(), fitFontForText("PERLIN DEPTH", { 26, 19 }, 12.5f, 7.5f, true).getHeight());
}

// The caption takes up to 19 px at the top, and the knob is a square centred in what is left
// below. In the 100 x 200 rows both knob sizes have their middle at y 110.
TEST(KnobSetup, PlacementOfCaptionAndKnob)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool large;
        juce::Rectangle<int> caption, knob;
    };
    // Side margins are 9 for the caption and 8 for the knob, or 5 and 4 with the large glyph: 100
    // - 2 * 8 = 84 and 100 - 2 * 4 = 92. Knobs stop growing at 138, or 218 when large. In the 5 x
    // 3 row the widths would turn negative and are held at 0.
    const std::array<Case, 6> cases { {
        { "100 x 200", { 0, 0, 100, 200 }, false, { 9, 0, 82, 19 }, { 8, 68, 84, 84 } },
        { "100 x 200 moved", { 30, 40, 100, 200 }, false, { 39, 40, 82, 19 }, { 38, 108, 84, 84 } },
        { "100 x 200 large", { 0, 0, 100, 200 }, true, { 5, 0, 90, 19 }, { 4, 64, 92, 92 } },
        { "wide and tall: knob capped", { 0, 0, 400, 400 }, false, { 9, 0, 382, 19 }, { 131, 141, 138, 138 } },
        { "wide and tall, large: larger cap", { 0, 0, 400, 400 }, true, { 5, 0, 390, 19 }, { 91, 101, 218, 218 } },
        { "too small for anything", { 10, 10, 5, 3 }, false, { 19, 10, 0, 3 }, { 18, 13, 0, 0 } },
    } };
    for (const auto& row : cases)
    {
        juce::Label caption;
        juce::Slider knob;
        // The flag has to be on the knob before placement, because the margins and the size cap
        // are chosen from it.
        knob.getProperties().set(rotaryUsesLargeGlyphProperty, row.large);
        placeAdvancedRotaryControl(row.bounds, caption, knob);
        EXPECT_EQ(caption.getBounds(), row.caption) << row.name << ": " << caption.getBounds().toString();
        EXPECT_EQ(knob.getBounds(), row.knob) << row.name << ": " << knob.getBounds().toString();
    }
}

TEST(KnobSetup, GroupPlateIsPaintedAroundCaptionAndKnob)
{
    juce::Slider knob;
    juce::Label label;
    configureRotaryFace(knob, "DEPTH", 0.0, false, false);
    configureAdvancedRotaryLabel(label, "DEPTH");
    // This gives a caption at (29, 20), 82 x 19, and a knob at (28, 88), 84 x 84. Their union
    // grown by 8 x 5 runs from x 20 to 120 and from y 15 to 177, which is where the probes below
    // come from.
    placeAdvancedRotaryControl({ 20, 20, 100, 200 }, label, knob);

    // The image is cleared to transparent, so a non-zero alpha means that something was painted
    // there.
    juce::Image image(juce::Image::ARGB, 160, 260, true);
    {
        // The inner scope destroys the Graphics before the pixels are read, so that all drawing
        // has reached the image.
        juce::Graphics g(image);
        drawAdvancedKnobGroup(g, label, knob);
    }
    // Inside the plate (union of caption and knob grown by 8 x 5), nothing beyond it.
    EXPECT_GT(image.getPixelAt(60, 150).getAlpha(), 0);
    // This point is left of both caption and knob, so ink here can come only from the plate's 8 px
    // margin.
    EXPECT_GT(image.getPixelAt(22, 20).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(10, 150).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(60, 250).getAlpha(), 0);
}

//==============================================================================
// Font fitting: widths are measured at run time, never assumed.
TEST(TextFitting, TheMaximumWhenTheTextFits)
{
    // The box is 10 high but the font stays at 12.5: the width alone decides the size.
    const auto font = fitFontForText("MIX", { 400, 10 }, 12.5f, 7.5f, true);
    EXPECT_EQ(font.getHeight(), 12.5f);
    EXPECT_TRUE(font.isBold());
    EXPECT_FALSE(fitFontForText("MIX", { 400, 10 }, 12.5f, 7.5f, false).isBold());
}

TEST(TextFitting, EndsHalfAStepBelowTheMinimumWhenNothingFits)
{
    // The size goes down in steps of 0.5 while it is above the minimum. From 12.0 it reaches 8.0,
    // still above 7.8, and takes one more step to 7.5. From 12.5 with a minimum of 7.5 it lands on
    // the minimum and stops there. A width of 0 ends the same way.
    EXPECT_EQ(fitFontForText("FEEDBACK RIGHT", { 1, 19 }, 12.0f, 7.8f, true).getHeight(), 7.5f);
    EXPECT_EQ(fitFontForText("FEEDBACK RIGHT", { 0, 19 }, 12.5f, 7.5f, true).getHeight(), 7.5f);
}

TEST(TextFitting, TheLargestSizeWhoseWidthFits)
{
    const juce::String text = "PERLIN DEPTH";
    // The box is made exactly wide enough for the text at 10.0, rounded up to whole pixels, so the
    // expected size holds whatever typeface the machine provides.
    const int width = (int) std::ceil(textWidth(uiFont(10.0f, true), text));
    // If rounding gave 10.5 the same width as 10.0, the larger size would fit as well and the
    // expectation below would be wrong. The assertion stops the test there with a clear message.
    ASSERT_GT(std::ceil(textWidth(uiFont(10.5f, true), text)), (float) width) << "the test needs a wider font at 10.5";
    EXPECT_EQ(fitFontForText(text, { width, 1 }, 12.5f, 7.5f, true).getHeight(), 10.0f);
}

TEST(TextFitting, CaptionsAboveControls)
{
    // The combo's top is at 50 and its caption belongs in the 14 rows from 33 to 46, ending 3 px
    // above it. The wide letters make sure that a probe in that band finds ink.
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::ComboBox combo;
    combo.setBounds(20, 50, 120, 24);
    {
        juce::Graphics g(image);
        drawComboLabel(g, combo, "WWWWWWWW");
        drawColumnLabel(g, { 20, 0, 0, 40 }, "WWWWWWWW"); // no width: nothing
    }
    bool inked = false;
    for (int y = 33; y < 47; ++y)
        for (int x = 22; x < 136; ++x)
            inked = inked || image.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(inked);
    // Rows outside the band must stay empty over the whole image, which also catches ink from the
    // column label without width. ASSERT ends the test at the first stray pixel instead of
    // reporting thousands.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_TRUE((y >= 33 && y < 47) || image.getPixelAt(x, y).getAlpha() == 0) << x << ", " << y;
}

//==============================================================================
// Typed entry on a caption label, through a real parameter state and attachment.
namespace
{
// Runs once per locale. The knob is bound to the "depth" parameter through a real attachment, and
// the host listener records what a host would see, so the tests cover the whole path from text to
// parameter.
class TypedEntry : public jorv::qnt::test::LocaleIndependentTest
{
protected:
    void SetUp() override
    {
        LocaleIndependentTest::SetUp();
        // Creating the attachment gives the knob the parameter's range and current value, 0 to 127
        // and 64, which the tests below rely on.
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.state, "depth", knob);
        parameter = processor.state.getParameter("depth");
        // The listener is added after the attachment so that nothing from the set-up lands in its
        // record.
        parameter->addListener(&host);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the listener goes first, then the attachment while
        // knob and parameter still exist, and the base fixture last.
        parameter->removeListener(&host);
        attachment.reset();
        LocaleIndependentTest::TearDown();
    }

    std::vector<std::string> type(const juce::String& text)
    {
        // Clearing first means the returned list holds the events of this one entry, even when a
        // test types several times.
        host.events.clear();
        // The text is set silently and the conversion is called by hand on the next line, so the
        // entry is handled exactly once.
        label.setText(text, juce::dontSendNotification);
        setAdvancedSliderFromLabel(knob, label);
        return host.events;
    }

    // Members are destroyed from the bottom up, so the attachment goes before the knob and the
    // processor it refers to. Keep it below them.
    OneParameterProcessor processor;
    juce::Slider knob;
    juce::Label label;
    HostView host;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

using Events = std::vector<std::string>;
} // namespace

TEST_P(TypedEntry, ATypedValueReachesTheHostAsOneGesture)
{
    // The value is recorded in hundredths, so the expected string has no decimal sign and is the
    // same in both locales. In the decimal-comma run, a parser bound to the C locale would stop at
    // the point and yield 12.
    EXPECT_EQ(type(" 12.5 "), (Events { "begin", "value 1250/100", "end" }));
    EXPECT_DOUBLE_EQ(knob.getValue(), 12.5);
    EXPECT_FLOAT_EQ(processor.state.getRawParameterValue("depth")->load(), 12.5f);
}

TEST_P(TypedEntry, ValuesBeyondTheRangeAreClampedToItsEnds)
{
    // Clamping happens before the host hears anything: 500 arrives as one gesture with 127, not as
    // an illegal value followed by a correction.
    EXPECT_EQ(type("500"), (Events { "begin", "value 12700/100", "end" }));
    EXPECT_EQ(type("-3"), (Events { "begin", "value 0/100", "end" }));
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.0);
}

TEST_P(TypedEntry, BlankTextOrAnUnchangedValueSendsNothing)
{
    // Blank text must not be read as the number 0, or emptying the field would throw the parameter
    // to the bottom of its range.
    EXPECT_EQ(type(""), Events {});
    EXPECT_EQ(type("   "), Events {});
    // 64 is the value the parameter starts with. An unchanged entry must not even open a gesture,
    // since a host may record an empty begin and end pair as an edit.
    EXPECT_EQ(type("64"), Events {});
    EXPECT_DOUBLE_EQ(knob.getValue(), 64.0);
}

// TEST_P bodies do not run until the suite is instantiated, so removing this line would silence
// all the typed-entry tests.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(TypedEntry);
