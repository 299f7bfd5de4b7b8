// Normalising a loaded state: duplicates and obsolete entries go, every
// parameter ends in range, old settings take their current form, the side
// overrides and the width lane agree with their flags, filter windows are
// in order and the root settings are clamped; doing it twice changes nothing.
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
namespace ids = jorv::qnt::stateid;
namespace st = jorv::qnt::statetree;
using namespace jorv::qnt::test;


// A state of the current layout holding only what the case sets.
struct StateBuilder
{
    // A ValueTree is a shared handle, so the root handed to normalised() is this same tree and not
    // a copy; a case that needs a clean start needs a new builder.
    juce::ValueTree root { "Parameters" };
    // Appends without looking for an existing id, so chained calls can build duplicates on
    // purpose, and the order of the calls is the order of the children. The duplicates case
    // depends on that order: 10 is added before 90 and must survive.
    StateBuilder& node(const char* id, const juce::var& value)
    {
        root.appendChild(parameterNode(id, value), nullptr);
        return *this;
    }
    StateBuilder& property(const char* name, const juce::var& value)
    {
        // Writes to the root itself rather than to a child node. The same id can thus be stored in
        // both places, as the key-track case does, and the two forms are normalised separately.
        root.setProperty(name, value, nullptr);
        return *this;
    }
};

// GoogleTest builds a new fixture, and with it a new processor, for each TEST_F. The cases inside
// Table share one processor, though, so a case must not change engine or parameter values that a
// later one expects at their defaults.
class StateNormalisation : public ::testing::Test
{
public:
    JorvQNTAudioProcessor processor;

    // Normalises in place and returns the handle it was given: the by-value parameter copies the
    // handle, not the tree. The builder's root is therefore changed as well.
    juce::ValueTree normalised(juce::ValueTree root)
    {
        processor.getStateStore().normaliseLoadedState(root);
        return root;
    }

    // The parameter's default is held on the 0 to 1 scale, while state nodes hold plain units, so
    // it is converted before a comparison with treeValue. The id must name an existing parameter,
    // because the pointer is used without a null check.
    float defaultOf(const char* id)
    {
        auto* p = processor.getValueTreeState().getParameter(id);
        return p->convertFrom0to1(p->getDefaultValue());
    }
};

// One row of the table. The check also receives the fixture, so that a row can ask for a
// parameter's default instead of repeating the number.
struct NormalisationCase
{
    const char* name;
    // Rows supply generic lambdas; these two signatures decide what their auto parameters become,
    // so a new row can only use what StateBuilder and the fixture offer.
    std::function<void(StateBuilder&)> build;
    std::function<void(const juce::ValueTree&, StateNormalisation&)> check;
};

TEST_F(StateNormalisation, Table)
{
    // Kept as a local and captured by value in the one row that stores a real NaN. Other rows
    // store the words \"nan\" and \"inf\" as text, which is a separate way for a non-finite number
    // to arrive.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const NormalisationCase cases[] {
        { "delay 300 ends at the range end", [](auto& b) { b.node("delay", 300); },
          [](auto& t, auto&) { EXPECT_FLOAT_EQ(treeValue(t, "delay"), 127.0f); } },
        { "an unreadable value takes the default", [](auto& b) { b.node("depth", "abc"); },
          [](auto& t, auto& f) { EXPECT_FLOAT_EQ(treeValue(t, "depth"), f.defaultOf("depth")); } },
        { "a non-finite value takes the default", [nan](auto& b) { b.node("speed", nan); },
          [](auto& t, auto& f) { EXPECT_FLOAT_EQ(treeValue(t, "speed"), f.defaultOf("speed")); } },
        { "a root property becomes a node at the end", [](auto& b) { b.property("delay", "80"); },
          [](auto& t, auto&) {
              // The value moves rather than being copied: if the property stayed behind, the state
              // would hold two answers for one parameter. It was stored as the text \"80\" and
              // must still read as the number 80.
              EXPECT_FALSE(t.hasProperty("delay"));
              EXPECT_FLOAT_EQ(treeValue(t, "delay"), 80.0f);
              EXPECT_TRUE(st::findParameterStateNode(t, "delay").isValid());
          } },
        { "a choice between two choices snaps", [](auto& b) { b.node("lfo1Wave", 2.4); },
          [](auto& t, auto&) { EXPECT_FLOAT_EQ(treeValue(t, "lfo1Wave"), 2.0f); } },
        { "duplicates: the first survives, empty ids go", [](auto& b) { b.node("depth", 10).node("depth", 90).node("", 5); },
          [](auto& t, auto&) {
              // The first node in child order wins, so 10 stays and the later 90 is dropped.
              EXPECT_FLOAT_EQ(treeValue(t, "depth"), 10.0f);
              int depthNodes = 0, emptyNodes = 0;
              for (const auto& c : t)
              {
                  depthNodes += c.getProperty("id").toString() == "depth";
                  // The type test matters here: a child of another type has no id property, which
                  // also reads as empty text, and would be counted wrongly without it.
                  emptyNodes += c.hasType(ids::parameterStateType) && c.getProperty("id").toString().isEmpty();
              }
              EXPECT_EQ(depthNodes, 1);
              EXPECT_EQ(emptyNodes, 0);
          } },
        { "the key-track channel disappears", [](auto& b) { b.node("keyTrackChannel", 3).property("keyTrackChannel", 3); },
          [](auto& t, auto&) {
              // The builder stored this id both as a property and as a node, and both forms must
              // go. A leftover property could otherwise be turned into a node, as happens to delay
              // above.
              EXPECT_FALSE(t.hasProperty("keyTrackChannel"));
              EXPECT_FALSE(st::findParameterStateNode(t, "keyTrackChannel").isValid());
          } },
        { "highpass 100 with lowpass 90", [](auto& b) { b.node("lowpass", 90).node("highpass", 100); },
          [](auto& t, auto&) { EXPECT_FLOAT_EQ(treeValue(t, "highpass"), 90.0f); } },
        { "input highpass above the input filter", [](auto& b) { b.node("inputFilter", 40).node("inputHighpass", 70); },
          [](auto& t, auto&) { EXPECT_FLOAT_EQ(treeValue(t, "inputHighpass"), 40.0f); } },
        { "tempo 10", [](auto& b) { b.property("manualTempoBpm", 10.0); },
          [](auto& t, auto&) { EXPECT_DOUBLE_EQ((double) t.getProperty("manualTempoBpm"), 20.0); } },
        { "tempo 400", [](auto& b) { b.property("manualTempoBpm", 400.0); },
          [](auto& t, auto&) { EXPECT_DOUBLE_EQ((double) t.getProperty("manualTempoBpm"), 300.0); } },
        { "tempo NaN", [](auto& b) { b.property("manualTempoBpm", "nan"); },
          [](auto& t, auto&) { EXPECT_DOUBLE_EQ((double) t.getProperty("manualTempoBpm"), 120.0); } },
        { "quantise 7 and -1", [](auto& b) { b.property("motionRecordQuantize", 7).property("midiControlMode", -1); },
          [](auto& t, auto&) {
              // Values outside the range move to the nearest end, 7 to 4 and -1 to 0, instead of
              // falling back to the default, which for quantise would be 1.
              EXPECT_EQ((int) t.getProperty("motionRecordQuantize"), 4);
              EXPECT_EQ((int) t.getProperty("midiControlMode"), 0);
          } },
        { "missing settings take their defaults", [](auto&) {},
          [](auto& t, auto&) {
              // Starts from an empty root, so each value here is filled in. The tempo of 120 holds
              // only while the engine's manual tempo is untouched, since a missing tempo is taken
              // from the engine; MissingTempoTakesTheCurrentOne shows this with 90.
              EXPECT_TRUE((bool) t.getProperty("midiProgramChangeEnabled"));
              EXPECT_FALSE((bool) t.getProperty("midiPresetNoteLoadingEnabled"));
              EXPECT_EQ((int) t.getProperty("motionRecordQuantize"), 1);
              EXPECT_DOUBLE_EQ((double) t.getProperty("manualTempoBpm"), 120.0);
              EXPECT_DOUBLE_EQ((double) t.getProperty("midiControlLane3Glide"), 24.0);
              EXPECT_EQ((int) t.getProperty("midiControlLane2Cc"), 1);
              EXPECT_FALSE((bool) t.getProperty("stereoMirrorVisualSwapped"));
          } },
        { "lane values clamped", [](auto& b) { b.property("midiControlLane1Cc", 300).property("midiControlLane2Glide", "inf").property("midiControlLane3Channel", 99).property("midiControlLane4Glide", 900.0); },
          [](auto& t, auto&) {
              // Finite values go to the nearest limit: 300 to 127, 99 to 16 and 900 to 500.
              // Infinity is not treated as a very large number, so the second glide gets the
              // default 24 and not 500.
              EXPECT_EQ((int) t.getProperty("midiControlLane1Cc"), 127);
              EXPECT_DOUBLE_EQ((double) t.getProperty("midiControlLane2Glide"), 24.0) << "non-finite";
              EXPECT_EQ((int) t.getProperty("midiControlLane3Channel"), 16);
              EXPECT_DOUBLE_EQ((double) t.getProperty("midiControlLane4Glide"), 500.0);
          } },
        { "mask bits above 22 dropped", [](auto& b) { b.property("randomPrecludeMask", 33554431); },
          [](auto& t, auto&) {
              // 33554431 has bits 0 to 24 set and 8388607 has bits 0 to 22, so exactly bits 23 and
              // 24 are lost. The enabled flag was not stored; it comes out true because the mask
              // is not zero.
              EXPECT_EQ((int) t.getProperty("randomPrecludeMask"), 8388607);
              EXPECT_TRUE((bool) t.getProperty("randomPreclusionsEnabled"));
          } },
        { "a negative mask becomes 0", [](auto& b) { b.property("randomPrecludeMask", -5); },
          [](auto& t, auto&) {
              // The sign has to be tested before the bits are masked. Simply cutting -5 to 23 bits
              // would give 8388603, which sets nearly every bit instead of none.
              EXPECT_EQ((int) t.getProperty("randomPrecludeMask"), 0);
              EXPECT_FALSE((bool) t.getProperty("randomPreclusionsEnabled"));
          } },
        { "syncMode 0.5 without per-LFO syncs", [](auto& b) { b.node("syncMode", 0.5); },
          [](auto& t, auto&) {
              // The single old switch is spread over all six LFOs when none has a sync of its own.
              // 0.5 already counts as on, while 0.49 in the next row does not.
              for (const char* id : { "lfo1Sync", "lfo2Sync", "lfo3Sync", "lfo4Sync", "lfo5Sync", "lfo6Sync" })
                  EXPECT_FLOAT_EQ(treeValue(t, id), 1.0f) << id;
          } },
        { "syncMode 0.49 leaves the defaults", [](auto& b) { b.node("syncMode", 0.49); },
          [](auto& t, auto& f) { EXPECT_FLOAT_EQ(treeValue(t, "lfo3Sync"), f.defaultOf("lfo3Sync")); } },
        { "envTrigger 1 without per-LFO triggers", [](auto& b) { b.node("envTrigger", 1); },
          [](auto& t, auto&) { EXPECT_FLOAT_EQ(treeValue(t, "envTriggerLfo6"), 1.0f); } },
        { "envTrigger 1 with one per-LFO trigger present", [](auto& b) { b.node("envTrigger", 1).node("envTriggerLfo2", 0); },
          [](auto& t, auto& f) {
              // A single per-LFO trigger is enough to mark the state as the newer form. The old
              // envTrigger is then ignored for all LFOs, so LFO 1 takes its default rather than
              // the old switch's value.
              EXPECT_FLOAT_EQ(treeValue(t, "envTriggerLfo2"), 0.0f);
              EXPECT_FLOAT_EQ(treeValue(t, "envTriggerLfo1"), f.defaultOf("envTriggerLfo1"));
          } },
        { "side override from before flags existed", [](auto& b) { b.node("delay", 40).node("delayLeft", 60).node("delayRight", 40); },
          [](auto& t, auto&) {
              // With no flags stored, the side values decide: left is 60 against a shared delay of
              // 40, so it counts as an override, while right equals 40 and does not.
              EXPECT_TRUE((bool) t.getProperty("delayLeftActive"));
              EXPECT_FLOAT_EQ(treeValue(t, "delayLeftEnabled"), 1.0f);
              EXPECT_FALSE((bool) t.getProperty("delayRightActive"));
          } },
        { "active false but enable parameter 1", [](auto& b) { b.node("delayLeftEnabled", 1).property("delayLeftActive", false); },
          [](auto& t, auto&) {
              // When the flag and the enable parameter disagree, the parameter wins and the flag
              // is rewritten to match it.
              EXPECT_TRUE((bool) t.getProperty("delayLeftActive"));
              EXPECT_FLOAT_EQ(treeValue(t, "delayLeftEnabled"), 1.0f);
          } },
        { "virtual values clamped", [](auto& b) { b.property("depthLeftVirtualValue", 300.0).property("depthRightVirtualValue", -200.0); },
          [](auto& t, auto&) {
              // Virtual values may lie outside the 0 to 127 span, but no further than -127 to 254,
              // so 300 and -200 stop at those two ends.
              EXPECT_DOUBLE_EQ((double) t.getProperty("depthLeftVirtualValue"), 254.0);
              EXPECT_DOUBLE_EQ((double) t.getProperty("depthRightVirtualValue"), -127.0);
          } },
        { "width inactive flag recentres the lane", [](auto& b) { b.node("laneLeft", 20).property("widthLeftActive", false); },
          [](auto& t, auto&) {
              // An explicit inactive flag overrules the lane: the stored 20 is discarded, and the
              // lane and both root values go to 63.5, the middle of 0 to 127. All three are
              // checked because they must agree.
              EXPECT_FLOAT_EQ(treeValue(t, "laneLeft"), 63.5f);
              EXPECT_DOUBLE_EQ((double) t.getProperty("widthLeftValue"), 63.5);
              EXPECT_DOUBLE_EQ((double) t.getProperty("widthLeftVirtualValue"), 63.5);
          } },
        { "width lane without root properties stays active", [](auto& b) { b.node("laneLeft", 20).property("widthSideScope", 2); },
          [](auto& t, auto&) {
              // Here no flag says inactive, so the lane is the source: its 20 is kept, copied to
              // widthLeftValue, and marks the side active. The stored scope of 2 does not survive
              // and becomes 0.
              EXPECT_FLOAT_EQ(treeValue(t, "laneLeft"), 20.0f);
              EXPECT_TRUE((bool) t.getProperty("widthLeftActive"));
              EXPECT_DOUBLE_EQ((double) t.getProperty("widthLeftValue"), 20.0);
              EXPECT_EQ((int) t.getProperty("widthSideScope"), 0);
          } },
        { "a stored width side without a lane parameter", [](auto& b) { b.property("widthRightValue", 100.0); },
          [](auto& t, auto&) {
              // The opposite direction to the row above: the root value 100 fills the absent lane
              // parameter and marks the side active.
              EXPECT_FLOAT_EQ(treeValue(t, "laneRight"), 100.0f);
              EXPECT_TRUE((bool) t.getProperty("widthRightActive"));
          } },
    };

    // A failed ASSERT in this loop ends the whole test, so the rows after it do not run; a failed
    // EXPECT lets the others continue. The trace names the row in either case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StateBuilder builder;
        c.build(builder);
        const auto tree = normalised(builder.root);
        c.check(tree, *this);

        // Every host parameter holds one finite value afterwards, and doing it again changes nothing.
        for (auto* raw : processor.getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(raw))
                ASSERT_TRUE(std::isfinite(treeValue(tree, p->getParameterID().toRawUTF8()))) << p->getParameterID();
        // The copy must be deep. Assigning the handle would make both names refer to one tree, and
        // the comparison below would hold whatever the second pass did.
        auto again = tree.createCopy();
        processor.getStateStore().normaliseLoadedState(again);
        EXPECT_TRUE(again.isEquivalentTo(tree));
    }
}

// Morph corners keep their own filter values, so the ordering rule has to hold inside each corner
// too. The root values 70 and 100 are the upper limits that an incomplete corner can borrow.
TEST_F(StateNormalisation, CornerFilterPairsAreOrderedAndCompleted)
{
    StateBuilder b;
    b.node("lowpass", 70).node("highpass", 30).node("inputFilter", 100).node("inputHighpass", 10);
    juce::ValueTree morph(ids::morphStateType);
    // Three situations side by side: a corner with only the lower value of a pair, one with no
    // filter values, and one with both values in the wrong order.
    juce::ValueTree onlyLower(ids::morphCornerType), untouched(ids::morphCornerType), inverted(ids::morphCornerType);
    onlyLower.setProperty("v7", 90.0, nullptr);
    inverted.setProperty("v8", 20.0, nullptr);
    inverted.setProperty("v10", 50.0, nullptr);
    morph.appendChild(onlyLower, nullptr);
    morph.appendChild(untouched, nullptr);
    morph.appendChild(inverted, nullptr);
    b.root.appendChild(morph, nullptr);

    const auto tree = normalised(b.root);
    // The corners are then addressed by position, so this also expects normalising to keep them in
    // the order they were appended.
    const auto corners = tree.getChildWithName(ids::morphStateType);
    // The corner stored v7 as 90 and no v6. The missing v6 has to be filled in first, from the
    // root's 70, as only then is there a limit that brings v7 down from 90 to 70.
    EXPECT_DOUBLE_EQ((double) corners.getChild(0).getProperty("v6"), 70.0) << "gains the current lowpass";
    EXPECT_DOUBLE_EQ((double) corners.getChild(0).getProperty("v7"), 70.0) << "limited to it";
    // A pair that is wholly absent stays absent; completing it would give the corner values it
    // never had.
    EXPECT_FALSE(corners.getChild(1).hasProperty("v6"));
    EXPECT_FALSE(corners.getChild(1).hasProperty("v8"));
    // The upper value v8 is 20, so v10 drops from 50 to 20. The lower member gives way, as it does
    // for the parameters themselves.
    EXPECT_DOUBLE_EQ((double) corners.getChild(2).getProperty("v10"), 20.0);
}

TEST_F(StateNormalisation, MissingTempoTakesTheCurrentOne)
{
    // 90 differs from the usual 120, so the result can only have come from the engine.
    processor.getAudioEngine().setManualTempoBpm(90.0);
    const auto tree = normalised(StateBuilder().root);
    EXPECT_DOUBLE_EQ((double) tree.getProperty("manualTempoBpm"), 90.0);
}

TEST_F(StateNormalisation, ASavedPatchIsAlreadyNormal)
{
    // A fractional and a negative value, both exact in binary floating point, so a difference
    // after loading is not mere rounding of the chosen numbers.
    setPlainParameter(processor, "delay", 12.25f);
    setPlainParameter(processor, "lfo4Depth", -33.5f);
    juce::MemoryBlock chunk;
    processor.getStateStore().copyCurrentStateToBlock(chunk, false, true);
    juce::ValueTree loaded;
    // An ASSERT because everything below needs a readable tree. The comparison starts from the
    // loaded tree, so it covers saving and loading together.
    ASSERT_TRUE(processor.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), loaded));
    auto again = loaded.createCopy();
    processor.getStateStore().normaliseLoadedState(again);
    EXPECT_TRUE(again.isEquivalentTo(loaded));
    // Equality alone would also hold if the value had been lost before both trees were made, so
    // one set value is checked as well.
    EXPECT_FLOAT_EQ(treeValue(loaded, "lfo4Depth"), -33.5f);
}
} // namespace
