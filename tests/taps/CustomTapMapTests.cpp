/*
 * Exercises the custom tap map through a whole processor: an edit goes from a setter into the
 * model, the state tree, the undo manager and the wet-flush request, and a load brings the tree
 * back into the model. Tests either call setters or build a subtree by hand, then read the
 * snapshot and the nodes. Later groups cover the listener that reloads the model after changes
 * made by others, saving and restoring the whole state, and the free functions that sanitise a
 * snapshot without a processor. The subtree appears with the first write, so helpers that look for
 * nodes can come back empty before that.
 */
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/taps/CustomTapRules.h"
#include "support/StateTestSupport.h"
#include "support/TestNumbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using jorv::qnt::test::notANumber;
using jorv::qnt::test::infinity;
using jorv::qnt::test::customTapMapNodeOf;

using Processor = JorvQNTAudioProcessor;
using Snapshot = JorvQNTAudioProcessor::CustomTapSnapshot;

const juce::Identifier mapType { "CustomTapMap" };
const juce::Identifier tapType { "Tap" };

// Gives the first child with this exact index, or an invalid tree when there is none. A missing
// index reads as -1 and so matches no slot. When a tap is stored twice a load takes the later
// node, not the one found here, so this helper suits trees that name a tap once.
juce::ValueTree tapNodeOf(Processor& p, int index)
{
    for (const auto& child : customTapMapNodeOf(p))
        if (child.hasType(tapType) && (int) child.getProperty("index", -1) == index)
            return child;
    return {};
}

// Keeps the order in which the node stores its properties, so a comparison with a list checks the
// order as well as the names.
std::vector<std::string> propertyNames(const juce::ValueTree& node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.push_back(node.getPropertyName(i).toString().toStdString());
    return names;
}

// The built-in pattern the default map is made of, slot by slot.
struct DefaultTap
{
    // Polarity is a signed weight and not just a sign: slot 1 holds -0.74.
    float position, level, phase, polarity;
};
// Slots 0 to 5 belong to the left side and 6 to 11 to the right. The right half repeats the left
// half's positions and levels in the same order, with other phases and polarities. Tests below
// quote these numbers as literals, such as 1.74 for the position of slot 5 and 0.83 for the phase
// of slot 7, so a change here has to be carried there.
constexpr std::array<DefaultTap, 12> defaultTaps { {
    { 0.72f, 0.43f, 0.0f, 1.0f },   { 1.0f, 0.34f, 0.34f, -0.74f }, { 1.37f, 0.27f, 0.68f, 0.62f },
    { 0.54f, 0.18f, 0.19f, -0.42f }, { 1.18f, 0.15f, 0.52f, 0.33f }, { 1.74f, 0.12f, 0.87f, -0.27f },
    { 0.72f, 0.43f, 0.51f, -0.68f }, { 1.0f, 0.34f, 0.83f, 1.0f },   { 1.37f, 0.27f, 0.17f, 0.72f },
    { 0.54f, 0.18f, 0.73f, 0.39f },  { 1.18f, 0.15f, 0.04f, -0.31f }, { 1.74f, 0.12f, 0.39f, 0.25f },
} };

// Serves a fresh processor, a map whose subtree was removed and a map whose edits were all undone,
// so the three must end in the same state. The globals are compared exactly, the table values
// within GoogleTest's float tolerance.
void expectDefaultMap(const Snapshot& map)
{
    EXPECT_FALSE(map.active);
    for (float value : { map.spread, map.skew, map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset,
                         map.skewRightOffset, map.effectiveSpreadLeft, map.effectiveSpreadRight, map.effectiveSkewLeft,
                         map.effectiveSkewRight, map.alternatePolarity, map.jitter })
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(map.spreadScope, 0);
    EXPECT_EQ(map.skewScope, 0);

    for (size_t t = 0; t < 12; ++t)
    {
        SCOPED_TRACE("tap " + std::to_string(t));
        EXPECT_FLOAT_EQ(map.taps[t].position, defaultTaps[t].position);
        EXPECT_FLOAT_EQ(map.taps[t].level, defaultTaps[t].level);
        EXPECT_FLOAT_EQ(map.taps[t].phase, defaultTaps[t].phase);
        EXPECT_FLOAT_EQ(map.taps[t].polarity, defaultTaps[t].polarity);
        EXPECT_EQ(map.taps[t].movementShape, 0);
        EXPECT_FALSE(map.taps[t].muted);
        // The side follows from the slot number alone: 5 is the last left tap and 6 the first
        // right one.
        EXPECT_EQ(map.taps[t].side, t < 6 ? 0 : 1);
    }
}

//==============================================================================
TEST(CustomTapMap, FreshProcessorHasTheBuiltInPatternAndNoSubtree)
{
    Processor processor;
    expectDefaultMap(processor.getCustomTapMap().getCustomTapSnapshot());
    EXPECT_FALSE(customTapMapNodeOf(processor).isValid());
    // The setter tests rely on this starting value, since they look for the request to stand at 1
    // after one edit.
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);
}

//==============================================================================
// One setter call on a fresh processor, and the value it must leave in the
// model and in the tree. tap < 0 means a property of the map node itself.
struct SetterCase
{
    const char* name;
    std::function<void(Processor&)> call;
    // Returns a double so that floats, integers and flags can share one comparison.
    std::function<double(const Snapshot&)> member;
    // The slot the edit must end in, which can differ from the one passed: the call with tap 40
    // has 11 here.
    int tap;
    const char* property;
    // Rounded to float before comparing, because a literal such as 0.62 is a slightly different
    // number as a double than as a float.
    double expected;
};

const std::vector<SetterCase>& setterCases()
{
    // Makes a reader for one float field of one slot. The slot and the member pointer are captured
    // by value because the static table keeps the reader long after this call has returned.
    auto tapField = [](int t, float JorvQNTAudioProcessor::CustomTap::*field)
    { return [t, field](const Snapshot& s) { return (double) (s.taps[(size_t) t].*field); }; };
    auto mapField = [](float Snapshot::*field) { return [field](const Snapshot& s) { return (double) (s.*field); }; };
    auto tapShape = [](int t) { return [t](const Snapshot& s) { return (double) s.taps[(size_t) t].movementShape; }; };

    using Tap = JorvQNTAudioProcessor::CustomTap;
    // Phases keep their fractional part: 1.25 gives 0.25, -0.25 gives 0.75 and 3.0 gives 0. Adding
    // 1 to -1.0e-9 rounds to exactly 1.0 as a float, which lies outside the range, so that case
    // expects 0. A non-finite position becomes 1, while the other non-finite inputs here become 0.
    // The polarity cases start from the built-in pattern, 0.62 in slot 2, -0.74 in slot 1 and
    // -0.68 in slot 6. Scope setters take 0 as linked, 1 as left, and turn -1, 5 and 7 into 2, the
    // right side.
    static const std::vector<SetterCase> cases {
        { "position clamps high", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(3, 5.0f); }, tapField(3, &Tap::position), 3, "position", 2.35 },
        { "position clamps low", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(3, -1.0f); }, tapField(3, &Tap::position), 3, "position", 0.05 },
        { "position NaN is 1", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(3, notANumber); }, tapField(3, &Tap::position), 3, "position", 1.0 },
        { "position infinity is 1", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(3, infinity); }, tapField(3, &Tap::position), 3, "position", 1.0 },
        { "negative tap edits tap 0", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(-4, 0.5f); }, tapField(0, &Tap::position), 0, "position", 0.5 },
        { "tap 40 edits tap 11", [](Processor& p) { p.getCustomTapMap().setCustomTapPosition(40, 0.5f); }, tapField(11, &Tap::position), 11, "position", 0.5 },
        { "level clamps high", [](Processor& p) { p.getCustomTapMap().setCustomTapLevel(2, 1.5f); }, tapField(2, &Tap::level), 2, "level", 1.0 },
        { "level clamps low", [](Processor& p) { p.getCustomTapMap().setCustomTapLevel(2, -0.5f); }, tapField(2, &Tap::level), 2, "level", 0.0 },
        { "level NaN is 0", [](Processor& p) { p.getCustomTapMap().setCustomTapLevel(2, notANumber); }, tapField(2, &Tap::level), 2, "level", 0.0 },
        { "level in range", [](Processor& p) { p.getCustomTapMap().setCustomTapLevel(9, 0.625f); }, tapField(9, &Tap::level), 9, "level", 0.625 },
        { "phase wraps above 1", [](Processor& p) { p.getCustomTapMap().setCustomTapModulationPhase(2, 1.25f); }, tapField(2, &Tap::phase), 2, "phase", 0.25 },
        { "phase wraps below 0", [](Processor& p) { p.getCustomTapMap().setCustomTapModulationPhase(2, -0.25f); }, tapField(2, &Tap::phase), 2, "phase", 0.75 },
        { "phase of a whole cycle is 0", [](Processor& p) { p.getCustomTapMap().setCustomTapModulationPhase(2, 3.0f); }, tapField(2, &Tap::phase), 2, "phase", 0.0 },
        { "phase just below 0 is 0, never 1", [](Processor& p) { p.getCustomTapMap().setCustomTapModulationPhase(2, -1.0e-9f); }, tapField(2, &Tap::phase), 2, "phase", 0.0 },
        { "phase NaN is 0", [](Processor& p) { p.getCustomTapMap().setCustomTapModulationPhase(2, notANumber); }, tapField(2, &Tap::phase), 2, "phase", 0.0 },
        { "inverting a positive polarity", [](Processor& p) { p.getCustomTapMap().setCustomTapPolarityInverted(2, true); }, tapField(2, &Tap::polarity), 2, "polarity", -0.62 },
        { "un-inverting a negative polarity", [](Processor& p) { p.getCustomTapMap().setCustomTapPolarityInverted(1, false); }, tapField(1, &Tap::polarity), 1, "polarity", 0.74 },
        { "inverting keeps an already negative polarity", [](Processor& p) { p.getCustomTapMap().setCustomTapPolarityInverted(6, true); }, tapField(6, &Tap::polarity), 6, "polarity", -0.68 },
        { "shape clamps high", [](Processor& p) { p.getCustomTapMap().setCustomTapMovementShape(4, 7); }, tapShape(4), 4, "movementShape", 2 },
        { "shape clamps low", [](Processor& p) { p.getCustomTapMap().setCustomTapMovementShape(4, -3); }, tapShape(4), 4, "movementShape", 0 },
        { "shape in range", [](Processor& p) { p.getCustomTapMap().setCustomTapMovementShape(10, 1); }, tapShape(10), 10, "movementShape", 1 },
        { "mute", [](Processor& p) { p.getCustomTapMap().setCustomTapMuted(5, true); }, [](const Snapshot& s) { return (double) s.taps[5].muted; }, 5, "muted", 1 },
        { "spread", [](Processor& p) { p.getCustomTapMap().setCustomTapSpread(0.5f); }, mapField(&Snapshot::spread), -1, "spread", 0.5 },
        { "spread clamps high", [](Processor& p) { p.getCustomTapMap().setCustomTapSpread(1.5f); }, mapField(&Snapshot::spread), -1, "spread", 1.0 },
        { "spread infinity is 0", [](Processor& p) { p.getCustomTapMap().setCustomTapSpread(infinity); }, mapField(&Snapshot::spread), -1, "spread", 0.0 },
        { "skew clamps low", [](Processor& p) { p.getCustomTapMap().setCustomTapSkew(-3.0f); }, mapField(&Snapshot::skew), -1, "skew", -1.0 },
        { "skew NaN is 0", [](Processor& p) { p.getCustomTapMap().setCustomTapSkew(notANumber); }, mapField(&Snapshot::skew), -1, "skew", 0.0 },
        { "spread left offset", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadLeftOffset(-0.25f); }, mapField(&Snapshot::spreadLeftOffset), -1, "spreadLeftOffset", -0.25 },
        { "spread right offset clamps", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadRightOffset(2.0f); }, mapField(&Snapshot::spreadRightOffset), -1, "spreadRightOffset", 1.0 },
        { "skew left offset NaN", [](Processor& p) { p.getCustomTapMap().setCustomTapSkewLeftOffset(notANumber); }, mapField(&Snapshot::skewLeftOffset), -1, "skewLeftOffset", 0.0 },
        { "skew right offset", [](Processor& p) { p.getCustomTapMap().setCustomTapSkewRightOffset(0.75f); }, mapField(&Snapshot::skewRightOffset), -1, "skewRightOffset", 0.75 },
        { "alternate polarity", [](Processor& p) { p.getCustomTapMap().setCustomTapAlternatePolarity(0.375f); }, mapField(&Snapshot::alternatePolarity), -1, "alt", 0.375 },
        { "alternate polarity clamps high", [](Processor& p) { p.getCustomTapMap().setCustomTapAlternatePolarity(2.0f); }, mapField(&Snapshot::alternatePolarity), -1, "alt", 1.0 },
        { "alternate polarity NaN", [](Processor& p) { p.getCustomTapMap().setCustomTapAlternatePolarity(notANumber); }, mapField(&Snapshot::alternatePolarity), -1, "alt", 0.0 },
        { "jitter clamps low", [](Processor& p) { p.getCustomTapMap().setCustomTapJitter(-0.5f); }, mapField(&Snapshot::jitter), -1, "jitter", 0.0 },
        { "jitter", [](Processor& p) { p.getCustomTapMap().setCustomTapJitter(0.25f); }, mapField(&Snapshot::jitter), -1, "jitter", 0.25 },
        { "jitter infinity", [](Processor& p) { p.getCustomTapMap().setCustomTapJitter(-infinity); }, mapField(&Snapshot::jitter), -1, "jitter", 0.0 },
        { "spread scope left", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadScope(1); }, [](const Snapshot& s) { return (double) s.spreadScope; }, -1, "spreadScope", 1 },
        { "spread scope -1 is right", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadScope(-1); }, [](const Snapshot& s) { return (double) s.spreadScope; }, -1, "spreadScope", 2 },
        { "skew scope 5 is right", [](Processor& p) { p.getCustomTapMap().setCustomTapSkewScope(5); }, [](const Snapshot& s) { return (double) s.skewScope; }, -1, "skewScope", 2 },
        { "skew for scope 1 writes the left offset", [](Processor& p) { p.getCustomTapMap().setCustomTapSkewForScope(1, 0.4f); }, mapField(&Snapshot::skewLeftOffset), -1, "skewLeftOffset", 0.4 },
        { "spread for scope 7 writes the right offset", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadForScope(7, -0.3f); }, mapField(&Snapshot::spreadRightOffset), -1, "spreadRightOffset", -0.3 },
        { "spread for scope 0 writes the global", [](Processor& p) { p.getCustomTapMap().setCustomTapSpreadForScope(0, 0.6f); }, mapField(&Snapshot::spread), -1, "spread", 0.6 },
    };
    return cases;
}

TEST(CustomTapMap, EverySetterSanitisesAndWritesModelAndTree)
{
    for (const auto& c : setterCases())
    {
        SCOPED_TRACE(c.name);
        // A new processor for each case keeps earlier edits out of the polarity cases and lets the
        // flush request start from 0.
        Processor processor;
        processor.getUndoManager().beginNewTransaction();
        c.call(processor);

        const auto snapshot = processor.getCustomTapMap().getCustomTapSnapshot();
        EXPECT_FLOAT_EQ((float) c.member(snapshot), (float) c.expected);

        // Looking the node up by the expected slot also shows that the clamped index was stored,
        // not the one passed in.
        const auto node = c.tap < 0 ? customTapMapNodeOf(processor) : tapNodeOf(processor, c.tap);
        ASSERT_TRUE(node.isValid());
        // A missing property reads as 0, which would satisfy the cases that expect 0, so its
        // presence is checked first.
        ASSERT_TRUE(node.hasProperty(c.property));
        EXPECT_FLOAT_EQ((float) (double) node.getProperty(c.property), (float) c.expected);

        // Every edit asks the audio thread to flush the wet path and is undoable.
        EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 1);
        EXPECT_TRUE(processor.getUndoManager().canUndo());
    }
}

TEST(CustomTapMap, SettersNeverLowerAPendingFlushRequest)
{
    Processor processor;
    // A single edit asks for 1, as the setter test shows. With 2 already pending, a setter that
    // stored its own 1 would weaken a request the audio thread has not yet taken.
    processor.getAudioEngine().raiseWetFlushRequest(2);
    processor.getCustomTapMap().setCustomTapPosition(0, 0.9f);
    processor.getCustomTapMap().setCustomTapMuted(1, true);
    processor.getCustomTapMap().setCustomTapSpread(0.2f);
    processor.getCustomTapMap().setCustomTapSkewScope(0);
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 2);
}

TEST(CustomTapMap, PolarityInversionKeepsATinyMagnitudeAudible)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapMuted(3, false); // creates the nodes
    // The small value goes straight into the tree because the polarity setter takes only a flag
    // and cannot produce it.
    tapNodeOf(processor, 3).setProperty("polarity", 0.0005, nullptr);
    processor.getCustomTapMap().loadCustomTapMapFromState();
    // 0.0005 is above the smallest magnitude a load accepts, 0.0001, so it comes through unchanged
    // and the next step starts from it.
    ASSERT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().taps[3].polarity, 0.0005f);

    processor.getCustomTapMap().setCustomTapPolarityInverted(3, true);
    // Inverting raises the magnitude to at least 0.001 before the sign is applied: 0.0005 becomes
    // 0.001, then -0.001.
    EXPECT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().taps[3].polarity, -0.001f);
}

TEST(CustomTapMap, LinkingAScopeClearsThatControlsOffsetsOnly)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapSpreadLeftOffset(0.3f);
    processor.getCustomTapMap().setCustomTapSpreadRightOffset(-0.2f);
    processor.getCustomTapMap().setCustomTapSkewLeftOffset(0.4f);

    processor.getCustomTapMap().setCustomTapSpreadScope(-1); // right: offsets stay
    auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_EQ(map.spreadScope, 2);
    EXPECT_FLOAT_EQ(map.spreadLeftOffset, 0.3f);
    EXPECT_FLOAT_EQ(map.spreadRightOffset, -0.2f);

    // Scope 0 links the two sides, which sets both spread offsets to 0. The skew offset of 0.4
    // must survive, since the two controls are linked separately.
    processor.getCustomTapMap().setCustomTapSpreadScope(0);
    map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_EQ(map.spreadScope, 0);
    EXPECT_EQ(map.spreadLeftOffset, 0.0f);
    EXPECT_EQ(map.spreadRightOffset, 0.0f);
    EXPECT_FLOAT_EQ(map.skewLeftOffset, 0.4f);

    // The tree has to be cleared along with the model, or the next load would bring the old
    // offsets back.
    const auto node = customTapMapNodeOf(processor);
    EXPECT_EQ((double) node.getProperty("spreadLeftOffset"), 0.0);
    EXPECT_EQ((double) node.getProperty("spreadRightOffset"), 0.0);
    EXPECT_FLOAT_EQ((float) (double) node.getProperty("skewLeftOffset"), 0.4f);
}

TEST(CustomTapMap, ScopeDirectedSetterEditsTheSideOffsetNotTheGlobal)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapSkew(0.1f);
    processor.getCustomTapMap().setCustomTapSkewForScope(1, 0.4f);

    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_EQ(map.skewScope, 1);
    EXPECT_FLOAT_EQ(map.skewLeftOffset, 0.4f);
    EXPECT_FLOAT_EQ(map.skew, 0.1f);
    // The effective value is the global plus the side's offset: 0.1 + 0.4 on the left, 0.1 + 0 on
    // the right.
    EXPECT_FLOAT_EQ(map.effectiveSkewLeft, 0.5f);
    EXPECT_FLOAT_EQ(map.effectiveSkewRight, 0.1f);
}

//==============================================================================
TEST(CustomTapMapState, FirstTapWriteCreatesTheSubtreeExactly)
{
    Processor processor;
    // Only the position is given; the rest of the node has to be filled from what the model holds
    // for slot 7.
    processor.getCustomTapMap().setCustomTapPosition(7, 1.5f);

    const auto root = processor.getValueTreeState().state;
    const auto node = customTapMapNodeOf(processor);
    ASSERT_TRUE(node.isValid());
    // The subtree is appended as the root's last child, behind the children that were there
    // before.
    EXPECT_EQ(root.indexOf(node), root.getNumChildren() - 1);

    // The order is part of the check, so a property added or moved in the writer needs the same
    // change here.
    EXPECT_EQ(propertyNames(node), (std::vector<std::string> { "active", "spread", "skew", "spreadLeftOffset",
                                                               "spreadRightOffset", "skewLeftOffset", "skewRightOffset",
                                                               "spreadScope", "skewScope", "alt", "jitter", "movementShape" }));
    EXPECT_TRUE(node.getProperty("active").isBool());
    EXPECT_FALSE((bool) node.getProperty("active"));
    // The stored type is checked apart from the value, because a var converts on reading and an
    // integer 0 would pass the comparison with 0.0.
    for (const char* id : { "spread", "skew", "spreadLeftOffset", "spreadRightOffset", "skewLeftOffset", "skewRightOffset", "alt", "jitter" })
    {
        EXPECT_TRUE(node.getProperty(id).isDouble()) << id;
        EXPECT_EQ((double) node.getProperty(id), 0.0) << id;
    }
    // The map node's own movementShape is the fallback that a load gives to taps which store no
    // shape, so it has to start at 0.
    for (const char* id : { "spreadScope", "skewScope", "movementShape" })
    {
        EXPECT_TRUE(node.getProperty(id).isInt()) << id;
        EXPECT_EQ((int) node.getProperty(id), 0) << id;
    }

    // One edit stores one tap; the other eleven have no node and keep their built-in values.
    ASSERT_EQ(node.getNumChildren(), 1);
    const auto tap = node.getChild(0);
    EXPECT_TRUE(tap.hasType(tapType));
    EXPECT_EQ(propertyNames(tap), (std::vector<std::string> { "index", "side", "position", "level", "phase", "polarity",
                                                              "movementShape", "muted" }));
    EXPECT_TRUE(tap.getProperty("index").isInt());
    EXPECT_EQ((int) tap.getProperty("index"), 7);
    EXPECT_TRUE(tap.getProperty("side").isInt());
    // Slot 7 lies in the upper half, so it is stored as a right tap.
    EXPECT_EQ((int) tap.getProperty("side"), 1);
    for (const char* id : { "position", "level", "phase", "polarity" })
        EXPECT_TRUE(tap.getProperty(id).isDouble()) << id;
    EXPECT_DOUBLE_EQ((double) tap.getProperty("position"), 1.5);
    // The model holds floats, and the tree gets the float widened to double. That is not the
    // double 0.34, so the expected value takes the same route through 0.34f.
    EXPECT_DOUBLE_EQ((double) tap.getProperty("level"), (double) 0.34f);
    EXPECT_DOUBLE_EQ((double) tap.getProperty("phase"), (double) 0.83f);
    EXPECT_DOUBLE_EQ((double) tap.getProperty("polarity"), 1.0);
    EXPECT_TRUE(tap.getProperty("movementShape").isInt());
    EXPECT_TRUE(tap.getProperty("muted").isBool());
    EXPECT_FALSE((bool) tap.getProperty("muted"));

    // Further edits of the same tap rewrite its node instead of adding one.
    processor.getCustomTapMap().setCustomTapLevel(7, 0.5f);
    processor.getCustomTapMap().setCustomTapMovementShape(7, 2);
    EXPECT_EQ(node.getNumChildren(), 1);
    // Comparing two ValueTrees asks whether they refer to the same node, so a replacement with
    // equal contents would fail here.
    EXPECT_EQ(customTapMapNodeOf(processor), node);
}

TEST(CustomTapMapState, GlobalWriteCreatesTheMapFromTheMembers)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapSkew(-0.5f);
    const auto node = customTapMapNodeOf(processor);
    ASSERT_TRUE(node.isValid());
    // Editing a global must not store any taps, so they go on following the built-in pattern.
    EXPECT_EQ(node.getNumChildren(), 0);
    EXPECT_DOUBLE_EQ((double) node.getProperty("skew"), -0.5);
    // The same twelve properties as after a first tap write: a global edit stores the whole map
    // node, not just the value that changed.
    EXPECT_EQ(node.getNumProperties(), 12);
}

TEST(CustomTapMapState, MuteWritesOnlyIndexSideAndMuted)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapMuted(8, true);

    const auto tap = tapNodeOf(processor, 8);
    ASSERT_TRUE(tap.isValid());
    // A mute must not freeze the tap's other values in the tree. The position setter, by contrast,
    // stores all eight properties.
    EXPECT_EQ(propertyNames(tap), (std::vector<std::string> { "index", "side", "muted" }));
    EXPECT_EQ((int) tap.getProperty("side"), 1);
    EXPECT_TRUE((bool) tap.getProperty("muted"));

    // The tap's other values still come from the built-in pattern.
    processor.getCustomTapMap().loadCustomTapMapFromState();
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_TRUE(map.taps[8].muted);
    // 1.37 and 0.17 are the table values of slot 8, reached because its node has neither a
    // position nor a phase.
    EXPECT_FLOAT_EQ(map.taps[8].position, 1.37f);
    EXPECT_FLOAT_EQ(map.taps[8].phase, 0.17f);
}

TEST(CustomTapMapState, StoringATapAppliesTheRulesAndIgnoresItsSide)
{
    Processor processor;
    JorvQNTAudioProcessor::CustomTap tap;
    // The values are chosen so that each rule shows: no number becomes position 1, level 3 becomes
    // 1, phase -0.25 becomes 0.75 and shape 9 becomes 2. A polarity of 0.00001 is below the
    // smallest magnitude of 0.0001 and becomes a full 1.
    tap.position = notANumber;
    tap.level = 3.0f;
    tap.phase = -0.25f;
    tap.polarity = 0.00001f;
    tap.movementShape = 9;
    tap.muted = true;
    tap.side = 1;
    processor.getCustomTapMap().storeCustomTapToState(3, tap);

    const auto node = tapNodeOf(processor, 3);
    ASSERT_TRUE(node.isValid());
    // Slot 3 is a left tap, so the side of 1 set above is not what gets stored.
    EXPECT_EQ((int) node.getProperty("side"), 0);
    EXPECT_DOUBLE_EQ((double) node.getProperty("position"), 1.0);
    EXPECT_DOUBLE_EQ((double) node.getProperty("level"), 1.0);
    EXPECT_DOUBLE_EQ((double) node.getProperty("phase"), 0.75);
    EXPECT_DOUBLE_EQ((double) node.getProperty("polarity"), 1.0);
    EXPECT_EQ((int) node.getProperty("movementShape"), 2);
    EXPECT_TRUE((bool) node.getProperty("muted"));
}

//==============================================================================
// Loading: defaults first, then whatever the tree holds, through the rules.
TEST(CustomTapMapLoad, ReadsTheSubtreeOverTheDefaults)
{
    Processor processor;
    juce::ValueTree map(mapType);
    map.setProperty("active", "1", nullptr); // restored chunks hold text
    map.setProperty("spread", "0.75", nullptr);
    map.setProperty("skew", 5.0, nullptr);
    map.setProperty("skewRightOffset", -0.25, nullptr);
    map.setProperty("spreadScope", 7, nullptr);
    // A load sends a negative scope to 0, the linked state, while the scope setters turn -1 into
    // 2. The two paths differ, and a shared helper would have to keep that.
    map.setProperty("skewScope", -3, nullptr);
    map.setProperty("alt", 0.5, nullptr);
    map.setProperty("jitter", -2.0, nullptr);
    map.setProperty("movementShape", 2, nullptr);

    juce::ValueTree shaped(tapType); // no shape of its own: takes the map's
    shaped.setProperty("index", 1, nullptr);
    shaped.setProperty("position", 0.9, nullptr);
    map.appendChild(shaped, nullptr);

    juce::ValueTree ownShape(tapType);
    // The index is text here too, so the number has to be parsed before the slot is chosen.
    ownShape.setProperty("index", "9", nullptr);
    ownShape.setProperty("movementShape", 1, nullptr);
    ownShape.setProperty("muted", true, nullptr);
    map.appendChild(ownShape, nullptr);

    processor.getValueTreeState().state.appendChild(map, nullptr);
    // The subtree was complete before it joined the state, and this explicit load makes the result
    // independent of the tree listener.
    processor.getCustomTapMap().loadCustomTapMapFromState();
    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();

    EXPECT_TRUE(s.active);
    EXPECT_FLOAT_EQ(s.spread, 0.75f);
    EXPECT_FLOAT_EQ(s.skew, 1.0f);
    EXPECT_FLOAT_EQ(s.skewRightOffset, -0.25f);
    // The skew of 5.0 is clamped to 1.0 first, and 1.0 - 0.25 gives 0.75. Adding before clamping
    // would give 4.75 and end at 1.0.
    EXPECT_FLOAT_EQ(s.effectiveSkewRight, 0.75f);
    EXPECT_EQ(s.spreadScope, 2);
    EXPECT_EQ(s.skewScope, 0);
    EXPECT_FLOAT_EQ(s.alternatePolarity, 0.5f);
    EXPECT_EQ(s.jitter, 0.0f);

    EXPECT_FLOAT_EQ(s.taps[1].position, 0.9f);
    EXPECT_FLOAT_EQ(s.taps[1].level, 0.34f); // missing: the slot's table value
    EXPECT_EQ(s.taps[1].movementShape, 2);
    EXPECT_EQ(s.taps[9].movementShape, 1);
    EXPECT_TRUE(s.taps[9].muted);
    EXPECT_FLOAT_EQ(s.taps[9].phase, 0.73f);
    EXPECT_EQ(s.taps[0].movementShape, 0); // no Tap node: the default tap
}

TEST(CustomTapMapLoad, TapIndexesAndSidesCannotBeTrusted)
{
    Processor processor;
    juce::ValueTree map(mapType);
    // A void index or side means the property is left out altogether, which is a different case
    // from storing 0.
    auto addTap = [&map](juce::var index, double position, juce::var side = {})
    {
        juce::ValueTree tap(tapType);
        if (! index.isVoid())
            tap.setProperty("index", index, nullptr);
        if (! side.isVoid())
            tap.setProperty("side", side, nullptr);
        tap.setProperty("position", position, nullptr);
        map.appendChild(tap, nullptr);
    };
    addTap(4, 0.3);
    addTap(4, 0.4);            // the later one wins
    addTap(15, 2.2);           // clamps to tap 11
    addTap({}, 0.6);           // no index counts as tap 0
    addTap(-7, 0.7, 1);        // clamps to tap 0, the later one
    // Converting 1.0e20 straight to int is undefined in C++, so the value has to be limited before
    // the conversion.
    addTap(1.0e20, 2.0);       // huge index: tap 11, later than 15
    addTap(2, 1.1, 1);         // left tap claiming the right side
    addTap(8, 1.2, 0);         // right tap claiming the left side
    // Its index and position look right but its type is wrong. If it were read, slot 5 would move
    // to 2.0 instead of staying at 1.74.
    map.appendChild(juce::ValueTree("NotATap").setProperty("index", 5, nullptr).setProperty("position", 2.0, nullptr), nullptr);

    processor.getValueTreeState().state.appendChild(map, nullptr);
    processor.getCustomTapMap().loadCustomTapMapFromState();
    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();

    EXPECT_FLOAT_EQ(s.taps[4].position, 0.4f);
    // Two nodes end in slot 11, with 2.2 from index 15 and then 2.0 from the huge index, and the
    // later one counts.
    EXPECT_FLOAT_EQ(s.taps[11].position, 2.0f);
    EXPECT_FLOAT_EQ(s.taps[0].position, 0.7f);
    EXPECT_FLOAT_EQ(s.taps[5].position, 1.74f);
    EXPECT_FLOAT_EQ(s.taps[2].position, 1.1f);
    EXPECT_FLOAT_EQ(s.taps[8].position, 1.2f);
    // Neither false side claim takes effect: slot 2 stays left and slot 8 stays right.
    for (size_t t = 0; t < 12; ++t)
        EXPECT_EQ(s.taps[t].side, t < 6 ? 0 : 1) << t;
}

TEST(CustomTapMapLoad, GarbageValuesLandInRange)
{
    struct Garbage
    {
        const char* property;
        juce::var value;
    };
    // The mix covers non-finite numbers, numbers beyond the range of int or float, text with and
    // without a number in it, and an array where a number belongs. The phase of -1.0e-12 is the
    // case that rounds up to 1.0 when wrapped carelessly.
    const std::vector<Garbage> garbage {
        { "position", std::numeric_limits<double>::quiet_NaN() }, { "position", 1.0e300 }, { "position", "abc" },
        { "position", -1.0e300 }, { "level", std::numeric_limits<double>::infinity() }, { "level", "2.5" },
        { "phase", -1.0e-12 }, { "phase", 1.0e30 }, { "phase", "nonsense" }, { "polarity", 0.0 },
        { "polarity", -1.0e300 }, { "polarity", std::numeric_limits<double>::quiet_NaN() },
        { "movementShape", 1.0e20 }, { "movementShape", "-99999999999999999999" }, { "movementShape", juce::var(juce::Array<juce::var> { 1, 2 }) },
        { "muted", "maybe" }, { "index", std::numeric_limits<double>::quiet_NaN() }, { "index", juce::int64 { 1 } << 40 },
    };

    for (const auto& g : garbage)
    {
        SCOPED_TRACE(std::string(g.property) + " = " + g.value.toString().toStdString());
        Processor processor;
        juce::ValueTree map(mapType);
        // The same value also goes into a two-sided global, a one-sided global and a scope, so one
        // entry tests the number and integer rules of the map node as well.
        map.setProperty("spread", g.value, nullptr);
        map.setProperty("jitter", g.value, nullptr);
        map.setProperty("spreadScope", g.value, nullptr);
        juce::ValueTree tap(tapType);
        tap.setProperty("index", 3, nullptr);
        // When the property is the index itself, this replaces the 3 set above and the tap can
        // land in another slot, which is why the loop below checks the whole array.
        tap.setProperty(g.property, g.value, nullptr);
        map.appendChild(tap, nullptr);
        processor.getValueTreeState().state.appendChild(map, nullptr);
        processor.getCustomTapMap().loadCustomTapMapFromState();

        const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
        EXPECT_TRUE(s.spread >= -1.0f && s.spread <= 1.0f);
        EXPECT_TRUE(s.jitter >= 0.0f && s.jitter <= 1.0f);
        EXPECT_TRUE(s.spreadScope >= 0 && s.spreadScope <= 2);
        for (const auto& t : s.taps)
        {
            EXPECT_TRUE(t.position >= 0.05f && t.position <= 2.35f);
            EXPECT_TRUE(t.level >= 0.0f && t.level <= 1.0f);
            // The upper bound is excluded, because a phase of 1 is the same point of the cycle as
            // 0 and has to be stored as 0.
            EXPECT_TRUE(t.phase >= 0.0f && t.phase < 1.0f);
            // Zero is not a legal polarity: it would remove the tap's sign as well as its sound,
            // so the magnitude stays at 0.0001 or more.
            EXPECT_TRUE(t.polarity >= -1.0f && t.polarity <= 1.0f && std::abs(t.polarity) >= 0.0001f);
            EXPECT_TRUE(t.movementShape >= 0 && t.movementShape <= 2);
        }
    }
}

TEST(CustomTapMapLoad, NonFiniteStoredValuesTakeTheirDefaults)
{
    Processor processor;
    // Hides the float constant of the same name, because the tree holds doubles.
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree map(mapType);
    map.setProperty("skew", notANumber, nullptr);
    map.setProperty("alt", notANumber, nullptr);
    juce::ValueTree tap(tapType);
    tap.setProperty("index", 2, nullptr);
    for (const char* id : { "position", "level", "phase", "polarity" })
        tap.setProperty(id, notANumber, nullptr);
    map.appendChild(tap, nullptr);
    processor.getValueTreeState().state.appendChild(map, nullptr);
    processor.getCustomTapMap().loadCustomTapMapFromState();

    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_EQ(s.skew, 0.0f);
    EXPECT_EQ(s.alternatePolarity, 0.0f);
    // A value that is present but not a number takes the rule's own default, not the slot's table
    // value: 1.0 here, where a missing position would give 1.37. The level likewise becomes 0 and
    // not 0.27.
    EXPECT_EQ(s.taps[2].position, 1.0f);
    EXPECT_EQ(s.taps[2].level, 0.0f);
    EXPECT_EQ(s.taps[2].phase, 0.0f);
    EXPECT_EQ(s.taps[2].polarity, 1.0f);
}

TEST(CustomTapMapLoad, AMissingSubtreeResetsToTheDefaults)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapPosition(3, 2.0f);
    processor.getCustomTapMap().setCustomTapSpread(0.4f);

    // A ValueTree is a handle to a shared node, so removing the child through this copy changes
    // the processor's own state.
    auto root = processor.getValueTreeState().state;
    root.removeChild(customTapMapNodeOf(processor), nullptr);
    processor.getCustomTapMap().loadCustomTapMapFromState();
    // Both edits must be gone, so a load has to start from the defaults and not from what the
    // members held before.
    expectDefaultMap(processor.getCustomTapMap().getCustomTapSnapshot());
}

// A setter must write the node a load reads, or the edit is lost on the next
// load when the tree names the same tap twice.
TEST(CustomTapMapLoad, EditsOfADuplicatedTapSurviveAReload)
{
    Processor processor;
    juce::ValueTree map(mapType);
    // Two nodes claim slot 4. A load ends with the later one, 0.4, so an edit written to the first
    // node would be undone by the reload.
    for (double position : { 0.3, 0.4 })
        map.appendChild(juce::ValueTree(tapType).setProperty("index", 4, nullptr).setProperty("position", position, nullptr), nullptr);
    map.appendChild(juce::ValueTree(tapType).setProperty("index", 11, nullptr).setProperty("position", 1.0, nullptr), nullptr);
    // Index 15 clamps to 11, so this is a second node for slot 11 although the stored numbers
    // differ. A setter that searched for an exact 11 would pick the wrong one.
    map.appendChild(juce::ValueTree(tapType).setProperty("index", 15, nullptr).setProperty("position", 2.0, nullptr), nullptr);
    processor.getValueTreeState().state.appendChild(map, nullptr);
    processor.getCustomTapMap().loadCustomTapMapFromState();

    processor.getCustomTapMap().setCustomTapPosition(4, 1.9f);
    processor.getCustomTapMap().setCustomTapLevel(11, 0.9f);
    processor.getCustomTapMap().loadCustomTapMapFromState();

    const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(s.taps[4].position, 1.9f);
    EXPECT_FLOAT_EQ(s.taps[11].level, 0.9f);
    // The position is still that of the node with index 15, so the level edit joined the node that
    // a load reads.
    EXPECT_FLOAT_EQ(s.taps[11].position, 2.0f);
}

//==============================================================================
// The tree listener reloads the map after changes made by anyone but the map's
// own writers.
TEST(CustomTapMapReload, UndoOfAnEditBringsTheModelBack)
{
    Processor processor;
    auto& undo = processor.getUndoManager();

    undo.beginNewTransaction();
    processor.getCustomTapMap().setCustomTapSpread(0.5f);
    // Without a second transaction both edits would share one undo step, and the first undo below
    // would take back the spread as well.
    undo.beginNewTransaction();
    processor.getCustomTapMap().setCustomTapPosition(2, 2.0f);
    ASSERT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().taps[2].position, 2.0f);

    // There is no explicit load in this test: the undo changes the tree, and the listener has to
    // bring the model along.
    ASSERT_TRUE(undo.undo());
    auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    // The edit had created the tap's node, so undoing it leaves slot 2 with the table's 1.37,
    // while the spread from the earlier step stays.
    EXPECT_FLOAT_EQ(s.taps[2].position, 1.37f);
    EXPECT_FLOAT_EQ(s.spread, 0.5f);

    // The second undo goes back past the first write and reaches the state of a fresh processor.
    ASSERT_TRUE(undo.undo());
    expectDefaultMap(processor.getCustomTapMap().getCustomTapSnapshot());

    ASSERT_TRUE(undo.redo());
    s = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(s.spread, 0.5f);
}

TEST(CustomTapMapReload, ADirectTreeWriteReloads)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapSpread(0.1f);
    customTapMapNodeOf(processor).setProperty("skew", -0.4, nullptr);
    // The model is read right after the write, so the reload has to happen within the property
    // change and not later on the message loop.
    EXPECT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().skew, -0.4f);

    // Adding a child reaches the listener through another callback than changing a property, so it
    // is tested separately.
    customTapMapNodeOf(processor).appendChild(juce::ValueTree(tapType).setProperty("index", 5, nullptr).setProperty("level", 0.9, nullptr), nullptr);
    EXPECT_FLOAT_EQ(processor.getCustomTapMap().getCustomTapSnapshot().taps[5].level, 0.9f);
}

TEST(CustomTapMapReload, TheMapsOwnWritesDoNotReload)
{
    Processor processor;
    processor.getCustomTapMap().setCustomTapSpread(0.1f);

    // Put a value into the tree that the model does not know of.
    processor.getStateStore().detachStateListeners();
    customTapMapNodeOf(processor).appendChild(juce::ValueTree(tapType).setProperty("index", 5, nullptr).setProperty("position", 2.0, nullptr), nullptr);
    // The model now lags behind the tree on purpose: slot 5 is 2.0 in the tree and 1.74 in the
    // model. A reload set off by one of the edits below would show up as 2.0.
    processor.getStateStore().attachStateListeners();

    // The four edits take different write paths: a global, a full tap, a mute and a scope. A path
    // that forgot to raise the guard would trigger the reload.
    processor.getCustomTapMap().setCustomTapSpread(0.3f);
    processor.getCustomTapMap().setCustomTapLevel(0, 0.2f);
    processor.getCustomTapMap().setCustomTapMuted(1, true);
    processor.getCustomTapMap().setCustomTapSkewScope(0);
    auto s = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(s.taps[5].position, 1.74f);
    EXPECT_FLOAT_EQ(s.spread, 0.3f);

    // Loading by hand brings in the planted 2.0, which shows that it was in the tree all along and
    // that the check above was not passing for want of it.
    processor.getCustomTapMap().loadCustomTapMapFromState();
    s = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(s.taps[5].position, 2.0f);
    // The map's own edit survives this load, so it had reached the tree and not just the model.
    EXPECT_FLOAT_EQ(s.taps[0].level, 0.2f);
}

TEST(CustomTapMapReload, AStateRestoreCarriesTheMap)
{
    Processor source;
    source.getCustomTapMap().setCustomTapPosition(9, 2.25f);
    source.getCustomTapMap().setCustomTapMovementShape(9, 2);
    source.getCustomTapMap().setCustomTapSkewRightOffset(-0.5f);
    juce::MemoryBlock chunk;
    source.getStateInformation(chunk);

    Processor target;
    // An edit that the source lacks, to see whether a restore replaces the target's map or merges
    // into it.
    target.getCustomTapMap().setCustomTapLevel(0, 0.05f);
    target.setStateInformation(chunk.getData(), (int) chunk.getSize());

    const auto s = target.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(s.taps[9].position, 2.25f);
    EXPECT_EQ(s.taps[9].movementShape, 2);
    EXPECT_FLOAT_EQ(s.skewRightOffset, -0.5f);
    // 0.43 is the table value of slot 0, so the target's own 0.05 is gone.
    EXPECT_FLOAT_EQ(s.taps[0].level, 0.43f);
}

//==============================================================================
// The snapshot's own sanitising, whatever the members hold.
TEST(CustomTapSnapshot, EveryFieldIsSanitised)
{
    Snapshot raw;
    raw.active = true;
    raw.spread = 1.7f;
    raw.skew = notANumber;
    raw.spreadLeftOffset = -0.5f;
    raw.spreadRightOffset = -infinity;
    raw.skewLeftOffset = -4.0f;
    raw.skewRightOffset = 0.25f;
    raw.spreadScope = 5;
    raw.skewScope = -1;
    raw.alternatePolarity = notANumber;
    raw.jitter = 7.0f;

    struct TapCase
    {
        JorvQNTAudioProcessor::CustomTap in, out;
    };
    // The fields run position, level, phase, polarity, shape, muted, side, and the place in the
    // array is the slot, which decides the expected side. Polarities of 0.00005 and -0.00005 are
    // too small and both become +1, losing their sign, while -0.0002 is kept. Slot 10 sits on the
    // lower bounds: 0.05 and 0.0001 are themselves allowed. The smallest negative phase in slot 5
    // must give 0, because adding 1 to it would round to 1.
    const std::array<TapCase, 12> taps { {
        { { notANumber, notANumber, notANumber, notANumber, 0, false, 1 }, { 1.0f, 0.0f, 0.0f, 1.0f, 0, false, 0 } },
        { { 0.0f, -1.0f, 1.25f, 0.00005f, 3, true, 1 }, { 0.05f, 0.0f, 0.25f, 1.0f, 2, true, 0 } },
        { { 3.0f, 2.0f, -0.25f, -2.0f, -4, false, 7 }, { 2.35f, 1.0f, 0.75f, -1.0f, 0, false, 0 } },
        { { infinity, -infinity, -1.0e-9f, -0.00005f, 1, false, 0 }, { 1.0f, 0.0f, 0.0f, 1.0f, 1, false, 0 } },
        { { 1.5f, 0.5f, 0.5f, 0.5f, 2, false, 0 }, { 1.5f, 0.5f, 0.5f, 0.5f, 2, false, 0 } },
        { { 0.7f, 0.1f, -std::numeric_limits<float>::denorm_min(), -0.0002f, 0, false, 1 }, { 0.7f, 0.1f, 0.0f, -0.0002f, 0, false, 0 } },
        { { 0.7f, 0.1f, 0.1f, 0.1f, 0, false, 0 }, { 0.7f, 0.1f, 0.1f, 0.1f, 0, false, 1 } },
        { { 0.7f, 0.1f, 0.1f, 0.1f, 0, false, -3 }, { 0.7f, 0.1f, 0.1f, 0.1f, 0, false, 1 } },
        { { 0.7f, 0.1f, 2.0f, 1.0f, 0, false, 1 }, { 0.7f, 0.1f, 0.0f, 1.0f, 0, false, 1 } },
        { { 0.7f, 0.1f, 0.1f, -1.0f, 0, true, 1 }, { 0.7f, 0.1f, 0.1f, -1.0f, 0, true, 1 } },
        { { 0.05f, 0.0f, 0.999f, 0.0001f, 0, false, 1 }, { 0.05f, 0.0f, 0.999f, 0.0001f, 0, false, 1 } },
        { { 2.35f, 1.0f, infinity, -infinity, 99, false, 0 }, { 2.35f, 1.0f, 0.0f, 1.0f, 2, false, 1 } },
    } };
    for (size_t t = 0; t < 12; ++t)
        raw.taps[t] = taps[t].in;

    const auto s = jorv::qnt::sanitisedCustomTapSnapshot(raw);
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.spread, 1.0f);
    EXPECT_EQ(s.skew, 0.0f);
    EXPECT_EQ(s.spreadLeftOffset, -0.5f);
    EXPECT_EQ(s.spreadRightOffset, 0.0f);
    EXPECT_EQ(s.skewLeftOffset, -1.0f);
    EXPECT_EQ(s.skewRightOffset, 0.25f);
    // 1.7 becomes 1.0 and 1.0 - 0.5 is 0.5; the raw sum of 1.2 would have been clamped to 1.0.
    EXPECT_EQ(s.effectiveSpreadLeft, 0.5f); // clamped before the sum, not after
    // The infinite offset counts as 0, which leaves the clamped global of 1.0.
    EXPECT_EQ(s.effectiveSpreadRight, 1.0f);
    EXPECT_EQ(s.effectiveSkewLeft, -1.0f);
    EXPECT_EQ(s.effectiveSkewRight, 0.25f);
    EXPECT_EQ(s.spreadScope, 2);
    EXPECT_EQ(s.skewScope, 0);
    EXPECT_EQ(s.alternatePolarity, 0.0f);
    EXPECT_EQ(s.jitter, 1.0f);

    for (size_t t = 0; t < 12; ++t)
    {
        SCOPED_TRACE("tap " + std::to_string(t));
        const auto& got = s.taps[t];
        const auto& want = taps[t].out;
        EXPECT_FLOAT_EQ(got.position, want.position);
        EXPECT_FLOAT_EQ(got.level, want.level);
        EXPECT_FLOAT_EQ(got.phase, want.phase);
        EXPECT_LT(got.phase, 1.0f);
        EXPECT_FLOAT_EQ(got.polarity, want.polarity);
        EXPECT_EQ(got.movementShape, want.movementShape);
        EXPECT_EQ(got.muted, want.muted);
        EXPECT_EQ(got.side, want.side);
    }
}

TEST(CustomTapSnapshot, EffectiveValuesAreTheClampedSums)
{
    struct Case
    {
        float global, left, right, effectiveLeft, effectiveRight;
    };
    // Worked through: 0.8 + 0.5 = 1.3 ends at 1.0, and -0.7 - 0.6 = -1.3 ends at -1.0. In the
    // third row 1.7 counts as 1.0 before the offsets are added, giving 0.5 and 0.0. In the last
    // row both non-finite inputs count as 0, so the left side is its offset alone.
    const std::vector<Case> cases {
        { 0.8f, 0.5f, 0.0f, 1.0f, 0.8f },
        { -0.7f, 0.0f, -0.6f, -0.7f, -1.0f },
        { 1.7f, -0.5f, -1.0f, 0.5f, 0.0f },
        { 0.25f, -0.5f, 0.25f, -0.25f, 0.5f },
        { notANumber, 0.5f, infinity, 0.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.global) + " " + std::to_string(c.left) + " " + std::to_string(c.right));
        Snapshot map;
        // Spread and skew get the same inputs, so a slip in one of the two shows as a difference
        // between them.
        map.spread = map.skew = c.global;
        map.spreadLeftOffset = map.skewLeftOffset = c.left;
        map.spreadRightOffset = map.skewRightOffset = c.right;
        map.spreadScope = 9;
        map.skewScope = -2;
        map.jitter = 5.0f;         // left alone
        map.taps[0].position = notANumber; // left alone
        jorv::qnt::updateCustomTapEffectiveValues(map);

        EXPECT_FLOAT_EQ(map.effectiveSpreadLeft, c.effectiveLeft);
        EXPECT_FLOAT_EQ(map.effectiveSpreadRight, c.effectiveRight);
        EXPECT_FLOAT_EQ(map.effectiveSkewLeft, c.effectiveLeft);
        EXPECT_FLOAT_EQ(map.effectiveSkewRight, c.effectiveRight);
        EXPECT_TRUE(map.spread >= -1.0f && map.spread <= 1.0f);
        EXPECT_EQ(map.spreadScope, 2);
        EXPECT_EQ(map.skewScope, 0);
        // The function corrects the spread and skew groups in place but must not touch the other
        // fields, so a jitter that is out of range comes back as it was.
        EXPECT_EQ(map.jitter, 5.0f);
        EXPECT_TRUE(std::isnan(map.taps[0].position));
    }
}

// Bit for bit what the scalar rules give, for every pair of hostile values of
// a global and a side offset: signed zeros (a sum of two -0 stays -0),
// subnormals, values just past the bounds, huge and non-finite values.
TEST(CustomTapSnapshot, EffectiveValuesFollowTheScalarRulesBitForBit)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The values next to 1 test the clamp at its edges. The ones near 3e38 would overflow to
    // infinity if two were added before clamping, and would then be treated as non-finite.
    const float values[] { 0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.9999999f, 1.0000001f, -1.0000001f, 1.5f, -2.0f, 0.25f,
                           tiny, -tiny, std::numeric_limits<float>::min(), 3e38f, -3e38f, notANumber, infinity, -infinity };
    // Comparing the floats themselves would call 0 and -0 equal and would fail for two identical
    // NaNs; the bit patterns avoid both.
    const auto bits = [](float x) {
        std::uint32_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };

    for (const float a : values)
        for (const float b : values)
        {
            Snapshot map;
            // The two values swap roles between spread and skew, and the right offset is the
            // negated left one. With -0 for both, the left sum is -0 + -0 = -0 and the right one
            // is -0 + 0 = 0, so both signs of zero get checked.
            map.spread = a;
            map.spreadLeftOffset = b;
            map.spreadRightOffset = -b;
            map.skew = b;
            map.skewLeftOffset = a;
            map.skewRightOffset = -a;

            using jorv::qnt::taprule::global;
            const float spread = global(a), skew = global(b);
            // spread, skew, the four offsets, the four effective values
            const float expected[] { spread, skew, global(b), global(-b), global(a), global(-a),
                                     global(spread + global(b)), global(spread + global(-b)), global(skew + global(a)), global(skew + global(-a)) };
            jorv::qnt::updateCustomTapEffectiveValues(map);
            // Must list the fields in the order of the expected values, as the loop compares them
            // by position.
            const float results[] { map.spread, map.skew, map.spreadLeftOffset, map.spreadRightOffset, map.skewLeftOffset, map.skewRightOffset,
                                    map.effectiveSpreadLeft, map.effectiveSpreadRight, map.effectiveSkewLeft, map.effectiveSkewRight };
            for (size_t i = 0; i < std::size(results); ++i)
                EXPECT_EQ(bits(results[i]), bits(expected[i])) << "a " << a << " b " << b << " field " << i;
        }
}

TEST(CustomTapSnapshot, DefaultConstructedSnapshotIsNeutral)
{
    const Snapshot map;
    EXPECT_FALSE(map.active);
    EXPECT_EQ(map.spread, 0.0f);
    EXPECT_EQ(map.jitter, 0.0f);
    // A default tap is not a slot of the built-in pattern: its level of 0 makes it silent, and its
    // side is 0 even in the upper six slots, until sanitising assigns the sides.
    for (const auto& tap : map.taps)
    {
        EXPECT_EQ(tap.position, 1.0f);
        EXPECT_EQ(tap.polarity, 1.0f);
        EXPECT_EQ(tap.level, 0.0f);
        EXPECT_EQ(tap.side, 0);
    }
}
} // namespace
