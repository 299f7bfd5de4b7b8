// The LFO page's actions: the multiplier and play-reset menus, the clock
// mode's texts, the live tooltips, INIT and RND, and the displays those
// blank until the audio thread's next block.
#include "support/DecimalCommaLocale.h"
#include "support/LfoPageFixture.h"

#include "plugin/taps/PerThreadRandom.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace jorv::qnt::test
{
namespace
{
// Calls the page's menu handlers, button callbacks and tooltip refresh directly, then compares
// parameters, widgets, readout and history with values worked out here. Menus are built and read
// as data, so no test has to click in an open one. RND is checked twice: draw by draw against a
// reference that uses the same seed, and by ranges and shares over many rolls. Thirteen-value
// arrays share one parameter order, so an index means the same parameter in the reference, the id
// list and the expected values.
struct MenuLine
{
    int id;
    juce::String text;
    bool ticked;
};

// Copies the entries out of the menu, so the result stays usable after a temporary menu is gone.
// Submenus are not entered.
std::vector<MenuLine> menuLines(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        lines.push_back({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
    return lines;
}

// Joins the ticked texts, so a comparison with a single caption also fails when a second item is
// ticked or none is.
juce::String tickedItems(const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (const auto& line : menuLines(menu))
        if (line.ticked)
            ticked.add(line.text);
    return ticked.joinIntoString(",");
}

class LfoPageActionTest : public LfoPageTest
{
protected:
    juce::String parameterText(const char* id)
    {
        // The text a host would show, which need not match the chip's face: 64x against X64.
        return processor.getValueTreeState().getParameter(id)->getCurrentValueAsText();
    }
    // The short caption is kept as a property on the rotary; where it is absent, this yields an
    // empty string.
    juce::String face(Panel& p, int chip) { return p.rotaries[(size_t) chip].getProperties()["jorvRotaryFaceName"].toString(); }
};

// The chorus destinations in the order the menus list them (a permutation of 0..27).
constexpr std::array<int, 28> chorusMenuOrder { 9, 8, 10, 0, 18, 19, 1, 20, 21, 12, 14, 15, 13, 16,
                                                17, 2, 22, 23, 7, 6, 4, 24, 25, 5, 26, 27, 3, 11 };

// RND of LFO n (1..6) drawn from `random` as written for the page: route,
// trigger, wave, multiplier, then the six values and the clock mode, in
// the parameter order Page, Dest, Trig, Wave, Mult, Speed, Interlace,
// Offset, Slew, Depth, Phase, PlayReset, Sync.
std::array<float, 13> referenceRandomLfo(juce::Random& random, int n)
{
    // Starts at zero because a skipped interlace, offset or slew is meant to stay 0.
    std::array<float, 13> v {};
    // One draw picks the route: 62% chorus, 26% another LFO, 12% XY.
    const float f = random.nextFloat();
    if (f <= 0.62f)
    {
        v[0] = 1.0f;
        v[1] = (float) chorusMenuOrder[(size_t) random.nextInt(28)];
    }
    else if (f <= 0.88f)
    {
        // Draws from five targets and steps over the LFO itself, so no second draw is needed. For
        // LFO 3 a draw of 0 or 1 stays, while 2, 3 and 4 become 3, 4 and 5, giving pages 2, 3, 5,
        // 6 and 7.
        int target = random.nextInt(5);
        if (target >= n - 1)
            ++target;
        v[0] = (float) (target + 2);
        // Repeats act as weights: 5 comes up in 3 of 12 draws, 8 in 1 of 12.
        const float lfoDestinations[] { 5, 5, 7, 8, 9, 6, 6, 7, 9, 5, 10, 10 };
        v[1] = lfoDestinations[random.nextInt(12)];
    }
    else
    {
        v[0] = 8.0f;
        v[1] = (float) random.nextInt(6);
    }
    v[2] = (float) random.nextInt(5);
    v[3] = (float) random.nextInt(7);
    v[4] = (float) random.nextInt(12);
    v[5] = 3.0f + 109.0f * random.nextFloat();
    // The chance is always drawn, the value only when it hits. The number of draws thus varies,
    // and a change of order would shift everything after it.
    if (random.nextFloat() < 0.62f)
        v[6] = 5.0f + 91.0f * random.nextFloat();
    if (random.nextFloat() < 0.52f)
    {
        // Magnitude first, sign second; drawing them the other way round would give other values
        // for the same seed.
        const float magnitude = 58.0f * random.nextFloat();
        v[7] = random.nextBool() ? magnitude : -magnitude;
    }
    if (random.nextFloat() < 0.22f)
        v[8] = 42.0f * random.nextFloat();
    const float depth = 16.0f + 78.0f * random.nextFloat();
    v[9] = random.nextBool() ? depth : -depth;
    v[10] = 127.0f * random.nextFloat();
    // Takes no draw, so the clock mode gets the one right after the phase.
    v[11] = 0.0f;
    v[12] = random.nextBool() ? 1.0f : 0.0f;
    return v;
}

// Seeds whose first draw, the route's, lands within 0.01 of a route
// threshold (0.62, 0.88), where a wrong threshold shows, and a few others.
std::vector<juce::int64> seedsNearTheRouteThresholds()
{
    // Fixed seeds come first; the search below then adds up to six on or around each threshold.
    std::vector<juce::int64> seeds { 1, 77, 20261217, 424242 };
    int nearLow = 0, nearHigh = 0;
    for (juce::int64 seed = 2; seed < 200000 && (nearLow < 6 || nearHigh < 6); ++seed)
    {
        // A fresh generator per seed yields the same first number that RND will draw after being
        // given that seed.
        const float f = juce::Random(seed).nextFloat();
        if (std::abs(f - 0.62f) < 0.01f && nearLow < 6)
            ++nearLow, seeds.push_back(seed);
        else if (std::abs(f - 0.88f) < 0.01f && nearHigh < 6)
            ++nearHigh, seeds.push_back(seed);
    }
    return seeds;
}

// The array index is what ties these ids to the reference values, so the suffixes must keep this
// order, with PlayReset before Sync.
std::array<juce::String, 13> lfoIdsInWriteOrder(int n)
{
    const char* suffixes[] { "Page", "Dest", "Trig", "Wave", "Mult", "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase",
                             "PlayReset", "Sync" };
    std::array<juce::String, 13> ids;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = "lfo" + juce::String(n) + suffixes[i];
    return ids;
}
} // namespace

TEST_F(LfoPageActionTest, TheMultiplierMenuTicksTheChoiceAndAChoiceWritesFaceAndReadout)
{
    auto& p = showLfo(2);
    set("lfo2Mult", 4.0f);
    const auto lines = menuLines(p.buildMultiplierMenu());
    const char* captions[] { "X1/8", "X1/4", "X1/2", "X3/4", "X1", "X1.5", "X2", "X4", "X8", "X16", "X32", "X64" };
    // Asserted before the loop, which indexes the twelve captions by line number.
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Ids are the choice plus one, because JUCE reports 0 for a menu closed without a choice.
        EXPECT_EQ(lines[i].id, (int) i + 1);
        EXPECT_EQ(lines[i].text, captions[i]);
    }
    EXPECT_EQ(tickedItems(p.buildMultiplierMenu()), "X1");

    settleHistory();
    const auto entriesBefore = historySize();
    ParameterGestureWatch watch(processor);
    // Item 12 is choice 11, the last one.
    p.handleMultiplierMenuResult(12);
    EXPECT_FLOAT_EQ(plainValue("lfo2Mult"), 11.0f);
    EXPECT_EQ(parameterText("lfo2Mult"), "64x");
    EXPECT_EQ(face(p, Panel::speedChip), "X64");
    EXPECT_EQ(readout(), "LFO 2 MULTIPLIER X64");
    EXPECT_EQ(watch.begun["lfo2Mult"], 1);
    EXPECT_TRUE(watch.allClosed());
    EXPECT_EQ(historySize(), entriesBefore) << "a menu makes no named step";
    // The menu is built anew on each call, so the tick follows the parameter rather than an
    // earlier menu.
    EXPECT_EQ(tickedItems(p.buildMultiplierMenu()), "X64");

    p.handleMultiplierMenuResult(1);
    EXPECT_EQ(readout(), "LFO 2 MULTIPLIER X1/8");
    p.handleMultiplierMenuResult(0);
    EXPECT_FLOAT_EQ(plainValue("lfo2Mult"), 0.0f) << "a dismissed menu changes nothing";
}

TEST_F(LfoPageActionTest, ThePlayResetMenuWritesOneNamedStepWithItsReadout)
{
    auto& p = showLfo(3);
    const auto lines = menuLines(p.buildPlaybackResetMenu());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text + "," + lines[1].text + "," + lines[2].text, "PLAY RESET OFF,PLAY RESET START,PLAY RESET CENTER");
    EXPECT_EQ(tickedItems(p.buildPlaybackResetMenu()), "PLAY RESET OFF");

    struct Case
    {
        int item;
        float value;
        const char* text;
        const char* readout;
    };
    // The order matters: the LFO begins at Off, so Start, Center and Off are each a real change
    // and can each add a step.
    const Case cases[] { { 2, 1.0f, "Start", "LFO 3 PLAY RESET START / DAW START AT PHASE" },
                         { 3, 2.0f, "Center", "LFO 3 PLAY RESET CENTER / DAW START NEUTRAL OUTPUT" },
                         { 1, 0.0f, "Off", "LFO 3 PLAY RESET OFF / DAW START IGNORED" } };
    for (const auto& c : cases)
    {
        settleHistory();
        const auto entriesBefore = historySize();
        p.handlePlaybackResetMenuResult(c.item);
        EXPECT_FLOAT_EQ(plainValue("lfo3PlayReset"), c.value);
        EXPECT_EQ(parameterText("lfo3PlayReset"), c.text);
        EXPECT_EQ(readout(), c.readout);
        EXPECT_EQ(historySize(), entriesBefore + 1);
        EXPECT_EQ(lastStepName(), "Set LFO play reset");
        // Items count from 1 and lines from 0.
        EXPECT_EQ(tickedItems(p.buildPlaybackResetMenu()), lines[(size_t) c.item - 1].text);
    }
}

TEST_F(LfoPageActionTest, EitherMenuClosesTheAssignmentPopupAndTheSyncButtonOpensOneWithoutToggling)
{
    auto& p = showLfo(1);
    auto& e = *editor;
    const std::function<void()> openers[] { [&p] { p.showMultiplierMenu({ 200, 200 }); },
                                            [&p] { p.showPlaybackResetMenu({ 200, 200 }); } };
    for (const auto& open : openers)
    {
        // A popup must be open before each opener runs, as the first opener has already closed the
        // one before.
        e.showChorusDestinationModulationAssignmentMenu(0, e.delaySlider);
        ASSERT_NE(e.assignmentPopup, nullptr);
        open();
        EXPECT_EQ(e.assignmentPopup, nullptr);
        // Closes the menu just opened, so it does not linger into the next round or test.
        juce::PopupMenu::dismissAllActiveMenus();
    }

    int menus = 0;
    // Replaces the page's own callback, so the right click is counted and opens no menu.
    p.syncButton.onPopupMenu = [&menus](juce::Point<int>) { ++menus; };
    p.syncButton.mouseDown(eventOn(p.syncButton, { 5.0f, 5.0f }, rightButton));
    // A button normally toggles on release, so the release is sent too before the toggle state is
    // checked.
    p.syncButton.mouseUp(eventOn(p.syncButton, { 5.0f, 5.0f }, {}));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(p.syncButton.getToggleState());
    EXPECT_FLOAT_EQ(plainValue("lfo1Sync"), 0.0f);
}

TEST_F(LfoPageActionTest, SpeedAndInterlaceSpeakDivisionsWhenSyncedAndNumbersWhenFree)
{
    auto& p = showLfo(5);
    auto& speed = p.rotaries[Panel::speedChip];
    auto& interlace = p.rotaries[Panel::interlaceChip];
    // Runs under both locales because number texts must keep the decimal point where the C library
    // would write and read a comma.
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // An empty name means no comma locale could be set; the second round would then prove
        // nothing, so the test stops.
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        set("lfo5Sync", 1.0f);
        EXPECT_EQ(speed.getTextFromValue(0.0), "STOP");
        EXPECT_EQ(interlace.getTextFromValue(0.0), "OFF");
        // Row 17 of 33 ("1/4") is (68 - 1) * 32 / 126 = 17.02.
        EXPECT_EQ(speed.getTextFromValue(68.0), "1/4");
        EXPECT_EQ(interlace.getTextFromValue(68.0), "1/4");
        EXPECT_DOUBLE_EQ(speed.getValueFromText("STOP"), 0.0);
        // Gives the slider a value of its own without writing the parameter, so the fallback can
        // be told from 0 or a default.
        speed.setValue(40.0, juce::dontSendNotification);
        EXPECT_DOUBLE_EQ(speed.getValueFromText("nonsense"), 40.0) << "nonsense keeps the value";
        // "1/8D" is row 18: 18 * 126 / 32 + 1.
        EXPECT_NEAR(speed.getValueFromText("1/8D"), 71.875, 1.0e-4);
        // Synced values move in whole steps, free ones in hundredths; the interval has to change
        // with the clock mode.
        EXPECT_DOUBLE_EQ(speed.getInterval(), 1.0);
        EXPECT_DOUBLE_EQ(interlace.getInterval(), 1.0);
        EXPECT_EQ(p.syncButton.getButtonText(), "SYNC");

        set("lfo5Sync", 0.0f);
        EXPECT_EQ(speed.getTextFromValue(16.0), "16.00");
        EXPECT_EQ(interlace.getTextFromValue(0.0), "0.00");
        // The unit after the number is ignored, and the point is read as a decimal point in both
        // locales.
        EXPECT_NEAR(speed.getValueFromText("12.5 Hz"), 12.5, 1.0e-9);
        EXPECT_DOUBLE_EQ(speed.getInterval(), 0.01);
        EXPECT_DOUBLE_EQ(speed.getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ(speed.getMaximum(), 127.0);
        EXPECT_EQ(p.syncButton.getButtonText(), "FREE");
    }
}

TEST_F(LfoPageActionTest, TooltipsTellRatePeriodAndTempoLength)
{
    struct Case
    {
        const char* name;
        float sync, speed, mult, interlace;
        // Handed to the refresh directly, so no host transport is needed.
        float tempo;
        const char* speedTip;
        const char* interlaceTip;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // At 120 BPM a beat lasts 0.5 s, so 1/4 is 2 Hz; x1/8 stretches it to 4 s, eight beats or 2
    // bars. The multiplier leaves the interlace rate alone, which stays at 2 Hz in that case. In
    // free mode the gate factor is 1 + 31 v / 127: 63.5 gives 16.5 and 127 gives 32. The 80 Hz
    // limit gives a period of 1 / 80 s, shown as 12.5 ms.
    const Case cases[] {
        { "synced 1/4 x1", 1, 68, 4, 0, 120, "SPD 68.00 / SYNC 1/4 / x1 / 2.00 Hz / 0.50 s / 1.00 beat @ 120.0 BPM / right-click knob for multiplier",
          "INTL 0.00 / off" },
        { "synced 1/4 x1/8: 32 sixteenths", 1, 68, 0, 68, 120,
          "SPD 68.00 / SYNC 1/4 / x0.125 / 0.25 Hz / 4.00 s / 2.00 bars @ 120.0 BPM / right-click knob for multiplier",
          "INTL 68.00 / SYNC 1/4 / 2.00 Hz / 0.50 s @ 120.0 BPM" },
        { "a tempo that is not a number counts as 120", 1, 68, 4, 0, nan,
          "SPD 68.00 / SYNC 1/4 / x1 / 2.00 Hz / 0.50 s / 1.00 beat @ 120.0 BPM / right-click knob for multiplier", "INTL 0.00 / off" },
        { "a tempo of 0 counts as 20", 1, 68, 4, 0, 0,
          "SPD 68.00 / SYNC 1/4 / x1 / 0.33 Hz / 3.00 s / 1.00 beat @ 20.0 BPM / right-click knob for multiplier", "INTL 0.00 / off" },
        { "a tempo above 300 counts as 300", 1, 68, 4, 0, 900,
          "SPD 68.00 / SYNC 1/4 / x1 / 5.00 Hz / 0.20 s / 1.00 beat @ 300.0 BPM / right-click knob for multiplier", "INTL 0.00 / off" },
        { "fresh LFO 1", 0, 16, 4, 0, 120, "SPD 16.00 / FREE / x1 / 0.07 Hz / 13.8 s / right-click knob for multiplier",
          "INTL 0.00 / off" },
        { "free x1.5", 0, 16, 5, 127, 120, "SPD 16.00 / FREE / x1.50 / 0.11 Hz / 9.21 s / right-click knob for multiplier",
          "INTL 127.00 / alternate gate rate x32.00" },
        { "free 100", 0, 100, 4, 63.5f, 120, "SPD 100.00 / FREE / x1 / 3.29 Hz / 0.30 s / right-click knob for multiplier",
          "INTL 63.50 / alternate gate rate x16.50" },
        { "free 127 x64 is held at 80 Hz", 0, 127, 11, 0, 120,
          "SPD 127.00 / FREE / x64 / 80.00 Hz / 12.5 ms / right-click knob for multiplier", "INTL 0.00 / off" },
        { "stopped", 1, 0, 4, 0, 120, "SPD 0.00 / stopped / right-click knob for multiplier", "INTL 0.00 / off" },
    };
    auto& p = showLfo(1);
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        for (const auto& c : cases)
        {
            set("lfo1Sync", c.sync);
            set("lfo1Speed", c.speed);
            set("lfo1Mult", c.mult);
            set("lfo1Interlace", c.interlace);
            // Called after all four writes, so the text is built from the complete case and not
            // from a mixture with the one before.
            p.refreshDynamicTooltips(c.tempo);
            EXPECT_EQ(p.rotaries[Panel::speedChip].getTooltip(), c.speedTip) << c.name;
            EXPECT_EQ(p.rotaries[Panel::interlaceChip].getTooltip(), c.interlaceTip) << c.name;
        }

        set("lfo1Offset", -12.5f);
        set("lfo1Slew", 7.0f);
        set("lfo1Depth", 99.0f);
        set("lfo1Phase", 63.5f);
        set("lfo1Wave", 0.0f);
        p.refreshDynamicTooltips(120.0f);
        EXPECT_EQ(p.rotaries[Panel::offsetChip].getTooltip(),
                  "Offset -12.50 / signed LFO bias before depth / latches at zero while dragging");
        EXPECT_EQ(p.rotaries[Panel::slewChip].getTooltip(), "Slew 7.00 / smooths LFO edges before depth");
        EXPECT_EQ(p.rotaries[Panel::depthChip].getTooltip(),
                  "Depth 99.00 / signed LFO modulation amount / latches at zero while dragging");
        // The phase is shown as a share of 127, so 63.5 reads as 50.0%.
        EXPECT_EQ(p.rotaries[Panel::phaseChip].getTooltip(), "Phase 50.0% / shifts waveform start to the left edge");
        EXPECT_EQ(p.motionPlane.getTooltip(), "Drag speed/depth; Shift-drag wave: offset + phase start; right-click multiplier.");
        EXPECT_EQ(p.waveBox.getTooltip(), "SHAPE: TRI, SIN, SAW, SQR, EXP, RMP, OR RND");
        // The face carries the wave's tag, which is why the wave is set back to 0 at the start of
        // this block: the first locale's round ends on RND.
        EXPECT_EQ(face(p, Panel::depthChip), "DEP.TRI");

        set("lfo1Wave", 6.0f);
        set("lfo1Phase", 127.0f);
        p.refreshDynamicTooltips(120.0f);
        EXPECT_EQ(p.rotaries[Panel::slewChip].getTooltip(), "Slew 7.00 / smooths RND sample-hold jumps before depth");
        EXPECT_EQ(p.rotaries[Panel::phaseChip].getTooltip(), "Phase 100.0% / shifts where the RND step sequence starts");
        EXPECT_EQ(p.motionPlane.getTooltip(),
                  "RND is sample-hold random per cycle. Shift-drag wave: offset + phase start; SLEW smooths jumps.");
        EXPECT_EQ(p.waveBox.getTooltip(), "SHAPE RND: sample-hold random per cycle. SLEW smooths random jumps.");
        // Joined into one string, so three chips are checked at once and a failure shows them all.
        EXPECT_EQ(face(p, Panel::depthChip) + " " + face(p, Panel::interlaceChip) + " " + face(p, Panel::offsetChip),
                  "DEP.RND INTL.RND OFS.RND");
    }
}

TEST_F(LfoPageActionTest, InitBlanksTheLfoAsOneUndoStep)
{
    auto& p = showLfo(3);
    const auto ids = lfoIdsInWriteOrder(3);
    // Every entry differs from its blank value below, so a parameter that INIT skipped would show.
    const std::array<float, 13> before { 1, 20, 2, 5, 9, 90, 40, -30, 12, 77, 100, 2, 1 };
    for (size_t i = 0; i < ids.size(); ++i)
        set(ids[i].toRawUTF8(), before[i]);
    settleHistory();
    const auto entriesBefore = historySize();

    p.initButton.onClick();
    // Not all zeros: the multiplier rests at 4, which is X1, and the speed at 64, the value of LFO
    // 3.
    const std::array<float, 13> blank { 0, 0, 0, 0, 4, 64, 0, 0, 0, 0, 0, 0, 0 };
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_FLOAT_EQ(plainValue(ids[i].toRawUTF8()), blank[i]) << ids[i];
    EXPECT_EQ(readout(), "RESET LFO 3 TO BLANK");
    EXPECT_EQ(historySize(), entriesBefore + 1);
    EXPECT_EQ(lastStepName(), "Reset LFO 3");
    // The boxes and the rotary must follow the parameters at once; ids are the value plus one, so
    // multiplier 4 is item 5.
    EXPECT_EQ(p.destinationBox.getSelectedId(), 1);
    EXPECT_EQ(p.triggerBox.getSelectedId(), 1);
    EXPECT_EQ(p.waveBox.getSelectedId(), 1);
    EXPECT_EQ(p.multiplierBox.getSelectedId(), 5);
    EXPECT_EQ(face(p, Panel::speedChip), "X1");
    EXPECT_DOUBLE_EQ(p.rotaries[Panel::speedChip].getValue(), 64.0);
    EXPECT_EQ(p.syncButton.getButtonText(), "FREE");

    // A single undo has to bring back all thirteen values, which shows that INIT did not split its
    // writes into several steps.
    editor->performEditorUndo();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_FLOAT_EQ(plainValue(ids[i].toRawUTF8()), before[i]) << ids[i] << " after one undo";
}

TEST_F(LfoPageActionTest, RndDrawsInTheWrittenOrderAndNamesItsStep)
{
    // A middle, the first and the last LFO, because stepping over the LFO itself works differently
    // at the ends: LFO 1 shifts every draw, LFO 6 shifts none.
    for (const int n : { 3, 1, 6 })
    {
        auto& p = showLfo(n);
        const auto ids = lfoIdsInWriteOrder(n);
        for (const juce::int64 seed : seedsNearTheRouteThresholds())
        {
            // Seeded right before the click, on the thread that runs it, since the generator
            // belongs to the thread. Any draw in between would move the sequence away from the
            // reference.
            perThreadRandom().setSeed(seed);
            juce::Random reference(seed);
            const auto expected = referenceRandomLfo(reference, n);
            settleHistory();
            const auto entriesBefore = historySize();
            p.rndButton.onClick();
            // Parameters sit on a 0.01 grid, so rounding may move a drawn value by up to 0.005;
            // the tolerance adds a little for float error.
            for (size_t i = 0; i < ids.size(); ++i)
                EXPECT_NEAR(plainValue(ids[i].toRawUTF8()), expected[i], 0.0051) << ids[i] << " seed " << seed;
            EXPECT_EQ(historySize(), entriesBefore + 1);
            EXPECT_EQ(lastStepName(), "Randomise LFO " + juce::String(n));
            EXPECT_EQ(readout(), "LFO " + juce::String(n) + " RANDOMISED");
            EXPECT_EQ(p.syncButton.getButtonText(), expected[12] > 0.5f ? "SYNC" : "FREE");
            const int page = juce::roundToInt(expected[0]);
            // Page 0 is item 1, so the box is one ahead of the drawn page.
            EXPECT_EQ(p.destinationBox.getSelectedId(), page + 1);
        }
    }
}

TEST_F(LfoPageActionTest, TwoThousandRndsStayInTheirRangesAndShares)
{
    auto& p = showLfo(3);
    // A new sequence in each run, so the limits below have to hold for any seed and not for one
    // chosen to fit.
    perThreadRandom().setSeedRandomly();
    constexpr int rolls = 2000;
    std::map<int, int> pages;
    int interlaceOff = 0, offsetZero = 0, slewZero = 0, synced = 0;
    // Parameter values are on the 0.01 grid: a draw just under a bound may read as the bound.
    constexpr float grid = 0.005f;
    for (int i = 0; i < rolls; ++i)
    {
        // Calls the action itself instead of the button and does not settle the history between
        // rolls, since only the values matter here.
        p.randomiseLfo();
        const int page = juce::roundToInt(plainValue("lfo3Page"));
        ++pages[page];
        // Page 0 is no route, 4 is LFO 3 itself and 9 is ENV; RND must not choose any of them for
        // this LFO.
        ASSERT_TRUE(page != 0 && page != 4 && page != 9) << page;
        // Depth and offset may have either sign, so their ranges are checked on the magnitude.
        const float speed = plainValue("lfo3Speed"), depth = std::abs(plainValue("lfo3Depth"));
        const float interlace = plainValue("lfo3Interlace"), offset = std::abs(plainValue("lfo3Offset"));
        const float slew = plainValue("lfo3Slew");
        ASSERT_TRUE(speed >= 3.0f && speed <= 112.0f + grid) << speed;
        ASSERT_TRUE(depth >= 16.0f && depth <= 94.0f + grid) << depth;
        // Either switched off or at least 5. Nothing lies in between, so counting exact zeros
        // gives the share of skipped draws.
        ASSERT_TRUE(interlace == 0.0f || (interlace >= 5.0f && interlace <= 96.0f + grid)) << interlace;
        ASSERT_LE(offset, 58.0f + grid);
        ASSERT_LE(slew, 42.0f + grid);
        ASSERT_FLOAT_EQ(plainValue("lfo3PlayReset"), 0.0f);
        interlaceOff += interlace == 0.0f ? 1 : 0;
        offsetZero += offset == 0.0f ? 1 : 0;
        slewZero += slew == 0.0f ? 1 : 0;
        synced += plainValue("lfo3Sync") > 0.5f ? 1 : 0;
    }
    // Shares within about four standard deviations of 2000 draws.
    const auto share = [](int count) { return (double) count / rolls; };
    // One standard deviation is sqrt(0.62 x 0.38 / 2000), about 0.011, so four make 0.043 and the
    // limit is 0.045.
    EXPECT_NEAR(share(pages[1]), 0.62, 0.045);
    EXPECT_NEAR(share(pages[8]), 0.12, 0.03);
    // The five other LFOs together; page 4 is left out because it was ruled out above.
    EXPECT_NEAR(share(pages[2] + pages[3] + pages[5] + pages[6] + pages[7]), 0.26, 0.04);
    // The zero shares are the complements of the hit chances: 1 - 0.62 here, 1 - 0.52 for the
    // offset and 1 - 0.22 for the slew.
    EXPECT_NEAR(share(interlaceOff), 0.38, 0.045);
    EXPECT_NEAR(share(offsetZero), 0.48, 0.045);
    EXPECT_NEAR(share(slewZero), 0.78, 0.04);
    EXPECT_NEAR(share(synced), 0.5, 0.045);
    EXPECT_EQ(lastStepName(), "Randomise LFO 3");
}

TEST_F(LfoPageActionTest, InitBlanksMetersActivityAndModulationUntilTheNextBlock)
{
    auto& p = showLfo(3);
    set("lfo3Page", 1.0f);
    set("lfo3Depth", 80.0f);
    processor.prepareToPlay(48000.0, 512);
    auto& engine = processor.getAudioEngine();
    // Reads the engine anew on each call, so the same check serves before INIT and after the next
    // block.
    const auto filled = [&] {
        return engine.readModulationDisplayBlock().valid && engine.getAudioActivity().valid && engine.getInputLevelMeter().left > 0.0f
               && engine.getOutputLevelMeter().left > 0.0f;
    };
    const auto cleared = [&] {
        const auto in = engine.getInputLevelMeter(), out = engine.getOutputLevelMeter();
        const auto activity = engine.getAudioActivity();
        const auto snapshot = engine.readModulationDisplayBlock();
        // Index 2 is LFO 3 and 9 is Depth in the shared order, set to 80 above. Checking it shows
        // that the stored values are wiped and not merely marked invalid.
        return ! snapshot.valid && snapshot.lfoSettingsBase[2][9] == 0.0f && ! activity.valid && activity.inputRms == 0.0f
               && in.left == 0.0f && in.right == 0.0f && out.left == 0.0f && ! in.leftClipped && ! out.rightClipped;
    };
    // One block of a steady 0.5 gives the meters and the activity something to show; without it
    // the blanking could not be seen.
    processConstant(processor, 512, 0.5f, 0.5f);
    ASSERT_TRUE(filled());

    p.initButton.onClick();
    EXPECT_TRUE(cleared()) << "at once, from the message thread";
    // The second look would catch displays that were blanked for a single read and then showed the
    // old block again.
    EXPECT_TRUE(cleared()) << "and it stays so while no block runs";
    // INIT must not switch the displays off for good: the next block publishes fresh readings.
    processConstant(processor, 512, 0.5f, 0.5f);
    EXPECT_TRUE(filled()) << "filled again after one more block";

    // The keyboard's reset blanks them the same way.
    editor->resetSelectedLfoFromKeyboard();
    // No block has run since the displays filled again, so this blanking can only come from the
    // keyboard's reset.
    EXPECT_TRUE(cleared());
}
} // namespace jorv::qnt::test
