// The envelope follower's page inside a real editor on a real processor: its
// layout, the destination menu and what each pick writes, the knob faces and
// readouts, the status line after processed blocks, the trigger row, the
// threshold set in the level display, the motion gesture, RND and INIT.
#include <gtest/gtest.h>

#include "support/DecimalCommaLocale.h"
#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"
#include "support/EngineTestSupport.h"
#include "support/ParameterGestureCounter.h"
#include "support/StateTestSupport.h"
#include "support/SyntheticMouse.h"

#include "plugin/core/ParameterIds.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/PerThreadRandom.h"

#include <map>
#include <set>

namespace jorv::qnt::test
{
namespace
{
using EnvPage = JorvQNTAudioProcessorEditor::EnvPanel;

using EnvGestureCounter = ParameterGestureCounter;

// A 1 kHz sine in both channels, `gain` high, for `samples` samples.
void processSine(JorvQNTAudioProcessor& processor, int samples, float gain)
{
    // The phase starts at zero on every call, and at 48 kHz one cycle takes 48 samples, so sample
    // 12 holds the first peak, equal to gain. A processor fed from here has to be prepared at
    // 48000 Hz for the tone to be 1 kHz.
    juce::AudioBuffer<float> buffer(2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const float v = gain * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
        buffer.setSample(0, i, v);
        buffer.setSample(1, i, v);
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

// Fixture for the tests of the envelope page. A test takes the page from page() or shownPage(),
// moves parameters with set() as a host would, sends pointer events with mouse(), and then reads
// the parameters, the controls or readout(). The page belongs to the editor, so a reference to it
// must not be used after closeEditor().
class EnvPanelTest : public EditorTest
{
public:
    EnvPage& page()
    {
        // Opens the editor on the first call and reuses it afterwards, so a test may mix page()
        // with direct use of editor. Nothing is put on the desktop here, which is enough for
        // layout, values and gestures but not for tests that read the readout.
        if (editor == nullptr)
            openEditor();
        return *editor->envPanel;
    }

    // The page shown in a window on the display, as a user sees it (readouts only show then).
    EnvPage& shownPage()
    {
        auto& e = openEditor();
        e.setSize(1100, 720);
        e.addToDesktop(0);
        e.setVisible(true);
        e.setUiMode(Editor::deepUiMode, false);
        e.setActiveMode(Editor::envMode, false);
        // The check covers the page and its parents: isShowing() is true only when the whole chain
        // is visible and the top window is on the desktop. A failure here explains why the readout
        // checks that follow fail too.
        EXPECT_TRUE(e.envPanel->isShowing());
        return *e.envPanel;
    }

    // Stands for a write from the host: the value changes in plain units and no gesture is opened,
    // which is why a counter around this call sees one value and no begin.
    void set(const char* id, float value) { setPlainParameter(processor, id, value); }

    // Reads the editor without a null test, so the editor must have been opened through page(),
    // shownPage() or openEditor() first.
    juce::String readout() const { return editor->readoutMessage; }

    // Calls the page's own handlers with an event that belongs to the component `on`, which may be
    // the page or a child it listens to; `at` is relative to that component. Pass down for a
    // press, up for a release, and neither for a drag. If both are true the press wins.
    void mouse(EnvPage& p, juce::Component& on, juce::Point<int> at, bool down, bool up, juce::ModifierKeys mods = leftButton)
    {
        const auto event = eventOn(on, at.toFloat(), mods);
        if (down)
            p.mouseDown(event);
        else if (! up)
            p.mouseDrag(event);
        else
            p.mouseUp(event);
    }
};
} // namespace

//==============================================================================
TEST_F(EnvPanelTest, LaysOutCompactOrLargeByItsSize)
{
    // Worked by hand from the layout rules for each size.
    struct Case
    {
        int w, h;
        const char* name;
        std::map<juce::String, juce::Rectangle<int>> bounds;
    };
    // The sizes sit on both sides of the switch: at 700 wide, height 359 is compact and 360 is
    // large, while 699 wide stays compact even at height 400. The two cases at 1000 show what
    // width does in each form: SOURCE widens from 140 to 184 in compact, and the trigger section
    // keeps its width of 242 in large but moves so that its right edge stays 19 from the page's
    // edge.
    const Case cases[] {
        { 700, 359, "compact, control row 43",
          { { "status", { 446, 12, 240, 24 } }, { "title", { 14, 12, 64, 24 } }, { "RND", { 85, 13, 28, 22 } },
            { "INIT", { 119, 13, 28, 22 } }, { "SOURCE", { 19, 57, 140, 26 } }, { "section", { 471, 40, 210, 43 } },
            { "all", { 473, 52, 48, 31 } }, { "L1", { 529, 52, 47, 16 } }, { "L3", { 631, 52, 47, 16 } },
            { "L4", { 529, 71, 47, 12 } }, { "display", { 177, 48, 276, 35 } }, { "SENS label", { 407, 51, 42, 11 } },
            { "SENS", { 414, 57, 28, 28 } }, { "THRESHOLD label", { 23, 89, 150, 19 } }, { "THRESHOLD", { 52, 110, 92, 92 } },
            { "P1", { 17, 207, 162, 23 } }, { "P1 depth", { 50, 251, 96, 96 } }, { "P4", { 521, 207, 162, 23 } } } },
        { 700, 360, "large",
          { { "SOURCE", { 19, 62, 168, 30 } }, { "section", { 439, 40, 242, 52 } }, { "all", { 441, 56, 56, 36 } },
            { "L1", { 505, 56, 55, 16 } }, { "L4", { 505, 76, 55, 16 } }, { "display", { 205, 48, 216, 44 } },
            { "SENS label", { 368, 52, 48, 12 } }, { "SENS", { 376, 60, 32, 32 } }, { "THRESHOLD", { 57, 123, 81, 81 } },
            { "P1", { 17, 211, 162, 28 } }, { "P1 depth", { 55, 262, 86, 86 } } } },
        { 699, 400, "compact though tall: control row 49", { { "SOURCE", { 19, 63, 140, 26 } } } },
        { 1000, 300, "compact at 1000: SOURCE slot 194", { { "SOURCE", { 19, 56, 184, 26 } } } },
        { 1000, 400, "large at 1000: trigger slot 252", { { "section", { 739, 40, 242, 52 } } } },
    };
    auto& p = page();
    // Maps the names used in the cases to the controls. A name added to a case must be added here
    // as well, because at() throws for a name it does not know. The section and the display are
    // left out since they are rectangles, not components.
    const std::map<juce::String, juce::Component*> components {
        { "status", &p.statusLabel },         { "title", &p.titleLabel },         { "RND", &p.randomiseButton },
        { "INIT", &p.resetButton },           { "SOURCE", &p.sourceBox },         { "all", &p.lfoTriggerAllButton },
        { "L1", &p.lfoTriggerButtons[0] },    { "L3", &p.lfoTriggerButtons[2] },  { "L4", &p.lfoTriggerButtons[3] },
        { "SENS label", &p.sensitivityLabel }, { "SENS", &p.sensitivitySlider },  { "THRESHOLD label", &p.thresholdLabel },
        { "THRESHOLD", &p.thresholdSlider },  { "P1", &p.destinationBoxes[0] },  { "P1 depth", &p.amountSliders[0] },
        { "P4", &p.destinationBoxes[3] },
    };
    // One page goes through the sizes in turn, from compact to large and back, so a layout that
    // kept something from the size before would show up as a wrong rectangle.
    for (const auto& c : cases)
    {
        p.setBounds(0, 0, c.w, c.h);
        for (const auto& [name, expected] : c.bounds)
        {
            if (name == "section")
                EXPECT_EQ(p.lfoTriggerSectionBounds, expected) << c.name;
            else if (name == "display")
                EXPECT_EQ(p.levelDisplayBounds, expected) << c.name;
            else
                EXPECT_EQ(components.at(name)->getBounds(), expected) << c.name << ": " << name;
        }
    }

    // Too small for anything: no child, and neither area, gets a negative size.
    for (const auto& [w, h] : { std::pair { 27, 23 }, std::pair { 0, 0 }, std::pair { 10, 200 }, std::pair { 300, 5 } })
    {
        p.setBounds(0, 0, w, h);
        for (auto* child : p.getChildren())
        {
            EXPECT_GE(child->getWidth(), 0) << w << " x " << h;
            EXPECT_GE(child->getHeight(), 0) << w << " x " << h;
        }
        // The two areas are plain rectangles that the page works out itself, and subtracting
        // margins from a page 0 or 10 wide could leave them with a negative size, so they are
        // checked apart from the children.
        EXPECT_GE(p.levelDisplayBounds.getWidth(), 0);
        EXPECT_GE(p.levelDisplayBounds.getHeight(), 0);
        EXPECT_GE(p.lfoTriggerSectionBounds.getWidth(), 0);
    }
}

//==============================================================================
TEST_F(EnvPanelTest, TheDestinationMenuListsSeventyOneItemsAndEachPickWritesItsValue)
{
    auto& p = page();
    auto& box = p.destinationBoxes[0];
    // OFF and the 70 destinations. The count is asserted because the checks below index the
    // captions up to 70.
    ASSERT_EQ(box.getNumItems(), 71);
    juce::StringArray captions;
    for (int i = 0; i < box.getNumItems(); ++i)
        captions.add(box.getItemText(i));
    EXPECT_EQ(juce::StringArray(captions.begin(), 10).joinIntoString(","),
              "OFF,INPUT,INPUT LP,INPUT HP,DELAY,DELAY L,DELAY R,DEPTH,DEPTH L,DEPTH R");
    // The menu order is not the order of the values. INPUT is at index 1 but has value 10, and
    // OUTPUT is at index 28 but has value 12. From XY X on, the picks checked below have their
    // index less 16 as value: 29 gives 13, 35 gives 19 and 70 gives 54.
    EXPECT_EQ(captions[28], "OUTPUT");
    EXPECT_EQ(captions[29], "XY X");
    EXPECT_EQ(captions[34], "PERLIN NOISE");
    EXPECT_EQ(captions[35], "L1 SPEED");
    EXPECT_EQ(captions[39], "L1 DEPTH -/+");
    EXPECT_EQ(captions[70], "L6 PHASE");
    // A property that was never set reads as false, so this fails both when the mark is missing
    // and when it is off.
    EXPECT_TRUE((bool) box.getProperties()["jorvEnvDestinationPopup"]);

    // The ENV destination value of each pick, from the value table.
    const std::pair<const char*, float> picks[] {
        { "INPUT", 10.0f },  { "SPREAD", 55.0f },   { "WIDTH R", 70.0f }, { "XY X", 13.0f },
        { "L1 SPEED", 19.0f }, { "L3 SLEW", 34.0f }, { "L6 PHASE", 54.0f }, { "OFF", 0.0f },
        { "DELAY", 1.0f },   { "OUTPUT", 12.0f },   { "SKEW", 56.0f },    { "PERLIN NOISE", 18.0f },
    };
    // Neighbouring picks differ, and the first differs from the default OFF. That matters because
    // a combo box sends no change when the item already selected is chosen again, and the gesture
    // counts would then be zero.
    for (const auto& [caption, value] : picks)
    {
        EnvGestureCounter host(processor.getValueTreeState(), { "envDest" });
        const int index = captions.indexOf(caption);
        ASSERT_GE(index, 0) << caption;
        // The item is chosen by its id, found through its index, since the two are not the same
        // number: INPUT is at index 1 and has id 11, its value plus one. The synchronous
        // notification makes the write happen before the checks.
        box.setSelectedId(box.getItemId(index), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(plainValue("envDest"), value) << caption;
        EXPECT_EQ(host.begins, 1) << caption;
        EXPECT_EQ(host.ends, 1) << caption;
        EXPECT_EQ(p.amountLabels[0].getTooltip(),
                  juce::String("P1 DEPTH -/+ for ") + caption + "; double-click for exact value");
    }
}

TEST_F(EnvPanelTest, TheHostsDestinationSelectsTheItemWithoutAWriteBack)
{
    auto& p = page();
    {
        // The counter lives only in this block. If showing the host's value made the box write it
        // back, the count of values or of begins would go up here.
        EnvGestureCounter host(processor.getValueTreeState(), { "envDest2" });
        set("envDest2", 34.0f);
        EXPECT_EQ(p.destinationBoxes[1].getText(), "L3 SLEW");
        EXPECT_EQ(host.values, 1) << "the host's own write only";
        EXPECT_EQ(host.begins, 0);
    }
    EXPECT_EQ(p.amountLabels[1].getTooltip(), "P2 DEPTH -/+ for L3 SLEW; double-click for exact value");
    EXPECT_EQ(p.amountLabels[1].getText(), "P2 DEPTH -/+");
    // The guard belongs to one slot and must be down again after the update. If it stayed up, the
    // user's next pick in that box could be taken for an update from the host.
    EXPECT_FALSE(p.destinationSyncGuards[1]);

    // What the parameter callback makes of values the range never gives.
    const std::pair<float, const char*> values[] { { 80.0f, "WIDTH R" }, { -1.0f, "OFF" },  { 34.4f, "L3 SLEW" },
                                                   { 34.5f, "L3 SLEW" }, { 35.5f, "L3 PHASE" }, { 1.0e30f, "WIDTH R" },
                                                   { std::nanf(""), "OFF" } };
    // The value is held within 0 to 70 and rounded, with halves going to the even number: 34.5
    // gives 34 and 35.5 gives 36. NaN gives OFF. The limits have to apply before any conversion to
    // int, because 1e30 and NaN have no int value and converting them is undefined.
    for (const auto& [value, caption] : values)
    {
        EnvGestureCounter host(processor.getValueTreeState(), { "envDest3" });
        // Index 2 is P3. The callback is called directly, so the parameter itself stays at its
        // default while the box changes, and a count of zero proves that the box did not write.
        p.showDestinationFromParameter(2, value);
        EXPECT_EQ(p.destinationBoxes[2].getText(), caption) << value;
        EXPECT_EQ(host.values, 0) << value;
    }

    // Typing into P3's caption keeps the typed text while a destination change renames its tooltip.
    auto& caption = p.amountLabels[2];
    caption.showEditor();
    ASSERT_TRUE(caption.isBeingEdited());
    caption.getCurrentTextEditor()->setText("4", false);
    set("envDest3", 13.0f);
    // Label::setText closes an open editor and drops what was typed, so an update that set the
    // caption again during the edit would lose the "4". Only the tooltip may change at this point.
    EXPECT_EQ(caption.getCurrentTextEditor()->getText(), "4");
    EXPECT_EQ(caption.getTooltip(), "P3 DEPTH -/+ for XY X; double-click for exact value");
    // True discards the text, so the test ends the edit without sending the "4" to the depth of
    // P3.
    caption.hideEditor(true);
}

//==============================================================================
TEST_F(EnvPanelTest, KnobsShowTheirFacesAndGoBackToTheirDefaults)
{
    auto& p = page();
    const std::pair<juce::Slider*, const char*> faces[] {
        { &p.amountSliders[0], "AMT" }, { &p.amountSliders[3], "AMT" }, { &p.thresholdSlider, "THR" },
        { &p.sensitivitySlider, "SENS" }, { &p.attackSlider, "ATK" }, { &p.holdSlider, "HLD" }, { &p.releaseSlider, "REL" },
    };
    // The face name is stored as a property on the slider, so a knob without one gives an empty
    // string and fails here.
    for (const auto& [knob, face] : faces)
        EXPECT_EQ(knob->getProperties()["jorvRotaryFaceName"].toString(), face);

    // Double-click, and Alt-click, give the default; each reaches the host as one gesture.
    struct Case
    {
        juce::Slider* knob;
        const char* id;
        float moved, expected;
        bool altClick;
    };
    const Case cases[] {
        { &p.attackSlider, "envAttack", 70.0f, 18.0f, false },     { &p.releaseSlider, "envRelease", 3.0f, 54.0f, false },
        { &p.thresholdSlider, "envThreshold", 90.0f, 20.0f, false }, { &p.sensitivitySlider, "envSensitivity", 5.0f, 63.5f, false },
        { &p.amountSliders[1], "envAmount2", -40.0f, 0.0f, false },  { &p.attackSlider, "envAttack", 70.0f, 18.0f, true },
    };
    // The parameter is moved before the counter is made, so the counts hold only what the click
    // does. ATTACK appears twice, and the move is needed the second time because the first case
    // has already put it back to 18.
    for (const auto& c : cases)
    {
        set(c.id, c.moved);
        EnvGestureCounter host(processor.getValueTreeState(), { c.id });
        const auto centre = c.knob->getLocalBounds().getCentre().toFloat();
        if (c.altClick)
        {
            // The slider compares the modifiers without the mouse buttons, so the press must carry
            // Alt and nothing else besides the button. The reset happens on the press, and the
            // release must not add a second gesture.
            const juce::ModifierKeys alt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
            c.knob->mouseDown(eventOn(*c.knob, centre, alt));
            c.knob->mouseUp(eventOn(*c.knob, centre, juce::ModifierKeys(juce::ModifierKeys::altModifier)));
        }
        else
        {
            // The handler is called directly with a click count of 2 and no press before it, so
            // the one gesture counted comes from the reset alone.
            c.knob->mouseDoubleClick(eventOn(*c.knob, centre, leftButton, 2));
        }
        EXPECT_FLOAT_EQ(plainValue(c.id), c.expected) << c.id;
        EXPECT_EQ(host.begins, 1) << c.id;
        EXPECT_EQ(host.ends, 1) << c.id;
    }
}

TEST_F(EnvPanelTest, ReadoutsGiveTheValueAndWhatItMeansInEitherLocale)
{
    auto& p = page();
    struct Case
    {
        juce::Slider* knob;
        const char* id;
        float value;
        const char* text;
    };
    // Worked by hand: ATTACK 0.25 + 249.75 * (18/127)^2.15 ms, THRESHOLD 100 * 20/127 %,
    // HOLD 1000 * 0.5^2 ms, RELEASE 6 + 1494 * 0.5^2 ms, SENS 48 * 0.5 - 24 dB.
    const Case cases[] {
        { &p.attackSlider, "envAttack", 18.0f, "ENV ATK 18.00 / 3.99 ms" },
        { &p.thresholdSlider, "envThreshold", 20.0f, "ENV THR 20.00 / 15.7% ENV floor" },
        { &p.holdSlider, "envHold", 63.5f, "ENV HOLD 63.50 / 250.0 ms" },
        { &p.releaseSlider, "envRelease", 63.5f, "ENV REL 63.50 / 379.5 ms" },
        { &p.amountSliders[0], "envAmount", -12.5f, "ENV P1 DEPTH -12.50 / OFF" },
        { &p.amountSliders[3], "envAmount4", 7.0f, "ENV P4 DEPTH 7.00 / OFF" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // The comma pass needs a named locale. Without one the test stops here instead of running
        // the classic checks twice and passing.
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        for (const auto& c : cases)
        {
            set(c.id, c.value);
            // The page uses its own name for a knob it knows, so the second argument must leave no
            // trace in the text. ATTACK prints its time with two decimals and the other times with
            // one.
            EXPECT_EQ(p.sliderReadoutText(*c.knob, "ignored"), c.text);
        }
        set("envDest4", 34.0f);
        // For a depth knob the part after the slash is the caption of its slot's destination. The
        // destination goes back to 0 right after this, since the second locale pass expects P4 to
        // read OFF again.
        EXPECT_EQ(p.sliderReadoutText(p.amountSliders[3], "P4"), "ENV P4 DEPTH 7.00 / L3 SLEW");
        set("envDest4", 0.0f);
        // The numbers in the tooltips are brought up to date by this call, so it has to come after
        // the values were set and before the tooltips are read.
        p.refreshDynamicTooltips();
        EXPECT_EQ(p.holdSlider.getTooltip(), "HOLD 63.50 / 250.0 ms");
        EXPECT_EQ(p.amountSliders[0].getTooltip(),
                  "P1 depth -12.50 / bipolar ENV depth and direction; full travel adds soft boost");
    }
    juce::Slider stranger;
    stranger.setRange(0.0, 10.0, 0.5);
    stranger.setValue(2.5);
    // A slider the page does not know falls back to the name passed in, trimmed and in capitals,
    // followed by the slider's own value text; " other " at 2.5 becomes "ENV OTHER 2.5".
    EXPECT_EQ(p.sliderReadoutText(stranger, " other "), "ENV OTHER 2.5");
}

TEST_F(EnvPanelTest, OnlyTheUsersOwnChangesShowAReadout)
{
    auto& p = shownPage();
    set("envAttack", 40.0f);
    EXPECT_EQ(readout(), "") << "host automation";
    // INIT also takes ATTACK from 40 back to 18, a change that moves a knob but must not replace
    // the INIT line with that knob's readout. The drag below relies on this 18.
    p.resetButton.onClick();
    EXPECT_EQ(readout(), "RESET ENV TO DEFAULTS") << "INIT shows its own line, not the knobs'";

    // A drag on ATTACK: sticky while the button is down, fading after the release.
    auto& knob = p.attackSlider;
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown(eventOn(knob, centre, leftButton));
    // The press shows the value before anything has moved. The editor puts the message in
    // capitals, so "ms" from the readout text is seen here as "MS".
    EXPECT_EQ(readout(), "ENV ATK 18.00 / 3.99 MS");
    EXPECT_TRUE(editor->readoutMessageSticky);
    knob.mouseUp(eventOn(knob, centre, juce::ModifierKeys()));
    EXPECT_FALSE(editor->readoutMessageSticky);

    // Typed into the caption: the value goes through the parameter's own text reader.
    p.attackLabel.setText("63.5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(plainValue("envAttack"), 63.5f);
}

//==============================================================================
TEST_F(EnvPanelTest, TheStatusLinePrintsNumbersAsTheStandardStreamsDo)
{
    struct Case
    {
        float level, output, onset;
        bool hit;
        const char* text;
    };
    // The numbers are percentages with six significant digits, as a default stream prints them:
    // 0.123456789 gives 12.3457, and 1.0 gives 100 with no trailing zeros. Below 0.0001 the form
    // turns to an exponent, so 1e-7 gives 1e-05 while 0.00001 still gives 0.001.
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, false, "LVL 0%  OUT 0%  ON 0%" },
        { 0.735f, 0.412f, 0.12f, true, "HIT  LVL 73.5%  OUT 41.2%  ON 12%" },
        { 1.0f, 0.5f, 0.25f, false, "LVL 100%  OUT 50%  ON 25%" },
        { 0.123456789f, 0.0f, 0.0f, false, "LVL 12.3457%  OUT 0%  ON 0%" },
        { 1.0e-7f, 0.00001f, 0.0f, false, "LVL 1e-05%  OUT 0.001%  ON 0%" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        for (const auto& c : cases)
        {
            // The text is made from a snapshot alone, so it is tested with values filled in by
            // hand, without a page or an audio block.
            ModulationSnapshot s;
            s.valid = true;
            s.envLevel = c.level;
            s.envOutput = c.output;
            s.envTransientLevel = c.onset;
            s.envHit = c.hit;
            s.envDetectorLevel = 0.9f; // the unsmoothed level is not printed
            EXPECT_EQ(EnvPage::followerStatusText(s), c.text);
        }
    }
}

TEST_F(EnvPanelTest, TheStatusLineFollowsProcessedBlocks)
{
    auto& p = page();
    // The rate and block size match the blocks sent below. Twenty silent blocks of 512 samples
    // last about 213 ms, which gives the follower a quiet start for the burst to stand out from.
    processor.prepareToPlay(48000.0, 512);
    for (int i = 0; i < 20; ++i)
        processSilence(processor, 512);
    // The call that refreshes the tooltips also rewrites the status line. It is made by hand after
    // the blocks so the label shows the state they left behind.
    p.refreshDynamicTooltips();
    EXPECT_EQ(p.statusLabel.getText(), "LVL 0%  OUT 0%  ON 0%");

    // A loud burst after the silence: the follower hits.
    processSine(processor, 512, 0.9f);
    p.refreshDynamicTooltips();
    // Only the start is compared, because the figures after it depend on how the follower answers
    // the sine.
    EXPECT_TRUE(p.statusLabel.getText().startsWith("HIT  LVL ")) << p.statusLabel.getText();
    EXPECT_FALSE(p.statusLabel.getText().contains(",")) << p.statusLabel.getText();
}

//==============================================================================
TEST_F(EnvPanelTest, TriggerAllArmsAllSixOrDisarmsThemAll)
{
    auto& p = shownPage();
    // This is an initializer list whose array lives as long as the variable, so both counters
    // below and the loops can use it until the test ends.
    const auto ids = { "envTriggerLfo1", "envTriggerLfo2", "envTriggerLfo3",
                       "envTriggerLfo4", "envTriggerLfo5", "envTriggerLfo6" };
    {
        EnvGestureCounter host(processor.getValueTreeState(), ids);
        p.lfoTriggerAllButton.onClick();
        // Six begins because all six start disarmed and each parameter gets a gesture of its own.
        EXPECT_EQ(host.begins, 6);
        EXPECT_EQ(host.ends, 6);
        for (const auto* id : ids)
            EXPECT_EQ(plainValue(id), 1.0f) << id;
        EXPECT_EQ(readout(), "ENV TRIGGER ALL LFOS");
        // The caption names what the next click will do, not the present state: with the triggers
        // armed it reads OFF.
        EXPECT_EQ(p.lfoTriggerAllButton.getButtonText(), "OFF");
        EXPECT_EQ(p.lfoTriggerAllButton.getTooltip(), "Disarm ENV trigger for all LFOs");
        for (const auto& button : p.lfoTriggerButtons)
            EXPECT_TRUE(button.getToggleState());
    }

    // INIT disarms all six, so that L2 is the only one armed in the second half. One armed trigger
    // is enough to turn the next click into a disarm.
    p.resetButton.onClick();
    set("envTriggerLfo2", 1.0f);
    EXPECT_TRUE(p.lfoTriggerButtons[1].getToggleState());
    p.refreshDynamicTooltips();
    EXPECT_EQ(p.lfoTriggerAllButton.getButtonText(), "OFF");
    {
        EnvGestureCounter host(processor.getValueTreeState(), ids);
        p.lfoTriggerAllButton.onClick();
        // Triggers that are already off are neither written nor given a gesture, so the count is 1
        // although the click is meant for all six.
        EXPECT_EQ(host.begins, 1) << "only L2 was on";
        for (const auto* id : ids)
            EXPECT_EQ(plainValue(id), 0.0f) << id;
        EXPECT_EQ(readout(), "ENV TRIGGER LFOS OFF");
        EXPECT_EQ(p.lfoTriggerAllButton.getButtonText(), "ON");
        EXPECT_EQ(p.lfoTriggerAllButton.getTooltip(), "Arm ENV trigger for all LFOs");
    }
    // No step of its own: the history names it "State change" when it flushes.
    EXPECT_FALSE(JorvQNTEditorHistoryTestAccess::actionOpen(processor));
}

//==============================================================================
TEST_F(EnvPanelTest, ThePressedPointOfTheLevelDisplaySetsTheThreshold)
{
    auto& p = shownPage();
    const auto box = p.levelDisplayBounds;
    // The cases and their offsets need some room; in a very narrow box the points would fall
    // together.
    ASSERT_GT(box.getWidth(), 100);
    const int midY = box.getCentreY();
    // t = (x - box x) / box width, times 127.
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        float threshold;
    };
    // The expected values use the same integer division as the points, so both speak of the same
    // pixel. In a box 276 wide, a quarter is 69 pixels and gives 127 * 69 / 276 = 31.75. A
    // rectangle holds its left and top edges but not getRight() or getBottom(), hence the cases on
    // those edges. A threshold of -1 marks a press that must change nothing.
    const Case cases[] {
        { "left edge", { box.getX(), midY }, 0.0f },
        { "centre", { box.getX() + box.getWidth() / 2, midY }, 127.0f * (float) (box.getWidth() / 2) / (float) box.getWidth() },
        { "a quarter in", { box.getX() + box.getWidth() / 4, box.getY() }, 127.0f * (float) (box.getWidth() / 4) / (float) box.getWidth() },
        { "right of the box: nothing", { box.getRight(), midY }, -1.0f },
        { "below the box: nothing", { box.getX() + 10, box.getBottom() }, -1.0f },
        { "left of the box: nothing", { box.getX() - 1, midY }, -1.0f },
    };
    for (const auto& c : cases)
    {
        set("envThreshold", 100.0f);
        EnvGestureCounter host(processor.getValueTreeState(), { "envThreshold" });
        // Press and release are at the same point with no drag between, so the press alone has to
        // write the value.
        mouse(p, p, c.at, true, false);
        mouse(p, p, c.at, false, true);
        if (c.threshold < 0.0f)
        {
            EXPECT_FLOAT_EQ(plainValue("envThreshold"), 100.0f) << c.name;
            EXPECT_EQ(host.values, 0) << c.name;
            EXPECT_EQ(host.begins, 0) << c.name;
        }
        else
        {
            EXPECT_NEAR(plainValue("envThreshold"), c.threshold, 0.006f) << c.name;
            EXPECT_EQ(host.begins, 1) << c.name;
            EXPECT_EQ(host.ends, 1) << c.name;
        }
    }
    // An even-width box has its centre at exactly 63.5.
    p.setBounds(p.getBounds().withWidth(700).withHeight(359));
    // At 700 by 359 the box is 276 wide, so its centre is 138 pixels in and 127 * 138 / 276 is
    // 63.5. With an odd width the centre would be half a pixel off and the exact comparison could
    // not hold.
    ASSERT_EQ(p.levelDisplayBounds.getWidth() % 2, 0);
    mouse(p, p, p.levelDisplayBounds.getCentre(), true, false);
    mouse(p, p, p.levelDisplayBounds.getCentre(), false, true);
    EXPECT_FLOAT_EQ(plainValue("envThreshold"), 63.5f);
}

TEST_F(EnvPanelTest, AThresholdDragIsOneGestureWithStickyReadoutsUntilTheRelease)
{
    auto& p = shownPage();
    const auto box = p.levelDisplayBounds;
    const int y = box.getCentreY();
    EnvGestureCounter host(processor.getValueTreeState(), { "envThreshold" });
    mouse(p, p, { box.getX() + 10, y }, true, false);
    // The press was inside the box, so it opens the gesture and marks the drag as active. That
    // mark is what later makes the release end the gesture and let go of the sticky readout.
    EXPECT_TRUE(p.thresholdDragActive);
    EXPECT_TRUE(editor->readoutMessageSticky);
    EXPECT_TRUE(readout().startsWith("ENV THR ")) << readout();
    mouse(p, p, { box.getX() + 40, y }, false, false);
    const float inside = plainValue("envThreshold");
    EXPECT_NEAR(inside, 127.0f * 40.0f / (float) box.getWidth(), 0.006f);
    EXPECT_TRUE(editor->readoutMessageSticky);
    // Out of the box: the last value inside stands.
    mouse(p, p, { box.getRight() + 30, y }, false, false);
    mouse(p, p, { box.getX() + 20, box.getBottom() + 30 }, false, false);
    // A drag past the edge is ignored, not clamped: going out on the right leaves the value at 40
    // pixels instead of sending it to 127.
    EXPECT_FLOAT_EQ(plainValue("envThreshold"), inside);
    mouse(p, p, { box.getRight() + 30, y }, false, true);
    EXPECT_FALSE(p.thresholdDragActive);
    // Press, moves and a release outside the box make one gesture together. The release must end
    // it wherever the pointer is, or the host would see it as still open.
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);
    EXPECT_EQ(readout(), p.sliderReadoutText(p.thresholdSlider, "THRESHOLD").toUpperCase());
    EXPECT_FALSE(editor->readoutMessageSticky);
    EXPECT_FLOAT_EQ((float) p.thresholdSlider.getValue(), inside);

    // A press outside dragged in: each step a gesture of its own, readouts that fade.
    EnvGestureCounter steps(processor.getValueTreeState(), { "envThreshold" });
    // This press starts no drag, as it lands 20 pixels left of the box. The two moves inside then
    // write one gesture each, and the release at the last point writes nothing, which gives the
    // count of 2.
    mouse(p, p, { box.getX() - 20, y }, true, false);
    EXPECT_FALSE(p.thresholdDragActive);
    mouse(p, p, { box.getX() + 5, y }, false, false);
    EXPECT_FALSE(editor->readoutMessageSticky);
    mouse(p, p, { box.getX() + 60, y }, false, false);
    mouse(p, p, { box.getX() + 60, y }, false, true);
    EXPECT_EQ(steps.begins, 2);
    EXPECT_EQ(steps.ends, 2);
    EXPECT_FALSE(JorvQNTEditorHistoryTestAccess::actionOpen(processor));
}

TEST_F(EnvPanelTest, ClosingTheEditorMidDragEndsTheThresholdGesture)
{
    auto& p = page();
    p.setBounds(0, 0, 700, 359);
    EnvGestureCounter host(processor.getValueTreeState(), { "envThreshold" });
    mouse(p, p, p.levelDisplayBounds.getCentre(), true, false);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 0);
    // Destroys the page while its gesture is open, so p is dangling from here on. The counter
    // listens to the processor, which outlives the editor, and can still see the end.
    closeEditor();
    EXPECT_EQ(host.ends, 1);
}

// The page hears its title and status labels; their events count where the
// pointer is on the page, not where it is on the label.
TEST_F(EnvPanelTest, APressOnTheStatusLabelCountsWhereThePointerIsOnThePage)
{
    auto& p = page();
    p.setBounds(0, 0, 700, 359);
    const auto box = p.levelDisplayBounds;
    auto& label = p.statusLabel;
    // Label-relative (300, 60) lies in the box; on the page the pointer is at 746, 72, right of the page.
    const juce::Point<int> inLabel { 300, 60 };
    // At this size the box is 177, 48, 276 by 35 and the label starts at 446, 12. The two
    // assertions keep the point useful: it must be in the box by the label's coordinates and
    // outside it by the page's, or the test could not tell them apart.
    ASSERT_TRUE(box.contains(inLabel));
    ASSERT_FALSE(box.contains(inLabel + label.getPosition()));
    set("envThreshold", 100.0f);
    EnvGestureCounter host(processor.getValueTreeState(), { "envThreshold" });
    mouse(p, label, { 300, 15 }, true, false);
    mouse(p, label, inLabel, false, false);
    mouse(p, label, inLabel, false, true);
    EXPECT_EQ(host.values, 0);
    EXPECT_EQ(host.begins, 0);
    EXPECT_FLOAT_EQ(plainValue("envThreshold"), 100.0f);

    // A label press dragged onto the box itself does write.
    const auto overBox = box.getCentre() - label.getPosition();
    mouse(p, label, { 10, 10 }, true, false);
    mouse(p, label, overBox, false, false);
    mouse(p, label, overBox, false, true);
    // The press was on the label and so outside the box, which means no drag was active; the
    // single move onto the box makes the one gesture. The centre is 138 of 276 pixels in, giving
    // 63.5.
    EXPECT_EQ(host.begins, 1);
    EXPECT_NEAR(plainValue("envThreshold"), 63.5f, 0.006f);
}

//==============================================================================
TEST_F(EnvPanelTest, TheMotionGestureClearsArmsOrLeavesThePressAlone)
{
    auto& p = page();
    auto& recorder = processor.getMotionRecorder();
    auto& knob = p.thresholdSlider;
    // A fixed size makes the drags of 40 and 60 pixels below independent of the page's layout.
    knob.setBounds(0, 0, 80, 80);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys ctrlLeft(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrlShiftLeft(ctrlLeft.getRawFlags() | juce::ModifierKeys::shiftModifier);

    // Ctrl+Shift on THRESHOLD with recorded motion: cleared, and the knob stays.
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "envThreshold", { { 0.0f, 5.0f }, { 0.5f, 20.0f } });
    p.refreshMotionIndicators();
    EXPECT_TRUE((bool) knob.getProperties()["jorvMotionIndicatorActive"]);
    set("envThreshold", 30.0f);
    knob.mouseDown(eventOn(knob, centre, ctrlShiftLeft));
    EXPECT_TRUE(knob.suppressUntilMouseUp) << "the rest of the press is ignored";
    // An upward drag of 60 pixels would raise a knob that was being turned, so the value still at
    // 30 afterwards shows that the whole press was swallowed.
    knob.mouseDrag(eventOn(knob, centre.translated(0.0f, -60.0f), ctrlShiftLeft));
    knob.mouseUp(eventOn(knob, centre.translated(0.0f, -60.0f), juce::ModifierKeys()));
    EXPECT_FALSE(recorder.hasMotionForParameter("envThreshold"));
    EXPECT_FLOAT_EQ(plainValue("envThreshold"), 30.0f);
    EXPECT_FALSE((bool) knob.getProperties()["jorvMotionIndicatorActive"]);
    EXPECT_FALSE(knob.suppressUntilMouseUp) << "the release ends the suppression";
    EXPECT_FALSE(recorder.isMotionRecordArmed());

    // Ctrl alone, disarmed: arms, primes the baseline and drags.
    knob.mouseDown(eventOn(knob, centre, ctrlLeft));
    EXPECT_TRUE(recorder.isMotionRecordArmed());
    knob.mouseUp(eventOn(knob, centre, juce::ModifierKeys()));
    // Primed to the value at the press even when it moved silently while armed.
    storeRawParameter(processor, "envThreshold", 44.0f);
    // Recording is still armed from the press before. The raw write did not move the knob, so a
    // baseline taken from the slider would be out of date; it has to come from the parameter,
    // which holds 44.
    knob.mouseDown(eventOn(knob, centre, ctrlLeft));
    bool primed = false;
    for (const auto& baseline : recorder.getArmBaselines())
        if (baseline.parameterId == "envThreshold")
            primed = baseline.value == 44.0f;
    EXPECT_TRUE(primed);
    knob.mouseDrag(eventOn(knob, centre.translated(0.0f, -40.0f), ctrlLeft));
    EXPECT_NE(plainValue("envThreshold"), 44.0f) << "the press drags";
    knob.mouseUp(eventOn(knob, centre.translated(0.0f, -40.0f), juce::ModifierKeys()));
    // Disarmed by hand, because the release does not do it and the SENS check below needs to start
    // from a disarmed recorder.
    recorder.setMotionRecordArmed(false);

    // SENS has no motion target: Ctrl-click only drags.
    auto& sens = p.sensitivitySlider;
    sens.setBounds(0, 0, 60, 60);
    const auto sensCentre = sens.getLocalBounds().getCentre().toFloat();
    const float before = plainValue("envSensitivity");
    sens.mouseDown(eventOn(sens, sensCentre, ctrlLeft));
    EXPECT_FALSE(recorder.isMotionRecordArmed());
    sens.mouseDrag(eventOn(sens, sensCentre.translated(0.0f, -30.0f), ctrlLeft));
    sens.mouseUp(eventOn(sens, sensCentre.translated(0.0f, -30.0f), juce::ModifierKeys()));
    EXPECT_GT(plainValue("envSensitivity"), before);

    // A right click, with or without Ctrl, is never taken.
    const juce::ModifierKeys ctrlRight(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier);
    // Gives ATTACK some motion, so that a right click with Ctrl and Shift would have something to
    // clear if it were taken.
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "envAttack", { { 0.0f, 5.0f } });
    for (const auto mods : { ctrlRight, juce::ModifierKeys(ctrlRight.getRawFlags() | juce::ModifierKeys::shiftModifier), rightButton })
    {
        // The interceptor is asked directly, and false means it leaves the press to the slider.
        // The recorder must be unchanged too: not armed, and the lane still there.
        EXPECT_FALSE(p.attackSlider.mouseDownInterceptor(eventOn(p.attackSlider, {}, mods)));
        EXPECT_FALSE(recorder.isMotionRecordArmed());
        EXPECT_TRUE(recorder.hasMotionForParameter("envAttack"));
    }
}

//==============================================================================
TEST_F(EnvPanelTest, InitPutsEveryValueOfThePageBackInOneStep)
{
    auto& p = shownPage();
    // The values are away from their defaults, so a parameter that INIT forgot keeps its moved
    // value and fails below.
    const std::pair<const char*, float> moved[] {
        { "envSource", 4.0f },    { "envDest", 13.0f },     { "envDest3", 70.0f },  { "envAmount", -50.0f },
        { "envAmount4", 90.0f },  { "envThreshold", 3.0f }, { "envSensitivity", 120.0f }, { "envAttack", 100.0f },
        { "envHold", 60.0f },     { "envRelease", 1.0f },   { "envTriggerLfo2", 1.0f }, { "envTriggerLfo5", 1.0f },
    };
    for (const auto& [id, value] : moved)
        set(id, value);
    p.refreshDynamicTooltips();
    EXPECT_EQ(p.lfoTriggerAllButton.getButtonText(), "OFF");
    const auto stepsBefore = JorvQNTEditorHistoryTestAccess::entries(processor).size();

    p.resetButton.onClick();
    const std::pair<const char*, float> defaults[] {
        { "envSource", 0.0f },    { "envDest", 0.0f },     { "envDest2", 0.0f },   { "envDest3", 0.0f },
        { "envDest4", 0.0f },     { "envAmount", 0.0f },   { "envAmount4", 0.0f }, { "envThreshold", 20.0f },
        { "envSensitivity", 63.5f }, { "envAttack", 18.0f }, { "envHold", 0.0f },  { "envRelease", 54.0f },
        { "envTriggerLfo2", 0.0f }, { "envTriggerLfo5", 0.0f },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ(plainValue(id), value) << id;
    EXPECT_EQ(p.sourceBox.getText(), "INPUT");
    for (const auto& box : p.destinationBoxes)
        EXPECT_EQ(box.getText(), "OFF");
    EXPECT_FLOAT_EQ((float) p.releaseSlider.getValue(), 54.0f);
    // No refresh is called between the click and this check, so INIT itself must bring the caption
    // up to date along with the values.
    EXPECT_EQ(p.lfoTriggerAllButton.getButtonText(), "ON");
    EXPECT_EQ(readout(), "RESET ENV TO DEFAULTS");
    ASSERT_GT(JorvQNTEditorHistoryTestAccess::entries(processor).size(), stepsBefore);
    EXPECT_EQ(JorvQNTEditorHistoryTestAccess::entries(processor).back().actionName, "Reset ENV");
    EXPECT_EQ(p.resetButton.getTooltip(), "Reset ENV source, trigger, destinations, depths, and follower timing");
    EXPECT_EQ(p.resetButton.hoverText, "Reset ENV to defaults");

    // Again on a page at its defaults: nothing to write, and the readout again.
    editor->readoutMessage = {};
    EnvGestureCounter host(processor.getValueTreeState(), { "envSource", "envDest", "envThreshold", "envTriggerLfo1" });
    p.resetButton.onClick();
    // INIT skips values that already equal their default, so the host hears nothing, yet the user
    // still gets the readout.
    EXPECT_EQ(host.values, 0);
    EXPECT_EQ(readout(), "RESET ENV TO DEFAULTS");
}

namespace
{
// The RND deal written from its rules: per slot, a destination 0..69 drawn up
// to 24 times until no earlier slot has it, then a magnitude 18 + 66 u and a
// sign; the parameter holds the destination + 1.
struct Deal
{
    std::array<float, 4> destinations {}, amounts {};
};

// Repeats the deal from a seed. The order of the draws is part of the rule: destination, repeated
// on a clash, then magnitude, then sign, slot by slot. Changing that order in the page gives other
// values from the same seed and fails the comparison.
Deal referenceDeal(juce::int64 seed)
{
    juce::Random random(seed);
    Deal deal;
    std::vector<int> taken;
    for (size_t k = 0; k < 4; ++k)
    {
        int d = 0;
        // If all 24 draws clash, the last one is kept and the deal holds a duplicate. With at most
        // three of 70 destinations taken, the chance of that is (3/70) to the power 24, so it does
        // not disturb the check for four distinct values.
        for (int draw = 0; draw < 24; ++draw)
        {
            d = random.nextInt(70);
            if (std::find(taken.begin(), taken.end(), d) == taken.end())
                break;
        }
        taken.push_back(d);
        // nextFloat() gives 0 up to but not including 1, so the magnitude runs from 18 to just
        // under 84; a draw of 0.5 gives 51.
        const float magnitude = 18.0f + 66.0f * random.nextFloat();
        // The draw runs from 0 to 69 and value 0 means OFF, so adding one makes a deal that never
        // contains OFF.
        deal.destinations[k] = (float) (d + 1);
        deal.amounts[k] = random.nextBool() ? magnitude : -magnitude;
    }
    return deal;
}
} // namespace

TEST_F(EnvPanelTest, RandomiseDealsDestinationsAndDepthsAndLeavesTheFollowerAlone)
{
    auto& p = shownPage();
    // These are set away from their defaults, so a deal that reset the follower would be noticed
    // as well as one that randomised it.
    const std::pair<const char*, float> untouched[] {
        { "envSource", 3.0f }, { "envThreshold", 33.0f }, { "envSensitivity", 80.0f }, { "envAttack", 5.0f },
        { "envHold", 12.0f },  { "envRelease", 99.0f },   { "envTriggerLfo3", 1.0f },
    };
    for (const auto& [id, value] : untouched)
        set(id, value);

    std::set<int> seen;
    for (juce::int64 seed = 1; seed <= 300; ++seed)
    {
        // The generator belongs to the thread, so seeding works because the click handler runs on
        // this same thread. The seed is set again before each click, which makes every deal
        // independent of the ones before.
        jorv::qnt::perThreadRandom().setSeed(seed);
        p.randomiseButton.onClick();
        const auto expected = referenceDeal(seed);
        std::set<float> distinct;
        for (size_t k = 0; k < 4; ++k)
        {
            const auto d = plainValue(envDestinationIds[k]), a = plainValue(envAmountIds[k]);
            ASSERT_FLOAT_EQ(d, expected.destinations[k]) << "seed " << seed << ", slot " << k;
            ASSERT_NEAR(a, expected.amounts[k], 0.006f) << "seed " << seed << ", slot " << k;
            EXPECT_GE(d, 1.0f);
            EXPECT_LE(d, 70.0f);
            EXPECT_GE(std::abs(a), 17.995f);
            EXPECT_LT(std::abs(a), 84.005f);
            // Item ids are the value plus one, as a combo box keeps id 0 for nothing selected.
            // Destination 70 is therefore id 71.
            EXPECT_EQ(p.destinationBoxes[k].getSelectedId(), (int) d + 1);
            EXPECT_NEAR(p.amountSliders[k].getValue(), a, 0.006);
            distinct.insert(d);
            seen.insert((int) d);
        }
        EXPECT_EQ(distinct.size(), 4u) << "seed " << seed;
    }
    // 300 deals of four make 1200 picks among 70 destinations, so nearly all should turn up. The
    // seeds are fixed, so the outcome does not vary from run to run.
    EXPECT_GT(seen.size(), 60u) << "destinations from the whole range";
    for (const auto& [id, value] : untouched)
        EXPECT_FLOAT_EQ(plainValue(id), value) << id;
    EXPECT_EQ(readout(), "ENV DESTINATIONS RANDOMISED");
    EXPECT_EQ(JorvQNTEditorHistoryTestAccess::entries(processor).back().actionName, "Randomise ENV assignments");
    EXPECT_EQ(p.randomiseButton.getTooltip(), "Randomise ENV destinations and depths");

    // One undo reverts all eight values of the last deal.
    std::array<float, 8> before {};
    // Another fixed seed, so that this deal differs from the one just saved and the undo has
    // something to bring back.
    jorv::qnt::perThreadRandom().setSeed(4242);
    for (size_t k = 0; k < 4; ++k)
    {
        before[k] = plainValue(envDestinationIds[k]);
        before[k + 4] = plainValue(envAmountIds[k]);
    }
    p.randomiseButton.onClick();
    // A single call must restore both the destinations and the depths. If the click had recorded a
    // step per parameter, only part of the saved values would return.
    ASSERT_TRUE(processor.getEditorHistory().undoEditorHistory());
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(plainValue(envDestinationIds[k]), before[k]) << k;
        EXPECT_NEAR(plainValue(envAmountIds[k]), before[k + 4], 0.006f) << k;
    }
}

} // namespace jorv::qnt::test
