// The XY morph page inside a real editor on a real processor: its layout, the
// pad's gestures as the host and the edit history see them, the ON/OFF toggle,
// the follower on processed blocks, and the corner actions with what they
// leave in the state tree, the tap map and the history. Expected numbers are
// worked by hand from the page's rules.
#include <gtest/gtest.h>

#include "support/DecimalCommaLocale.h"
#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"
#include "support/EngineTestSupport.h"
#include "support/ParameterGestureCounter.h"
#include "support/StateTestSupport.h"
#include "support/StoredMorphCorner.h"
#include "support/SyntheticMouse.h"

#include "editor/panels/EditorThreadRandom.h"
#include "editor/style/MotionStrips.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"
#include "plugin/taps/PatchRandomiserControl.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace jorv::qnt::test
{
namespace
{
using MorphPage = JorvQNTAudioProcessorEditor::MorphPanel;
using History = JorvQNTEditorHistoryTestAccess;

const juce::ModifierKeys ctrlLeftPress(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
// Built from the raw flags of the constant above, so it must stay below it: within one file these
// constants are initialised in the order they are defined.
const juce::ModifierKeys ctrlShiftLeftPress(ctrlLeftPress.getRawFlags() | juce::ModifierKeys::shiftModifier);

// Drives the page by calling its mouse handlers, button callbacks and timer callback directly,
// then reads the outcome from the processor, the history and the editor's readout. A test that
// counts history steps arranges its parameters first, calls recordEditsSoFar(), notes steps(),
// acts, and compares.
class MorphPanelTest : public EditorTest
{
public:
    // The page at 1000 x 520, hidden (no readouts, no timer).
    MorphPage& page()
    {
        auto& p = *openEditor().morphPanel;
        // The size is fixed because the expected bounds are worked out for a page of 1000 x 520.
        p.setBounds(0, 0, 1000, 520);
        return p;
    }

    // The page shown in a window on the display, as a user sees it (readouts only show then).
    MorphPage& shownPage()
    {
        auto& e = openEditor();
        e.setSize(1280, 760);
        e.addToDesktop(0);
        e.setVisible(true);
        e.setUiMode(Editor::deepUiMode, false);
        e.setActiveMode(Editor::xyMode, false);
        auto& p = *e.morphPanel;
        // Resized after the mode switches, since the pad coordinates used in the tests belong to a
        // page of 1000 x 520. The position the editor gave the page is kept.
        p.setBounds(p.getX(), p.getY(), 1000, 520);
        EXPECT_TRUE(p.isShowing());
        // Needed before any block is processed; 512 is also the block length that processUntilXy()
        // asks for.
        processor.prepareToPlay(48000.0, 512);
        return p;
    }

    void set(const char* id, float value) { setPlainParameter(processor, id, value); }
    juce::String readout() const { return editor->readoutMessage; }

    // The test's own writes become a history step of their own, so the next
    // step counted is the page's alone.
    void recordEditsSoFar()
    {
        // Noting the change and then flushing closes whatever is pending. Without this, parameter
        // writes made while arranging a test could end up in the step that the page's own action
        // is checked for.
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        processor.getEditorHistory().flushPendingEditorHistory(true);
    }
    size_t steps() const { return History::entries(processor).size(); }
    // An empty history gives an empty string, because back() on an empty container is undefined.
    juce::String lastStep() const { return History::entries(processor).empty() ? juce::String() : History::entries(processor).back().actionName; }

    // These helpers call the handlers without going through JUCE's mouse dispatch, so a test has
    // to keep the order press, drag, release itself.
    void press(MorphPage& p, juce::Point<float> at, juce::ModifierKeys mods = leftButton) { p.mouseDown(eventOn(p, at, mods)); }
    void drag(MorphPage& p, juce::Point<float> at, juce::ModifierKeys mods = leftButton) { p.mouseDrag(eventOn(p, at, mods)); }
    void release(MorphPage& p, juce::Point<float> at, juce::ModifierKeys mods = {}) { p.mouseUp(eventOn(p, at, mods)); }
    // The modifiers go to the press alone. The release carries none, so a Ctrl click or a right
    // click ends here with a bare release.
    void click(MorphPage& p, juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        press(p, at, mods);
        release(p, at);
    }

    MorphCorners& corners() { return processor.getMorphCorners(); }
    std::array<bool, 4> captured() { return corners().morphCornerCaptured; }

    // Blocks until the display block shows X and Y where the parameters put them.
    void processUntilXy(float x, float y)
    {
        // At most 400 blocks of 512 samples, about 4.3 seconds of audio at 48 kHz. X and Y must
        // both be within 0.001 in the same valid block. If that never happens the test is marked
        // as failed but carries on, so checks after the call still run.
        for (int i = 0; i < 400; ++i)
        {
            processSilence(processor, 512);
            const auto s = processor.getEditorConnection().readModulationDisplayBlock();
            if (s.valid && std::abs(s.xyModulated[0] - x) < 1.0e-3f && std::abs(s.xyModulated[1] - y) < 1.0e-3f)
                return;
        }
        ADD_FAILURE() << "X/Y never reached " << x << ", " << y;
    }

    // The corner node the state holds for `corner`.
    juce::ValueTree storedCorner(int corner)
    {
        // A child without an index reads as -1, which matches no corner. When the corner has no
        // node the result is an invalid tree, so a caller that needs the node has to check
        // isValid().
        const auto morph = processor.getValueTreeState().state.getChildWithName(stateid::morphStateType);
        for (const auto& child : morph)
            if (child.hasType(stateid::morphCornerType) && (int) child.getProperty(stateid::indexProperty, -1) == corner)
                return child;
        return {};
    }
};
} // namespace

//==============================================================================
TEST_F(MorphPanelTest, LaysOutTheHeaderKnobsPadAndCornerButtonsAt1000By520)
{
    auto& p = page();
    // Worked from the layout rules: content 972 x 496, the label 260 wide at the
    // right, the row served from the left; the knob block 486 wide from x 504,
    // three columns of 159, rows of 209 from y 68; the pad (67, 68, 370).
    // A knob cell places its caption at (x + 5, y, 149, 19) and its knob, 151
    // square, at (x + 4, y + 21 + (188 - 151) / 2).
    const std::map<juce::String, std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { "title", { &p.titleLabel, { 14, 12, 64, 24 } } },
        { "RND", { &p.randomiseButton, { 85, 13, 28, 22 } } },
        { "CLR ALL", { &p.clearAllButton, { 121, 13, 28, 22 } } },
        { "toggle", { &p.activeButton, { 156, 12, 76, 24 } } },
        { "position", { &p.positionLabel, { 726, 12, 260, 24 } } },
        { "X caption", { &p.xLabel, { 509, 68, 149, 19 } } },
        { "X", { &p.xRotary, { 508, 107, 151, 151 } } },
        { "Y", { &p.yRotary, { 667, 107, 151, 151 } } },
        { "DEPTH", { &p.depthRotary, { 826, 107, 151, 151 } } },
        { "PERLIN RATE caption", { &p.perlinRateLabel, { 509, 277, 149, 19 } } },
        { "PERLIN RATE", { &p.perlinRateRotary, { 508, 316, 151, 151 } } },
        { "PERLIN NOISE", { &p.perlinNoiseRotary, { 826, 316, 151, 151 } } },
        { "CAP 1", { &p.captureButtons[0], { 20, 393, 42, 20 } } },
        { "CLR 1", { &p.clearButtons[0], { 20, 418, 42, 20 } } },
        { "CAP 2", { &p.captureButtons[1], { 442, 393, 42, 20 } } },
        { "CAP 3", { &p.captureButtons[2], { 20, 68, 42, 20 } } },
        { "CLR 3", { &p.clearButtons[2], { 20, 93, 42, 20 } } },
        { "CLR 4", { &p.clearButtons[3], { 442, 93, 42, 20 } } },
    };
    // The corner buttons keep 5 px from the pad: the left ones end at 20 + 42 = 62 against the
    // pad's 67, the right ones start at 442 against its right edge at 437. CLR 1 ends at 418 + 20
    // = 438, level with the pad's bottom. The knobs step by 159 from x 508, and the second row's
    // caption is at 68 + 209 = 277.
    for (const auto& [name, target] : expected)
        EXPECT_EQ(target.first->getBounds(), target.second) << name;
    EXPECT_EQ(p.padBounds(), juce::Rectangle<int>(67, 68, 370, 370));

    // At 462 wide the row runs short and the toggle gives first: 75 px.
    p.setSize(462, 520);
    // The toggle gives up one of its 76 px, while CLR ALL beside it keeps its place and width.
    EXPECT_EQ(p.activeButton.getBounds(), juce::Rectangle<int>(156, 12, 75, 24));
    EXPECT_EQ(p.clearAllButton.getBounds(), juce::Rectangle<int>(121, 13, 28, 22));
}

TEST_F(MorphPanelTest, KnobsCarryTheirFacesDefaultsAndTooltips)
{
    auto& p = page();
    struct Case
    {
        juce::Slider* knob;
        const char* face;
        double defaultValue;
        const char* tooltip;
    };
    // These double-click values are the same numbers that the CLR ALL test expects after a reset,
    // so a changed default has to be changed in both tests.
    const Case cases[] {
        { &p.xRotary, "X", 63.5, "" },
        { &p.yRotary, "Y", 63.5, "" },
        { &p.depthRotary, "M.DP", 127.0, "" },
        { &p.perlinRateRotary, "P.RT", 63.5, "Perlin XY movement speed" },
        { &p.perlinDepthRotary, "P.DP", 0.0, "Perlin X/Y movement amount" },
        { &p.perlinNoiseRotary, "P.NZ", 0.0, "Perlin noise: smooth drift at low values, richer faster layers at high values" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.knob->getProperties()["jorvRotaryFaceName"].toString(), c.face);
        EXPECT_DOUBLE_EQ(c.knob->getDoubleClickReturnValue(), c.defaultValue) << c.face;
        EXPECT_EQ(c.knob->getTooltip(), c.tooltip) << c.face;
    }
    EXPECT_EQ(p.randomiseButton.hoverText, "Randomise XY");
    EXPECT_EQ(p.clearAllButton.hoverText, "Reset XY tab controls and corner captures");
}

TEST_F(MorphPanelTest, KnobReadoutsNameTheirRoleInBothLocales)
{
    auto& p = page();
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // An empty name for the comma locale stops the test here, so that the second pass can't
        // quietly repeat the first one.
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        set("morphX", 12.25f);
        set("morphDepth", 100.0f);
        set("morphPerlinRoughness", 3.5f);
        // The slider's own text, upper-cased, is the expected value, so the comparison fixes the
        // words around the number and not its decimals. The check for 12.25 or 12.3 then asks for
        // a point, not a comma, in both locales.
        const auto xText = p.xRotary.getTextFromValue(12.25).toUpperCase();
        EXPECT_EQ(p.sliderReadoutText(p.xRotary, "X"), "XY X " + xText);
        EXPECT_TRUE(xText.contains("12.25") || xText.contains("12.3")) << xText;
        EXPECT_EQ(p.sliderReadoutText(p.depthRotary, "DEPTH"), "XY DEPTH " + p.depthRotary.getTextFromValue(100.0).toUpperCase() + " / blend amount");
        EXPECT_TRUE(p.sliderReadoutText(p.perlinNoiseRotary, "PERLIN NOISE").endsWith(" / detail"));
        EXPECT_TRUE(p.sliderReadoutText(p.perlinRateRotary, "PERLIN RATE").startsWith("XY PERLIN RATE "));
    }
}

//==============================================================================
TEST_F(MorphPanelTest, APressDragAndReleaseIsOneGestureOnEachAxisAndOneHistoryStep)
{
    auto& p = shownPage();
    // One counter per axis, so that an extra gesture on one axis can't make up for a missing one
    // on the other.
    ParameterGestureCounter xCount(processor.getValueTreeState(), { "morphX" });
    ParameterGestureCounter yCount(processor.getValueTreeState(), { "morphY" });
    recordEditsSoFar();
    const auto before = steps();

    press(p, { 252.0f, 253.0f });
    EXPECT_TRUE(readout().startsWith("XY PAD X 63.5 / Y 63.5"));
    // X is (159.5 - 67) / 370 x 127 = 31.75, shown as 31.8. Y is taken at the pad's top edge,
    // hence 127.
    drag(p, { 159.5f, 68.0f });
    EXPECT_EQ(readout(), "XY PAD X 31.8 / Y 127.0") << "sticky while dragging";
    EXPECT_TRUE(editor->readoutMessageSticky);
    drag(p, { 900.0f, 900.0f }); // beyond the square: clamped
    // The hit zone decides about the press alone: a drag that began inside it keeps editing far
    // outside, with X held at 127 and Y at 0.
    EXPECT_FLOAT_EQ(plainValue("morphX"), 127.0f);
    EXPECT_FLOAT_EQ(plainValue("morphY"), 0.0f);
    release(p, { 900.0f, 900.0f });

    EXPECT_EQ(xCount.begins, 1);
    EXPECT_EQ(xCount.ends, 1);
    EXPECT_EQ(yCount.begins, 1);
    EXPECT_EQ(yCount.ends, 1);
    // The press and both drags add a single entry, because the history closes the step with the
    // gesture and not with each write.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Edit XY pad");
    EXPECT_EQ(readout(), "XY PAD X 127.0 / Y 0.0") << "the release shows the knobs' values";
    EXPECT_FALSE(editor->readoutMessageSticky);
}

TEST_F(MorphPanelTest, PressesUpToSixPixelsOutsideTheSquareEditAndFartherOutDoNothing)
{
    auto& p = shownPage();
    struct Case
    {
        juce::Point<float> at;
        bool edits;
        float x, y;
    };
    // The square spans 67 to 437 across and 68 to 438 down, and the zone reaches 6 px farther. It
    // includes its left and top limits (61 and 62) but not its right and bottom ones, so y 443.9
    // still hits and y 444 misses.
    const Case cases[] {
        { { 61.0f, 62.0f }, true, 0.0f, 127.0f },
        { { 442.9f, 443.9f }, true, 127.0f, 0.0f },
        { { 60.5f, 200.0f }, false, 40.0f, 40.0f },
        { { 200.0f, 444.0f }, false, 40.0f, 40.0f },
        { { 500.0f, 300.0f }, false, 40.0f, 40.0f },
    };
    for (const auto& c : cases)
    {
        set("morphX", 40.0f);
        set("morphY", 40.0f);
        // Repeated in each pass after X and Y are put back to 40, so that this reset isn't counted
        // as a step of the click.
        recordEditsSoFar();
        const auto before = steps();
        click(p, c.at);
        EXPECT_FLOAT_EQ(plainValue("morphX"), c.x) << c.at.x << ", " << c.at.y;
        EXPECT_FLOAT_EQ(plainValue("morphY"), c.y) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(steps(), before + (c.edits ? 1 : 0));
    }
}

TEST_F(MorphPanelTest, ADoubleClickCentresThePadAsAStepOfItsOwnInBothLocales)
{
    auto& p = shownPage();
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        // Takes the point to about X 11.3, Y 116.0, and recordEditsSoFar() files that as an
        // earlier step. The same click made again leaves the values alone, so the centring is the
        // one change left to count. The second locale's pass starts from the centre and needs this
        // move again.
        click(p, { 100.0f, 100.0f });
        recordEditsSoFar();
        const auto before = steps();
        click(p, { 100.0f, 100.0f }); // the second click lands where the first did: it moves nothing
        // The page has seen two complete clicks by now. The event carries a click count of 2, set
        // by hand because no real mouse produces it.
        p.mouseDoubleClick(eventOn(p, { 100.0f, 100.0f }, leftButton, 2));
        EXPECT_FLOAT_EQ(plainValue("morphX"), 63.5f);
        EXPECT_FLOAT_EQ(plainValue("morphY"), 63.5f);
        EXPECT_EQ(steps(), before + 1) << "the centring, a step of its own";
        EXPECT_EQ(lastStep(), "Edit XY pad");
        EXPECT_EQ(readout(), "XY PAD X 63.5 / Y 63.5");
    }
}

TEST_F(MorphPanelTest, CtrlPrimesBothAxesAndArmsOnce)
{
    auto& p = shownPage();
    auto& recorder = processor.getMotionRecorder();
    set("morphX", 20.0f);
    set("morphY", 30.0f);
    set("delay", 30.0f);
    ASSERT_FALSE(recorder.isMotionRecordArmed());
    // Reads the recorder anew on each call, so a check after a press sees the baselines as they
    // are then and not an earlier copy.
    const auto baselines = [&recorder] {
        std::map<juce::String, float> byId;
        for (const auto& b : recorder.getArmBaselines())
            byId[b.parameterId] = b.value;
        return byId;
    };
    press(p, { 252.0f, 253.0f }, ctrlLeftPress);
    EXPECT_TRUE(recorder.isMotionRecordArmed());
    EXPECT_FLOAT_EQ(baselines()["morphX"], 20.0f) << "primed at the press, before it moved the point";
    EXPECT_FLOAT_EQ(baselines()["morphY"], 30.0f);
    EXPECT_FLOAT_EQ(baselines()["delay"], 30.0f) << "arming takes every target's baseline";
    drag(p, { 300.0f, 200.0f }, ctrlLeftPress);
    release(p, { 300.0f, 200.0f });
    // X is (300 - 67) / 370 x 127, about 79.98. The release carried no Ctrl and the recorder stays
    // armed, which the second press below relies on.
    EXPECT_NEAR(plainValue("morphX"), 233.0f / 370.0f * 127.0f, 0.01f) << "the press drags as usual";

    // Armed already: a second Ctrl press primes X and Y again but does not arm
    // anew, which would take every other baseline again.
    set("delay", 50.0f);
    // The delay was moved to 50 just before, so arming anew would show as a baseline of 50 instead
    // of 30. X is primed at about 79.98, its value before this press moves it to about 11.3.
    press(p, { 100.0f, 100.0f }, ctrlLeftPress);
    release(p, { 100.0f, 100.0f });
    EXPECT_FLOAT_EQ(baselines()["delay"], 30.0f);
    EXPECT_NEAR(baselines()["morphX"], 233.0f / 370.0f * 127.0f, 0.01f);
    // The recorder is still armed from the first Ctrl press, so it is disarmed before the test
    // ends.
    recorder.setMotionRecordArmed(false);
}

TEST_F(MorphPanelTest, CtrlShiftClearsMotionWithoutEditingAndTheXCrossClearsOnlyX)
{
    auto& p = shownPage();
    auto& recorder = processor.getMotionRecorder();
    set("morphX", 20.0f);
    set("morphY", 30.0f);
    recordEditsSoFar();
    const auto before = steps();

    // Nothing recorded: the press reports it, and its drag and a double-click change nothing.
    press(p, { 252.0f, 253.0f }, ctrlShiftLeftPress);
    EXPECT_EQ(readout(), "MOTION CLEAR EMPTY / XY BLOB");
    // A plain drag to this point would write about X 11.3 and Y 116.0. That X and Y are still 20
    // and 30 at the end shows that the press with both keys claims the whole gesture, its drag
    // included.
    drag(p, { 100.0f, 100.0f }, ctrlShiftLeftPress);
    release(p, { 100.0f, 100.0f });
    press(p, { 100.0f, 100.0f }, ctrlShiftLeftPress);
    release(p, { 100.0f, 100.0f });
    p.mouseDoubleClick(eventOn(p, { 100.0f, 100.0f }, ctrlShiftLeftPress, 2));
    EXPECT_FLOAT_EQ(plainValue("morphX"), 20.0f);
    EXPECT_FLOAT_EQ(plainValue("morphY"), 30.0f);
    EXPECT_EQ(steps(), before) << "no Edit XY pad";

    // Recorded X and Y, the clear preview shown: a press on X's cross clears X alone.
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "morphX", { { 0.0f, 5.0f }, { 0.5f, 20.0f } });
    JorvQNTStateTestAccess::putMotionLane(processor, 1, "morphY", { { 0.0f, 5.0f }, { 0.5f, 20.0f } });
    // The held keys are set through the fixture and the refresh is called by hand, since no key
    // event arrives here. The refresh leaves the preview flag and the lane mask in the component's
    // properties, where the test reads them.
    heldModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    p.refreshMotionIndicators();
    ASSERT_TRUE((bool) p.getProperties()["jorvMotionIndicatorClearPreview"]);
    // X is bit 0 and Y is bit 2, so clearing X alone has to leave 0b100.
    EXPECT_EQ((int) p.getProperties()["jorvMotionIndicatorLaneMask"], 0b101) << "X left, Y right";
    const auto pad = p.padBounds().toFloat();
    std::optional<juce::Point<float>> xCross;
    // Searches the top 20 px of the pad's left half in half-pixel steps for a point that the hit
    // test assigns to segment 0. The test then doesn't depend on the exact place of the cross, and
    // it stops below if there is none.
    for (float y = pad.getY(); y < pad.getY() + 20.0f && ! xCross; y += 0.5f)
        for (float x = pad.getX(); x < pad.getCentreX() && ! xCross; x += 0.5f)
            if (ui::motionClearAffordanceSegmentAtBounds(p, pad, { x, y }) == 0)
                xCross = juce::Point<float> { x, y };
    ASSERT_TRUE(xCross.has_value());
    // The keys are let go before the press and the test calls no refresh in between, so a plain
    // left press has to reach the cross of the preview already shown.
    heldModifiers = {};
    press(p, *xCross, leftButton);
    EXPECT_EQ(readout(), "MOTION CLEARED / XY X");
    release(p, *xCross);
    EXPECT_FALSE(recorder.hasMotionForParameter("morphX"));
    EXPECT_TRUE(recorder.hasMotionForParameter("morphY"));
    // The cross lies inside the pad, so the unchanged X also shows that the press cleared the lane
    // instead of moving the point.
    EXPECT_FLOAT_EQ(plainValue("morphX"), 20.0f);
    EXPECT_EQ((int) p.getProperties()["jorvMotionIndicatorLaneMask"], 0b100);
}

TEST_F(MorphPanelTest, ARightClickAsksForTheBlobMenuAndMovesNothing)
{
    auto& p = shownPage();
    juce::Component* anchor = nullptr;
    p.onBlobControlMenuRequest = [&anchor](juce::Component& c) { anchor = &c; };
    set("morphX", 10.0f);
    // One point is the middle of the pad, the other is in the header between the toggle's end at
    // 232 and the position label's start at 726: the menu isn't tied to the pad's hit zone.
    for (const auto at : { juce::Point<float> { 252.0f, 253.0f }, juce::Point<float> { 700.0f, 30.0f } })
    {
        // Reset in each pass, or the pointer left by the first click would satisfy the check of
        // the second.
        anchor = nullptr;
        click(p, at, rightButton);
        EXPECT_EQ(anchor, &p);
        EXPECT_FLOAT_EQ(plainValue("morphX"), 10.0f);
    }
    // Ctrl with the left button is no popup click on this platform: it edits.
    anchor = nullptr;
    click(p, { 252.0f, 253.0f }, ctrlLeftPress);
    EXPECT_EQ(anchor, nullptr);
    EXPECT_FLOAT_EQ(plainValue("morphX"), 63.5f);
    // The Ctrl press armed the recorder as a side effect, so it is disarmed again.
    processor.getMotionRecorder().setMotionRecordArmed(false);
}

//==============================================================================
TEST_F(MorphPanelTest, TheToggleNamesItsStateOnClicksAndHostChanges)
{
    auto& p = shownPage();
    EXPECT_EQ(p.activeButton.labelText, "OFF");
    // The synchronous notification runs the button's listeners before the call returns, so the
    // parameter, the label and the readout can be checked right away.
    p.activeButton.setToggleState(true, juce::sendNotificationSync); // as a click does
    EXPECT_FLOAT_EQ(plainValue("morphActive"), 1.0f);
    EXPECT_EQ(p.activeButton.labelText, "ON");
    EXPECT_EQ(p.activeButton.getButtonText(), "ON");
    EXPECT_EQ(readout(), "XY ON / CORNER BLEND ACTIVE");

    struct Case
    {
        float value;
        const char* text;
        const char* readoutText;
    };
    // OFF has to come first, because the click above left the toggle on: each entry is then a real
    // change of value and must bring its own readout.
    const Case hostChanges[] { { 0.0f, "OFF", "XY OFF / X-Y EDITABLE" }, { 1.0f, "ON", "XY ON / CORNER BLEND ACTIVE" } };
    for (const auto& c : hostChanges)
    {
        // Emptied so that the text of the previous change can't pass for the text of this one.
        editor->readoutMessage.clear();
        set("morphActive", c.value);
        EXPECT_EQ(p.activeButton.labelText, c.text);
        EXPECT_EQ(readout(), c.readoutText);
    }
}

//==============================================================================
TEST_F(MorphPanelTest, TheFollowerChasesProcessedBlocksAndSnapsWhenShownAgain)
{
    auto& p = shownPage();
    set("morphX", 0.0f);
    set("morphY", 0.0f);
    // The follower gets its target from the published display block, so audio has to be processed
    // after a parameter change before a timer step can see the new position.
    processUntilXy(0.0f, 0.0f);
    p.timerCallback();
    ASSERT_EQ(p.follower.displayed, juce::Point<float>(0.0f, 0.0f));

    // A jump from 0 to 127: 9 for the target's move, 16 of the rest.
    set("morphX", 127.0f);
    processUntilXy(127.0f, 0.0f);
    p.timerCallback();
    // One call of timerCallback() is one follower step. The target moved by 127, of which 9 are
    // carried over at once; 118 x 0.56 = 66 is capped at 16, which makes 25.
    EXPECT_NEAR(p.follower.displayed.x, 25.0f, 1.0e-3f);
    // With the target at rest, 40 more steps are enough to close the remaining 102. The way back
    // below then starts from 127.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    ASSERT_NEAR(p.follower.displayed.x, 127.0f, 1.0e-3f);

    // Just after a Perlin knob's release it follows quickly: 9 and 18.
    p.fastFollowUntilMs = nowMs + 360.0;
    set("morphX", 0.0f);
    processUntilXy(0.0f, 0.0f);
    p.timerCallback();
    // Starting from 127, 9 are carried and 118 x 0.64 = 75.5 is capped at 18, so one quick step
    // takes the point to 100.
    EXPECT_NEAR(p.follower.displayed.x, 127.0f - 27.0f, 1.0e-3f);
    // Ends the quick phase, so the landing after the page is shown again doesn't come from faster
    // following.
    p.fastFollowUntilMs = 0.0;
    // Visible trail entries have to exist at this point, or finding none after hiding the page
    // would prove nothing.
    EXPECT_GT(std::count_if(p.trail.begin(), p.trail.end(), [](const auto& t) { return t.alpha > 0.0f; }), 0);

    // Hidden and shown again: the trail is gone and the point lands on its target.
    set("morphX", 127.0f);
    processUntilXy(127.0f, 0.0f);
    p.setVisible(false);
    EXPECT_FALSE(p.isTimerRunning());
    EXPECT_EQ(std::count_if(p.trail.begin(), p.trail.end(), [](const auto& t) { return t.alpha > 0.0f; }), 0);
    p.setVisible(true);
    EXPECT_TRUE(p.isTimerRunning());
    p.timerCallback();
    // The point stood near 100 when the page was hidden. A chasing step would close just part of
    // that gap, so being exactly on 127 after one step shows the snap.
    EXPECT_EQ(p.follower.displayed, juce::Point<float>(127.0f, 0.0f));

    // Another page: the timer stops.
    editor->setActiveMode(Editor::envMode, false);
    EXPECT_FALSE(p.isTimerRunning());
}

TEST_F(MorphPanelTest, WithoutASnapshotThePointSettlesOnTheKnobsAndTheLabelSaysSoInBothLocales)
{
    auto& p = shownPage();
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        set("morphX", 100.0f);
        set("morphY", 10.0f);
        // Without published displays there is no valid modulation block, and the page takes both
        // the base and the effective point from the knobs.
        processor.getEditorConnection().clearPublishedDisplays();
        // A few steps toward 100 and 10 come first, so that settling on the middle is a real move,
        // also in the second locale's pass, which starts with the point already there.
        for (int i = 0; i < 3; ++i)
            p.timerCallback();
        set("morphX", 63.5f);
        set("morphY", 63.5f);
        for (int i = 0; i < 60; ++i)
            p.timerCallback();
        EXPECT_EQ(p.basePosition, juce::Point<float>(63.5f, 63.5f));
        // Exact equality can be asked for because the follower lands on its target once it is
        // within 0.025 of it, instead of creeping closer for good.
        EXPECT_EQ(p.follower.displayed, p.basePosition);
        EXPECT_EQ(p.positionLabel.getText(), "X 63.5   Y 63.5   eff 63.5/63.5");
    }
}

TEST_F(MorphPanelTest, AWholeStateRefreshPutsThePointOnTheKnobsAndEmptiesTheTrailInBothLocales)
{
    auto& p = shownPage();
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        // Leaves one visible trail entry and a misplaced point behind, so the refresh has
        // something to undo in each pass.
        p.trail[3] = { 100.0f, 100.0f, 0.7f };
        p.follower.displayed = { 5.0f, 5.0f };
        set("morphX", 12.0f);
        set("morphY", 100.5f);
        editor->refreshEditorFromProcessorState(false);
        EXPECT_EQ(p.basePosition, juce::Point<float>(12.0f, 100.5f));
        // The test runs no timer step in between, so the refresh itself has to move the point,
        // empty the trail and write the label.
        EXPECT_EQ(p.follower.displayed, p.basePosition);
        EXPECT_EQ(std::count_if(p.trail.begin(), p.trail.end(), [](const auto& t) { return t.alpha > 0.0f; }), 0);
        EXPECT_EQ(p.positionLabel.getText(), "X 12.0   Y 100.5   eff 12.0/100.5");
    }
}

//==============================================================================
TEST_F(MorphPanelTest, CapOnAnEmptyPageCapturesTheCornerIntoTheState)
{
    auto& p = shownPage();
    set("delay", 31.0f);
    recordEditsSoFar();
    const auto before = steps();
    // The callback is called directly, so the button's own mouse handling plays no part.
    p.captureButtons[1].onClick();

    EXPECT_EQ(readout(), "XY CORNER 2 CAPTURED");
    EXPECT_EQ(captured(), (std::array<bool, 4> { false, true, false, false }));
    EXPECT_TRUE(p.captureButtons[1].getToggleState()) << "lit";
    EXPECT_TRUE(p.clearButtons[1].isEnabled());
    // Each CLR button follows the captured flag of its own corner: corner 2 now has something to
    // clear, corner 1 still has not.
    EXPECT_FALSE(p.clearButtons[0].isEnabled());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Capture XY corner");

    const auto node = storedCorner(1);
    ASSERT_TRUE(node.isValid());
    // The names are spelled out here, while storedCorner() finds the node through stateid.
    // Renaming an identifier therefore fails the test, as it should: the new name would no longer
    // match nodes written under the old one.
    EXPECT_TRUE(node.hasType("Corner"));
    EXPECT_TRUE(node.getParent().hasType("MorphCapture"));
    EXPECT_EQ((int) node.getProperty("index"), 1);
    EXPECT_TRUE((bool) node.getProperty("captured"));
    // A corner has 164 slots, v0 to v163. The last of them, 160 to 163, are the spread and skew
    // offsets that a reload reads back.
    for (int slot = 0; slot < 164; ++slot)
        EXPECT_TRUE(node.hasProperty("v" + juce::String(slot))) << slot;
    EXPECT_FLOAT_EQ((float) node.getProperty("v0"), 31.0f) << "delay";
    EXPECT_FLOAT_EQ(corners().morphCornerValues[1][0], 31.0f);
}

TEST_F(MorphPanelTest, TheCornerUnderThePadIsProgrammedAndCapOnlyFilesIt)
{
    auto& p = shownPage();
    // Corner 3 is the one captured corner during the cases below, so being close to another corner
    // must give -1.
    p.captureButtons[2].onClick();
    set("morphActive", 1.0f);
    struct Case
    {
        float x, y;
        bool active;
        int expected;
    };
    // The distance from (20, 112) is sqrt(20 x 20 + 15 x 15) = 25, which is near enough; from (30,
    // 100) it is sqrt(30 x 30 + 27 x 27) = 40.4, which is not. The limit lies between the two and
    // isn't fixed here.
    const Case cases[] {
        { 20.0f, 112.0f, true, 2 },   // 25 from corner 3 (0, 127)
        { 30.0f, 100.0f, true, -1 },  // 40.4 away
        { 0.0f, 127.0f, true, 2 },
        { 127.0f, 127.0f, true, -1 }, // corner 4 is empty
        { 20.0f, 112.0f, false, -1 },
    };
    for (const auto& c : cases)
    {
        set("morphActive", c.active ? 1.0f : 0.0f);
        set("morphX", c.x);
        set("morphY", c.y);
        EXPECT_EQ(editor->activeMorphCornerForProgramming(), c.expected) << c.x << ", " << c.y << (c.active ? " on" : " off");
    }

    set("morphActive", 1.0f);
    set("morphX", 20.0f);
    set("morphY", 112.0f);
    set("delay", 90.0f);
    // Read after the delay edit, so it includes whatever that edit wrote into the corner. The CAP
    // that follows must leave the slot as it is.
    const float programmed = corners().morphCornerValues[2][0];
    p.captureButtons[2].onClick();
    EXPECT_EQ(readout(), "XY CORNER 3 UPDATED");
    EXPECT_FLOAT_EQ(corners().morphCornerValues[2][0], programmed) << "the patch is not captured again";
    // Corner 1 isn't the one being programmed, so its CAP takes the patch itself, with the delay
    // at 90.
    p.captureButtons[0].onClick();
    EXPECT_EQ(readout(), "XY CORNER 1 CAPTURED");
    EXPECT_FLOAT_EQ(corners().morphCornerValues[0][0], 90.0f);
}

TEST_F(MorphPanelTest, ClearingTheOnlyCornerSwitchesBlendingOffAndRestsThePoint)
{
    auto& p = shownPage();
    p.captureButtons[3].onClick();
    set("morphActive", 1.0f);
    set("morphX", 100.0f);
    set("morphY", 20.0f);
    recordEditsSoFar();
    const auto before = steps();
    p.clearButtons[3].onClick();
    EXPECT_EQ(readout(), "XY CORNER 4 CLEARED");
    EXPECT_EQ(captured(), (std::array<bool, 4> {}));
    EXPECT_FLOAT_EQ(plainValue("morphActive"), 0.0f);
    EXPECT_EQ(p.activeButton.labelText, "OFF");
    // The knobs keep their values through the clear. The point is put on them as part of the
    // action, as the test runs no timer step first.
    EXPECT_EQ(p.basePosition, juce::Point<float>(100.0f, 20.0f));
    EXPECT_EQ(p.follower.displayed, p.basePosition);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Clear XY corner");
    // The state tree has to agree with the flags in memory checked above.
    EXPECT_FALSE((bool) storedCorner(3).getProperty("captured"));
}

TEST_F(MorphPanelTest, ShiftTurnsTheClearButtonsIntoReloadButtons)
{
    auto& p = shownPage();
    p.captureButtons[0].onClick();
    heldModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    // The buttons take their text, colour and enabled state from the held keys when this is
    // called, so a change of keys needs the call before it shows.
    p.updateCornerButtons();
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.clearButtons[i].labelText, "RLD");
        EXPECT_EQ(p.clearButtons[i].accentColour, ui::green);
        EXPECT_EQ(p.clearButtons[i].hoverText, "Reload XY corner " + juce::String((int) i + 1));
        EXPECT_EQ(p.clearButtons[i].isEnabled(), i == 0) << "an empty corner stays disabled";
    }
    heldModifiers = {};
    p.updateCornerButtons();
    EXPECT_EQ(p.clearButtons[2].labelText, "CLR");
    EXPECT_EQ(p.clearButtons[2].accentColour, ui::coral);
    EXPECT_EQ(p.clearButtons[2].getTooltip(), "Clear this XY corner; hold Shift to reload it into the current patch parameters");
}

TEST_F(MorphPanelTest, ShiftClearLoadsTheCornerIntoThePatchAsOneStep)
{
    auto& p = shownPage();
    // The set includes a switch and a negative value. laterPatch gives every one of these
    // parameters a different value, so each check after the reload proves that the parameter was
    // loaded and not merely left alone.
    const std::pair<const char*, float> cornerPatch[] { { "delay", 30.0f }, { "mix", 77.0f }, { "twelveTap", 1.0f },
                                                        { "lfo2Speed", 90.0f }, { "lfo3Depth", -40.0f } };
    const std::pair<const char*, float> laterPatch[] { { "delay", 60.0f }, { "mix", 20.0f }, { "twelveTap", 0.0f },
                                                       { "lfo2Speed", 10.0f }, { "lfo3Depth", 5.0f } };
    for (const auto& [id, value] : cornerPatch)
        set(id, value);
    p.captureButtons[3].onClick();
    // The capture is edited by hand to bring in values that the reload has to correct, and then
    // stored back with its captured flag on. The indices follow the corner's layout: 88 + 4 x tap
    // + offset for the tap slots, 136 + tap for the shapes.
    auto values = corners().morphCornerValues[3];
    values[88 + 3] = 0.00005f;        // tap 0 polarity
    values[88 + 4 + 0] = 3.0f;        // tap 1 position
    values[88 + 8 + 2] = -0.25f;      // tap 2 phase
    values[136 + 3] = 1.5f;           // tap 3 movement shape
    values[83] = 1.0f;                // the map on
    values[84] = 0.4f;                // spread
    corners().storeMorphCorner(3, values, true);
    for (const auto& [id, value] : laterPatch)
        set(id, value);
    // Comes after the hand-made store and the later patch, so that neither belongs to the step
    // being counted.
    recordEditsSoFar();
    const auto before = steps();

    // Shift has to be held while the callback runs, because the same button without it clears the
    // corner.
    heldModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    p.clearButtons[3].onClick();
    heldModifiers = {};

    EXPECT_EQ(readout(), "XY CORNER 4 LOADED TO PATCH");
    // The load also takes X and Y to the place of corner 4 on the pad, the top right.
    EXPECT_FLOAT_EQ(plainValue("morphX"), 127.0f);
    EXPECT_FLOAT_EQ(plainValue("morphY"), 127.0f);
    for (const auto& [id, value] : cornerPatch)
        EXPECT_FLOAT_EQ(plainValue(id), value) << id;
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_TRUE(map.active);
    EXPECT_FLOAT_EQ(map.spread, 0.4f);
    // The map gets the corrected values, not the stored ones: 0.00005 is too close to zero for a
    // polarity and becomes 1, 3.0 is held at 2.35, -0.25 wraps to 0.75, and 1.5 rounds to 2.
    EXPECT_FLOAT_EQ(map.taps[0].polarity, 1.0f);
    EXPECT_FLOAT_EQ(map.taps[1].position, 2.35f);
    EXPECT_FLOAT_EQ(map.taps[2].phase, 0.75f);
    EXPECT_EQ(map.taps[3].movementShape, 2);
    // The subtree holds what the map holds.
    const auto node = processor.getValueTreeState().state.getChildWithName(stateid::customTapStateType);
    ASSERT_TRUE(node.isValid());
    EXPECT_TRUE((bool) node.getProperty(stateid::activeProperty));
    for (const auto& child : node)
        if ((int) child.getProperty(stateid::indexProperty, -1) == 1)
            EXPECT_FLOAT_EQ((float) child.getProperty(stateid::positionProperty), 2.35f);
    // Parameters, X and Y and the tap map all changed, yet one undo has to take them back
    // together, so they form one entry.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Reload XY corner");
    EXPECT_TRUE(captured()[3]) << "the corner stays captured";

    // An empty corner, called directly: only the readout.
    const auto after = steps();
    // Corner 1 was never captured here, so its button is disabled and the direct call is how the
    // test reaches this case.
    p.reloadCorner(0);
    EXPECT_EQ(readout(), "XY CORNER 1 EMPTY");
    EXPECT_EQ(steps(), after);
}

//==============================================================================
TEST_F(MorphPanelTest, RandomisePullsTheXyValuesTowardTheirDrawsAndDealsTheCorners)
{
    auto& p = shownPage();
    set("morphX", 10.0f);
    set("morphY", 120.0f);
    set("morphPerlinRate", 63.5f);
    set("morphPerlinDepth", 80.0f);
    set("morphPerlinRoughness", 100.0f);
    set("morphDepth", 30.0f);
    // Taken before the click, because corner 1 is compared with it and the other corners are
    // variations of it.
    const auto patchBefore = corners().makeCurrentMorphCapture();
    recordEditsSoFar();
    const auto before = steps();

    // The page's generator and the reference start from the same seed, so the reference replays
    // the page's draws. A draw added, dropped or moved in the page shifts the values after it and
    // fails the checks below.
    ui::editorThreadRandom().setSeed(4242);
    juce::Random reference(4242);
    p.randomiseButton.onClick();

    // amount 0.74: pull 0.35 + 0.65 x 0.74 = 0.831 of the way to each draw.
    const float pull = 0.831f;
    // The four initialisers run from left to right, which fixes the order as X, Y, rate and
    // roughness. With a draw of 0.5, X would go to 10 + (63.5 - 10) x 0.831, about 54.5.
    const float ux = reference.nextFloat(), uy = reference.nextFloat(), ur = reference.nextFloat(), un = reference.nextFloat();
    EXPECT_NEAR(plainValue("morphX"), 10.0f + (127.0f * ux - 10.0f) * pull, 0.006f);
    EXPECT_NEAR(plainValue("morphY"), 120.0f + (127.0f * uy - 120.0f) * pull, 0.006f);
    EXPECT_NEAR(plainValue("morphPerlinRate"), 63.5f + (127.0f * ur - 63.5f) * pull, 0.006f);
    EXPECT_NEAR(plainValue("morphPerlinRoughness"), 100.0f + (112.0f * un - 100.0f) * pull, 0.006f) << "toward a draw below 112";
    // The two depths aren't drawn: from 30 and 80 they go to fixed values, full blend and no
    // Perlin movement.
    EXPECT_FLOAT_EQ(plainValue("morphDepth"), 127.0f);
    EXPECT_FLOAT_EQ(plainValue("morphPerlinDepth"), 0.0f);
    EXPECT_FLOAT_EQ(plainValue("morphActive"), 0.0f) << "RND does not switch blending on";

    EXPECT_EQ(captured(), (std::array<bool, 4> { true, true, true, true }));
    EXPECT_EQ(corners().morphCornerValues[0], patchBefore) << "corner 1 holds the patch as it was";
    // Corners 2..4 are the variations of that patch at strengths 0.96, 1 and 1, drawn on after the four draws above.
    EXPECT_EQ(corners().morphCornerValues[1], MorphCorners::makeRandomMorphCapture(patchBefore, reference, 0.96f, false));
    // Each call advances the reference, so the checks have to stay in the order of corners 2, 3
    // and 4. A corner matches when the ones before it used up as many draws as they did in the
    // page.
    EXPECT_EQ(corners().morphCornerValues[2], MorphCorners::makeRandomMorphCapture(patchBefore, reference, 1.0f, true));
    EXPECT_EQ(corners().morphCornerValues[3], MorphCorners::makeRandomMorphCapture(patchBefore, reference, 1.0f, true));
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE((bool) storedCorner(c).getProperty("captured")) << c;
    EXPECT_FALSE(processor.getEditorConnection().readModulationDisplayBlock().valid) << "the display reads as cleared";
    EXPECT_EQ(readout(), "XY RANDOMISED");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Randomise XY corners");
}

TEST_F(MorphPanelTest, RandomiseUnderTheXyLockKeepsXyAndStillDealsTheCorners)
{
    auto& p = shownPage();
    set("morphX", 10.0f);
    set("morphY", 120.0f);
    set("morphDepth", 30.0f);
    set("morphPerlinDepth", 80.0f);
    auto& randomiser = processor.getPatchRandomiser();
    // Both settings are needed: entry 21 marks XY as locked, and this flag puts the locks in
    // force.
    randomiser.randomPreclusionsEnabled = true;
    randomiser.randomPreclusions[21] = true;
    p.randomiseButton.onClick();
    EXPECT_FLOAT_EQ(plainValue("morphX"), 10.0f);
    EXPECT_FLOAT_EQ(plainValue("morphY"), 120.0f);
    EXPECT_FLOAT_EQ(plainValue("morphDepth"), 30.0f);
    EXPECT_FLOAT_EQ(plainValue("morphPerlinDepth"), 80.0f);
    EXPECT_EQ(captured(), (std::array<bool, 4> { true, true, true, true }));

    // The lock alone, not in force: XY moves.
    randomiser.randomPreclusionsEnabled = false;
    p.randomiseButton.onClick();
    // The depth is the one to look at, because its result of 127 doesn't depend on a draw.
    EXPECT_FLOAT_EQ(plainValue("morphDepth"), 127.0f);
}

TEST_F(MorphPanelTest, ClearAllEmptiesTheCornersAndResetsThePage)
{
    auto& p = shownPage();
    // Fills the four corners first, so that the clear has contents to replace and flags to drop in
    // each.
    p.randomiseButton.onClick();
    const std::pair<const char*, float> moved[] { { "morphActive", 1.0f }, { "morphX", 3.0f }, { "morphY", 99.0f },
                                                  { "morphDepth", 12.0f }, { "morphPerlinRate", 1.0f },
                                                  { "morphPerlinDepth", 50.0f }, { "morphPerlinRoughness", 70.0f } };
    for (const auto& [id, value] : moved)
        set(id, value);
    recordEditsSoFar();
    const auto before = steps();
    // Taken after the controls were moved and before the clear: the cleared corners are filled
    // with this patch and not with zeros.
    const auto patch = corners().makeCurrentMorphCapture();
    p.clearAllButton.onClick();

    EXPECT_EQ(captured(), (std::array<bool, 4> {}));
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(corners().morphCornerValues[(size_t) c], patch) << c;
        EXPECT_FALSE((bool) storedCorner(c).getProperty("captured")) << c;
    }
    // Each default differs from the value set above, so a control that the reset left out would
    // fail.
    const std::pair<const char*, float> defaults[] { { "morphActive", 0.0f }, { "morphX", 63.5f }, { "morphY", 63.5f },
                                                     { "morphDepth", 127.0f }, { "morphPerlinRate", 63.5f },
                                                     { "morphPerlinDepth", 0.0f }, { "morphPerlinRoughness", 0.0f } };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ(plainValue(id), value) << id;
    EXPECT_EQ(p.activeButton.labelText, "OFF");
    EXPECT_EQ(readout(), "XY RESET TO DEFAULTS");
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStep(), "Reset XY tab");
}

TEST_F(MorphPanelTest, OneUndoRevertsEachCornerAction)
{
    auto& p = shownPage();
    struct Case
    {
        const char* name;
        std::function<void()> arrange, act;
    };
    // arrange builds what the undo must leave alone, act is the one action it must revert. For
    // Shift+CLR the corner holds a delay of 20 and the patch 70, so a reload that wasn't taken
    // back would show as 20.
    const Case cases[] {
        { "CAP", [] {}, [&p] { p.captureButtons[1].onClick(); } },
        { "CLR", [&p] { p.captureButtons[0].onClick(); p.captureButtons[2].onClick(); }, [&p] { p.clearButtons[2].onClick(); } },
        { "Shift+CLR", [&p, this] { set("delay", 20.0f); p.captureButtons[3].onClick(); set("delay", 70.0f); },
          [&p] { p.reloadCorner(3); } },
        { "RND", [] {}, [&p] { p.randomiseButton.onClick(); } },
        { "CLR ALL", [&p] { p.captureButtons[1].onClick(); }, [&p] { p.clearAllButton.onClick(); } },
    };
    for (const auto& c : cases)
    {
        // The undo at the end of a case brings back what that case arranged, so the next one
        // starts by clearing it. X is then moved off the centre, or CLR ALL would reset it to the
        // value it already had.
        p.clearAllButton.onClick();
        set("morphX", 40.0f);
        c.arrange();
        // Has to stand between arrange and act: without it a single undo could take back part of
        // the arrangement as well.
        recordEditsSoFar();
        const auto flags = captured();
        // A copy, not a reference, because act and the undo both change the original.
        const auto values = corners().morphCornerValues;
        const float delay = plainValue("delay"), x = plainValue("morphX");
        c.act();
        // Stops the test when there was nothing to undo, since the comparisons below would then
        // look at the state that the action left.
        ASSERT_TRUE(processor.getEditorHistory().undoEditorHistory()) << c.name;
        EXPECT_EQ(captured(), flags) << c.name;
        EXPECT_EQ(corners().morphCornerValues, values) << c.name;
        EXPECT_FLOAT_EQ(plainValue("delay"), delay) << c.name;
        EXPECT_FLOAT_EQ(plainValue("morphX"), x) << c.name;
    }
}
} // namespace jorv::qnt::test
