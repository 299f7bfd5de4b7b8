// The SPREAD and SKEW tap pads driven by mouse events in the editor: what a
// linked, side or Shift drag writes into the custom tap map, the zero snap on
// release, one named edit-history step per gesture, the readout and the
// Command press that arms motion recording.
#include <gtest/gtest.h>

#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/PadMouse.h"

using namespace jorv::qnt::test;

namespace
{
// The pad value of an amount is (amount + 1) * 63.5.
float yForAmount(float amount) { return yFor((amount + 1.0f) * 63.5f); }

// Press, move through the middle and release at an amount, in one column.
void dragTo(juce::Component& pad, float x, float fromAmount, float toAmount)
{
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

Amounts amountsOf(const jorv::qnt::CustomTapSnapshot& t, bool spread)
{
    return spread ? Amounts { t.spread, t.effectiveSpreadLeft, t.effectiveSpreadRight }
                  : Amounts { t.skew, t.effectiveSkewLeft, t.effectiveSkewRight };
}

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

    Amounts amounts(bool spread) { return amountsOf(processor.getCustomTapMap().getCustomTapSnapshot(), spread); }

    // A set-up edit that is its own history step, shown on the pads.
    void settle(Editor& e)
    {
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
        for (const bool spread : { true, false })
            (spread ? processor.getCustomTapMap().setCustomTapSpreadForScope(0, 0.0f) : processor.getCustomTapMap().setCustomTapSkewForScope(0, 0.0f));
        settle(e);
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
        const auto other = amounts(! c.spread);
        EXPECT_NEAR(other.global, 0.0f, 0.0001f) << "the other amount stays: " << label;
        EXPECT_NEAR(other.left, 0.0f, 0.0001f) << label;
        EXPECT_NEAR((c.spread ? e.spreadSlider : e.skewSlider).getValue(), 0.5, 0.001) << label;
    }
}

TEST_F(EditorTapGlobalPad, UndoTakesBackTheWholeGesture)
{
    auto& e = open();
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
        EXPECT_NEAR(x < xAt(0.3f) ? a.left : a.global, stored, 0.001f) << release;
        EXPECT_NEAR(e.spreadSlider.getValue(), stored, 0.001) << release;
    }
}

TEST_F(EditorTapGlobalPad, ALinkedDragReunitesTheSides)
{
    auto& e = open();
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
    const float up = 0.2f * 63.5f / 127.0f * 100.0f; // +0.2 in amount
    m.press(start, shiftLeft);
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
        processor.getCustomTapMap().setCustomTapSkewForScope(2, -0.5f);
        settle(e);

        const std::tuple<JorvQNTEditorTypes::TapGlobalPad*, float, const char*> cases[] {
            { &e.spreadPad, xAt(0.5f), "SPREAD L+R 0.25 / TAPS FAN OUT" },
            { &e.skewPad, xAt(0.9f), "SPLIT / SKEW R -0.50 / TAPS LEAN EARLY / L+R LANE REUNIFIES" },
            { &e.skewPad, xAt(0.5f), "SPLIT / SKEW L+R 0.00 / TAP TIMING CENTRED / L+R REUNIFIES SIDES" },
        };
        for (const auto& [pad, x, expected] : cases)
        {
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
    m.press({ xAt(0.9f), yForAmount(0.2f) }, commandLeft);
    m.drag({ xAt(0.9f), yForAmount(0.6f) }, commandLeft);
    m.release({ xAt(0.9f), yForAmount(0.6f) }, commandLeft);
    EXPECT_TRUE(processor.getMotionRecorder().isMotionRecordArmed());
    EXPECT_NEAR(amounts(false).right, 0.6f, 0.001f);
    processor.getMotionRecorder().setMotionRecordArmed(false);
}
