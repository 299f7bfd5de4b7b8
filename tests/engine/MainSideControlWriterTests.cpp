// The per-side writers: setting a control for a scope and returning it to linked.
#include "plugin/core/JorvQNTProcessor.h"
#include "support/PatchRandomiserFixture.h"

#include <gtest/gtest.h>

using namespace jorv::qnt::test;
using Processor = JorvQNTAudioProcessor;

namespace
{
// A property that is missing reads as a void var, which converts to 0 or false. The checks for 0
// and false therefore hold whether the property was written so or is absent.
juce::var rootProperty(Processor& p, const char* name) { return p.getValueTreeState().state.getProperty(name); }

TEST(MainSideControlWriters, SettingASideTurnsItsOverrideOn)
{
    Processor p;
    // Opens a step of its own, so that the single undo below takes back this edit and nothing done
    // while the processor was constructed.
    p.getUndoManager().beginNewTransaction("Side");
    p.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 80.0f, true);

    EXPECT_FLOAT_EQ(plainValueOf(p, "delayLeft"), 80.0f);
    EXPECT_FLOAT_EQ(plainValueOf(p, "delayLeftEnabled"), 1.0f);
    EXPECT_FLOAT_EQ(plainValueOf(p, "delayRightEnabled"), 0.0f);
    EXPECT_DOUBLE_EQ((double) rootProperty(p, "delayLeftValue"), 80.0);
    EXPECT_DOUBLE_EQ((double) rootProperty(p, "delayLeftVirtualValue"), 80.0);
    EXPECT_TRUE((bool) rootProperty(p, "delayLeftActive"));
    EXPECT_FALSE((bool) rootProperty(p, "delayRightActive"));
    EXPECT_EQ((int) rootProperty(p, "delaySideScope"), 1);

    // Only the left side has an override, so its effective value is the 80 just set while the
    // right stays at 54.
    const auto sides = p.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FLOAT_EQ(sides.leftEffectiveValues[0], 80.0f);
    EXPECT_FLOAT_EQ(sides.rightEffectiveValues[0], 54.0f);

    // The store's write joins the caller's undo step.
    ASSERT_TRUE(p.getUndoManager().undo());
    EXPECT_FALSE((bool) rootProperty(p, "delayLeftActive"));
    EXPECT_EQ((int) rootProperty(p, "delaySideScope"), 0);
}

TEST(MainSideControlWriters, ValuesAreClampedAndWidthSetsLanes)
{
    Processor p;
    struct Case
    {
        int control, scope;
        float value;
        const char* parameter;
        float expected;
    };
    // The cases share one processor and run in order, each building on the last. Control 9 is past
    // the end and lands on width, the last control, so it writes laneRight. The linked width edit
    // has to come after laneLeft is set to 20, or the final check could not tell that the lanes
    // were left alone.
    const Case cases[] {
        { 1, 2, 200.0f, "depthRight", 127.0f }, { 2, 1, -5.0f, "speedLeft", 0.0f }, { 3, 1, NAN, "feedbackLeft", 0.0f },
        { 4, 1, 20.0f, "laneLeft", 20.0f },    { 4, 0, 100.0f, "width", 100.0f },   { 9, 2, 30.0f, "laneRight", 30.0f },
    };
    for (const auto& c : cases)
    {
        p.getMainSideControlStore().setMainSideControlValueForScope(c.control, c.scope, c.value, false);
        EXPECT_FLOAT_EQ(plainValueOf(p, c.parameter), c.expected) << c.parameter;
    }
    // The left flag was set by the fourth case and survives the linked edit in the fifth; the
    // right one comes from control 9. This differs from depth, where a linked edit switches the
    // sides off.
    EXPECT_TRUE((bool) rootProperty(p, "widthLeftActive"));
    EXPECT_TRUE((bool) rootProperty(p, "widthRightActive"));
    EXPECT_EQ((int) rootProperty(p, "widthSideScope"), 0);
    EXPECT_FLOAT_EQ(plainValueOf(p, "laneLeft"), 20.0f) << "a linked width edit leaves the lanes";
}

TEST(MainSideControlWriters, LinkedEditSetsBothSidesAndSwitchesOverridesOff)
{
    Processor p;
    // Gives the linked edit a left override to switch off. The right side is not touched here, so
    // its 60 below can only come from the second call.
    p.getMainSideControlStore().setMainSideControlValueForScope(1, 1, 100.0f, true);
    p.getMainSideControlStore().setMainSideControlValueForScope(1, 0, 60.0f, true);
    for (const char* id : { "depth", "depthLeft", "depthRight" })
        EXPECT_FLOAT_EQ(plainValueOf(p, id), 60.0f) << id;
    EXPECT_FLOAT_EQ(plainValueOf(p, "depthLeftEnabled"), 0.0f);
    EXPECT_EQ((int) rootProperty(p, "depthSideScope"), 0);
    EXPECT_FALSE((bool) rootProperty(p, "depthLeftActive"));
}

TEST(MainSideControlWriters, ClearingReturnsToLinkedAndDoesNothingWhenLinked)
{
    Processor p;
    const auto untouched = p.getValueTreeState().state.toXmlString();
    // A new transaction starts with no actions, so the count below covers just the two clears.
    p.getUndoManager().beginNewTransaction("Clear");
    p.getMainSideControlStore().clearMainSideControlOverrides(2, false);
    p.getMainSideControlStore().clearMainSideControlOverrides(4, false);
    EXPECT_EQ(p.getValueTreeState().state.toXmlString(), untouched);
    EXPECT_EQ(p.getUndoManager().getNumActionsInCurrentTransaction(), 0);

    p.getMainSideControlStore().setMainSideControlValueForScope(3, 2, 90.0f, true);
    // Set only 0.1 away from the 63.5 expected after clearing, so even a small offset has to count
    // as an override and be taken back.
    p.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 63.6f, true);
    p.getMainSideControlStore().clearMainSideControlOverrides(3, true);
    p.getMainSideControlStore().clearMainSideControlOverrides(4, true);
    const auto sides = p.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FALSE(sides.rightActive[3]);
    // The right side drops from 90 to 22, the linked feedback, which this test does not set
    // itself.
    EXPECT_FLOAT_EQ(plainValueOf(p, "feedbackRight"), 22.0f);
    // Width has no switch to turn off, so clearing must move the lane itself back to 63.5, half of
    // 127.
    EXPECT_FLOAT_EQ(plainValueOf(p, "laneLeft"), 63.5f);
    EXPECT_FALSE((bool) rootProperty(p, "widthLeftActive"));
    EXPECT_DOUBLE_EQ((double) rootProperty(p, "widthLeftValue"), 63.5);

    // A negative control means delay.
    p.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 10.0f, true);
    p.getMainSideControlStore().clearMainSideControlOverrides(-3, true);
    // The override was set through control 0, so this reads 0 only if -3 was brought up to 0 as
    // well.
    EXPECT_FLOAT_EQ(plainValueOf(p, "delayLeftEnabled"), 0.0f);
}
} // namespace
