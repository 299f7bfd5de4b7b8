/*
 * Pins down how the four XY morph corners are captured, stored, loaded and randomised. A corner is
 * a flat array of 164 floats addressed by slot number: six LFO groups of 11 start at slot 17 and
 * twelve taps of four at slot 88. Values go from the patch into a capture, from the corners in
 * memory into the MorphCapture tree, and back through a restore or a direct call of the loader.
 * Loading fills discrete LFO slots and missing values from the current patch. The random tests
 * also fix the order and number of draws, so a reordered draw fails them.
 */
#include "support/DecimalCommaLocale.h"
#include "support/EngineTestSupport.h"
#include "support/RandomDraws.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Capture = jorv::qnt::MorphCapture;

namespace
{
// The range 17 to 82 is six LFOs of 11 slots, and the first five of a group are the discrete ones.
// Slot 42 gives 25 % 11 = 3 and is discrete; slot 44 gives 27 % 11 = 5 and is continuous.
bool isDiscreteLfoSlot(int slot)
{
    return slot >= 17 && slot <= 82 && (slot - 17) % 11 < 5;
}

juce::ValueTree cornerNode(int index, bool captured, const std::function<double(int)>& value)
{
    juce::ValueTree corner("Corner");
    // A negative index leaves the property out instead of storing it, which is how a test gets a
    // node without an index.
    if (index >= 0)
        corner.setProperty("index", index, nullptr);
    corner.setProperty("captured", captured, nullptr);
    for (int slot = 0; slot < 164; ++slot)
        corner.setProperty("v" + juce::String(slot), value(slot), nullptr);
    return corner;
}

// Saves the processor's own state, swaps in the given MorphCapture node and restores the result.
// The patch itself stays the same, so a capture made beforehand can still be compared with the
// loaded corners. The node is copied because a ValueTree can have just one parent.
void restoreWithMorph(JorvQNTAudioProcessor& processor, const juce::ValueTree& morph)
{
    auto tree = rawTreeOf(chunkOf(processor));
    tree.removeChild(tree.getChildWithName("MorphCapture"), nullptr);
    tree.appendChild(morph.createCopy(), nullptr);
    const auto chunk = chunkOfTree(tree);
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
}

// A corner value that stays valid through the state's normalisation: the
// filter pairs in order, everything inside its range.
double slotValue(int slot, int corner)
{
    // These two are the low sides of the filter pairs. In corner 1, slot 10 is 4 and slot 8 is 49,
    // so a restore has no reason to reorder them.
    if (slot == 7 || slot == 10)
        return 3.0 + corner;
    if (slot < 12)
        return 40.0 + slot + corner;
    // The tap slots stay below 1: the largest, slot 135 in corner 3, is 0.1 + 0.47 + 0.15 = 0.72.
    // The corner term makes a mix-up between corners visible.
    if (slot >= 88 && slot < 136)
        return 0.1 + 0.01 * (slot - 88) + 0.05 * corner;
    if (slot >= 136)
        return 0.0;
    return (slot % 7) * 0.125 + corner * 0.25;
}
} // namespace

TEST(MorphCorners, ACaptureOfThePatchTakesEverySlotFromItsPlace)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 12.0f);
    setPlainParameter(processor, "outputGain", 70.0f);
    setPlainParameter(processor, "inputFilterMode", 2.0f);
    setPlainParameter(processor, "drift", 1.0f);
    setPlainParameter(processor, "lfo3Depth", -44.0f);
    setPlainParameter(processor, "lfo6Phase", 99.0f);
    processor.getCustomTapMap().setCustomTapSpread(0.4f);
    processor.getCustomTapMap().setCustomTapSkewRightOffset(-0.3f);
    processor.getCustomTapMap().setCustomTapMuted(11, true);
    processor.getCustomTapMap().setCustomTapMovementShape(2, 2);

    const auto capture = processor.getMorphCorners().makeCurrentMorphCapture();
    EXPECT_FLOAT_EQ(capture[0], 12.0f);
    EXPECT_FLOAT_EQ(capture[11], 70.0f);
    EXPECT_FLOAT_EQ(capture[12], 2.0f);
    EXPECT_FLOAT_EQ(capture[15], 1.0f);
    // LFO groups count from 0, so LFO 3 is group 2 and LFO 6 is group 5.
    EXPECT_FLOAT_EQ(capture[17 + 11 * 2 + lfoDepth], -44.0f);
    EXPECT_FLOAT_EQ(capture[17 + 11 * 5 + lfoPhase], 99.0f);
    EXPECT_FLOAT_EQ(capture[84], 0.4f);
    EXPECT_FLOAT_EQ(capture[163], -0.3f);
    // Mutes and movement shapes have one slot per tap, from 148 and from 136, and are stored as
    // floats: a muted tap reads 1.
    EXPECT_FLOAT_EQ(capture[148 + 11], 1.0f);
    EXPECT_FLOAT_EQ(capture[136 + 2], 2.0f);
    // Position and polarity were not set above, so they are compared with the map's own snapshot.
    // With four slots per tap, tap 5's position is slot 108 and tap 7's polarity is slot 119.
    const auto map = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(capture[88 + 4 * 5], map.taps[5].position);
    EXPECT_FLOAT_EQ(capture[91 + 4 * 7], map.taps[7].polarity);
}

TEST(MorphCorners, LoadingTakesIndexesStoredValuesAndTheCurrentDiscreteLfoSlots)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "lfo1Page", 2.0f);
    // Taken before the restore, as the fallback that the loaded corners must show wherever the
    // tree has no usable value.
    const auto current = processor.getMorphCorners().makeCurrentMorphCapture();

    juce::ValueTree morph("MorphCapture");
    morph.appendChild(cornerNode(-1, true, [](int slot) { return slot == 17 ? 5.0 : 30.0 + slot % 3; }), nullptr); // no index: corner 0
    // An index above the range goes to the last corner and is not wrapped, which would have made 9
    // corner 1.
    auto partial = cornerNode(9, true, [](int) { return 20.0; });                                                    // index 9: corner 3
    partial.removeProperty("v2", nullptr);
    partial.setProperty("v3", "not a number", nullptr);
    morph.appendChild(partial, nullptr);
    // Corner 1 comes twice, first uncaptured with 1 and then captured with 4. The flag and the
    // values must both come from the later node.
    morph.appendChild(cornerNode(1, false, [](int) { return 1.0; }), nullptr);
    morph.appendChild(cornerNode(1, true, [](int) { return 4.0; }), nullptr); // a later corner 1 wins
    restoreWithMorph(processor, morph);

    const auto& values = processor.getMorphCorners().morphCornerValues;
    EXPECT_TRUE(processor.getMorphCorners().morphCornerCaptured[0]);
    EXPECT_FLOAT_EQ(values[0][17], 2.0f) << "LFO 1's Page comes from the patch, not the stored 5";
    // 30 + 1 % 3 = 31, the stored value, since slot 1 is not a discrete LFO slot.
    EXPECT_FLOAT_EQ(values[0][1], 31.0f);
    EXPECT_TRUE(processor.getMorphCorners().morphCornerCaptured[3]);
    EXPECT_FLOAT_EQ(values[3][2], current[2]) << "missing: the patch's value";
    EXPECT_FLOAT_EQ(values[3][3], current[3]) << "not a number: the patch's value";
    EXPECT_FLOAT_EQ(values[3][4], 20.0f);
    EXPECT_TRUE(processor.getMorphCorners().morphCornerCaptured[1]);
    EXPECT_FLOAT_EQ(values[1][4], 4.0f);
    EXPECT_FALSE(processor.getMorphCorners().morphCornerCaptured[2]);
    EXPECT_EQ(values[2], current) << "a corner without a node holds the patch";

    // The audio thread's copy is the same.
    jorv::qnt::BlockContext block;
    processor.getMorphCorners().copyMorphCornersForBlock(block);
    // Asserted because the next two checks dereference the pointer.
    ASSERT_NE(block.morphCorners, nullptr);
    EXPECT_EQ(block.morphCorners->values[3], values[3]);
    EXPECT_EQ(block.morphCorners->captured, processor.getMorphCorners().morphCornerCaptured);
}

TEST(MorphCorners, FourCornersSurviveASaveAndRestore)
{
    // Holds for the whole test. Most slots carry fractions, so number text that followed the
    // process locale on the way out or back would change them.
    const ScopedProcessLocale commaLocale(ProcessLocale::decimalComma);
    JorvQNTAudioProcessor processor;
    for (int corner = 0; corner < 4; ++corner)
    {
        for (int slot = 0; slot < 164; ++slot)
            processor.getMorphCorners().morphCornerValues[(size_t) corner][(size_t) slot] = (float) slotValue(slot, corner);
        processor.getMorphCorners().morphCornerCaptured[(size_t) corner] = corner != 2;
        processor.getMorphCorners().commitMorphCornerCaptureState(corner);
    }
    // The undo text counts corners from 1, so index 2 is called corner 3.
    processor.getMorphCorners().clearMorphCorner(2);
    EXPECT_EQ(processor.getUndoManager().getUndoDescription(), "Clear XY corner 3");

    const auto saved = chunkOf(processor);
    JorvQNTAudioProcessor restored;
    restored.setStateInformation(saved.getData(), (int) saved.getSize());
    // Comparing whole chunks also covers the parts of the state that the slot loop below does not
    // look at.
    EXPECT_EQ(chunkOf(restored), saved);

    const auto current = restored.getMorphCorners().makeCurrentMorphCapture();
    for (int corner : { 0, 1, 3 })
    {
        // The discrete LFO slots are the exception to the round trip: they come back as the
        // restored patch's values and not as slotValue wrote them.
        EXPECT_TRUE(restored.getMorphCorners().morphCornerCaptured[(size_t) corner]) << corner;
        for (int slot = 0; slot < 164; ++slot)
            EXPECT_FLOAT_EQ(restored.getMorphCorners().morphCornerValues[(size_t) corner][(size_t) slot],
                            isDiscreteLfoSlot(slot) ? current[(size_t) slot] : (float) slotValue(slot, corner))
                << "corner " << corner << " slot " << slot;
    }
    EXPECT_FALSE(restored.getMorphCorners().morphCornerCaptured[2]);
    EXPECT_EQ(restored.getMorphCorners().morphCornerValues[2], current);

    const auto node = rawTreeOf(saved).getChildWithName("MorphCapture").getChild(0);
    // The index, the captured flag and 164 slots make 166 properties, so v163 is number 165. Their
    // order is checked as well as their number.
    ASSERT_EQ(node.getNumProperties(), 166);
    EXPECT_EQ(node.getPropertyName(0).toString(), "index");
    EXPECT_EQ(node.getPropertyName(1).toString(), "captured");
    EXPECT_EQ(node.getPropertyName(165).toString(), "v163");
}

TEST(MorphCorners, ANegativeCornerWritesCornerThreeAndNonFiniteValuesAsZero)
{
    JorvQNTAudioProcessor processor;
    auto values = processor.getMorphCorners().makeCurrentMorphCapture();
    values[5] = std::numeric_limits<float>::quiet_NaN();
    // -2 is neither raised to 0 nor wrapped to 2. It lands on corner 3, the same corner that an
    // index above the range gets on loading.
    processor.getMorphCorners().writeMorphCornerToState(-2, values, true);
    const auto morph = processor.getValueTreeState().state.getChildWithName("MorphCapture");
    // The new processor had no corner nodes, so a single child shows that the write adds the
    // addressed corner and no others.
    ASSERT_EQ(morph.getNumChildren(), 1);
    EXPECT_EQ((int) morph.getChild(0).getProperty("index"), 3);
    EXPECT_DOUBLE_EQ((double) morph.getChild(0).getProperty("v5"), 0.0);
    EXPECT_FALSE(processor.getMorphCorners().morphCornerCaptured[3]) << "the writer leaves the corners in memory to its caller";
}

// An edit of the tree that no restore normalised (an undo step, a direct
// edit) reaches the corners through the loader alone: a stored discrete LFO
// slot still never replaces the patch's own.
TEST(MorphCorners, TheLoaderKeepsThePatchsDiscreteLfoSlotsOfATreeNoRestoreNormalised)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "lfo1Page", 2.0f);
    setPlainParameter(processor, "lfo3Wave", 1.0f);

    juce::ValueTree morph("MorphCapture");
    // Stores 4 in LFO 1's Page and in LFO 3's Wave, slot 17 + 22 + 3 = 42. The patch has 2 and 1
    // there, so a 4 in the loaded corner would mean that storage had won.
    morph.appendChild(cornerNode(1, true, [](int slot) { return slot == 17 || slot == 17 + 11 * 2 + 3 ? 4.0 : 30.0; }), nullptr);
    // A ValueTree is a handle to shared data, so changing root changes the processor's own state
    // even though root is a copy.
    auto root = processor.getValueTreeState().state;
    root.removeChild(root.getChildWithName("MorphCapture"), nullptr);
    root.appendChild(morph, nullptr);

    auto& corners = processor.getMorphCorners();
    corners.loadMorphCapturesFromState();
    EXPECT_TRUE(corners.morphCornerCaptured[1]);
    EXPECT_FLOAT_EQ(corners.morphCornerValues[1][17], 2.0f) << "LFO 1's Page";
    EXPECT_FLOAT_EQ(corners.morphCornerValues[1][17 + 11 * 2 + 3], 1.0f) << "LFO 3's Wave";
    EXPECT_FLOAT_EQ(corners.morphCornerValues[1][17 + 11 * 2 + 5], 30.0f) << "a continuous LFO slot comes from storage";
    EXPECT_FLOAT_EQ(corners.morphCornerValues[1][1], 30.0f);
}

namespace
{
// Builds a plain starting point for the random captures: equal filter values, an LFO switched on
// by Page 1 or off by Page 0, and zero in the slots not named here. Those zeros matter to the
// tests that use amount 0.
Capture sourceWithLfos(bool lfosOn)
{
    Capture source {};
    for (int slot = 0; slot < 12; ++slot)
        source[(size_t) slot] = 60.0f;
    source[12] = 1.0f;
    for (int lfo = 0; lfo < 6; ++lfo)
        source[(size_t) (17 + 11 * lfo)] = lfosOn ? 1.0f : 0.0f;
    for (int tap = 0; tap < 12; ++tap)
    {
        source[(size_t) (88 + 4 * tap)] = 1.0f;
        source[(size_t) (89 + 4 * tap)] = 0.5f;
    }
    return source;
}

// Turns one nextInt into a float from 0 up to but not including 1. The largest integers round to
// 4294967296 as floats and would give exactly 1, hence the cap. One call uses up one draw, which
// keeps the mirror generator in step.
float draw(juce::Random& random)
{
    return std::min((float) (std::uint32_t) random.nextInt() / 4294967296.0f, std::nextafter(1.0f, 0.0f));
}
} // namespace

TEST(MorphRandomCapture, DrawsInTheirOrder)
{
    const auto source = sourceWithLfos(false);
    for (int seed = 1; seed <= 40; ++seed)
    {
        for (bool skipGate : { false, true })
        {
            juce::Random random(seed), mirror(seed);
            const float amount = 0.7f;
            const auto result = MorphCorners::makeRandomMorphCapture(source, random, amount, skipGate);

            // The first draw decides slot 14 and the second slot 13, so the slots are not filled
            // in index order. At amount 0.7 the limits are 0.354 and 0.626.
            const float r1 = draw(mirror), r2 = draw(mirror);
            EXPECT_EQ(result[13], r2 < 0.38f * amount + 0.36f ? 1.0f : 0.0f);
            EXPECT_EQ(result[14], r1 < 0.22f * amount + 0.20f ? 1.0f : 0.0f);
            // The short circuit matters: with skipGate set the mirror takes no draw here, so the
            // next one is the third and not the fourth. Otherwise the gate opens below 0.514.
            const bool gateOpen = skipGate || draw(mirror) < 0.42f * amount + 0.22f;
            const float r4 = draw(mirror);
            // The draw picks a target from 16 to 88, and the amount blends towards it. A draw of
            // 0.5 gives 52, so the slot becomes 60 - 8 * 0.7 = 54.4.
            EXPECT_NEAR(result[0], 60.0f + (16.0f + 72.0f * r4 - 60.0f) * amount, 1.0e-4f);

            // Every draw accounted for: 19 (18 without the gate), the map's
            // switch, the side-offset chance, spread, skew, alternate
            // polarity and jitter, the side offsets, 8 per tap; no LFO is on.
            const bool mapOn = result[83] == 1.0f;
            const bool offsets = result[160] != 0.0f || result[162] != 0.0f;
            // With the gate skipped, the map on and no side offsets this is 18 + 1 + 1 + 4 + 0 +
            // 96 = 120. Side offsets add four.
            const int expected = (skipGate ? 18 : 19) + 1 + (mapOn && gateOpen ? 1 : 0) + 4 + (offsets ? 4 : 0) + 12 * 8;
            EXPECT_EQ(drawsBetween(juce::Random(seed), random), expected) << "seed " << seed;
            EXPECT_LE(result[10], result[8]) << "input filter window in order";
        }
    }
}

TEST(MorphRandomCapture, ActiveLfosTakeTheirDrawsAndAmountZeroKeepsTheBlendedSlots)
{
    // Both generators start from the same seed, so the difference in their draw counts comes from
    // switching the LFOs on.
    juce::Random off(7), on(7);
    MorphCorners::makeRandomMorphCapture(sourceWithLfos(false), off, 0.5f, true);
    MorphCorners::makeRandomMorphCapture(sourceWithLfos(true), on, 0.5f, true);
    EXPECT_GE(drawsBetween(juce::Random(7), on) - drawsBetween(juce::Random(7), off), 6 * 3) << "at least Speed and Depth per LFO";

    const auto source = sourceWithLfos(true);
    juce::Random random(99);
    const auto result = MorphCorners::makeRandomMorphCapture(source, random, 0.0f, false);
    for (int slot = 0; slot < 12; ++slot)
        EXPECT_FLOAT_EQ(result[(size_t) slot], source[(size_t) slot]) << slot;
    for (int tap = 0; tap < 12; ++tap)
    {
        EXPECT_FLOAT_EQ(result[(size_t) (88 + 4 * tap)], 1.0f);
        EXPECT_FLOAT_EQ(result[(size_t) (89 + 4 * tap)], 0.5f);
        EXPECT_FLOAT_EQ(result[(size_t) (148 + tap)], 0.0f) << "no tap is muted";
        // The source has 0 in this slot, so at amount 0 the polarity is still drawn and not
        // blended from the source.
        EXPECT_GE(std::abs(result[(size_t) (91 + 4 * tap)]), 0.42f);
    }
    // Spread, skew and the side offsets are blended, so they keep the source's zeros.
    for (int slot : { 84, 85, 86, 87, 160, 161, 162, 163 })
        EXPECT_FLOAT_EQ(result[(size_t) slot], 0.0f) << slot;
    for (int lfo = 0; lfo < 6; ++lfo)
        EXPECT_GE(result[(size_t) (17 + 11 * lfo + lfoSpeed)], 4.0f) << "active LFOs still draw their speed";
}

TEST(MorphRandomCapture, AnInputHighpassAboveTheInputFilterIsSwapped)
{
    // Amount 0 keeps the two values themselves, so the only change left to see is that they trade
    // places to put the window in order.
    auto source = sourceWithLfos(false);
    source[8] = 10.0f;
    source[10] = 120.0f;
    juce::Random random(3);
    const auto result = MorphCorners::makeRandomMorphCapture(source, random, 0.0f, true);
    EXPECT_FLOAT_EQ(result[8], 120.0f);
    EXPECT_FLOAT_EQ(result[10], 10.0f);
}
