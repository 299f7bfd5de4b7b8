// The LFO page inside a real editor on a real processor: its layout, where
// the LFO is routed and what each page remembers, the PHASE chip's percent
// text, the chips' texts and readouts, and what it paints from a real block.
#include <gtest/gtest.h>

#include "support/DecimalCommaLocale.h"
#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/ParameterGestureCounter.h"
#include "support/RenderProbes.h"
#include "support/StateTestSupport.h"

#include "editor/style/ThemePalette.h"

#include <map>

namespace jorv::qnt::test
{
namespace
{
using Panel = JorvQNTAudioProcessorEditor::LfoPanel;

using GestureCounter = ParameterGestureCounter;

// Joins id and text because the two are independent: a menu's order need not follow its ids, and a
// wrong id would route to another target although the text looks right.
juce::StringArray comboItems(const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add(juce::String(box.getItemId(i)) + ":" + box.getItemText(i));
    return items;
}

// Shared helpers for reaching one LFO's page, writing parameters as a host would and choosing from
// combos as a user would.
class LfoPanelTest : public EditorTest
{
public:
    // Takes the LFO's number as shown, from 1, and opens an editor if there is none yet. The panel
    // belongs to the editor, so the reference must not outlive it.
    Panel& page(int lfoNumber)
    {
        if (editor == nullptr)
            openEditor();
        return *editor->lfoPanels[(size_t) (lfoNumber - 1)];
    }

    // Takes the parameter's own units, such as 127 or -20, and not a normalised 0 to 1.
    void set(const char* id, float value) { setPlainParameter(processor, id, value); }

    // The user picks an item; the combo tells its listeners at once.
    static void pick(juce::ComboBox& box, int id) { box.setSelectedId(id, juce::sendNotificationSync); }

    void runBlocks(int blocks)
    {
        processor.prepareToPlay(48000.0, 512);
        for (int i = 0; i < blocks; ++i)
            processSilence(processor, 512);
    }
};
} // namespace

// Pins the layout in pixels. The four combos are 210 wide with gaps of 8, and the six chips are
// 141 wide with gaps of 4, so PHASE, the sixth, starts at 16 + 5 x 145 = 741.
TEST_F(LfoPanelTest, LaysItsChildrenOutAt900By500)
{
    auto& p = page(1);
    p.setBounds(0, 0, 900, 500);
    const std::pair<const char*, juce::Rectangle<int>> expected[] {
        { "sync", { 828, 12, 58, 24 } },          { "RND", { 85, 13, 28, 22 } },
        { "INIT", { 119, 13, 28, 22 } },          { "DESTINATION", { 18, 76, 210, 32 } },
        { "PARAMETER", { 236, 76, 210, 32 } },    { "TRIGGER", { 454, 76, 210, 32 } },
        { "WAVE", { 672, 76, 210, 32 } },         { "plane", { 16, 116, 868, 342 } },
        { "SPEED chip", { 16, 460, 141, 26 } },   { "PHASE chip", { 741, 460, 141, 26 } },
        { "title", { 14, 12, 64, 24 } },          { "MULTIPLIER", {} },
    };
    // Every name in the expected list needs an entry here: looking up a missing one would add a
    // null pointer, which the loop then follows.
    std::map<juce::String, juce::Component*> components {
        { "sync", &p.syncButton },        { "RND", &p.rndButton },          { "INIT", &p.initButton },
        { "DESTINATION", &p.destinationBox }, { "PARAMETER", &p.parameterBox }, { "TRIGGER", &p.triggerBox },
        { "WAVE", &p.waveBox },           { "plane", &p.motionPlane },      { "SPEED chip", &p.chips[0] },
        { "PHASE chip", &p.chips[5] },    { "title", &p.titleLabel },       { "MULTIPLIER", &p.multiplierBox },
    };
    for (const auto& [name, bounds] : expected)
        EXPECT_EQ(components[name]->getBounds(), bounds) << name;
    // The rotaries hold the values and their texts but are not shown; the chips stand in for them
    // on the page.
    for (auto& rotary : p.rotaries)
    {
        EXPECT_TRUE(rotary.getBounds().isEmpty());
        EXPECT_FALSE(rotary.isVisible());
    }
    EXPECT_FALSE(p.multiplierBox.isVisible());

    // Too small for anything: no child gets a negative size.
    p.setBounds(0, 0, 20, 10);
    for (auto* child : p.getChildren())
    {
        EXPECT_GE(child->getWidth(), 0);
        EXPECT_GE(child->getHeight(), 0);
    }
}

// An item's id is its parameter value plus one, since 0 cannot be a chosen id in a combo. LFO 3 is
// left out of its own list, yet the others keep their ids: LFO 2 is 4 and LFO 4 is 6.
TEST_F(LfoPanelTest, ListsEveryTargetButItselfAndTheChorusInMenuOrder)
{
    auto& p = page(3);
    EXPECT_EQ(comboItems(p.destinationBox).joinIntoString(","), "1:OFF,2:CHORUS,3:LFO 1,4:LFO 2,6:LFO 4,7:LFO 5,8:LFO 6,10:ENV,9:XY");

    set("lfo3Page", 1.0f);
    const juce::String chorus = "10:INPUT,9:INPUT LP,11:INPUT HP,1:DELAY,19:DELAY L,20:DELAY R,2:DEPTH,21:DEPTH L,22:DEPTH R,"
                                "13:SPREAD,15:SPREAD L,16:SPREAD R,14:SKEW,17:SKEW L,18:SKEW R,3:SPEED,23:SPEED L,24:SPEED R,"
                                "8:FB HIGH PASS,7:FB LOW PASS,5:FEEDBACK,25:FEEDBACK L,26:FEEDBACK R,6:WIDTH,27:WIDTH L,"
                                "28:WIDTH R,4:MIX,12:OUTPUT";
    EXPECT_EQ(comboItems(p.parameterBox).joinIntoString(","), chorus);
    // Marks the menu for the chorus targets alone; the other pages must take the mark off again,
    // as the loop below checks.
    EXPECT_TRUE((bool) p.parameterBox.getProperties()["jorvChorusDestinationPopup"]);

    // The first number is the Page value: 8 is XY, 9 ENV and 2 LFO 1. An LFO's targets begin at id
    // 6, which is destination 5.
    const std::pair<float, juce::String> pages[] {
        { 8.0f, "1:X,2:Y,3:DEPTH,4:PERLIN RATE,5:PERLIN DEPTH,6:PERLIN NOISE" },
        { 9.0f, "5:THRESHOLD,6:ATTACK,7:HOLD,8:RELEASE,1:DEPTH P1,2:DEPTH P2,3:DEPTH P3,4:DEPTH P4" },
        { 2.0f, "6:SPEED,7:INTERLACE,8:OFFSET,9:SLEW,10:DEPTH -/+,11:PHASE" },
    };
    for (const auto& [pageValue, items] : pages)
    {
        set("lfo3Page", pageValue);
        EXPECT_EQ(comboItems(p.parameterBox).joinIntoString(","), items) << pageValue;
        EXPECT_FALSE((bool) p.parameterBox.getProperties()["jorvChorusDestinationPopup"]);
    }
}

// Runs a chain of routing steps on one editor. What a page remembers comes from the steps before
// it, so they cannot be reordered or run alone.
TEST_F(LfoPanelTest, PicksRouteTheLfoAndEachPageRemembersItsLastChoice)
{
    struct Step
    {
        const char* name;
        int lfo;
        std::function<void(LfoPanelTest&, Panel&)> act;
        // The Page and Dest values expected in the processor, then the combo id on show. That id
        // is Page plus one, except where the LFO is routed to itself and OFF is shown.
        int page, dest, shownDestinationId;
        juce::String shownParameter;
        int writes; // the page's host gestures, each a begin and an end (a host write opens none)
    };
    const auto pickPage = [](int id) { return [id](LfoPanelTest&, Panel& p) { pick(p.destinationBox, id); }; };
    const auto pickDest = [](int id) { return [id](LfoPanelTest&, Panel& p) { pick(p.parameterBox, id); }; };
    // Dest is written before Page, so the destination is already in place when the new page
    // arrives.
    const auto host = [](const char* pageId, float page, const char* destId, float dest) {
        return [=](LfoPanelTest& t, Panel&) {
            t.set(destId, dest);
            t.set(pageId, page);
        };
    };
    // A page with nothing remembered keeps the present destination if it has such a target, at the
    // cost of one write: 5 is SPEED on an LFO page. Otherwise it takes the first target, as XY
    // does with 20, and both parameters are written. The last three steps show that an unusable
    // value from the host changes the display and not the parameter.
    const Step steps[] {
        { "LFO 3 on CHORUS, DEPTH L", 3, host("lfo3Page", 1.0f, "lfo3Dest", 20.0f), 1, 20, 2, "DEPTH L", 0 },
        { "XY: 20 is no XY target and nothing is remembered", 3, pickPage(9), 8, 0, 9, "X", 2 },
        { "Y", 3, pickDest(2), 8, 1, 9, "Y", 1 },
        { "back on CHORUS: DEPTH L again", 3, pickPage(2), 1, 20, 2, "DEPTH L", 2 },
        { "XY again: Y", 3, pickPage(9), 8, 1, 9, "Y", 2 },
        { "the item already chosen writes nothing", 3, pickDest(2), 8, 1, 9, "Y", 0 },
        { "LFO 2 on CHORUS, WIDTH", 2, host("lfo2Page", 1.0f, "lfo2Dest", 5.0f), 1, 5, 2, "WIDTH", 0 },
        { "LFO 4 keeps 5: SPEED", 2, pickPage(6), 5, 5, 6, "SPEED", 1 },
        { "LFO 1 on ENV, RELEASE", 1, host("lfo1Page", 9.0f, "lfo1Dest", 7.0f), 9, 7, 10, "RELEASE", 0 },
        { "LFO 2 keeps 7: OFFSET", 1, pickPage(4), 3, 7, 4, "OFFSET", 1 },
        { "the host routes LFO 2 to itself", 2, host("lfo2Page", 3.0f, "lfo2Dest", 5.0f), 3, 5, 1, "NO TARGET", 0 },
        { "XY with Dest 12 from a restored state", 4, host("lfo4Page", 8.0f, "lfo4Dest", 12.0f), 8, 12, 9, "LOCKED", 0 },
        { "an LFO page with Dest 3", 5, host("lfo5Page", 3.0f, "lfo5Dest", 3.0f), 3, 3, 4, "SPEED", 0 },
    };
    openEditor();
    for (const auto& step : steps)
    {
        auto& p = page(step.lfo);
        const auto n = juce::String(step.lfo);
        // Created anew for each step and before the action, so it counts this step's gestures
        // alone. The first two ids are the LFO's Page and Dest.
        GestureCounter gestures(processor.getValueTreeState(), { p.parameterIds[0], p.parameterIds[1] });
        step.act(*this, p);
        EXPECT_EQ(juce::roundToInt(plainValue(p.parameterIds[0])), step.page) << step.name;
        EXPECT_EQ(juce::roundToInt(plainValue(p.parameterIds[1])), step.dest) << step.name;
        EXPECT_EQ(p.destinationBox.getSelectedId(), step.shownDestinationId) << step.name;
        EXPECT_EQ(p.parameterBox.getText(), step.shownParameter) << step.name;
        // Begins and ends are checked separately, because a gesture left open would leave the host
        // believing the control is still held.
        EXPECT_EQ(gestures.begins, step.writes) << step.name;
        EXPECT_EQ(gestures.ends, step.writes) << step.name;
    }

    // Routed to itself: OFF, one disabled item, and the panel wrote nothing back.
    auto& lfo2 = page(2);
    EXPECT_FALSE(lfo2.parameterBox.isEnabled());
    EXPECT_EQ(lfo2.parameterBox.getNumItems(), 1);
    // The route LFO 2 -> LFO 4 left SPEED remembered for that page.
    EXPECT_EQ(lfo2.pageDestinationMemory[5], 5);
}

// The value runs from 0 to 127 and is shown as a share of that: 63.5 / 127 is 50%, and 1.27 is 1%.
TEST_F(LfoPanelTest, ThePhaseChipSpeaksPercentInEitherLocale)
{
    auto& phase = page(1).rotaries[Panel::phaseChip];
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // A decimal comma locale that could not be set fails the test here, instead of letting the
        // second pass run in the classic locale and prove nothing.
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        const std::pair<double, const char*> texts[] { { 0.0, "0%" }, { 63.5, "50%" }, { 127.0, "100%" }, { 1.27, "1%" } };
        for (const auto& [value, text] : texts)
            EXPECT_EQ(phase.getTextFromValue(value), text) << value;
        // A percent sign makes the number a share of 127, so 12.5% gives 15.875, while a bare 12.5
        // is taken as the value itself. Results are limited to the range, 200% to 127 and -5 to 0,
        // and text without a number gives 0. The point stays the decimal sign in both locales.
        const std::pair<const char*, double> typed[] {
            { "50%", 63.5 }, { "50", 50.0 }, { "-5", 0.0 }, { "200%", 127.0 }, { " 25 % ", 31.75 }, { "abc", 0.0 },
            { "12.5%", 15.875 }, { "12.5", 12.5 },
        };
        for (const auto& [text, value] : typed)
            EXPECT_NEAR(phase.getValueFromText(text), value, 1e-9) << text;
    }
}

// A chip's text is brought up to date when the panel paints, so each change of state is followed
// by a paint before the text is read.
TEST_F(LfoPanelTest, ChipsNameThemselvesAtRestAndShowValuesWhileWorked)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        set("lfo1Mult", 4.0f);
        auto& e = openEditor();
        e.setSize(1100, 720);
        e.setUiMode(Editor::deepUiMode, false);
        e.setActiveMode(Editor::lfoMode, false);
        // Fetched again on each pass, after openEditor, so it belongs to the editor in use. The
        // multiplier is set back to X1 above because the pass before left it at X1/4.
        auto& lfo1 = *e.lfoPanels[0];
        set("lfo1Depth", 12.5f);

        paintWhole(lfo1);
        EXPECT_EQ(lfo1.chips[Panel::speedChip].getText(), "SPEED X1");
        EXPECT_EQ(lfo1.chips[Panel::depthChip].getText(), "DEPTH");
        EXPECT_EQ(lfo1.chips[Panel::phaseChip].getText(), "PHASE");

        set("lfo1Mult", 1.0f);
        // Stands in for a mouse drag: the panel takes the chip at this index as the one being
        // worked, and -1 means none.
        lfo1.draggedChip = Panel::depthChip;
        paintWhole(lfo1);
        EXPECT_EQ(lfo1.chips[Panel::depthChip].getText(), "DEPTH 12.50");
        EXPECT_EQ(lfo1.chips[Panel::speedChip].getText(), "SPEED X1/4");
        lfo1.draggedChip = -1;

        // A plane drag on speed and depth shows both values.
        lfo1.planeGestureActive = true;
        // This target covers two chips at once, so SPEED and DEPTH show their values while OFFSET
        // stays at its bare name.
        lfo1.planeGestureTarget = Panel::LfoMotionPlane::speedDepthTarget;
        paintWhole(lfo1);
        EXPECT_EQ(lfo1.chips[Panel::speedChip].getText(), "SPEED 16.00 X1/4");
        EXPECT_EQ(lfo1.chips[Panel::depthChip].getText(), "DEPTH 12.50");
        EXPECT_EQ(lfo1.chips[Panel::offsetChip].getText(), "OFFSET");
        lfo1.planeGestureActive = false;

        // Text being typed is never overwritten.
        auto& offset = lfo1.chips[Panel::offsetChip];
        // Opens the label's text editor as a click would. The text is then set without a
        // notification, so it counts as typed but not yet entered.
        offset.showEditor();
        ASSERT_TRUE(offset.isBeingEdited());
        offset.getCurrentTextEditor()->setText("3.5", false);
        paintWhole(lfo1);
        EXPECT_EQ(offset.getCurrentTextEditor()->getText(), "3.5");
        // Discards what was typed, so the 3.5 does not reach the offset and the next pass starts
        // from the same value.
        offset.hideEditor(true);

        // The chip's font fits its text: the text is measured, not assumed.
        const auto& depth = lfo1.chips[Panel::depthChip];
        // The width is rounded up before the comparison, and 4 pixels of the chip are kept free
        // for the space around the text.
        EXPECT_LE(std::ceil(depth.getFont().getStringWidthFloat(depth.getText())), (float) depth.getWidth() - 4.0f);
    }
}

// A readout is made of the LFO's number, the caption, the value and a closing remark that can
// depend on other settings: SPEED names the multiplier, while SLEW and PHASE are worded
// differently for the random wave, 6.
TEST_F(LfoPanelTest, ReadoutsNameTheLfoTheValueAndWhatTheControlDoes)
{
    auto& p = page(2);
    set("lfo2Mult", 7.0f);
    set("lfo2Depth", -20.0f);
    set("lfo2Phase", 63.5f);
    struct Case
    {
        int chip;
        const char* caption;
        float wave;
        const char* text;
    };
    const Case cases[] {
        { Panel::speedChip, "SPEED", 0.0f, "LFO 2 SPEED 32.00 / X4" },
        { Panel::interlaceChip, "INTERLACE", 0.0f, "LFO 2 INTERLACE 0.00 / alternate gate" },
        { Panel::offsetChip, "OFFSET", 0.0f, "LFO 2 OFFSET 0.00 / bias" },
        { Panel::slewChip, "SLEW", 0.0f, "LFO 2 SLEW 0.00 / edge smoothing" },
        { Panel::slewChip, "SLEW", 6.0f, "LFO 2 SLEW 0.00 / smooth random jumps" },
        { Panel::depthChip, "DEPTH -/+", 0.0f, "LFO 2 DEPTH -20.00 / amount" },
        { Panel::phaseChip, "PHASE", 0.0f, "LFO 2 PHASE 50% / cycle start" },
        { Panel::phaseChip, "PHASE", 6.0f, "LFO 2 PHASE 50% / RND step start" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        // The wave is set for every case, also where the text does not depend on it, so no case
        // inherits the wave of the one before.
        for (const auto& c : cases)
        {
            set("lfo2Wave", c.wave);
            EXPECT_EQ(p.sliderReadoutText(p.rotaries[(size_t) c.chip], c.caption), c.text) << c.caption;
        }
    }
    // A slider that is not one of the panel's own still gets the LFO, the caption and its value,
    // but no remark after a slash.
    juce::Slider stranger;
    const auto other = p.sliderReadoutText(stranger, "OTHER");
    EXPECT_TRUE(other.startsWith("LFO 2 OTHER ")) << other;
    EXPECT_FALSE(other.contains("/")) << other;
}

TEST_F(LfoPanelTest, ButtonAccentsAndComboColoursFollowTheTheme)
{
    auto& e = openEditor();
    auto& p = *e.lfoPanels[2];
    // Goes through the callback the colours panel uses when a palette is picked, so the test
    // covers the way from there to the LFO page and not just the change of palette.
    e.themeColoursPanel->onPaletteChosen(ui::neonThemePalette);
    const auto green = ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::linkedBlob);
    EXPECT_EQ(p.rndButton.accentColour, green);
    EXPECT_EQ(p.initButton.accentColour, green);
    EXPECT_EQ(p.destinationBox.findColour(juce::ComboBox::arrowColourId), green);
    // The title takes its colour from the display palette, whereas the accents above use the
    // current one, so the two must not be swapped.
    EXPECT_EQ(p.titleLabel.findColour(juce::Label::textColourId),
              ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::text));
}

// The speed face names the multiplier, with 4 as X1 and 11 as X64; the depth, interlace and offset
// faces carry the wave's name.
TEST_F(LfoPanelTest, FacesFollowTheMultiplierAndTheWave)
{
    auto& p = page(4);
    const auto face = [&](int chip) { return p.rotaries[(size_t) chip].getProperties()["jorvRotaryFaceName"].toString(); };
    EXPECT_EQ(face(Panel::speedChip), "X1");
    EXPECT_EQ(face(Panel::depthChip), "DEP.TRI");
    set("lfo4Mult", 11.0f);
    EXPECT_EQ(face(Panel::speedChip), "X64");
    set("lfo4Wave", 6.0f);
    // Called directly, so the faces that carry the wave's name are up to date before they are
    // read.
    p.refreshDynamicTooltips(120.0f);
    EXPECT_EQ(face(Panel::depthChip), "DEP.RND");
    EXPECT_EQ(face(Panel::interlaceChip), "INTL.RND");
    EXPECT_EQ(face(Panel::offsetChip), "OFS.RND");
    // The plane has to receive the new wave as well, or the curve and the faces would disagree.
    EXPECT_EQ(p.motionPlane.settings.wave, 6);

    // Synced, SPEED and INTERLACE speak tempo divisions.
    set("lfo4Sync", 1.0f);
    EXPECT_EQ(p.syncButton.getButtonText(), "SYNC");
    auto& speed = p.rotaries[Panel::speedChip];
    // The value is built backwards from step 17 on a scale of 32 steps between 1 and 127: 17 x 126
    // / 32 + 1 = 67.9375, and (67.9375 - 1) x 32 / 126 is 17 again.
    EXPECT_EQ(speed.getTextFromValue(17.0 * 126.0 / 32.0 + 1.0), "1/4");
    EXPECT_EQ(speed.getTextFromValue(0.0), "STOP");
    EXPECT_EQ(p.rotaries[Panel::interlaceChip].getTextFromValue(0.0), "OFF");
    set("lfo4Sync", 0.0f);
    EXPECT_EQ(p.syncButton.getButtonText(), "FREE");
    // With sync off the same slider speaks plain numbers again, so the divisions must not stay
    // behind in its text function.
    EXPECT_EQ(speed.getTextFromValue(16.0), "16.00");
}
// Gives one parameter at a time a recorded lane and checks that its chip is marked and no other,
// and that the plane gets the matching lane bit.
TEST_F(LfoPanelTest, RecordedMotionIsMarkedOnItsChipAndItsPlaneLane)
{
    auto& p = page(1);
    struct Case
    {
        const char* parameter;
        int chip, planeLaneMask;
    };
    // The mask has one bit per lane of the plane: 1 for speed, 2 for offset and 4 for depth. Slew
    // has no lane there, so its chip is marked while the mask stays 0.
    const Case cases[] { { "lfo1Speed", Panel::speedChip, 1 }, { "lfo1Offset", Panel::offsetChip, 2 },
                         { "lfo1Depth", Panel::depthChip, 4 }, { "lfo1Slew", Panel::slewChip, 0 } };
    for (const auto& c : cases)
    {
        JorvQNTStateTestAccess::putMotionLane(processor, 0, c.parameter, { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
        // Recording a lane does not by itself mark anything here; the panel takes it over when it
        // refreshes from the processor.
        p.refreshFromProcessorState(120.0f);
        // Goes through all the chips, so a mark left over from the case before would be found as
        // well.
        for (int chip = 0; chip < Panel::numChips; ++chip)
            EXPECT_EQ((bool) p.chips[(size_t) chip].getProperties()["jorvMotionIndicatorActive"], chip == c.chip)
                << c.parameter << " chip " << chip;
        EXPECT_EQ((int) p.motionPlane.getProperties()["jorvMotionIndicatorLaneMask"], c.planeLaneMask) << c.parameter;
        // Takes the lane away again, otherwise the next case would find two chips marked and two
        // bits in the mask.
        processor.getMotionRecorder().clearMotionForParameter(c.parameter);
    }
}
} // namespace jorv::qnt::test
