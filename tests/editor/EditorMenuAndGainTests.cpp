// The "..." menu's grit choices at several sample rates, its overlays, and the
// INPUT and OUTPUT texts the editor shows and reads (in both locales).
#include <gtest/gtest.h>

#include "editor/GainTexts.h"
#include "editor/GritMenu.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorFixture.h"

#include <cmath>
#include <optional>

using namespace jorv::qnt::test;
namespace ui = jorv::qnt::ui;

using EditorTexts = LocaleIndependentTest;

// For each choice the caption and the stored value must agree, going from value to cutoff to text.
// The texts keep the decimal point in either locale.
TEST_P(EditorTexts, GritChoicesAt48kHz)
{
    const auto m = ui::gritMappingFor(48000.0);
    const auto values = ui::gritChoiceValues(m);
    const char* captions[] = { "48.0 kHz", "35.7 kHz", "29.7 kHz", "27.2 kHz", "16.9 kHz", "9.25 kHz", "4.20 kHz" };
    const float expected[] = { 0.0f, 0.02f, 15.88f, 22.0f, 52.0f, 86.0f, 127.0f };
    for (int d = 0; d < ui::numGritChoices; ++d)
    {
        // The first choice has the value 0 and shows the sample rate itself; the others get their
        // cutoff from the mapping. The check after the loop wants the mapping to give the same
        // text for 0.
        const float hertz = d == 0 ? m.sampleRate : m.cutoffForValue(values[(size_t) d]);
        EXPECT_EQ(ui::gritCutoffText(hertz), captions[d]) << d;
        EXPECT_NEAR(values[(size_t) d], expected[d], 0.01f) << d;
    }
    EXPECT_EQ(ui::gritCutoffText(m.cutoffForValue(0.0f)), "48.0 kHz");
}

TEST_P(EditorTexts, TheTickedGritChoice)
{
    struct Case
    {
        double rate;
        float grit;
        int ticked;
    };
    // The tick goes to the nearest choice, as most stored values lie between two: 40 lies nearer
    // 52 than 22 and ticks choice 4. 0.00005 still counts as zero, while 0.02 is already choice 1.
    // At 22050 Hz choices 1 and 2 share the value 0.02, and the lower index is expected.
    const Case cases[] = {
        { 48000.0, 0.0f, 0 },      { 48000.0, 0.00005f, 0 }, { 48000.0, 22.3f, 3 }, { 48000.0, 40.0f, 4 },
        { 48000.0, 127.0f, 6 },    { 48000.0, 126.7f, 6 },   { 48000.0, 15.9f, 2 }, { 48000.0, 0.3f, 1 },
        { 48000.0, 110.0f, 6 },    { 22050.0, 0.02f, 1 },    { 96000.0, 86.2f, 5 },
        { 48000.0, std::nanf(""), 1 } // an unreadable grit is nearest to the highest cutoff
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::tickedGritChoice(ui::gritMappingFor(c.rate), c.grit), c.ticked) << c.rate << " " << c.grit;
}

TEST_P(EditorTexts, GritAtLowAndUnreadableRates)
{
    const auto low = ui::gritMappingFor(8000.0);
    // At 8 kHz the largest grit gives 0.45 of the rate, 3600 Hz, instead of the 4.20 kHz it gives
    // at 48 kHz.
    EXPECT_EQ(ui::gritCutoffText(low.cutoffForValue(127.0f)), "3.60 kHz");
    const auto at22 = ui::gritMappingFor(22050.0);
    const auto values = ui::gritChoiceValues(at22);
    // At this rate choices 1 and 2, which are 0.02 and 15.88 at 48 kHz, fall together on 0.02. The
    // comparison is exact, so neither may be merely close.
    EXPECT_EQ(values[1], 0.02f);
    EXPECT_EQ(values[2], 0.02f);
    const auto unreadable = ui::gritMappingFor(std::nan(""));
    // A NaN rate falls back to 44100, so the menu still has a readable caption.
    EXPECT_EQ(unreadable.sampleRate, 44100.0f);
    EXPECT_EQ(ui::gritCutoffText(unreadable.cutoffForValue(0.0f)), "44.1 kHz");
}

TEST_P(EditorTexts, GainTextsShown)
{
    // The top of the range is +12 dB for INPUT and +18 dB for OUTPUT. MUTE covers not only 0 but
    // also values just above it, such as 0.000005.
    const std::pair<float, const char*> input[] = { { 127.0f, "+12.0 dB" }, { 0.0f, "MUTE" }, { 0.000005f, "MUTE" } };
    for (const auto& [value, text] : input)
        EXPECT_EQ(ui::inputGainDisplayText(value), text) << value;
    const std::pair<float, const char*> output[] = { { 127.0f, "+18.0 dB" }, { 85.0f, "+0.0 dB" }, { 0.0f, "MUTE" } };
    for (const auto& [value, text] : output)
        EXPECT_EQ(ui::outputGainDisplayText(value), text) << value;
    // INPUT at its default 85 sits at unity.
    EXPECT_EQ(ui::inputGainDisplayText(85.0f), "+0.0 dB");
}

// Each text goes through both parsers, because the same decibels sit at different values: OUTPUT
// places +6 dB at 85 + 42 * 6 / 18 = 99, INPUT at 104.85.
TEST_P(EditorTexts, TypedGains)
{
    struct Case
    {
        const char* text;
        std::optional<float> input, output;
    };
    // Case, outer spaces and the unit do not matter. Numbers beyond the range are held at its
    // ends, -80 at 0 and +40 at 127. A text without a number gives no value, which is different
    // from mute.
    const Case cases[] = {
        { "-6", 67.40f, 67.40f },  { "-6 dB", 67.40f, 67.40f },  { "6", 104.85f, 99.0f },
        { "+6 dB", 104.85f, 99.0f }, { "mute", 0.0f, 0.0f },     { "-inf", 0.0f, 0.0f },
        { "-INF DB", 0.0f, 0.0f }, { " Mute ", 0.0f, 0.0f },     { "-80", 0.0f, 0.0f },
        { "+40 dB", 127.0f, 127.0f }, { "hello", std::nullopt, std::nullopt }, { "", std::nullopt, std::nullopt },
        { "dB", std::nullopt, std::nullopt }, { "-", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto in = ui::typedInputGainValue(c.text);
        const auto out = ui::typedOutputGainValue(c.text);
        // ASSERTs, because the optionals are dereferenced below and that is undefined when they
        // are empty.
        ASSERT_EQ(in.has_value(), c.input.has_value()) << c.text;
        ASSERT_EQ(out.has_value(), c.output.has_value()) << c.text;
        // Testing one is enough: every row has either both values or neither, and the ASSERTs have
        // matched the results to the row.
        if (in.has_value())
        {
            EXPECT_NEAR(*in, *c.input, 0.01f) << c.text;
            EXPECT_NEAR(*out, *c.output, 0.01f) << c.text;
        }
    }
}

// A TEST_P does not run until it is instantiated; this line runs the ones above under both
// locales, while the TEST_F cases below run once.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(EditorTexts);

TEST_F(EditorTest, TypedTextWithoutANumberLeavesTheGainsWhereTheyWere)
{
    auto& e = openEditor();
    // Neither value is the default 85, so the checks can tell a knob that keeps its value from one
    // that falls back to the default.
    e.inputSlider.setValue(40.0);
    e.outputGainSlider.setValue(70.0);
    EXPECT_EQ(e.inputSlider.getValueFromText("abc"), 40.0);
    EXPECT_EQ(e.outputGainSlider.getValueFromText("abc"), 70.0);
    EXPECT_NEAR(e.inputSlider.getValueFromText("-6"), 67.40, 0.01);
    EXPECT_NEAR(e.outputGainSlider.getValueFromText("+6 dB"), 99.0, 0.01);
    EXPECT_EQ(e.inputSlider.getTextFromValue(127.0), "+12.0 dB");
    EXPECT_EQ(e.outputGainSlider.getTextFromValue(127.0), "+18.0 dB");
}

TEST_F(EditorTest, EveryCaptionedKnobReturnsToItsDefault)
{
    auto& e = openEditor();
    // Whole numbers, so the comparison below can be exact.
    const std::pair<juce::Slider*, double> defaults[] = {
        { &e.delaySlider, 54 },   { &e.depthSlider, 42 },    { &e.speedSlider, 38 },       { &e.mixSlider, 100 },
        { &e.feedbackSlider, 22 }, { &e.widthSlider, 88 },   { &e.spreadSlider, 0 },       { &e.skewSlider, 0 },
        { &e.lowpassSlider, 112 }, { &e.highpassSlider, 0 }, { &e.inputFilterSlider, 127 }, { &e.inputSlider, 85 },
        { &e.outputGainSlider, 85 } };
    for (const auto& [knob, value] : defaults)
    {
        EXPECT_TRUE(knob->isDoubleClickReturnEnabled()) << knob->getName();
        EXPECT_EQ(knob->getDoubleClickReturnValue(), value) << knob->getName();
    }
}

TEST_F(EditorTest, GritMenuItemsWriteTheirValues)
{
    auto& e = openEditor();
    // Fixes the rate first, since the values behind the items depend on it; the expected ones are
    // those of 48 kHz.
    processor.prepareToPlay(48000.0, 64);
    // The id is 10 plus the index of the choice, so 13 is choice 3 with the value 22.
    const std::pair<int, float> cases[] = { { 16, 127.0f }, { 13, 22.0f }, { 11, 0.02f }, { 12, 15.88f }, { 10, 0.0f } };
    for (const auto& [id, value] : cases)
    {
        e.handlePresetMenuResult(id);
        EXPECT_NEAR(plainValue("outputGrit"), value, 0.01f) << id;
    }
    // A JUCE menu returns 0 when it is dismissed, and 99 is not one of the grit items. Neither may
    // write, so the 0 left by the last case stays.
    e.handlePresetMenuResult(0);
    e.handlePresetMenuResult(99);
    EXPECT_NEAR(plainValue("outputGrit"), 0.0f, 0.01f);
}

TEST_F(EditorTest, MenuOverlaysReplaceEachOther)
{
    auto& e = openEditor();
    // Any mask other than 0 would do; opening an overlay has to clear it.
    e.coreHighlightMask = 5;
    e.handlePresetMenuResult(7);
    EXPECT_TRUE(e.midiControlPanel->isVisible());
    EXPECT_EQ(e.coreHighlightMask, 0);
    e.handlePresetMenuResult(5);
    EXPECT_TRUE(e.themeColoursPanel->isVisible());
    EXPECT_FALSE(e.midiControlPanel->isVisible());
    // A selected row must not outlive the panel: replacing it by another overlay resets the row to
    // -1.
    e.themeColoursPanel->selectedRow = 3;
    e.handlePresetMenuResult(7);
    EXPECT_FALSE(e.themeColoursPanel->isVisible());
    EXPECT_EQ(e.themeColoursPanel->selectedRow, -1);
    e.handlePresetMenuResult(18);
    EXPECT_TRUE(e.presetLibraryPanel->isVisible());
    EXPECT_FALSE(e.midiControlPanel->isVisible());
    // The label is filled in when the library opens, from the duration the editor holds at that
    // moment.
    EXPECT_EQ(e.presetLibraryPanel->glideLabel, e.presetSlideDurationLabel(e.presetSlideDurationMs));
}

TEST_F(EditorTest, TheLibraryStaysOnTopOfTheHelpOverlay)
{
    auto& e = openEditor();
    e.handlePresetMenuResult(18);
    e.helpPopupOverlay.setVisible(true);
    // Raises the help overlay above its siblings without giving it the focus, the move that could
    // cover the library.
    e.helpPopupOverlay.toFront(false);
    // The last child is the frontmost one, so the library must have taken that place back without
    // a new layout being asked for here.
    EXPECT_EQ(e.getChildComponent(e.getNumChildComponents() - 1), e.presetLibraryPanel.get());
}
