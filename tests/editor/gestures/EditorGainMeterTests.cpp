// The INPUT and OUTPUT meters as gain faders, driven by mouse events: the
// value a height gives, one named edit-history step per gesture inside one
// host change gesture, the double-click default, right clicks that never
// move the gain, the motion-clear chord, and the XY morph corner a gesture
// programs.
#include <gtest/gtest.h>

#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "support/EditorGestureFixture.h"
#include "support/StateTestSupport.h"
#include "support/SyntheticMouse.h"

using namespace jorv::qnt::test;

namespace
{
// A 41 x 110 meter: a 6 px lamp row and a 4 px gap, then a 100 px bar from y 10.
float meterYFor(float value) { return 10.0f + (1.0f - value / 127.0f) * 100.0f; }

class EditorGainMeter : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        for (auto* meter : { &e.inputMeter, &e.outputMeter })
            meter->setBounds(0, 0, 41, 110);
        e.updateGainMeterRecords();
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }
};
} // namespace

TEST_F(EditorGainMeter, TheHeightMapsOntoTheWholeRange)
{
    auto& e = open();
    const std::pair<float, float> cases[] { { meterYFor(85.0f), 85.0f }, { 10.0f, 127.0f }, { 2.0f, 127.0f },
                                            { 110.0f, 0.0f }, { 140.0f, 0.0f } };
    for (const auto& [y, value] : cases)
        EXPECT_NEAR(e.inputMeter.faderValueAt(y), value, 0.001f) << y;

    JorvQNTEditorTypes::LevelMeter flat;
    flat.setBounds(0, 0, 41, 6);
    flat.faderValue = 33.0f;
    EXPECT_FLOAT_EQ(flat.faderValueAt(3.0f), 33.0f) << "no bar area: the value stays";
}

TEST_F(EditorGainMeter, ADragIsOneNamedStepInOneHostGesture)
{
    auto& e = open();
    const std::tuple<JorvQNTEditorTypes::LevelMeter*, const char*, const char*, juce::Slider*> cases[] {
        { &e.inputMeter, "input", "Edit input", &e.inputSlider },
        { &e.outputMeter, "outputGain", "Edit output", &e.outputGainSlider },
    };
    for (const auto& [meter, id, stepName, knob] : cases)
    {
        ParameterGestureWatch gestures(processor);
        const auto before = historySize();
        meter->mouseDown(eventOn(*meter, { 20.0f, meterYFor(40.0f) }, leftButton));
        meter->mouseDrag(eventOn(*meter, { 20.0f, meterYFor(60.0f) }, leftButton));
        meter->mouseDrag(eventOn(*meter, { 20.0f, meterYFor(100.0f) }, leftButton));
        meter->mouseUp(eventOn(*meter, { 20.0f, meterYFor(100.0f) }, leftButton));

        EXPECT_NEAR(plainValue(id), 100.0f, 0.01f) << stepName;
        EXPECT_NEAR((float) knob->getValue(), 100.0f, 0.01f) << stepName;
        EXPECT_EQ(historySize(), before + 1) << stepName;
        EXPECT_EQ(lastStepName(), stepName);
        EXPECT_EQ(gestures.begun[id], 1) << stepName;
        EXPECT_EQ(gestures.ended[id], 1) << stepName;
        EXPECT_FALSE(meter->dragging);
    }
}

TEST_F(EditorGainMeter, DoubleClickReturnsToZeroDecibelsAsItsOwnStep)
{
    auto& e = open();
    processor.getEditorHistory().prepareEditorHistoryAction();
    processor.setParameterPlainValue("outputGain", 30.0f, false);
    processor.getEditorHistory().commitEditorHistoryAction("Set up");
    e.updateGainMeterRecords();
    const auto before = historySize();
    e.outputMeter.mouseDoubleClick(eventOn(e.outputMeter, { 20.0f, meterYFor(10.0f) }, leftButton, 2));
    EXPECT_NEAR(plainValue("outputGain"), 85.0f, 0.01f);
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(lastStepName(), "Edit output");

    e.performEditorUndo();
    EXPECT_NEAR(plainValue("outputGain"), 30.0f, 0.01f);
}

TEST_F(EditorGainMeter, ARealDoubleClickRunsTwoPressGesturesThenItsOwn)
{
    auto& e = open();
    ParameterGestureWatch gestures(processor);
    std::vector<float> values;
    const auto wired = e.inputMeter.onValueChange;
    e.inputMeter.onValueChange = [&values, wired](float v)
    {
        values.push_back(v);
        wired(v);
    };
    const juce::Point<float> at { 20.0f, meterYFor(10.0f) };
    e.inputMeter.mouseDown(eventOn(e.inputMeter, at, leftButton));
    e.inputMeter.mouseUp(eventOn(e.inputMeter, at, leftButton));
    e.inputMeter.mouseDown(eventOn(e.inputMeter, at, leftButton, 2));
    e.inputMeter.mouseUp(eventOn(e.inputMeter, at, leftButton, 2));
    e.inputMeter.mouseDoubleClick(eventOn(e.inputMeter, at, leftButton, 2));

    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 10.0f, 0.01f);
    EXPECT_NEAR(values[1], 10.0f, 0.01f);
    EXPECT_FLOAT_EQ(values[2], 85.0f);
    EXPECT_NEAR(plainValue("input"), 85.0f, 0.01f);
    EXPECT_EQ(gestures.begun["input"], 3);
    EXPECT_EQ(gestures.ended["input"], 3);
    EXPECT_EQ(lastStepName(), "Edit input");
}

TEST_F(EditorGainMeter, APressAboveTheBarsSetsTheMaximum)
{
    auto& e = open();
    for (const float y : { 9.0f, 2.0f, -5.0f }) // the gap, the lamp row, above the meter
    {
        e.inputMeter.mouseDown(eventOn(e.inputMeter, { 20.0f, y }, leftButton));
        e.inputMeter.mouseUp(eventOn(e.inputMeter, { 20.0f, y }, leftButton));
        EXPECT_FLOAT_EQ(plainValue("input"), 127.0f) << y;
        EXPECT_FLOAT_EQ((float) e.inputSlider.getValue(), 127.0f) << y;
        processor.setParameterPlainValue("input", 85.0f, false);
    }
}

TEST_F(EditorGainMeter, CommandShiftClearsTheMotionAndNeverMovesTheFader)
{
    using Keys = juce::ModifierKeys;
    const Keys chord(Keys::commandModifier | Keys::shiftModifier | Keys::leftButtonModifier);
    for (const bool withMotion : { true, false })
    {
        auto& e = open();
        if (withMotion)
            JorvQNTStateTestAccess::putMotionLane(processor, 0, "input", { { 0.0f, 20.0f }, { 0.5f, 90.0f } });
        ParameterGestureWatch gestures(processor);
        const float before = plainValue("input");
        const auto steps = historySize();
        e.inputMeter.mouseDown(eventOn(e.inputMeter, { 20.0f, meterYFor(120.0f) }, chord));
        e.inputMeter.mouseDrag(eventOn(e.inputMeter, { 20.0f, meterYFor(110.0f) }, chord));
        e.inputMeter.mouseUp(eventOn(e.inputMeter, { 20.0f, meterYFor(110.0f) }, chord));

        EXPECT_FLOAT_EQ(plainValue("input"), before) << withMotion;
        EXPECT_EQ(historySize(), steps) << withMotion;
        EXPECT_TRUE(gestures.begun.empty()) << withMotion;
        EXPECT_FALSE(e.inputMeter.dragging) << withMotion;
        EXPECT_FALSE(processor.getMotionRecorder().hasMotionForParameter("input")) << withMotion;
        EXPECT_TRUE(e.readoutMessage.startsWith(withMotion ? "MOTION CLEARED / " : "MOTION CLEAR EMPTY / ")) << e.readoutMessage;
    }
}

TEST_F(EditorGainMeter, ACommandPressStillDragsTheFader)
{
    auto& e = open();
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
    e.outputMeter.mouseDown(eventOn(e.outputMeter, { 20.0f, meterYFor(60.0f) }, command));
    EXPECT_TRUE(e.outputMeter.dragging);
    e.outputMeter.mouseUp(eventOn(e.outputMeter, { 20.0f, meterYFor(60.0f) }, command));
    EXPECT_NEAR(plainValue("outputGain"), 60.0f, 0.01f);
    EXPECT_EQ(lastStepName(), "Edit output");
}

TEST_F(EditorGainMeter, AGestureProgramsTheMorphCornerNearTheXyPointAndFilesItOnce)
{
    auto& e = open();
    auto& corners = processor.getMorphCorners();
    corners.morphCornerCaptured[3] = true; // (127, 127)
    processor.setParameterPlainValue("morphActive", 1.0f, false);
    processor.setParameterPlainValue("morphX", 120.0f, false);
    processor.setParameterPlainValue("morphY", 125.0f, false);

    e.inputMeter.mouseDown(eventOn(e.inputMeter, { 20.0f, meterYFor(30.0f) }, leftButton));
    e.inputMeter.mouseDrag(eventOn(e.inputMeter, { 20.0f, meterYFor(45.0f) }, leftButton));
    EXPECT_EQ(e.programmedMorphCorner, 3);
    e.inputMeter.mouseUp(eventOn(e.inputMeter, { 20.0f, meterYFor(45.0f) }, leftButton));
    EXPECT_NEAR(corners.morphCornerValues[3][9], 45.0f, 0.01f) << "slot 9 is the input gain";
    EXPECT_EQ(e.programmedMorphCorner, -1) << "filed at the gesture's end";
}

TEST_F(EditorGainMeter, ARightClickNeverMovesTheGain)
{
    auto& e = open();
    const float before = plainValue("input");
    const auto steps = historySize();
    e.inputMeter.mouseDown(eventOn(e.inputMeter, { 20.0f, meterYFor(10.0f) }, rightButton));
    e.inputMeter.mouseDrag(eventOn(e.inputMeter, { 20.0f, meterYFor(5.0f) }, rightButton));
    e.inputMeter.mouseUp(eventOn(e.inputMeter, { 20.0f, meterYFor(5.0f) }, rightButton));
    e.closeAssignmentPopup();
    EXPECT_FLOAT_EQ(plainValue("input"), before);
    EXPECT_EQ(historySize(), steps);
    EXPECT_FALSE(e.inputMeter.dragging);
}

TEST_F(EditorGainMeter, AFaderTheEditorHasNotFedYetIgnoresPresses)
{
    JorvQNTEditorTypes::LevelMeter meter;
    meter.setBounds(0, 0, 41, 110);
    int starts = 0;
    meter.onGestureStart = [&starts] { ++starts; };
    meter.mouseDown(eventOn(meter, { 20.0f, 50.0f }, leftButton));
    meter.mouseDoubleClick(eventOn(meter, { 20.0f, 50.0f }, leftButton, 2));
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(meter.dragging);
}
