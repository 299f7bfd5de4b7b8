// The SPREAD and SKEW tap pads driven by mouse events in the editor: what a
// linked, side or Shift drag writes into the custom tap map, the zero snap on
// release, one named edit-history step per gesture, the readout and the
// Command press that arms motion recording.
#include <gtest/gtest.h>

#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/PadMouse.h"
#include "support/StateTestSupport.h"

using namespace jorv::qnt::test;

namespace
{
// The pad value of an amount is (amount + 1) * 63.5.
float yForAmount(float amount) { return yFor((amount + 1.0f) * 63.5f); }

// Press, move through the middle and release at an amount, in one column.
void dragTo(juce::Component& pad, float x, float fromAmount, float toAmount)
{
    // The halfway move makes the gesture more than a single jump: from 0.2 to 0.5 the pad sees
    // 0.2, 0.35, 0.5 and then the release at 0.5, which callers expect to become one history step.
    PadMouse m { pad };
    m.press({ x, yForAmount(fromAmount) });
    m.drag({ x, yForAmount((fromAmount + toAmount) * 0.5f) });
    m.drag({ x, yForAmount(toAmount) });
    m.release({ x, yForAmount(toAmount) });
}

struct Amounts
{
    float global, left, right;
};

// Picks the spread or the skew half of a snapshot, so one table of cases can check either pad.
// Tests that care about the offsets read the snapshot directly.
Amounts amountsOf(const jorv::qnt::CustomTapSnapshot& t, bool spread)
{
    return spread ? Amounts { t.spread, t.effectiveSpreadLeft, t.effectiveSpreadRight }
                  : Amounts { t.skew, t.effectiveSkewLeft, t.effectiveSkewRight };
}

// The fixture for the two tap pads. A test calls open(), puts amounts straight into the map, calls
// settle() so that pads and history agree with them, and only then counts steps and drags.
class EditorTapGlobalPad : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        for (auto* pad : { &e.spreadPad, &e.skewPad })
            pad->setBounds(0, 0, 108, 108);
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }

    // Takes a new snapshot at each call, so a result read before a drag does not follow the map
    // afterwards.
    Amounts amounts(bool spread) { return amountsOf(processor.getCustomTapMap().getCustomTapSnapshot(), spread); }

    // A set-up edit that is its own history step, shown on the pads.
    void settle(Editor& e)
    {
        // Writing to the map directly leaves the pads to be refreshed by hand. The change is then
        // noted before the flush, so that the flush has something to file; the next gesture adds
        // its step on top of that.
        e.refreshTapGlobalKnobsFromProcessor();
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        processor.getEditorHistory().flushPendingEditorHistory(true);
    }
};
} // namespace

TEST(TapGlobalPadUnits, AmountsAndPadValuesMapBothWays)
{
    using Pad = JorvQNTEditorTypes::TapGlobalPad;
    const std::tuple<float, float> pairs[] { { 0.0f, -1.0f }, { 63.5f, 0.0f }, { 127.0f, 1.0f }, { 95.25f, 0.5f } };
    for (const auto& [value, amount] : pairs)
    {
        EXPECT_FLOAT_EQ(Pad::amountOfPadValue(value), amount) << value;
        EXPECT_FLOAT_EQ(Pad::padValueOfAmount(amount), value) << amount;
    }
    // Finite values outside the range go to the nearest end, 300 to amount 1 and -3 to pad value
    // 0. Values that are not finite go to the centre instead: infinity gives 63.5, not 127.
    EXPECT_FLOAT_EQ(Pad::amountOfPadValue(300.0f), 1.0f);
    EXPECT_FLOAT_EQ(Pad::amountOfPadValue(NAN), 0.0f);
    EXPECT_FLOAT_EQ(Pad::padValueOfAmount(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Pad::padValueOfAmount(INFINITY), 63.5f);
}

TEST_F(EditorTapGlobalPad, EachColumnEditsItsAmountAsOneNamedStep)
{
    struct Case
    {
        bool spread;
        float x;
        Amounts expected;
    };
    // The global starts at 0, so a side column changes its own side alone. The middle column shows
    // 0.5 three times because both sides follow the global when they have no offset.
    const Case cases[] {
        { true, xAt(0.1f), { 0.0f, 0.5f, 0.0f } },
        { true, xAt(0.9f), { 0.0f, 0.0f, 0.5f } },
        { true, xAt(0.5f), { 0.5f, 0.5f, 0.5f } },
        { false, xAt(0.1f), { 0.0f, 0.5f, 0.0f } },
        { false, xAt(0.9f), { 0.0f, 0.0f, 0.5f } },
        { false, xAt(0.5f), { 0.5f, 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        auto& e = open();
        // The map carries over from case to case, so both amounts return to a linked zero first.
        // The left 0.5 of the first case must be gone when the second expects left to be 0.
        for (const bool spread : { true, false })
            (spread ? processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.0f) : processor.getCustomTapMap().setCustomTapSkewForScope(0, 0.0f));
        settle(e);
        // Counted after settle(), so the resets are not taken for part of the gesture.
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        dragTo(c.spread ? e.spreadPad : e.skewPad, c.x, 0.2f, 0.5f);

        const auto label = (c.spread ? "spread at " : "skew at ") + std::to_string(c.x);
        EXPECT_EQ(historySize(), before + 1) << label;
        EXPECT_EQ(lastStepName(), c.spread ? "Edit tap spread" : "Edit tap skew") << label;
        EXPECT_TRUE(gestures.allClosed()) << label;
        EXPECT_FALSE(e.tapGlobalGestureActive);
        EXPECT_TRUE(processor.getCustomTapMap().getCustomTapSnapshot().active) << "an edit switches the custom map on";
        const auto a = amounts(c.spread);
        EXPECT_NEAR(a.global, c.expected.global, 0.001f) << label;
        EXPECT_NEAR(a.left, c.expected.left, 0.001f) << label;
        EXPECT_NEAR(a.right, c.expected.right, 0.001f) << label;
        // The pad that was not touched must keep its zero, which catches a drag wired to the wrong
        // amount.
        const auto other = amounts(! c.spread);
        EXPECT_NEAR(other.global, 0.0f, 0.0001f) << "the other amount stays: " << label;
        EXPECT_NEAR(other.left, 0.0f, 0.0001f) << label;
        // The knob shows the amount of the column just edited, so it reads 0.5 even where the
        // global is still 0.
        EXPECT_NEAR((c.spread ? e.spreadSlider : e.skewSlider).getValue(), 0.5, 0.001) << label;
    }
}

TEST_F(EditorTapGlobalPad, UndoTakesBackTheWholeGesture)
{
    auto& e = open();
    // With the global at 0, this offset is also the effective right amount. Settling it as its own
    // step gives the undo a state to return to, so the result must be -0.25 and not 0.
    processor.getCustomTapMap().setCustomTapSpreadForScope(2, -0.25f);
    settle(e);
    dragTo(e.spreadPad, xAt(0.9f), 0.0f, 0.7f);
    ASSERT_NEAR(amounts(true).right, 0.7f, 0.001f);

    e.performEditorUndo();
    EXPECT_NEAR(amounts(true).right, -0.25f, 0.001f);
    EXPECT_NEAR(amounts(true).left, 0.0f, 0.0001f);
}

TEST_F(EditorTapGlobalPad, AReleaseNearZeroSnapsToZero)
{
    // The drags start at 0.4, well away from zero. Releases at 0.06, -0.09 and 0.05 are pulled to
    // zero, while 0.2 is far enough out to stay.
    const std::tuple<float, float, float> cases[] {
        // column, release amount, stored
        { xAt(0.1f), 0.06f, 0.0f },
        { xAt(0.1f), -0.09f, 0.0f },
        { xAt(0.1f), 0.2f, 0.2f },
        { xAt(0.5f), 0.05f, 0.0f },
    };
    for (const auto& [x, release, stored] : cases)
    {
        auto& e = open();
        dragTo(e.spreadPad, x, 0.4f, release);
        const auto a = amounts(true);
        // The column decides which amount to look at: x left of 0.3 means the left side was
        // edited, otherwise the global. The global is still 0 in the left cases, so the effective
        // left is the amount released.
        EXPECT_NEAR(x < xAt(0.3f) ? a.left : a.global, stored, 0.001f) << release;
        EXPECT_NEAR(e.spreadSlider.getValue(), stored, 0.001) << release;
    }
}

TEST_F(EditorTapGlobalPad, ALinkedDragReunitesTheSides)
{
    auto& e = open();
    // For a side scope the map takes an offset from the global. If the linked drag to -0.5 kept
    // these two, the sides would end at -0.1 and -0.8; equal amounts show that it dropped them.
    processor.getCustomTapMap().setCustomTapSkewForScope(1, 0.4f);
    processor.getCustomTapMap().setCustomTapSkewForScope(2, -0.3f);
    settle(e);
    ASSERT_TRUE(e.skewPad.hasSideSplit());

    dragTo(e.skewPad, xAt(0.5f), 0.0f, -0.5f);
    const auto a = amounts(false);
    EXPECT_NEAR(a.global, -0.5f, 0.001f);
    EXPECT_NEAR(a.left, -0.5f, 0.001f);
    EXPECT_NEAR(a.right, -0.5f, 0.001f);
    EXPECT_FALSE(e.skewPad.hasSideSplit());
}

TEST_F(EditorTapGlobalPad, AShiftDragOnTheLinkedColumnCarriesTheSplit)
{
    auto& e = open();
    processor.getCustomTapMap().setCustomTapSpreadForScope(1, 0.3f);
    settle(e);
    ASSERT_TRUE(e.spreadPad.hasSideSplit());
    const auto before = historySize();

    PadMouse m { e.spreadPad };
    const juce::Point<float> start { xAt(0.5f), 54.0f };
    // The amounts from -1 to 1 span 100 pixels, so 0.2 is a tenth of the height: 0.2 * 63.5 = 12.7
    // pad units, or 10 pixels.
    const float up = 0.2f * 63.5f / 127.0f * 100.0f; // +0.2 in amount
    m.press(start, shiftLeft);
    // Shift moves the global by the distance dragged and leaves the offsets alone, so global 0.2
    // plus the left offset 0.3 makes an effective left of 0.5.
    m.drag(start.translated(0.0f, -up * 0.5f), shiftLeft);
    m.drag(start.translated(0.0f, -up), shiftLeft);
    m.release(start.translated(0.0f, -up), shiftLeft);

    const auto t = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_NEAR(t.spread, 0.2f, 0.002f);
    EXPECT_NEAR(t.spreadLeftOffset, 0.3f, 0.002f) << "the left side keeps its offset";
    EXPECT_NEAR(t.effectiveSpreadLeft, 0.5f, 0.003f);
    EXPECT_NEAR(t.spreadRightOffset, 0.0f, 0.0001f);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Edit tap spread");
}

TEST_F(EditorTapGlobalPad, TheReadoutNamesAmountScopeAndDirection)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.25f);
        // The right offset alone splits the skew pad. Its right column then reads -0.50, while its
        // middle column reads the global, still 0.00, and gives a different hint for rejoining.
        processor.getCustomTapMap().setCustomTapSkewForScope(2, -0.5f);
        settle(e);

        const std::tuple<JorvQNTEditorTypes::TapGlobalPad*, float, const char*> cases[] {
            { &e.spreadPad, xAt(0.5f), "SPREAD L+R 0.25 / TAPS FAN OUT" },
            { &e.skewPad, xAt(0.9f), "SPLIT / SKEW R -0.50 / TAPS LEAN EARLY / L+R LANE REUNIFIES" },
            { &e.skewPad, xAt(0.5f), "SPLIT / SKEW L+R 0.00 / TAP TIMING CENTRED / L+R REUNIFIES SIDES" },
        };
        for (const auto& [pad, x, expected] : cases)
        {
            // A move with no button held is enough to fill the readout; nothing is pressed in this
            // test.
            pad->mouseMove(eventOn(*pad, { x, 50.0f }, juce::ModifierKeys()));
            EXPECT_EQ(e.readoutMessage, expected) << (locale == ProcessLocale::classic ? "classic" : "comma");
        }
    }
}

TEST_F(EditorTapGlobalPad, CommandPressArmsMotionRecordingAndStillDrags)
{
    auto& e = open();
    ASSERT_FALSE(processor.getMotionRecorder().isMotionRecordArmed());
    PadMouse m { e.skewPad };
    // The press arms the recorder and also begins an ordinary side drag, so the right amount still
    // has to reach 0.6.
    m.press({ xAt(0.9f), yForAmount(0.2f) }, commandLeft);
    m.drag({ xAt(0.9f), yForAmount(0.6f) }, commandLeft);
    m.release({ xAt(0.9f), yForAmount(0.6f) }, commandLeft);
    EXPECT_TRUE(processor.getMotionRecorder().isMotionRecordArmed());
    EXPECT_NEAR(amounts(false).right, 0.6f, 0.001f);
    processor.getMotionRecorder().setMotionRecordArmed(false);
}

TEST_F(EditorTapGlobalPad, DoubleClicksReturnTheClickedAmountToZero)
{
    struct Case
    {
        const char* what;
        float x;
        float global, left, right; // amounts after the double-click
        // The offsets are checked as well as the effective amounts. Clearing the left column under
        // a global of 0.4 means storing -0.4, not 0; clearing the right leaves the left offset at
        // -0.3.
        float leftOffset, rightOffset;
        // The scope the map must hold afterwards: that of the column clicked, whatever the set-up
        // left there.
        int scope;
    };
    // Before: global 0.4, left offset -0.3 (effective left 0.1), set for the left side.
    const Case cases[] {
        { "middle column", xAt(0.5f), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0 },
        { "left column", xAt(0.1f), 0.4f, 0.0f, 0.4f, -0.4f, 0.0f, 1 },
        { "right column", xAt(0.9f), 0.4f, 0.1f, 0.0f, -0.3f, -0.4f, 2 },
    };
    for (const auto& c : cases)
    {
        auto& e = open();
        auto& map = processor.getCustomTapMap();
        map.setCustomTapMapActive(false);
        // The global goes in first and the left offset second, so the map's last scope is the left
        // one. The right and middle cases then show that the double-click changes it.
        map.setCustomTapSpreadForScope(0, 0.4f);
        map.setCustomTapSpreadForScope(1, -0.3f);
        settle(e);
        const auto before = historySize();

        PadMouse { e.spreadPad }.doubleClick({ c.x, 50.0f });

        const auto t = map.getCustomTapSnapshot();
        EXPECT_NEAR(t.spread, c.global, 1e-4f) << c.what;
        EXPECT_NEAR(t.effectiveSpreadLeft, c.left, 1e-4f) << c.what;
        EXPECT_NEAR(t.effectiveSpreadRight, c.right, 1e-4f) << c.what;
        EXPECT_NEAR(t.spreadLeftOffset, c.leftOffset, 1e-4f) << c.what;
        EXPECT_NEAR(t.spreadRightOffset, c.rightOffset, 1e-4f) << c.what;
        EXPECT_EQ(t.spreadScope, c.scope) << c.what;
        EXPECT_TRUE(t.active) << "any edit switches the map on: " << c.what;
        // Reads the map's state node as well, since the snapshot could be right while the stored
        // properties still held the old amount or scope.
        const auto node = processor.getCustomTapMap().getOrCreateCustomTapMapState();
        EXPECT_NEAR((float) node.getProperty("spread"), c.global, 1e-4f) << c.what;
        EXPECT_EQ((int) node.getProperty("spreadScope"), c.scope) << c.what;
        EXPECT_EQ(historySize(), before + 1) << c.what;
        EXPECT_EQ(lastStepName(), "Edit tap spread") << c.what;
        // Closed at the end of each case, so the next open() starts without this editor.
        closeEditor();
    }
}

TEST_F(EditorTapGlobalPad, AReleaseAfterAShiftMoveOfTheMiddleKeepsItsAmount)
{
    auto& e = open();
    processor.getCustomTapMap().setCustomTapSkewForScope(0, 0.5f);
    processor.getCustomTapMap().setCustomTapSkewForScope(2, 0.2f); // right offset 0.2: effective right 0.7
    settle(e);
    PadMouse m { e.skewPad };
    // The press lies where the global already is, so the pixel distance and the target amounts
    // agree. A plain release at 0.05 in this column would go to zero; here the global must stay
    // near 0.05, which with the right offset of 0.2 gives 0.25.
    m.press({ xAt(0.5f), yForAmount(0.5f) }, shiftLeft);
    m.drag({ xAt(0.5f), yForAmount(0.3f) }, shiftLeft);
    m.drag({ xAt(0.5f), yForAmount(0.05f) }, shiftLeft);
    m.release({ xAt(0.5f), yForAmount(0.05f) }, shiftLeft);

    const auto t = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_NEAR(t.skew, 0.05f, 0.01f) << "no zero snap after a Shift-move";
    EXPECT_NEAR(t.skewRightOffset, 0.2f, 1e-4f) << "the sides keep their offsets";
    EXPECT_NEAR(t.effectiveSkewRight, 0.25f, 0.01f);
    EXPECT_EQ(lastStepName(), "Edit tap skew");
}

TEST_F(EditorTapGlobalPad, TheKnobEditsTheScopeTheMapWasLastGiven)
{
    auto& e = open();
    processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.2f);
    processor.getCustomTapMap().setCustomTapSpreadForScope(1, 0.1f); // scope left
    settle(e);

    // The synchronous notification runs the knob's callback before setValue returns, so the
    // snapshot below already has the edit. The knob sets the effective amount: 0.6 on the left
    // over a global of 0.2 is an offset of 0.4.
    e.spreadSlider.setValue(0.6, juce::sendNotificationSync);
    const auto t = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_NEAR(t.spread, 0.2f, 1e-4f) << "the global stays";
    EXPECT_NEAR(t.effectiveSpreadLeft, 0.6f, 1e-3f);
    EXPECT_NEAR(t.effectiveSpreadRight, 0.2f, 1e-4f);
    EXPECT_TRUE(e.dragReadoutSlider == nullptr || e.coreReadoutLabel.getText().startsWith("SPREAD L "));
}

TEST_F(EditorTapGlobalPad, AKnobReleasedNearZeroSnapsUnlessShiftIsHeld)
{
    struct Case
    {
        float released;
        bool shiftHeld;
        float stored;
    };
    // Both -0.1 and 0.08 snap and 0.12 does not. The third row repeats 0.08 with Shift, so only
    // the key can account for the different result.
    const Case cases[] { { 0.08f, false, 0.0f }, { -0.1f, false, 0.0f }, { 0.08f, true, 0.08f }, { 0.12f, false, 0.12f } };
    for (const auto& c : cases)
    {
        auto& e = open();
        processor.getCustomTapMap().setCustomTapSkewForScope(0, 0.3f);
        settle(e);
        // The knob callbacks are called without a mouse event, so the Shift state comes from this
        // fixture value. It is cleared at the end of the pass so that it does not leak into the
        // next case.
        heldModifiers = c.shiftHeld ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        const auto before = historySize();
        // The three calls stand for a whole drag and must come in this order: the start opens the
        // gesture, setValue moves the knob, and the end applies the snap and closes the step.
        e.skewSlider.onDragStart();
        e.skewSlider.setValue(c.released, juce::sendNotificationSync);
        e.skewSlider.onDragEnd();
        EXPECT_NEAR(processor.getCustomTapMap().getCustomTapSnapshot().skew, c.stored, 1e-4f) << c.released;
        EXPECT_NEAR((float) e.skewSlider.getValue(), c.stored, 1e-4f) << c.released;
        EXPECT_EQ(historySize(), before + 1);
        EXPECT_EQ(lastStepName(), "Edit tap skew");
        EXPECT_FALSE(e.tapGlobalGestureActive);
        heldModifiers = {};
        closeEditor();
    }
}

TEST_F(EditorTapGlobalPad, TheReadoutCallsSmallAmountsCentred)
{
    auto& e = open();
    struct Case
    {
        const char* name;
        int scope;
        float amount;
        const char* text;
    };
    // The centred range includes 0.025 on either side, and 0.026 is outside it. Both print as
    // 0.03, so only the words tell them apart. The name is trimmed and put in capitals, and one
    // that is neither spread nor skew gets no direction text.
    const Case cases[] {
        { "Spread", 0, 0.35f, "SPREAD L+R 0.35 / TAPS FAN OUT" },
        { "Spread", 0, 0.025f, "SPREAD L+R 0.03 / TAPS CENTRED" },
        { "Spread", 2, -0.025f, "SPREAD R -0.03 / TAPS CENTRED" },
        { "Spread", 1, 0.026f, "SPREAD L 0.03 / TAPS FAN OUT" },
        { "Spread", 1, -0.026f, "SPREAD L -0.03 / TAPS PULL IN" },
        { " skew ", 0, 0.0f, "SKEW L+R 0.00 / TAP TIMING CENTRED" },
        { "Skew", 2, 0.5f, "SKEW R 0.50 / TAPS LEAN LATE" },
        { "Jitter", 0, 0.5f, "JITTER L+R 0.50" },
    };
    for (const auto& c : cases)
    {
        e.showTapGlobalPadReadout(c.name, c.scope, c.amount, false);
        EXPECT_EQ(e.readoutMessage, c.text) << c.name << " " << c.amount;
    }

    // A side scope alone does not bring in SPLIT, as the L and R rows above show. Here the map
    // really holds a left offset, and the text gains the prefix and the hint.
    processor.getCustomTapMap().setCustomTapSkewForScope(1, -0.4f);
    settle(e);
    e.showTapGlobalPadReadout("Skew", 1, -0.4f, true);
    EXPECT_EQ(e.readoutMessage, "SPLIT / SKEW L -0.40 / TAPS LEAN EARLY / L+R LANE REUNIFIES");
}

TEST_F(EditorTapGlobalPad, TypedAmountsTakeTheSideTheTextNames)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        processor.getCustomTapMap().setCustomTapMapActive(false);
        processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.2f);
        processor.getCustomTapMap().setCustomTapSkewForScope(0, 0.0f);
        settle(e);
        const auto before = historySize();

        // The letter picks the side and the number is its effective amount, so the global stays at
        // 0.2. The number is typed with a point in both locales. Typed entries have their own step
        // name, without the word tap.
        e.spreadCaption.setText("0.5 R", juce::sendNotificationSync);
        auto t = processor.getCustomTapMap().getCustomTapSnapshot();
        EXPECT_NEAR(t.effectiveSpreadRight, 0.5f, 1e-4f);
        EXPECT_NEAR(t.spread, 0.2f, 1e-4f);
        EXPECT_TRUE(t.active);
        EXPECT_EQ(historySize(), before + 1);
        EXPECT_EQ(lastStepName(), "Edit spread");

        e.skewCaption.setText("LINK -2", juce::sendNotificationSync);
        t = processor.getCustomTapMap().getCustomTapSnapshot();
        EXPECT_NEAR(t.skew, -1.0f, 1e-4f) << "limited to the knob's range";
        EXPECT_EQ(lastStepName(), "Edit skew");

        const auto settled = historySize();
        e.skewCaption.setText("LEFT", juce::sendNotificationSync);
        EXPECT_EQ(historySize(), settled) << "no digit, no edit";
        closeEditor();
    }
}

TEST_F(EditorTapGlobalPad, CommandShiftOnAColumnClearsThatColumnsMotionOnly)
{
    auto& e = open();
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "customTapSpread", { { 0.0f, 5.0f } });
    JorvQNTStateTestAccess::putMotionLane(processor, 1, "customTapSpreadLeft", { { 0.0f, 5.0f } });
    // Command and Shift together select the clearing of motion. Either key alone does something
    // else on this pad: Command arms recording, and Shift carries the split.
    const juce::ModifierKeys commandShiftLeft(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier
                                              | juce::ModifierKeys::leftButtonModifier);
    const auto before = historySize();
    ParameterGestureWatch gestures(processor);
    PadMouse m { e.spreadPad };
    // The left column chooses the left lane, so the lane of the global must survive. The press is
    // used up by the clearing, and the move to 0.6 that follows writes no amount and files no
    // step.
    m.press({ xAt(0.1f), yForAmount(0.0f) }, commandShiftLeft);
    m.drag({ xAt(0.1f), yForAmount(0.6f) }, commandShiftLeft);
    m.release({ xAt(0.1f), yForAmount(0.6f) }, commandShiftLeft);

    EXPECT_FALSE(processor.getMotionRecorder().hasMotionForParameter("customTapSpreadLeft"));
    EXPECT_TRUE(processor.getMotionRecorder().hasMotionForParameter("customTapSpread"));
    EXPECT_NEAR(amounts(true).left, 0.0f, 1e-4f) << "no drag follows";
    EXPECT_EQ(historySize(), before);
}

TEST_F(EditorTapGlobalPad, AGestureProgramsTheNearMorphCornerAndFilesItOnce)
{
    auto& e = open();
    processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.2f);
    settle(e);
    processor.setParameterPlainValue("morphActive", 1.0f, false);
    // Both morph positions at 127 make corner 3 the near one. It is marked as captured by hand,
    // and the assertion below confirms that the editor will program it before any drag relies on
    // that.
    processor.setParameterPlainValue("morphX", 127.0f, false);
    processor.setParameterPlainValue("morphY", 127.0f, false);
    auto& corners = processor.getMorphCorners();
    corners.morphCornerCaptured[3] = true;
    ASSERT_EQ(e.activeMorphCornerForProgramming(), 3);

    // A left-side drag to 0.6 stores the offset 0.6 - 0.2 in slot 160 (spread left).
    dragTo(e.spreadPad, xAt(0.1f), 0.2f, 0.6f);
    EXPECT_NEAR(corners.morphCornerValues[3][160], 0.4f, 0.01f);
    EXPECT_EQ(e.programmedMorphCorner, -1) << "filed at the end";

    // A linked drag stores the global in slot 84 and leaves the skew slots alone.
    corners.morphCornerValues[3][85] = 0.77f;
    dragTo(e.spreadPad, xAt(0.5f), 0.2f, -0.5f);
    EXPECT_NEAR(corners.morphCornerValues[3][84], -0.5f, 0.01f);
    EXPECT_FLOAT_EQ(corners.morphCornerValues[3][85], 0.77f);
}
