// The per-side store: its loader, its root properties through a state round
// trip, the snapshot and the audio thread's readers of it.
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
namespace ids = jorv::qnt::stateid;
using Processor = JorvQNTAudioProcessor;

namespace
{

// The processor's own state with the given edit, loaded as a host would.
template <typename Edit>
void loadEditedState(Processor& p, Edit&& edit)
{
    // The edit works on a tree decoded from a saved chunk, not on the live one, so the processor
    // sees the change only through setStateInformation, with the loader's clamping and precedence
    // applied.
    auto tree = rawTreeOf(chunkOf(p));
    edit(tree);
    const auto chunk = chunkOfTree(tree);
    p.setStateInformation(chunk.getData(), (int) chunk.getSize());
}

// Strips the tree down to a state that has no per-side data: seven tables of five controls, 35
// properties. The null undo manager keeps the removals out of any undo history.
void removeMainSideProperties(juce::ValueTree& tree)
{
    for (const auto* table : { &ids::mainSideScopeProperties, &ids::mainSideLeftValueProperties, &ids::mainSideRightValueProperties,
                               &ids::mainSideLeftVirtualValueProperties, &ids::mainSideRightVirtualValueProperties,
                               &ids::mainSideLeftActiveProperties, &ids::mainSideRightActiveProperties })
        for (const auto& property : *table)
            tree.removeProperty(property, nullptr);
}

TEST(PerSideStore, LaneOfWidth)
{
    struct Case
    {
        float width, lane;
    };
    // The lane is half the distance from width to 127, with width held to 0..127: 88 gives (127 -
    // 88) / 2 = 19.5, while -10 counts as 0 and 300 as 127. A width that is not finite gives the
    // lane of 88.
    for (const auto& c : { Case { 127.0f, 0.0f }, Case { 0.0f, 63.5f }, Case { 88.0f, 19.5f }, Case { -10.0f, 63.5f },
                           Case { 300.0f, 0.0f }, Case { notANumber, 19.5f }, Case { std::numeric_limits<float>::infinity(), 19.5f } })
        EXPECT_NEAR(laneOf(c.width), c.lane, 1.0e-4f) << c.width;
}

TEST(PerSideStore, StateWithoutPropertiesLoadsLinked)
{
    Processor p;
    // Scope 0 writes the shared value. The control indices are 0 delay, 1 depth, 2 speed, 3
    // feedback and 4 width, whose side values are lanes.
    p.getMainSideControlStore().setMainSideControlValueForScope(1, 0, 70.0f, false);
    loadEditedState(p, removeMainSideProperties);

    const auto& root = p.getValueTreeState().state;
    for (int c = 0; c < 5; ++c)
    {
        const auto stored = p.getMainSideControlStore().getStoredControl(c);
        EXPECT_FALSE(stored.leftActive || stored.rightActive) << c;
        EXPECT_EQ(stored.scope, 0) << c;
        // Loading also writes the missing properties back to the root, so the next save has them.
        EXPECT_TRUE(root.hasProperty(ids::mainSideLeftVirtualValueProperties[(size_t) c])) << c;
    }
    // With nothing stored for the sides, the first four controls seed them from the shared value,
    // here depth 70. Width is the exception: its sides start at the centre lane, 63.5, and not at
    // the lane of the shared width.
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(1).left, 70.0f);
    EXPECT_DOUBLE_EQ((double) root.getProperty(ids::mainSideDepthRightValueProperty), 70.0);
    EXPECT_DOUBLE_EQ((double) root.getProperty(ids::mainSideWidthLeftValueProperty), 63.5);
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(4).right, 63.5f);
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), 0u);
}

TEST(PerSideStore, LoadClampsAndParametersWin)
{
    Processor p;
    loadEditedState(p, [](juce::ValueTree& tree) {
        // Virtual values may run past the 0..127 range of a control, but only to -127 and 254, so
        // 300 and -400 land on those ends. Scope is held to at most 2, so 7 becomes 2.
        tree.setProperty(ids::mainSideSpeedLeftVirtualValueProperty, 300.0, nullptr);
        tree.setProperty(ids::mainSideSpeedRightVirtualValueProperty, -400.0, nullptr);
        tree.setProperty(ids::mainSideDelayScopeProperty, 7, nullptr);
        tree.setProperty(ids::mainSideWidthLeftActiveProperty, true, nullptr);
        tree.setProperty(ids::mainSideWidthLeftValueProperty, 30.0, nullptr);
        statetree::setParameterStatePlainValue(tree, "laneLeft", 30.0f);
        // Only the parameters say that the right feedback is overridden. The stored property and
        // flag are left as they were, so the checks below show which source wins.
        statetree::setParameterStatePlainValue(tree, "feedbackRight", 99.0f);
        statetree::setParameterStatePlainValue(tree, "feedbackRightEnabled", 1.0f);
    });

    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(2).leftVirtual, 254.0f);
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(2).rightVirtual, -127.0f);
    EXPECT_EQ(p.getMainSideControlStore().getStoredControl(0).scope, 2);
    EXPECT_TRUE(p.getMainSideControlStore().getStoredControl(3).rightActive) << "the enable switch wins over the stored flag";
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(3).right, 99.0f);
    EXPECT_TRUE(p.getMainSideControlStore().getStoredControl(4).leftActive);
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(4).left, 30.0f);

    const auto s = p.getMainSideControlStore().getMainSideControlSnapshot();
    EXPECT_FLOAT_EQ(s.rightEffectiveValues[3], 99.0f);
    EXPECT_FLOAT_EQ(s.leftEffectiveValues[4], 30.0f);
    // The right lane is not overridden, so it follows the shared width: 88 gives 19.5.
    EXPECT_FLOAT_EQ(s.rightEffectiveValues[4], laneOf(88.0f));
    EXPECT_FLOAT_EQ(s.leftVirtualValues[2], s.sharedValues[2]) << "an inactive side shows the shared value";
    EXPECT_EQ(s.scopes[0], 2);

    // The audio thread's view: bit side * 5 + control.
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), (1u << 4) | (1u << (5 + 3)));
    // The last argument here is a side index, 0 for left, unlike the scope taken by the setter,
    // where 0 is shared and 1 is left.
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().storedSideValue(4, 0), 30.0f);
}

// Every one of the 35 properties and every side parameter survives save,
// restore into a fresh instance and save again.
TEST(PerSideStore, RoundTripKeepsEveryPropertyAndParameter)
{
    // Gives the five controls different mixtures: both sides of the delay, one side of depth,
    // feedback and lane, and for speed only a shared value, which must not set an override bit.
    Processor first;
    first.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 20.0f, false);
    first.getMainSideControlStore().setMainSideControlValueForScope(0, 2, 100.0f, false);
    first.getMainSideControlStore().setMainSideControlValueForScope(1, 2, 5.0f, false);
    first.getMainSideControlStore().setMainSideControlValueForScope(3, 1, 110.0f, false);
    first.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 12.0f, false);
    first.getMainSideControlStore().setMainSideControlValueForScope(2, 0, 77.0f, false);
    const auto saved = chunkOf(first);

    Processor second;
    second.setStateInformation(saved.getData(), (int) saved.getSize());
    const auto savedAgain = chunkOf(second);
    // Comparing the whole trees as text catches a property or parameter that is lost, added or
    // changed, also one the loop below does not read.
    EXPECT_EQ(rawTreeOf(saved).toXmlString(), rawTreeOf(savedAgain).toXmlString());

    for (int c = 0; c < 5; ++c)
    {
        const auto a = first.getMainSideControlStore().getStoredControl(c);
        const auto b = second.getMainSideControlStore().getStoredControl(c);
        // The values are compared exactly, without a tolerance, since a small drift would build up
        // over repeated saves.
        EXPECT_EQ(a.scope, b.scope) << c;
        EXPECT_EQ(a.left, b.left) << c;
        EXPECT_EQ(a.right, b.right) << c;
        EXPECT_EQ(a.leftVirtual, b.leftVirtual) << c;
        EXPECT_EQ(a.rightVirtual, b.rightVirtual) << c;
        EXPECT_EQ(a.leftActive, b.leftActive) << c;
        EXPECT_EQ(a.rightActive, b.rightActive) << c;
    }
    EXPECT_EQ(second.getMainSideControlStore().readSideOverrides(), first.getMainSideControlStore().readSideOverrides());
    // Checked against a fixed mask as well, because two instances that both lost their overrides
    // would agree. Bits 0, 3 and 4 are left delay, feedback and lane; 5 and 6 are right delay and
    // depth.
    EXPECT_EQ(second.getMainSideControlStore().readSideOverrides(), (1u << 0) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
}

// A host moves the side parameters directly, past the store's writers: the
// parameters win over the stored properties, in the running instance and in
// a restore. The chunk must say what a restore makes of it, so save, restore
// into a fresh instance and save again gives the same chunk and the same sides.
TEST(PerSideStore, HostMovedSideParametersSaveAsTheyRestore)
{
    // One set of host edits, applied together before the save; the text names the case in a
    // failure message.
    struct Case
    {
        const char* what;
        std::vector<HostEdit> edits;
    };
    const Case cases[] {
        { "a side value of a side not overridden", { { "delayRight", 123.51f } } },
        { "an enable switch turned on", { { "speedRightEnabled", 1.0f } } },
        { "a value and its enable switch", { { "feedbackLeft", 127.0f }, { "feedbackLeftEnabled", 1.0f } } },
        { "an overridden side switched off", { { "depthLeftEnabled", 0.0f } } },
        { "a value of an overridden side", { { "depthLeft", 3.0f } } },
        { "a lane not overridden", { { "laneRight", 20.0f } } },
        { "an overridden lane", { { "laneLeft", 100.0f } } },
    };

    for (const auto& c : cases)
    {
        Processor first;
        // Left depth and left lane start out overridden in every case. These are the overridden
        // side and lane that the case names speak of.
        first.getMainSideControlStore().setMainSideControlValueForScope(1, 1, 40.0f, false);
        first.getMainSideControlStore().setMainSideControlValueForScope(4, 1, 12.0f, false);
        for (const auto& edit : c.edits)
        {
            auto* parameter = first.getValueTreeState().getParameter(edit.id);
            ASSERT_NE(parameter, nullptr) << edit.id;
            // The host interface takes a normalised value, so the plain one is converted through
            // the parameter's own range first.
            parameter->setValueNotifyingHost(parameter->convertTo0to1(edit.plain));
        }
        // Taken before the save, so that a save which alters the running instance shows up as a
        // difference.
        const auto before = first.getMainSideControlStore().getMainSideControlSnapshot();
        const auto overridesBefore = first.getMainSideControlStore().readSideOverrides();
        const auto saved = chunkOf(first);

        Processor second;
        second.setStateInformation(saved.getData(), (int) saved.getSize());
        // The second chunk must equal the first. If the save wrote stale side properties, the
        // restore would correct them from the parameters and the texts would differ.
        EXPECT_EQ(rawTreeOf(chunkOf(second)).toXmlString(), rawTreeOf(saved).toXmlString()) << c.what;

        // Saving changed nothing the running instance plays, and the restore plays the same.
        for (auto* p : { &first, &second })
        {
            const auto after = p->getMainSideControlStore().getMainSideControlSnapshot();
            for (size_t control = 0; control < 5; ++control)
            {
                EXPECT_EQ(after.leftEffectiveValues[control], before.leftEffectiveValues[control]) << c.what << ", control " << control;
                EXPECT_EQ(after.rightEffectiveValues[control], before.rightEffectiveValues[control]) << c.what << ", control " << control;
            }
            EXPECT_EQ(p->getMainSideControlStore().readSideOverrides(), overridesBefore) << c.what;
        }
    }
}

TEST(PerSideStore, ListenerReloadsOtherWritersChanges)
{
    Processor p;
    // A ValueTree is a handle to shared data, so writing through this copy changes the processor's
    // own tree and reaches its listeners.
    auto root = p.getValueTreeState().state;
    root.setProperty(ids::mainSideWidthRightActiveProperty, true, nullptr);
    root.setProperty(ids::mainSideDepthLeftVirtualValueProperty, 200.0, nullptr);
    EXPECT_TRUE(p.getMainSideControlStore().getStoredControl(4).rightActive);
    EXPECT_FLOAT_EQ(p.getMainSideControlStore().getStoredControl(1).leftVirtual, 200.0f);
    // Right lane is side 1, control 4, so bit 1 * 5 + 4 = 9. The virtual depth value alone
    // overrides nothing.
    EXPECT_EQ(p.getMainSideControlStore().readSideOverrides(), 1u << 9);

    // A non-finite enable switch leaves the answer to the stored flag.
    storeRawParameter(p, "speedLeftEnabled", notANumber);
    root.setProperty(ids::mainSideSpeedLeftActiveProperty, true, nullptr);
    EXPECT_TRUE(p.getMainSideControlStore().isMainSideControlActive(2, 0));
    // Once the switch is finite again it decides, so 0 turns the side off although the stored flag
    // was set to true above.
    storeRawParameter(p, "speedLeftEnabled", 0.0f);
    EXPECT_FALSE(p.getMainSideControlStore().isMainSideControlActive(2, 0));
}

TEST(PerSideStore, SideRampHeadsForStoredValueWhenItsParameterIsNotFinite)
{
    Processor p;
    p.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 90.0f, false);
    p.prepareToPlay(48000.0, 64);
    // Written after the store has 90 and the engine is prepared, so the ramp meets the NaN during
    // processing and has to fall back on the stored value.
    storeRawParameter(p, "delayLeft", notANumber);
    processSilence(p, 64);
    // The target is checked, not the current value, so the result does not depend on how far the
    // ramp gets in 64 samples.
    EXPECT_FLOAT_EQ(p.getAudioEngine().getEngineState().ramps[ramp::delayLeft].target, 90.0f);
}
// Blocks with overridden sides, moving side values, a lane drag and level
// modulation (a MIDI control mode) allocate nothing.
TEST(PerSideStore, ProcessingWithOverridesNeverAllocates)
{
    Processor p;
    for (int c = 0; c < 4; ++c)
    {
        // Left sides get 20, 30, 40 and 50, right sides 100, 90, 80 and 70, so no control has
        // equal sides.
        p.getMainSideControlStore().setMainSideControlValueForScope(c, 1, 20.0f + 10.0f * (float) c, false);
        p.getMainSideControlStore().setMainSideControlValueForScope(c, 2, 100.0f - 10.0f * (float) c, false);
    }
    p.getValueTreeState().state.setProperty(ids::midiControlModeProperty, 1, nullptr);
    p.prepareToPlay(48000.0, 256);

    std::size_t allocations = 0;
    for (int block = 0; block < 120; ++block)
    {
        // A step of 37 shares no factor with 128, so the value jumps about and does not repeat
        // within the 120 blocks.
        storeRawParameter(p, "delayLeft", (float) ((block * 37) % 128));
        // Blocks 3, 10, 17 and so on put a NaN in an overridden side, so the fallback to the
        // stored value also runs under the guard.
        storeRawParameter(p, "feedbackRight", block % 7 == 3 ? notANumber : (float) ((block * 11) % 128));
        storeRawParameter(p, "mix", (float) ((block * 13) % 128));
        // Switches the left depth override off and on in alternate blocks, so both transitions are
        // covered.
        storeRawParameter(p, "depthLeftEnabled", (float) (block % 2));
        // The drag call comes on blocks 0, 10, 20 and so on, and its end five blocks later, so
        // each gesture is closed before the next begins.
        if (block % 10 == 0)
            p.getMainSideControlStore().setWidthAndLaneChoreographyFromEditor((float) block, (float) (block % 64), 10.0f);
        if (block % 10 == 5)
            p.getMainSideControlStore().endWidthLaneChoreographyGestureFromEditor();

        // Sizes run from 1 to 256 and must not pass the 256 given to prepareToPlay.
        juce::AudioBuffer<float> buffer(2, 1 + (block * 53) % 256);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample(0, i, 0.3f * std::sin(0.05f * (float) i));
            buffer.setSample(1, i, 0.2f * std::cos(0.03f * (float) i));
        }
        juce::MidiBuffer midi;
        // Created after the buffer and the MIDI buffer, so their own allocations are not counted
        // and only processBlock is measured.
        const ScopedAllocationGuard guard;
        p.processBlock(buffer, midi);
        allocations += guard.allocations();
        // A NaN from the feedback parameter would show here if it got into the audio path.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)) && std::isfinite(buffer.getSample(1, i)));
    }
    EXPECT_EQ(allocations, 0u);
}
} // namespace
