// The INPUT and OUTPUT meters as gain faders, driven by mouse events: the
// value a height gives, one named edit-history step per gesture inside one
// host change gesture, the double-click default, and right clicks that never
// move the gain.
#include <gtest/gtest.h>

#include "plugin/state/EditorHistory.h"
#include "support/EditorGestureFixture.h"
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
    flat.gain.value = 33.0f;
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
