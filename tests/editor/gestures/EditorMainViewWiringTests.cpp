// The main view's MIX fader and side pads inside a whole editor: the drag
// readout and how long it stays, XY morph corners programmed by a drag (also
// one cancelled by the right button), gestures ended by closing the editor
// mid-drag, the pads' modifier presses (a Command press primes its zone's
// motion baseline), and the core knobs' tooltips and faces.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "editor/style/ComponentProperties.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/StateStore.h"
#include "plugin/state/StateTreeFunctions.h"
#include "plugin/taps/CustomTapMap.h"
#include "support/EditorGestureFixture.h"
#include "support/DecimalCommaLocale.h"
#include "support/PadMouse.h"
#include "support/StateTestSupport.h"
#include "support/StoredMorphCorner.h"

using namespace jorv::qnt::test;

namespace
{
// The MIX fader moves the whole range over 180 px, horizontally once the
// pointer has moved more than 2 px sideways.
float mixAfterPixels(float start, float pixels) { return juce::jlimit(0.0f, 127.0f, start + 127.0f * pixels / 180.0f); }

class EditorMainView : public EditorGestureTest
{
protected:
    Editor& open()
    {
        auto& e = openEditor();
        e.mixSlider.setBounds(0, 0, 200, 20);
        for (auto* pad : { &e.delayPad, &e.depthPad, &e.speedPad, &e.feedbackPad })
            pad->setBounds(0, 0, 108, 108);
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }

    // The value the state tree holds for a corner's capture slot; NaN when absent.
    float storedCornerValue(int corner, int slot) { return storedMorphCornerValue(processor, corner, slot); }
};
} // namespace

TEST_F(EditorMainView, TheMixDragReadoutHoldsWhileDraggingAndGoes700MsAfter)
{
    auto& e = open();
    processor.setParameterPlainValue("mix", 50.0f, false);
    nowMs = 1000.0;
    PadMouse m { e.mixSlider };
    m.press({ 20.0f, 10.0f });
    m.drag({ 56.0f, 10.0f });
    const float expected = mixAfterPixels(50.0f, 36.0f);
    EXPECT_NEAR(plainValue("mix"), expected, 0.01f);
    EXPECT_EQ(e.coreReadoutLabel.getText(),
              "MIX " + juce::String(expected, 1) + " / DRY-WET CROSSFADE; 127 = WET ONLY");
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    tickAt(60000.0);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible()) << "held for the whole drag";

    m.release({ 56.0f, 10.0f });
    EXPECT_DOUBLE_EQ(e.dragReadoutHideAtMs, 60700.0);
    tickAt(60699.0);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    tickAt(60701.0);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
    EXPECT_EQ(e.dragReadoutSlider, nullptr);

    processor.setParameterPlainValue("mix", 100.0f, false);
    EXPECT_EQ(e.coreDragReadoutTextFor(&e.mixSlider).toUpperCase(), "MIX 100.0 / DRY-WET CROSSFADE; 127 = WET ONLY");
}

TEST_F(EditorMainView, AMixDragProgramsTheNearMorphCornerOnceAtTheEnd)
{
    struct Case
    {
        const char* what;
        bool cancelledByRightButton;
    };
    for (const Case c : { Case { "released", false }, Case { "cancelled by the right button", true } })
    {
        SCOPED_TRACE(c.what);
        auto& e = open();
        processor.setParameterPlainValue("mix", 50.0f, false);
        processor.setParameterPlainValue("morphActive", 1.0f, false);
        processor.setParameterPlainValue("morphX", 10.0f, false);
        processor.setParameterPlainValue("morphY", 10.0f, false);
        auto& corners = processor.getMorphCorners();
        corners.morphCornerValues[0][3] = 1.0f;
        corners.morphCornerCaptured[0] = true;
        corners.commitMorphCornerCaptureState(0);
        ASSERT_EQ(e.activeMorphCornerForProgramming(), 0) << "(10, 10) lies within 32 of corner 0";

        PadMouse m { e.mixSlider };
        m.press({ 20.0f, 10.0f });
        m.drag({ 56.0f, 10.0f });
        EXPECT_NEAR(corners.morphCornerValues[0][3], mixAfterPixels(50.0f, 36.0f), 0.01f);
        EXPECT_FLOAT_EQ(storedCornerValue(0, 3), 1.0f) << "filed only when the gesture ends";

        const float expected = c.cancelledByRightButton ? 50.0f : mixAfterPixels(50.0f, 36.0f);
        if (c.cancelledByRightButton)
            m.press({ 56.0f, 10.0f }, rightButton);
        else
            m.release({ 56.0f, 10.0f });
        EXPECT_NEAR(plainValue("mix"), expected, 0.01f);
        EXPECT_NEAR(corners.morphCornerValues[0][3], expected, 0.01f);
        EXPECT_NEAR(storedCornerValue(0, 3), expected, 0.01f);
        EXPECT_EQ(e.programmedMorphCorner, -1);
        closeEditor();
    }
}

TEST_F(EditorMainView, MorphCornersFarFromThePointAreLeftAlone)
{
    auto& e = open();
    processor.setParameterPlainValue("morphActive", 1.0f, false);
    auto& corners = processor.getMorphCorners();
    corners.morphCornerCaptured[0] = true;
    corners.morphCornerCaptured[3] = true;
    struct Case
    {
        float x, y;
        int expected;
    };
    // Squared distance at most 1024 from a captured corner.
    for (const auto& c : { Case { 10.0f, 10.0f, 0 }, Case { 32.0f, 0.0f, 0 }, Case { 32.1f, 0.0f, -1 },
                           Case { 127.0f, 127.0f, 3 }, Case { 127.0f, 0.0f, -1 }, Case { 200.0f, 200.0f, 3 } })
    {
        processor.setParameterPlainValue("morphX", c.x, false);
        processor.setParameterPlainValue("morphY", c.y, false);
        EXPECT_EQ(e.activeMorphCornerForProgramming(), c.expected) << c.x << ", " << c.y;
    }
    processor.setParameterPlainValue("morphActive", 0.0f, false);
    processor.setParameterPlainValue("morphX", 0.0f, false);
    processor.setParameterPlainValue("morphY", 0.0f, false);
    EXPECT_EQ(e.activeMorphCornerForProgramming(), -1) << "morph off";
}

TEST_F(EditorMainView, ClosingTheEditorMidDragEndsEveryGesture)
{
    const std::function<void(Editor&)> drags[] {
        [](Editor& e)
        {
            PadMouse m { e.mixSlider };
            m.press({ 20.0f, 10.0f });
            m.drag({ 60.0f, 10.0f });
        },
        [](Editor& e)
        {
            PadMouse d { e.delayPad };
            d.press({ xAt(0.1f), yFor(30.0f) });
            d.drag({ xAt(0.1f), yFor(50.0f) });
        },
    };
    for (const auto& drag : drags)
    {
        auto& e = open();
        ParameterGestureWatch gestures(processor);
        drag(e);
        ASSERT_FALSE(gestures.begun.empty());
        closeEditor();
        EXPECT_TRUE(gestures.allClosed());
    }
}

TEST_F(EditorMainView, PadModifierPresses)
{
    auto& e = open();
    // A right press opens the assignment menu of the zone: DELAY L, DELAY, DELAY R.
    for (const auto& [x, destination] : { std::pair { 0.1f, 18 }, std::pair { 0.5f, 0 }, std::pair { 0.9f, 19 } })
    {
        const auto before = historySize();
        ParameterGestureWatch gestures(processor);
        PadMouse d { e.delayPad };
        d.press({ xAt(x), yFor(40.0f) }, rightButton);
        d.release({ xAt(x), yFor(40.0f) }, rightButton);
        ASSERT_NE(e.assignmentPopup, nullptr);
        EXPECT_EQ(e.assignmentPopup->destination, destination) << x;
        EXPECT_TRUE(gestures.begun.empty());
        EXPECT_EQ(historySize(), before);
        e.closeAssignmentPopup();
    }

    // Command+Shift clears the zone's recorded motion and nothing else.
    const juce::ModifierKeys commandShiftLeft(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier
                                              | juce::ModifierKeys::leftButtonModifier);
    processor.setParameterPlainValue("delayLeft", 20.0f, false);
    const auto before = historySize();
    ParameterGestureWatch gestures(processor);
    PadMouse d { e.delayPad };
    d.press({ xAt(0.1f), yFor(40.0f) }, commandShiftLeft);
    d.drag({ xAt(0.1f), yFor(90.0f) }, commandShiftLeft);
    d.release({ xAt(0.1f), yFor(90.0f) }, commandShiftLeft);
    EXPECT_TRUE(gestures.begun.empty());
    EXPECT_TRUE(gestures.written.empty());
    EXPECT_EQ(historySize(), before);
    EXPECT_TRUE(e.readoutMessage.startsWith("MOTION CLEAR")) << e.readoutMessage;
}

TEST_F(EditorMainView, PadHostGesturesOpenAtTheFirstWrite)
{
    auto& e = open();
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 30.0f, false);
    e.refreshMainSidePadsFromProcessor();
    PadMouse d { e.delayPad };

    // A Shift press on the linked zone writes nothing until it moves.
    ParameterGestureWatch still(processor);
    d.press({ xAt(0.5f), yFor(40.0f) }, shiftLeft);
    EXPECT_TRUE(still.begun.empty());
    d.release({ xAt(0.5f), yFor(40.0f) }, shiftLeft);
    EXPECT_TRUE(still.begun.empty());
    EXPECT_TRUE(still.written.empty());

    // A linked drag on the split pad: the shared value and the active left side
    // it rejoins, each opened once and closed at the end.
    ParameterGestureWatch linked(processor);
    d.press({ xAt(0.5f), yFor(40.0f) });
    d.drag({ xAt(0.5f), yFor(50.0f) });
    d.drag({ xAt(0.5f), yFor(60.0f) });
    d.release({ xAt(0.5f), yFor(60.0f) });
    for (const char* id : { "delay", "delayLeft", "delayLeftEnabled" })
    {
        EXPECT_EQ(linked.begun[id], 1) << id;
        EXPECT_EQ(linked.ended[id], 1) << id;
    }
    EXPECT_EQ(linked.begun.count("delayRight"), 0u);
    EXPECT_TRUE(linked.allClosed());
    const auto s = processor.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(s.leftActive[0]);
    EXPECT_NEAR(plainValue("delay"), 60.0f, 0.01f);
}

TEST_F(EditorMainView, KnobReadoutTextsInEitherLocale)
{
    auto& e = open();
    struct Case
    {
        juce::Slider* knob;
        double value;
        int tapScope;
        const char* expected;
    };
    const Case cases[] {
        { &e.mixSlider, 100.0, 0, "Mix 100.0 / dry-wet crossfade; 127 = wet only" },
        { &e.mixSlider, 12.34, 0, "Mix 12.3 / dry-wet crossfade; 127 = wet only" },
        { &e.inputSlider, 85.0, 0, "Input +0.0 DB / gain into the chorus input path" },
        { &e.inputSlider, 0.0, 0, "Input MUTE / gain into the chorus input path" },
        { &e.outputGainSlider, 85.0, 0, "Output 85.00 / +0.0 dB / final output level" },
        { &e.outputGainSlider, 42.0, 0, "Output 42.00 / -16.4 dB / final output level" },
        { &e.outputGainSlider, 0.0, 0, "Output mute / final output level" },
        { &e.spreadSlider, 0.5, 2, "Spread R 0.50 / taps fan out" },
        { &e.spreadSlider, 0.02, 0, "Spread L+R 0.02 / taps centred" },
        { &e.spreadSlider, -0.3, 1, "Spread L -0.30 / taps pull in" },
        { &e.skewSlider, 0.4, 0, "Skew L+R 0.40 / taps lean late" },
        { &e.skewSlider, -0.4, 2, "Skew R -0.40 / taps lean early" },
        { &e.skewSlider, -0.025, 1, "Skew L -0.03 / tap timing centred" },
        { &e.delaySlider, 54.0, 0, "" },
        { &e.lowpassSlider, 112.0, 0, "" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        for (const auto& c : cases)
        {
            auto& knob = *c.knob;
            processor.getCustomTapMap().setCustomTapSpreadScope(c.tapScope);
            processor.getCustomTapMap().setCustomTapSkewScope(c.tapScope);
            knob.setValue(c.value, juce::dontSendNotification);
            EXPECT_EQ(e.coreDragReadoutTextFor(&knob), juce::String(c.expected)) << c.expected;
        }
    }
}

TEST_F(EditorMainView, ALeftZoneDragWritesOnlyTheLeftSideAndSavesIt)
{
    auto& e = open();
    processor.setParameterPlainValue("delay", 54.0f, false);
    nowMs = 2000.0;
    ParameterGestureWatch gestures(processor);
    PadMouse d { e.delayPad };
    d.press({ xAt(0.1f), yFor(20.0f) });
    d.drag({ xAt(0.1f), yFor(35.0f) });
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    EXPECT_TRUE(e.readoutMessageSticky) << "held while the drag runs";
    d.release({ xAt(0.1f), yFor(35.0f) });

    for (const auto& [id, count] : gestures.written)
        EXPECT_TRUE(id == "delayLeft" || id == "delayLeftEnabled") << id << " written";
    EXPECT_NEAR(plainValue("delayLeft"), 35.0f, 0.01f);
    EXPECT_FLOAT_EQ(plainValue("delay"), 54.0f);
    const auto& root = processor.getValueTreeState().state;
    EXPECT_TRUE((bool) root.getProperty(jorv::qnt::stateid::mainSideLeftActiveProperties[0], false));
    EXPECT_FALSE((bool) root.getProperty(jorv::qnt::stateid::mainSideRightActiveProperties[0], true));

    // The readout stays 700 ms after the gesture's end.
    EXPECT_FALSE(e.readoutMessageSticky);
    EXPECT_DOUBLE_EQ(e.readoutMessageHideAtMs, 2700.0);
    tickAt(2699.0);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    tickAt(2701.0);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
}

TEST_F(EditorMainView, CoreKnobTooltipsInEitherLocale)
{
    auto& e = open();
    struct Case
    {
        juce::Slider* knob;
        const char* parameter;
        float value;
        const char* expected;
    };
    const Case cases[] {
        { &e.mixSlider, "mix", 100.0f,
          "Mix 100.0 / drag up-down for dry-wet crossfade; 127 is wet only unless Dry Audition is enabled" },
        { &e.mixSlider, "mix", 12.34f,
          "Mix 12.3 / drag up-down for dry-wet crossfade; 127 is wet only unless Dry Audition is enabled" },
        { &e.inputSlider, "input", 85.0f, "Input 85.0 / gain into the chorus input path; 0 = mute" },
        { &e.inputSlider, "input", 0.0f, "Input 0.0 / gain into the chorus input path; 0 = mute" },
        { &e.outputGainSlider, "outputGain", 85.0f, "Output 85.00 / +0.0 dB / final output level" },
        { &e.outputGainSlider, "outputGain", 0.0f, "Output mute / final output level" },
        // The side pads' sides stay where the store keeps them (54, 42, 38,
        // 22) while only the linked parameter moves; 54 is 0.68 + 36 (54/127)^1.72 = 8.95 ms.
        { &e.delaySlider, "delay", 54.0f,
          "DELAY pad / L 54.00  L+R 54.00  R 54.00 / L+R reunifies sides; Shift-drag L+R moves the current L/R split; "
          "L/R remain directly editable / DEL 54.00 / 8.95 ms / 111.7 Hz comb spacing" },
        { &e.depthSlider, "depth", 42.0f,
          "DEPTH pad / L 42.0  L+R 42.0  R 42.0 / L+R reunifies sides; Shift-drag L+R moves the current L/R split; "
          "L/R remain directly editable / DEP 42.00 / +/- 1.41 ms modulation depth" },
        { &e.speedSlider, "speed", 38.5f,
          "SPEED pad / L 38.00  L+R 38.50  R 38.00 / L+R reunifies sides; Shift-drag L+R moves the current L/R split; "
          "L/R remain directly editable / SPD 38.50 / 0.20 Hz / 4.97 s / TAP MOTION RATE" },
        { &e.feedbackSlider, "feedback", 22.0f,
          "FEEDBACK pad / L 22.0  L+R 22.0  R 22.0 / L+R reunifies sides; Shift-drag L+R moves the current L/R split; "
          "L/R remain directly editable / recirculates the chorus taps; high values can self-oscillate; "
          "use TAME to enable loop suppression" },
        { &e.widthSlider, "width", 88.0f,
          "WIDTH pad / blue L 63.5 / L -> CENTRE  green L+R WIDTH 88.0  yellow R 63.5 / R -> CENTRE / normal green drag "
          "rejoins L/R to WIDTH; L/R override one lane; double-click a side to rejoin WIDTH; Shift-drag scales lane choreography" },
        // 180 + (0.43 x 44100 - 180) (112/127)^2.35 = 14160 Hz.
        { &e.lowpassSlider, "lowpass", 112.0f, "LP 112.00 / 14.2 kHz / FEEDBACK LOW-PASS" },
        { &e.highpassSlider, "highpass", 7.25f, "HP 7.25 / 25.79 Hz / FEEDBACK HIGH-PASS" },
        { &e.inputFilterSlider, "inputFilter", 127.0f,
          "IHP 0.00 / 8.00 Hz / INPUT HIGH-PASS / ILP 127.00 / 19.0 kHz / INPUT LOW-PASS / drag the plane down for full "
          "range, up to narrow the HP/LP window" },
        { &e.inputHighpassSlider, "inputHighpass", 20.0f,
          "IHP 20.00 / 55.82 Hz / INPUT HIGH-PASS / ILP 127.00 / 19.0 kHz / INPUT LOW-PASS / drag the plane down for full "
          "range, up to narrow the HP/LP window" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // The input filter's tooltip names both of its edges: the high-pass starts at 0 in each round.
        processor.setParameterPlainValue("inputHighpass", 0.0f, false);
        for (const auto& c : cases)
        {
            processor.setParameterPlainValue(c.parameter, c.value, false);
            e.updateCoreTooltips();
            EXPECT_EQ(c.knob->getTooltip(), juce::String(c.expected)) << c.parameter << " " << c.value;
        }
    }
}

TEST_F(EditorMainView, EveryCoreKnobShowsItsNameAtRest)
{
    auto& e = open();
    struct Knob
    {
        juce::Slider* knob;
        const char* name;
        double defaultValue;
    };
    const Knob knobs[] {
        { &e.delaySlider, "DELAY", 54.0 },          { &e.depthSlider, "DEPTH", 42.0 },
        { &e.speedSlider, "SPEED", 38.0 },          { &e.mixSlider, "MIX", 100.0 },
        { &e.feedbackSlider, "FEEDBACK", 22.0 },    { &e.widthSlider, "WIDTH", 88.0 },
        { &e.spreadSlider, "SPREAD", 0.0 },         { &e.skewSlider, "SKEW", 0.0 },
        { &e.lowpassSlider, "LOW PASS", 112.0 },    { &e.highpassSlider, "HIGH PASS", 0.0 },
        { &e.inputFilterSlider, "INPUT FILTER", 127.0 }, { &e.inputSlider, "INPUT", 85.0 },
        { &e.outputGainSlider, "OUTPUT", 85.0 },
    };
    for (const auto& k : knobs)
    {
        const auto& properties = k.knob->getProperties();
        EXPECT_TRUE(static_cast<bool>(properties[jorv::qnt::ui::rotaryShowsNameAtRestProperty])) << k.name;
        EXPECT_FALSE(static_cast<bool>(properties[jorv::qnt::ui::rotaryUsesLargeGlyphProperty])) << k.name;
        EXPECT_EQ(static_cast<double>(properties[jorv::qnt::ui::rotaryDefaultValueProperty]), k.defaultValue) << k.name;
        EXPECT_EQ(k.knob->getName(), juce::String(k.name));
    }
}

TEST_F(EditorMainView, ACommandPressPrimesTheMotionBaselineOfItsZone)
{
    auto& e = open();
    processor.setParameterPlainValue("delay", 54.0f, false);
    processor.setParameterPlainValue("delayLeft", 20.0f, false);
    processor.setParameterPlainValue("delayRight", 100.0f, false);
    processor.getMotionRecorder().setMotionRecordArmed(true);
    const auto baseline = [this](const char* id)
    {
        for (const auto& b : processor.getMotionRecorder().getArmBaselines())
            if (b.parameterId == id)
                return b.value;
        return NAN;
    };
    const char* const ids[] { "delayLeft", "delay", "delayRight" };
    // Left zone, linked zone, right zone: only the pressed zone's baseline
    // takes the value that stands at the press.
    for (const auto& [fraction, primed] : { std::pair { 0.1f, "delayLeft" }, std::pair { 0.5f, "delay" }, std::pair { 0.9f, "delayRight" } })
    {
        SCOPED_TRACE(primed);
        std::map<juce::String, float> before;
        {
            const jorv::qnt::ScopedGuardFlag quiet(processor.getStateStore().getGuards().motionSuppressRecording);
            for (const char* id : ids)
            {
                before[id] = baseline(id);
                ASSERT_TRUE(std::isfinite(before[id])) << id << " armed";
                processor.setParameterPlainValue(id, before[id] + 7.0f, false);
            }
        }
        PadMouse d { e.delayPad };
        d.press({ xAt(fraction), yFor(before[primed] + 7.0f) }, commandLeft);
        for (const char* id : ids)
            EXPECT_FLOAT_EQ(baseline(id), juce::String(id) == primed ? before[id] + 7.0f : before[id]) << id;
        d.release({ xAt(fraction), yFor(before[primed] + 7.0f) }, commandLeft);
    }
}
