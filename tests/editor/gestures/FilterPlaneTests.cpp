// The filter planes, on their own and in the editor: what a band or an edge
// drag makes of the two edges, which part a press takes, the feedback
// filter's kind, and the wiring that writes the parameters as one named step
// with host gestures only on what moves, and names the window in the readout.
#include <gtest/gtest.h>

#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/StateTestSupport.h"
#include "support/StoredMorphCorner.h"
#include "support/SyntheticMouse.h"

#include <cmath>

using namespace jorv::qnt::test;
using Plane = JorvQNTEditorTypes::FilterPlane;

namespace
{
// Planes whose plot is 100 x 100: x from 9, y from 8 (feedback) or 6 (input).
void sizePlot(Plane& plane, bool input) { plane.setBounds(0, 0, 118, input ? 112 : 116); }
// The inverse of the plane's x scale, with the plot 9 pixels in from the left: value 0 is at 9,
// 127 at 109 and 60 at about 56.2.
float xFor(float value) { return 9.0f + value / 127.0f * 100.0f; }
// The y of a band of a given width on a plot from `top`.
float bandYFor(float width, float top)
{
    // Solves width = 127 - 119 * t^1.28 for t, the height above the bottom of the plot. Width 8
    // gives t = 1, the top; width 127 gives t = 0, the bottom; width 80 lies about 51.6 pixels
    // below the top. Below width 8 the result is above the plot, and above 127 the root has no
    // real value.
    const float t = std::pow((127.0f - width) / 119.0f, 1.0f / 1.28f);
    return top + 100.0f * (1.0f - t);
}

// Counts a plane's callbacks and keeps the last edges it reported. The callbacks hold a pointer to
// this object, so it must stay where it is and be alive for as long as the plane is sent events.
struct Steps
{
    explicit Steps(Plane& plane)
    {
        plane.onGestureStart = [this] { ++starts; };
        plane.onValueChange = [this](float lp, float hp)
        {
            ++values;
            lastLow = lp;
            lastHigh = hp;
        };
        plane.onGestureEnd = [this] { ++ends; };
    }
    int starts = 0, values = 0, ends = 0;
    // Low is the low-pass edge and high the high-pass edge, so low is normally the larger number.
    // The start value -1 lies outside 0 to 127 and shows when nothing was reported.
    float lastLow = -1.0f, lastHigh = -1.0f;
};

// Only the press takes modifiers. The drag and release helpers send the plain left button, so what
// a modified press does to the rest of a gesture must have been decided at the press.
void press(Plane& plane, juce::Point<float> p, juce::ModifierKeys mods = leftButton) { plane.mouseDown(eventOn(plane, p, mods)); }
void drag(Plane& plane, juce::Point<float> p) { plane.mouseDrag(eventOn(plane, p, leftButton)); }
void release(Plane& plane, juce::Point<float> p) { plane.mouseUp(eventOn(plane, p, leftButton)); }
} // namespace

TEST(FilterPlane, ABandDragSetsTheCentreAndTheWidthAndKeepsTheWidthAtTheEnds)
{
    struct Case
    {
        float x, y;
        float low, high;
    };
    // The centre comes from x and the width from y. Centre 2 with width 8 would span -2 to 6 and
    // is moved to 0 to 8; centre 125 would reach 129 and is moved to 119 to 127. Moving the band,
    // not cutting it, is what keeps its width.
    const Case cases[] {
        { xFor(60.0f), 8.0f, 64.0f, 56.0f },     // top of the plot: width 8
        { xFor(60.0f), 108.0f, 127.0f, 0.0f },   // bottom: full range
        { xFor(2.0f), 8.0f, 8.0f, 0.0f },        // pushed right off the low end
        { xFor(125.0f), 8.0f, 127.0f, 119.0f },  // pushed left off the high end
        { 300.0f, 8.0f, 127.0f, 119.0f },        // beyond the plot
    };
    for (const auto& c : cases)
    {
        Plane plane;
        sizePlot(plane, false);
        Steps steps(plane);
        plane.setFromPoint({ c.x, c.y }, Plane::band);
        EXPECT_NEAR(steps.lastLow, c.low, 0.01f) << c.x << ", " << c.y;
        EXPECT_NEAR(steps.lastHigh, c.high, 0.01f) << c.x << ", " << c.y;
        // The value reported and the value the plane keeps must be the same, or the drawing and
        // the parameter would part.
        EXPECT_FLOAT_EQ(plane.lowPass, steps.lastLow);
    }
}

TEST(FilterPlane, AnEdgeNeverPassesTheOther)
{
    Plane plane;
    sizePlot(plane, false);
    plane.lowPass = 80.0f;
    plane.highPass = 30.0f;
    // The upper edge is asked for 10 but stops at the high-pass edge, 30. That lowers the low-pass
    // value, so it is put back to 80 before the opposite case asks the lower edge for 120 and gets
    // 80.
    plane.setFromPoint({ xFor(10.0f), 50.0f }, Plane::upperEdge);
    EXPECT_FLOAT_EQ(plane.lowPass, 30.0f);
    plane.lowPass = 80.0f;
    plane.setFromPoint({ xFor(120.0f), 50.0f }, Plane::lowerEdge);
    EXPECT_FLOAT_EQ(plane.highPass, 80.0f);
    EXPECT_FLOAT_EQ(plane.lowPass, 80.0f);
}

TEST(FilterPlane, APressTakesTheNearHandleOrTheBand)
{
    Plane plane;
    sizePlot(plane, false);
    plane.lowPass = 100.0f;
    plane.highPass = 20.0f;
    // The handles sit at the height that belongs to the band's width, here 100 - 20 = 80. A press
    // 5 pixels off a handle still takes it; one at 60 is over 31 pixels from both and takes the
    // band.
    const float y = bandYFor(80.0f, 8.0f);
    EXPECT_EQ(plane.targetForPress({ xFor(100.0f), y }), Plane::upperEdge);
    EXPECT_EQ(plane.targetForPress({ xFor(20.0f) + 5.0f, y }), Plane::lowerEdge);
    EXPECT_EQ(plane.targetForPress({ xFor(60.0f), y }), Plane::band);

    // Handles on top of each other: the side of the press decides.
    plane.lowPass = plane.highPass = 50.0f;
    // Width 0 would put the handles about 5 pixels above the plot, so the top of the plot is used
    // instead.
    const float top = bandYFor(0.0f, 8.0f) < 8.0f ? 8.0f : bandYFor(8.0f, 8.0f);
    EXPECT_EQ(plane.targetForPress({ xFor(50.0f) + 3.0f, top }), Plane::upperEdge);
    EXPECT_EQ(plane.targetForPress({ xFor(50.0f) - 3.0f, top }), Plane::lowerEdge);
}

TEST(FilterPlane, FeedbackFilterKind)
{
    // The rows sit close to where the kind changes. With the low-pass edge at 60, a high-pass of 1
    // gives kind 2 and a high-pass of 2 gives kind 1, while a high-pass of 0 gives kind 0 at both
    // 125 and 127.
    const std::tuple<float, float, int> cases[] { { 60.0f, 1.0f, 2 }, { 60.0f, 2.0f, 1 }, { 126.0f, 10.0f, 2 },
                                                  { 127.0f, 0.0f, 0 }, { 125.0f, 0.0f, 0 } };
    for (const auto& [low, high, mode] : cases)
        EXPECT_EQ(Plane::filterModeFor(low, high), mode) << low << " / " << high;
}

TEST(FilterPlane, PressesThatDoNotDrag)
{
    // The plot is W - 18 wide and H - 16 (input H - 12) high: empty below 19 x 17 (input 19 x 13).
    struct Size
    {
        bool input;
        int w, h;
        bool sends;
    };
    // Each kind of plane is tried with no width, with no height, and with a plot of one pixel. 19
    // x 17 leaves 1 x 1 on the feedback plane, and 19 x 13 does the same on the input plane with
    // its smaller margin.
    const Size sizes[] { { false, 18, 60, false }, { false, 60, 16, false }, { false, 19, 17, true },
                         { true, 18, 60, false },  { true, 60, 12, false },  { true, 19, 13, true } };
    for (const auto& size : sizes)
    {
        JorvQNTEditorTypes::InputFilterPlane inputPlane;
        Plane feedbackPlane;
        // Both planes are handled through the base type, so the input plane has to apply its own
        // margins even when reached this way.
        Plane& tiny = size.input ? inputPlane : feedbackPlane;
        tiny.setBounds(0, 0, size.w, size.h);
        Steps steps(tiny);
        press(tiny, { 5.0f, 5.0f });
        EXPECT_EQ(steps.values, size.sends ? 1 : 0) << (size.input ? "input " : "feedback ") << size.w << " x " << size.h;
        release(tiny, { 5.0f, 5.0f });
    }
    {
        Plane plane;
        sizePlot(plane, false);
        Steps steps(plane);
        // Returning true tells the plane that the press has been dealt with. The drag and release
        // that follow must then stay silent too, which the sum of the three counters checks at
        // once.
        plane.onModifierClick = [](const juce::MouseEvent&) { return true; };
        press(plane, { 30.0f, 50.0f }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier
                                                          | juce::ModifierKeys::commandModifier
                                                          | juce::ModifierKeys::shiftModifier));
        drag(plane, { 60.0f, 50.0f });
        release(plane, { 60.0f, 50.0f });
        EXPECT_EQ(steps.starts + steps.values + steps.ends, 0) << "a vetoed press never drags";
    }
    {
        Plane plane;
        sizePlot(plane, false);
        Steps steps(plane);
        // The release that follows carries the left button, so it is the press that has to keep
        // the gesture from starting.
        press(plane, { 30.0f, 50.0f }, rightButton);
        release(plane, { 30.0f, 50.0f });
        EXPECT_EQ(steps.starts + steps.values + steps.ends, 0) << "a right press is the editor's";
    }
}

namespace
{
// The fixture for both planes inside the editor. open() gives each a 100 x 100 plot, so xFor and
// bandYFor apply, and files anything pending before a test counts steps.
class EditorFilterPlane : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        sizePlot(e.feedbackFilterPlane, false);
        sizePlot(e.inputFilterPlane, true);
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }

    // Reads what has been filed for a corner. The live values in morphCornerValues can be ahead of
    // it while a gesture is running.
    float storedCornerValue(int corner, int slot) { return storedMorphCornerValue(processor, corner, slot); }
};
} // namespace

TEST_F(EditorFilterPlane, ABandDragWritesBothEdgesAsOneNamedStep)
{
    auto& e = open();
    const std::tuple<Plane*, const char*, const char*, const char*, float> cases[] {
        { &e.feedbackFilterPlane, "lowpass", "highpass", "Edit filter plane", 8.0f },
        { &e.inputFilterPlane, "inputFilter", "inputHighpass", "Edit input filter", 6.0f },
    };
    for (const auto& [plane, upperId, lowerId, stepName, top] : cases)
    {
        ParameterGestureWatch count(processor);
        const auto before = historySize();
        press(*plane, { xFor(60.0f), top + 50.0f });
        // Centre 60 and width 80 give the edges 60 + 40 = 100 and 60 - 40 = 20.
        drag(*plane, { xFor(60.0f), bandYFor(80.0f, top) });
        release(*plane, { xFor(60.0f), bandYFor(80.0f, top) });

        EXPECT_NEAR(plainValue(upperId), 100.0f, 0.05f) << stepName;
        EXPECT_NEAR(plainValue(lowerId), 20.0f, 0.05f) << stepName;
        // Exactly one begin and one end for each edge, although the press and the move both set
        // values.
        EXPECT_EQ(count.begun[upperId], 1) << stepName;
        EXPECT_EQ(count.begun[lowerId], 1) << stepName;
        EXPECT_EQ(count.ended[upperId], 1) << stepName;
        EXPECT_EQ(count.ended[lowerId], 1) << stepName;
        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
    }
    EXPECT_FALSE(e.feedbackFilterGestureActive || e.inputFilterGestureActive);
}

TEST_F(EditorFilterPlane, AnEdgeDragWritesAndGesturesThatEdgeAlone)
{
    auto& e = open();
    auto& plane = e.feedbackFilterPlane;
    // Taken from the plane, not assumed, so the press hits the handle whatever the default edges
    // are. The assertion below stops the test if it would hit something else.
    const float low = plane.lowPass, high = plane.highPass;
    const float y = bandYFor(std::min(127.0f, low - high), 8.0f);
    ASSERT_EQ(plane.targetForPress({ xFor(low), y }), Plane::upperEdge);

    ParameterGestureWatch count(processor);
    press(plane, { xFor(low), y });
    drag(plane, { xFor(96.5f), y });
    EXPECT_EQ(e.readoutMessage, "FEEDBACK FILTER  LP 96.5");
    release(plane, { xFor(96.5f), y });

    EXPECT_NEAR(plainValue("lowpass"), 96.5f, 0.05f);
    // The other edge must not be written at all, not even with the value it already has, or the
    // host would see a change the user did not make.
    EXPECT_EQ(count.written["highpass"], 0);
    EXPECT_EQ(count.begun["highpass"], 0);
    EXPECT_EQ(count.begun["lowpass"], 1);
    EXPECT_EQ(count.ended["lowpass"], 1);
    EXPECT_EQ(lastStepName(), "Edit filter plane");

    e.performEditorUndo();
    EXPECT_NEAR(plainValue("lowpass"), low, 0.05f);
}

TEST_F(EditorFilterPlane, TheValueCaptionsTakeTypedEdges)
{
    struct Case
    {
        bool leftHalf; // the joined caption opened on its high-pass half
        const char* typed;
        float highpass, lowpass; // after the entry
        const char* step;        // nullptr: nothing written
    };
    // Before each entry: high-pass 30, low-pass 100.
    const Case cases[] {
        { true, "-5", 0.0f, 100.0f, "Edit filter HP" },
        { true, "12.5x", 12.5f, 100.0f, "Edit filter HP" },
        { true, "HP 120", 100.0f, 100.0f, "Edit filter HP" }, // stops at the low-pass edge
        { true, "none", 30.0f, 100.0f, nullptr },
        { false, "96.5", 30.0f, 96.5f, "Edit filter LP" },
        { false, "500", 30.0f, 127.0f, "Edit filter LP" },
        { false, "10", 30.0f, 30.0f, "Edit filter LP" }, // stops at the high-pass edge
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        for (const auto& c : cases)
        {
            auto& e = open();
            processor.setParameterPlainValue("highpass", 30.0f, false);
            processor.setParameterPlainValue("lowpass", 100.0f, false);
            // The starting edges are filed as a step before counting, and the gesture watch is
            // created after them, so both see only the typed entry.
            processor.getEditorHistory().noteEditorHistoryStateChanged({});
            processor.getEditorHistory().flushPendingEditorHistory(true);
            const auto before = historySize();
            ParameterGestureWatch gestures(processor);

            // One label serves both edges, and this flag says which half was opened, so it has to
            // be set before the text arrives.
            e.feedbackFilterCaptionTargetsHighPass = c.leftHalf;
            e.lowpassValueLabel.setText(c.typed, juce::sendNotificationSync);

            EXPECT_NEAR(plainValue("highpass"), c.highpass, 0.01f) << c.typed;
            EXPECT_NEAR(plainValue("lowpass"), c.lowpass, 0.01f) << c.typed;
            EXPECT_EQ(historySize(), before + (c.step != nullptr ? 1 : 0)) << c.typed;
            if (c.step != nullptr)
            {
                EXPECT_EQ(lastStepName(), c.step) << c.typed;
                EXPECT_TRUE(gestures.allClosed()) << c.typed;
                EXPECT_NEAR(e.feedbackFilterPlane.highPass, c.highpass, 0.01f) << "the plane follows: " << c.typed;
                EXPECT_NEAR(e.feedbackFilterPlane.lowPass, c.lowpass, 0.01f) << "the plane follows: " << c.typed;
            }
            closeEditor();
        }
    }
}

TEST_F(EditorFilterPlane, ABandDragProgramsTheNearMorphCornerAndFilesItOnce)
{
    auto& e = open();
    processor.setParameterPlainValue("morphActive", 1.0f, false);
    processor.setParameterPlainValue("morphX", 0.0f, false);
    processor.setParameterPlainValue("morphY", 127.0f, false);
    auto& corners = processor.getMorphCorners();
    corners.morphCornerCaptured[2] = true;
    // Files the corner as it stands before any drag, so that the stored value read in the loop is
    // a baseline to compare with.
    corners.commitMorphCornerCaptureState(2);
    ASSERT_EQ(e.activeMorphCornerForProgramming(), 2);

    // The last numbers are the two corner slots, upper edge first, and the top of the plot. The
    // input plane's slots, 8 and 10, are not neighbours, so the lower one cannot be reckoned from
    // the upper.
    const std::tuple<Plane*, int, int, float> cases[] { { &e.feedbackFilterPlane, 6, 7, 8.0f },
                                                        { &e.inputFilterPlane, 8, 10, 6.0f } };
    for (const auto& [plane, upperSlot, lowerSlot, top] : cases)
    {
        const float storedUpper = storedCornerValue(2, upperSlot);
        press(*plane, { xFor(60.0f), top + 50.0f });
        drag(*plane, { xFor(60.0f), bandYFor(80.0f, top) });
        // During the drag the live corner already holds the new edges while the filed one still
        // has the old. The release brings the two together and sets the programmed corner back to
        // -1.
        EXPECT_NEAR(corners.morphCornerValues[2][(size_t) upperSlot], 100.0f, 0.05f) << upperSlot;
        EXPECT_NEAR(corners.morphCornerValues[2][(size_t) lowerSlot], 20.0f, 0.05f) << lowerSlot;
        EXPECT_FLOAT_EQ(storedCornerValue(2, upperSlot), storedUpper) << "filed only at the release";
        release(*plane, { xFor(60.0f), bandYFor(80.0f, top) });
        EXPECT_NEAR(storedCornerValue(2, upperSlot), 100.0f, 0.05f) << upperSlot;
        EXPECT_NEAR(storedCornerValue(2, lowerSlot), 20.0f, 0.05f) << lowerSlot;
        EXPECT_EQ(e.programmedMorphCorner, -1);
    }
}

TEST_F(EditorFilterPlane, CommandShiftOnTheLeftHalfClearsTheHighPassMotionOnly)
{
    auto& e = open();
    JorvQNTStateTestAccess::putMotionLane(processor, 0, "highpass", { { 0.0f, 5.0f } });
    JorvQNTStateTestAccess::putMotionLane(processor, 1, "lowpass", { { 0.0f, 5.0f } });
    const juce::ModifierKeys commandShiftLeft(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier
                                              | juce::ModifierKeys::leftButtonModifier);
    const auto before = historySize();
    ParameterGestureWatch gestures(processor);
    auto& plane = e.feedbackFilterPlane;
    // x 20 is in the left half of the 118-pixel plane, which stands for the high-pass edge. The
    // clearing uses up the press, so the plain drag after it writes nothing, opens no host gesture
    // and adds no step.
    press(plane, { 20.0f, 60.0f }, commandShiftLeft);
    drag(plane, { 50.0f, 60.0f });
    release(plane, { 50.0f, 60.0f });

    EXPECT_FALSE(processor.getMotionRecorder().hasMotionForParameter("highpass"));
    EXPECT_TRUE(processor.getMotionRecorder().hasMotionForParameter("lowpass"));
    EXPECT_TRUE(gestures.begun.empty());
    EXPECT_TRUE(gestures.written.empty());
    EXPECT_EQ(historySize(), before);
}

TEST_F(EditorFilterPlane, ClosingTheEditorMidDragEndsTheHostGestures)
{
    auto& e = open();
    ParameterGestureWatch gestures(processor);
    // No release is sent. Closing the editor has to end the open host gestures and file the step
    // under its usual name, since a host gesture left open would have no later event to close it.
    press(e.inputFilterPlane, { xFor(60.0f), 56.0f });
    drag(e.inputFilterPlane, { xFor(70.0f), 40.0f });
    ASSERT_EQ(gestures.begun["inputFilter"], 1);
    closeEditor();
    EXPECT_TRUE(gestures.allClosed());
    EXPECT_EQ(lastStepName(), "Edit input filter");
}

// Takes its parameter handling from the locale fixture. The text function is called without an
// editor object, so no editor is opened here.
class FilterPlaneReadout : public LocaleIndependentTest
{
};

TEST_P(FilterPlaneReadout, NamesTheWindow)
{
    const Editor::FilterPlaneWiring feedback { "lowpass", "highpass", nullptr, "", "FEEDBACK FILTER  ", true, 6, 7 };
    const Editor::FilterPlaneWiring input { "inputFilter", "inputHighpass", nullptr, "", "INPUT FILTER  ", false, 8, 10 };
    struct Case
    {
        const Editor::FilterPlaneWiring* wiring;
        float low, high;
        // Chooses the wording: 1 names the low-pass edge alone, 2 the high-pass edge alone, and 0
        // describes the whole window.
        int writtenEdges;
        const char* text;
    };
    // For the whole window the feedback wording depends on the filter kind: a band shows its
    // centre, (100 + 20) / 2 = 60, and the other kinds show one edge. The input wording lists both
    // edges and the width even when fully open. Numbers are rounded to one decimal, so 12.26
    // prints as 12.3.
    const Case cases[] {
        { &feedback, 96.5f, 0.0f, 1, "FEEDBACK FILTER  LP 96.5" },
        { &feedback, 96.5f, 12.26f, 2, "FEEDBACK FILTER  HP 12.3" },
        { &feedback, 100.0f, 20.0f, 0, "FEEDBACK FILTER  BPF  /  60.0  /  HP 20.0 LP 100.0 WIDTH 80.0" },
        { &feedback, 90.0f, 0.0f, 0, "FEEDBACK FILTER  LPF  /  90.0" },
        { &feedback, 127.0f, 30.0f, 0, "FEEDBACK FILTER  HPF  /  30.0" },
        { &input, 127.0f, 0.0f, 0, "INPUT FILTER  HP 0.0  /  LP 127.0  /  WIDTH 127.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Editor::filterPlaneReadoutText(*c.wiring, c.low, c.high, c.writtenEdges,
                                                 Plane::filterModeFor(c.low, c.high)),
                  c.text);
}

// A TEST_P body runs only for the parameters it is instantiated with, so this line is what makes
// the test above run, in both locales.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(FilterPlaneReadout);
