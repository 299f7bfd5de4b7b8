// The 128 host programs: names and their normalisation, the program slots in
// the host chunk as written and as read back, switching programs on and off
// the message thread, and hostile slot tables.
#include "plugin/state/ProgramBank.h"
#include "support/AllocationGuard.h"
#include "support/EngineTestSupport.h"
#include "support/PresetLocalProperties.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
namespace ids = jorv::qnt::stateid;
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

// Looks only at whether the slot's block has bytes, not at whether they decode to a state. A
// refused slot text shows up here as false because the reader leaves the block empty, while bytes
// put in by setSlotState count as a block even when they are garbage.
bool slotHoldsBlock(JorvQNTAudioProcessor& processor, int index) { return ! processor.getProgramBank().getHostProgramSlot(index).state.isEmpty(); }

// The slot's stored patch, as a tree.
juce::ValueTree slotTree(JorvQNTAudioProcessor& processor, int index)
{
    return rawTreeOf(processor.getProgramBank().getHostProgramSlot(index).state);
}

//==============================================================================
TEST(HostProgramNames, DefaultNamesCountFromOneWithThreeDigits)
{
    JorvQNTAudioProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 128);
    EXPECT_EQ(processor.getCurrentProgram(), 0);

    // The label is the index plus one, padded to three digits. Indices outside 0 to 127 are
    // clamped rather than refused: -4 reads as program 0 and 500 as program 127.
    const std::pair<int, const char*> names[] { { 0, "Preset 001" }, { 9, "Preset 010" }, { 99, "Preset 100" },
                                                { 127, "Preset 128" }, { -4, "Preset 001" }, { 500, "Preset 128" } };
    for (const auto& [index, name] : names)
        EXPECT_EQ(processor.getProgramName(index), name) << index;
}

TEST(HostProgramNames, RenamingNormalisesTheName)
{
    // For the last case: 63 letters, two spaces and "bc" collapse to 63 letters, one space and
    // "bc", which is 66 characters. The cut at 64 then falls right after the space, so the stored
    // name ends in one.
    const juce::String sixtyThree = juce::String::repeatedString("a", 63);
    struct Case
    {
        juce::String given;
        // The slot's own name field. It stays empty when the given name is only whitespace, which
        // is how a slot counts as unnamed.
        juce::String stored;
        // What the host is told: the stored name trimmed, or the default label when nothing is
        // stored. "Preset 004" is the default of index 3, which the loop below renames.
        juce::String read;
    };
    const Case cases[] {
        { "  Warm\tPad \r\n", "Warm Pad", "Warm Pad" },
        { "a  b     c", "a b c", "a b c" },
        { "   ", "", "Preset 004" },
        { "\r\n\t", "", "Preset 004" },
        { juce::String::repeatedString("x", 100), juce::String::repeatedString("x", 64), juce::String::repeatedString("x", 64) },
        // The cut is not trimmed again; reading trims it.
        { sixtyThree + "  bc", sixtyThree + " ", sixtyThree },
    };

    JorvQNTAudioProcessor processor;
    for (const auto& c : cases)
    {
        // One processor serves the whole loop, so a blank name also has to erase the name left by
        // the case before it and bring the default back.
        processor.changeProgramName(3, c.given);
        EXPECT_EQ(processor.getProgramBank().getHostProgramSlot(3).name, c.stored) << c.given;
        EXPECT_EQ(processor.getProgramName(3), c.read) << c.given;
    }

    // Writing clamps the index as reading does: -7 renames program 0 and 900 renames program 127.
    processor.changeProgramName(-7, "Low");
    processor.changeProgramName(900, "High");
    EXPECT_EQ(processor.getProgramName(0), "Low");
    EXPECT_EQ(processor.getProgramName(127), "High");
}

TEST(HostProgramNames, HostileNamesRoundTripWithoutHarm)
{
    // 0xc3 opens a two-byte character but 0x28 cannot continue it, and 0xf0 0x90 opens a four-byte
    // character that 'C' breaks off. The casts are needed because these values do not fit a signed
    // char without narrowing, and the final 0 ends the text for fromUTF8.
    const char invalidUtf8[] { 'A', (char) 0xc3, (char) 0x28, 'B', (char) 0xf0, (char) 0x90, 'C', 0 };
    juce::String controls;
    // Starts at 1 because a zero character would end the string. The run covers tab, line feed and
    // carriage return as well as control characters that XML text cannot carry.
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString(c);

    // The second name is 10000 characters long, far over the 64 that are kept. The last is
    // well-formed, with a two-byte and a four-byte character, and must come through unchanged.
    const juce::String names[] { controls + "name" + controls, juce::String::repeatedString("long ", 2000),
                                 juce::String::fromUTF8(invalidUtf8), juce::String::fromUTF8("Ch\xc5\x93ur \xf0\x9f\x8e\xb8") };

    JorvQNTAudioProcessor source;
    for (int i = 0; i < (int) std::size(names); ++i)
        source.changeProgramName(i, names[i]);
    const auto chunk = hostStateOf(source);

    JorvQNTAudioProcessor restored;
    restored.setStateInformation(chunk.getData(), (int) chunk.getSize());
    for (int i = 0; i < (int) std::size(names); ++i)
    {
        EXPECT_LE(restored.getProgramName(i).length(), 64);
        // Compared with the source's name and not with the text given, since renaming has already
        // normalised it there. Only the fourth name, which normalisation leaves as it is, can be
        // held against its literal below.
        EXPECT_EQ(restored.getProgramName(i), source.getProgramName(i)) << i;
    }
    EXPECT_EQ(restored.getProgramName(3), juce::String::fromUTF8("Ch\xc5\x93ur \xf0\x9f\x8e\xb8"));
}

//==============================================================================
TEST(HostProgramWriter, WithoutNamedOrFilledSlotsOnlyTheIndexIsWritten)
{
    JorvQNTAudioProcessor processor;
    // Unlike hostStateOf, this call does not first store the current patch into its slot, so a
    // fresh processor really has nothing to put in a table.
    const auto tree = rawTreeOf(chunkOf(processor, true, true));
    // The default of -1 tells a written 0 from a missing property, which would otherwise also read
    // as 0.
    EXPECT_EQ((int) tree.getProperty(ids::hostProgramIndexProperty, -1), 0);
    EXPECT_FALSE(tree.getChildWithName(ids::hostProgramSlotsType).isValid());
}

TEST(HostProgramWriter, WritesNamedOrFilledSlotsInIndexOrderAsTheLastChild)
{
    JorvQNTAudioProcessor processor;
    JorvQNTAudioProcessor other;
    // A value other than the default 54, so that the block found in slot 5 can be recognised as
    // the other processor's patch.
    setPlainParameter(other, "delay", 12.0f);
    setSlotName(processor, 3, "    "); // only spaces and no block: skipped
    setSlotState(processor, 5, chunkOf(other, false, true));
    // Slot 5 has only a block, 7 only a name and 9 both, so three children are expected and the
    // blank slot 3 leaves no trace.
    processor.changeProgramName(7, "Seven");
    setSlotName(processor, 9, " Nine ");
    setSlotState(processor, 9, chunkOf(other, false, false));

    const auto tree = rawTreeOf(chunkOf(processor, true, true));
    // Taken by position rather than by type, so the type check also proves that the table comes
    // last. With no children the index would be -1, which yields an invalid tree and fails the
    // same check.
    const auto written = tree.getChild(tree.getNumChildren() - 1);
    ASSERT_TRUE(written.hasType(ids::hostProgramSlotsType));
    EXPECT_EQ((int) written.getProperty(ids::hostProgramSlotsVersionProperty), 1);
    ASSERT_EQ(written.getNumChildren(), 3);

    // Children are packed without gaps: child 0 is slot 5, child 1 is slot 7 and child 2 is slot
    // 9. Only the index property says which slot a child belongs to.
    const auto five = written.getChild(0);
    EXPECT_EQ((int) five.getProperty(ids::hostProgramSlotIndexProperty), 5);
    // An unnamed slot leaves the property out instead of writing an empty string, and slot 7 below
    // does the same for its missing block.
    EXPECT_FALSE(five.hasProperty(ids::hostProgramSlotNameProperty));
    juce::MemoryBlock block;
    // The text is JUCE's own base64 form: the byte count in decimal, a dot, then six bits per
    // character.
    ASSERT_TRUE(block.fromBase64Encoding(five.getProperty(ids::hostProgramSlotStateProperty).toString()));
    const auto stored = rawTreeOf(block);
    EXPECT_FLOAT_EQ(treeValue(stored, "delay"), 12.0f);
    for (const auto& name : presetLocalPropertyNames())
        EXPECT_FALSE(stored.hasProperty(name)) << "the written block is normalised without " << name;

    const auto seven = written.getChild(1);
    EXPECT_EQ((int) seven.getProperty(ids::hostProgramSlotIndexProperty), 7);
    EXPECT_EQ(seven.getProperty(ids::hostProgramSlotNameProperty).toString(), "Seven");
    EXPECT_FALSE(seven.hasProperty(ids::hostProgramSlotStateProperty));

    const auto nine = written.getChild(2);
    // The spaces around " Nine " are gone, so names are normalised on writing too and not just in
    // changeProgramName.
    EXPECT_EQ(nine.getProperty(ids::hostProgramSlotNameProperty).toString(), "Nine");
    EXPECT_TRUE(nine.hasProperty(ids::hostProgramSlotStateProperty));
}

TEST(HostProgramWriter, HostStateStoresTheCurrentPatchIntoItsSlot)
{
    JorvQNTAudioProcessor processor;
    // Saving for the host stores the live patch into the current program's slot before the table
    // is written. That is why an untouched processor yields one child, for slot 0, where chunkOf
    // alone yields none.
    const auto tree = rawTreeOf(hostStateOf(processor));
    EXPECT_EQ((int) tree.getProperty(ids::hostProgramIndexProperty, -1), 0);
    const auto slots = tree.getChild(tree.getNumChildren() - 1);
    ASSERT_TRUE(slots.hasType(ids::hostProgramSlotsType));
    EXPECT_EQ(slots.getProperty(ids::hostProgramSlotsVersionProperty).toString(), "1");
    ASSERT_EQ(slots.getNumChildren(), 1);
    const auto slot = slots.getChild(0);
    EXPECT_EQ(slot.getProperty(ids::hostProgramSlotIndexProperty).toString(), "0");
    EXPECT_FALSE(slot.hasProperty(ids::hostProgramSlotNameProperty));

    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(slot.getProperty(ids::hostProgramSlotStateProperty).toString()));
    const auto stored = rawTreeOf(block);
    // Asserted because an invalid tree has no properties, and the checks for absent ones below
    // would then pass without proving anything.
    ASSERT_TRUE(stored.hasType("Parameters"));
    for (const auto& name : presetLocalPropertyNames())
        EXPECT_FALSE(stored.hasProperty(name)) << name;
    // Guards the loop above, which would pass without checking anything if the list were empty.
    // The number has to follow when a property is added to the list or taken off it.
    EXPECT_EQ(presetLocalPropertyNames().size(), 37);
    // A slot's block holds a patch and no program data. If it carried the index and the table,
    // each save would nest the earlier slots inside the new one.
    EXPECT_FALSE(stored.hasProperty(ids::hostProgramIndexProperty));
    EXPECT_FALSE(stored.getChildWithName(ids::hostProgramSlotsType).isValid());
    // Each block carries its own schema numbers, because a slot may be loaded much later than the
    // project around it and is migrated by them. The -1 default below makes a missing number fail.
    const std::pair<const char*, int> schemas[] { { "lfoDestSchema", 8 }, { "lfoWaveSchema", 3 }, { "lfoParamSchema", 4 },
                                                  { "envDestSchema", 10 }, { "keyTrackDestSchema", 7 }, { "coreParamSchema", 2 },
                                                  { "inputFilterWindowSchema", 2 } };
    for (const auto& [name, value] : schemas)
        EXPECT_EQ((int) stored.getProperty(name, -1), value) << name;
    EXPECT_TRUE(stored.hasProperty("stereoMirrorVisualSwapped"));
}

//==============================================================================
// A host chunk whose slot table is edited, restored into a processor that
// already holds a named and filled slot 9 and stands on program 2.
struct SlotTableCase
{
    const char* description;
    // Changes the tree before it is packed into a chunk. The second argument is the base64 text of
    // a valid patch, for cases that need a block the reader accepts.
    std::function<void(juce::ValueTree& root, const juce::String& goodState)> edit;
    // Runs after the restore, on a processor made for this case alone.
    std::function<void(JorvQNTAudioProcessor&)> check;
};

// A void var leaves its property out, so a case can test a missing attribute. Other values are
// written exactly as given, without clamping or normalising, since that is the reader's work under
// test.
juce::ValueTree slotChild(const juce::var& index, const juce::var& name, const juce::var& state)
{
    juce::ValueTree child(ids::hostProgramSlotType);
    if (! index.isVoid())
        child.setProperty(ids::hostProgramSlotIndexProperty, index, nullptr);
    if (! name.isVoid())
        child.setProperty(ids::hostProgramSlotNameProperty, name, nullptr);
    if (! state.isVoid())
        child.setProperty(ids::hostProgramSlotStateProperty, state, nullptr);
    return child;
}

juce::ValueTree slotTable(std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree slots(ids::hostProgramSlotsType);
    slots.setProperty(ids::hostProgramSlotsVersionProperty, 1, nullptr);
    for (const auto& child : children)
        slots.appendChild(child, nullptr);
    return slots;
}

// Slot texts that are not a state's block, each from a good block's text:
// declared sizes the text does not hold, cut or foreign characters, and
// well-formed blocks that are no state.
std::vector<std::pair<const char*, juce::String>> hostileSlotTexts(const juce::String& good)
{
    // Splits the text at its dot into the declared byte count and the characters. "1.AA" gives 1
    // and "AA".
    const auto dot = good.indexOfChar('.');
    const auto declared = good.substring(0, dot).getLargeIntValue();
    const auto body = good.substring(dot + 1);
    juce::String foreign = body;
    // Replaces the sixth character and keeps the length, so the declared size still matches and
    // only the alphabet is violated.
    foreign = foreign.substring(0, 5) + "-" + foreign.substring(6);
    const auto other = chunkOfText("<Other/>");
    // A byte takes more than one six-bit character, so sizes that differ by one need different
    // lengths: 1, 2, 3 and 4 bytes take 2, 3, 4 and 6 characters. This makes both off-by-one
    // entries detectable. "3.abcd" is consistent, with 24 bits for three bytes, and is refused
    // only for what it decodes to.
    return {
        { "16 MiB declared, one character", "16777216.A" },
        { "16 MiB declared, four characters", "16777216.AAAA" },
        { "one byte more than the text holds", juce::String(declared + 1) + "." + body },
        { "one byte less than the text holds", juce::String(declared - 1) + "." + body },
        { "the text cut short", good.dropLastCharacters(1) },
        { "a character outside the alphabet", juce::String(declared) + "." + foreign },
        { "a space inside", juce::String(declared) + "." + body.substring(0, 7) + " " + body.substring(8) },
        { "no size", "." + body },
        { "a size with a sign", "+" + juce::String(declared) + "." + body },
        { "three bytes that are no chunk", "3.abcd" },
        { "a chunk of another root", other.toBase64Encoding() },
        { "an empty block", "0." },
    };
}

std::vector<SlotTableCase> slotTableCases()
{
    // A void var, which slotChild takes as "leave this property out". The lambdas capture it by
    // value because they run after this function has returned.
    const juce::var none;
    return {
        { "name normalised",
          [none](juce::ValueTree& root, const juce::String&) { root.appendChild(slotTable({ slotChild(3, "  Warm\tPad \r\n", none) }), nullptr); },
          [](JorvQNTAudioProcessor& p) {
              EXPECT_EQ(p.getProgramName(3), "Warm Pad");
              EXPECT_FALSE(slotHoldsBlock(p, 3));
          } },
        { "index 300 and no index",
          [none](juce::ValueTree& root, const juce::String& good) {
              // The index 300 is clamped to 127, and the child without an index falls to slot 0,
              // as a missing property reads as 0.
              root.appendChild(slotTable({ slotChild(300, "High", good), slotChild(none, "Low", none) }), nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              EXPECT_EQ(p.getProgramName(127), "High");
              EXPECT_TRUE(slotHoldsBlock(p, 127));
              EXPECT_EQ(p.getProgramName(0), "Low");
          } },
        { "a 100-character name",
          [none](juce::ValueTree& root, const juce::String&) {
              root.appendChild(slotTable({ slotChild(4, juce::String::repeatedString("n", 100), none) }), nullptr);
          },
          [](JorvQNTAudioProcessor& p) { EXPECT_EQ(p.getProgramName(4), juce::String::repeatedString("n", 64)); } },
        { "no slot table",
          [](juce::ValueTree&, const juce::String&) {},
          [](JorvQNTAudioProcessor& p) {
              // Before the restore the processor held blocks in slots 0 and 9, a name in 9, and
              // stood on program 2. A chunk without a table clears them all the same, and without
              // an index it goes back to program 0.
              for (int i = 0; i < 128; ++i)
              {
                  EXPECT_EQ(p.getProgramName(i), "Preset " + juce::String(i + 1).paddedLeft('0', 3));
                  EXPECT_FALSE(slotHoldsBlock(p, i)) << i;
              }
              EXPECT_EQ(p.getCurrentProgram(), 0);
          } },
        { "current program 5",
          [](juce::ValueTree& root, const juce::String&) { root.setProperty(ids::hostProgramIndexProperty, 5, nullptr); },
          [](JorvQNTAudioProcessor& p) {
              // The index is only taken over and program 5 is not loaded from its slot. That slot
              // is empty and would give the default delay of 54, while the test expects the
              // chunk's own 12 for this case too.
              EXPECT_EQ(p.getCurrentProgram(), 5);
              EXPECT_EQ((int) rawTreeOf(chunkOf(p, true, true)).getProperty(ids::hostProgramIndexProperty), 5);
          } },
        { "a block declared above 16 MiB, and text that is not base64",
          [](juce::ValueTree& root, const juce::String&) {
              // 16777217 is one byte above 16 MiB. The second text has no dot and so declares no
              // size. In both cases the name is still taken.
              root.appendChild(slotTable({ slotChild(6, "Huge", "16777217.AAAA"), slotChild(8, "Text", "not base64 at all") }), nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              EXPECT_EQ(p.getProgramName(6), "Huge");
              EXPECT_FALSE(slotHoldsBlock(p, 6));
              EXPECT_EQ(p.getProgramName(8), "Text");
              EXPECT_FALSE(slotHoldsBlock(p, 8));
          } },
        { "declared sizes the decoder cannot meet",
          [](juce::ValueTree& root, const juce::String&) {
              // A negative count, one too large for a 32-bit integer, and one that fits such an
              // integer but lies far above 16 MiB. Each has to be refused before memory of that
              // size is requested.
              root.appendChild(slotTable({ slotChild(10, "Negative", "-1.AAAA"), slotChild(11, "Vast", "99999999999.AAAA"),
                                           slotChild(12, "Large", "2000000000.AAAA") }), nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              for (int i : { 10, 11, 12 })
                  EXPECT_FALSE(slotHoldsBlock(p, i)) << i;
              EXPECT_EQ(p.getProgramName(11), "Vast");
          } },
        { "texts that do not decode to a state leave their slots empty and named",
          [](juce::ValueTree& root, const juce::String& good) {
              const auto texts = hostileSlotTexts(good);
              juce::ValueTree slots = slotTable({});
              // The twelve texts go to slots 20 to 31, each named by its position so that the
              // check can pair them up again.
              for (int i = 0; i < (int) texts.size(); ++i)
                  slots.appendChild(slotChild(20 + i, "Hostile " + juce::String(i), texts[(size_t) i].second), nullptr);
              root.appendChild(slots, nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              // Only the labels and the number of entries are used here, and neither depends on
              // the text passed in, so a tiny stand-alone block text will do.
              const auto texts = hostileSlotTexts("1.AA");
              for (int i = 0; i < (int) texts.size(); ++i)
              {
                  EXPECT_FALSE(slotHoldsBlock(p, 20 + i)) << texts[(size_t) i].first;
                  EXPECT_EQ(p.getProgramName(20 + i), "Hostile " + juce::String(i)) << texts[(size_t) i].first;
              }
              // Kept, each block declared at 16 MiB would add 22 MB of text to every later project.
              EXPECT_LT(hostStateOf(p).getSize(), (size_t) 1024 * 1024);
          } },
        { "a later child with the same index keeps the earlier block when its own is refused",
          [none](juce::ValueTree& root, const juce::String& good) {
              // Name and block are taken separately: the last name wins, while "bad" has no size
              // and "3.abcd" decodes to no chunk, so the block from the first child stays.
              root.appendChild(slotTable({ slotChild(14, "First", good), slotChild(14, "Second", "bad"), slotChild(14, "Third", "3.abcd") }),
                               nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              EXPECT_EQ(p.getProgramName(14), "Third");
              EXPECT_TRUE(slotHoldsBlock(p, 14));
          } },
        { "thousands of slot children and other elements",
          [](juce::ValueTree& root, const juce::String&) {
              // Built by hand and without the version property that slotTable writes. The names
              // are read all the same.
              juce::ValueTree slots(ids::hostProgramSlotsType);
              for (int i = 0; i < 5000; ++i)
              {
                  // The index runs from -20 to 179, so both ends are clamped. Slot 0 gets
                  // remainders 0 to 20, last at i = 4820, and slot 127 gets 147 to 199, last at i
                  // = 4999, which are the names checked below. "3.abc" is a character short of
                  // three bytes.
                  slots.appendChild(slotChild(i % 200 - 20, "n" + juce::String(i), i % 7 == 0 ? juce::var("3.abc") : juce::var()), nullptr);
                  slots.appendChild(juce::ValueTree("Other"), nullptr);
              }
              root.appendChild(slots, nullptr);
          },
          [](JorvQNTAudioProcessor& p) {
              EXPECT_EQ(p.getProgramName(0), "n4820");
              EXPECT_EQ(p.getProgramName(127), "n4999");
          } },
    };
}

TEST(HostProgramSlotTable, HostChunkSlotsAreReadIntoFreshSlots)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "delay", 12.0f);
    const auto good = chunkOf(source, false, false).toBase64Encoding();
    auto base = rawTreeOf(hostStateOf(source));
    // hostStateOf has written a slot 0 block and the index. Both are taken out so that a case
    // contains just the table and index it adds itself.
    jorv::qnt::statetree::removeChildrenOfType(base, ids::hostProgramSlotsType);
    base.removeProperty(ids::hostProgramIndexProperty, nullptr);

    for (const auto& c : slotTableCases())
    {
        SCOPED_TRACE(c.description);
        JorvQNTAudioProcessor processor;
        // Leaving program 0 stores its patch, so slot 0 holds a block as well before the restore.
        processor.setCurrentProgram(2);
        processor.changeProgramName(9, "Old");
        setSlotState(processor, 9, chunkOf(source, false, false));

        // A ValueTree is a handle to shared data. Without the copy, one case's edit would still be
        // in the tree for the next.
        auto root = base.createCopy();
        c.edit(root, good);
        const auto chunk = chunkOfTree(root);
        processor.setStateInformation(chunk.getData(), (int) chunk.getSize());

        // That case names slot 9 itself, for instance at i = 29, where 29 - 20 is 9, so the slot
        // is not expected to be empty.
        if (juce::String(c.description) != "thousands of slot children and other elements")
        {
            EXPECT_EQ(processor.getProgramName(9), "Preset 010") << "slots the chunk does not mention are emptied";
            EXPECT_FALSE(slotHoldsBlock(processor, 9));
        }
        EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 12.0f) << "the patch is restored";
        c.check(processor);
    }
}

// A patch whose motion fills all 32 lanes with 2048 points each, the most a
// state holds: every lane loops over two seconds, its points at exact binary
// fractions of the loop, so their text reads back as written.
juce::MemoryBlock patchWithFullMotion(JorvQNTAudioProcessor& source)
{
    const char* const coreIds[] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                              "inputFilter", "input", "inputHighpass", "outputGain" };
    std::vector<juce::String> parameterIds(std::begin(coreIds), std::end(coreIds));
    // Twelve ids are given above, so twenty more are needed: five columns each from lfo1 to lfo4.
    // The inner test keeps the count at exactly 32 if the list above changes length.
    for (int lfo = 1; parameterIds.size() < 32; ++lfo)
        for (const char* column : { "Speed", "Interlace", "Offset", "Slew", "Depth" })
            if (parameterIds.size() < 32)
                parameterIds.push_back("lfo" + juce::String(lfo) + column);

    juce::ValueTree motion(ids::motionStateType);
    motion.setProperty("version", 2, nullptr);
    motion.setProperty("muted", false, nullptr);
    for (int lane = 0; lane < 32; ++lane)
    {
        juce::String points;
        // Point i is written as a six-digit fraction of the loop and a value. In lane 0, point 1
        // gives 1000000 / 2048 = 488, written "0.000488:1.000000". The last time is "0.999511",
        // still inside the loop. The factor 7 starts each lane at a different value, and the
        // remainder keeps values between 0 and 127.
        for (int i = 0; i < 2048; ++i)
            points << (i > 0 ? "," : "") << "0." << juce::String((i * 1000000LL) / 2048).paddedLeft('0', 6) << ":"
                   << juce::String((lane * 7 + i) % 128) << ".000000";
        juce::ValueTree child(ids::motionLaneType);
        child.setProperty("index", lane, nullptr);
        child.setProperty("parameterId", parameterIds[(size_t) lane], nullptr);
        child.setProperty("loopSeconds", 2.0, nullptr);
        child.setProperty("points", points, nullptr);
        motion.appendChild(child, nullptr);
    }
    auto tree = rawTreeOf(chunkOf(source, false, false));
    // Takes out a motion child already in the patch, so that the one appended is the only one.
    jorv::qnt::statetree::removeChildrenOfType(tree, ids::motionStateType);
    tree.appendChild(motion, nullptr);
    return chunkOfTree(tree);
}

TEST(HostProgramSlotTable, EveryProgramWithFullMotionSavesAndLoadsBackEqual)
{
    JorvQNTAudioProcessor source;
    const auto patch = patchWithFullMotion(source);
    // Has to come before the slots are filled, since a chunk without a slot table empties them.
    source.setStateInformation(patch.getData(), (int) patch.getSize());
    ASSERT_EQ(Access::motionActiveLaneCount(source), 32);
    juce::MemoryBlock stored;
    // The slots get the normalised form because saving and loading normalise blocks too. A block
    // in any other form could not compare equal byte for byte at the end.
    ASSERT_TRUE(source.getProgramBank().normaliseStateBlockForStorage(patch, stored));
    for (int i = 0; i < 128; ++i)
    {
        setSlotState(source, i, stored);
        source.changeProgramName(i, "Full " + juce::String(i));
    }

    // Also stores the live patch into slot 0 of the source, so the comparison below sees the same
    // block there that was written.
    const auto project = hostStateOf(source);
    // Each state is far below the limit; the project holds them all.
    EXPECT_LT(stored.getSize(), (size_t) 4 * 1024 * 1024);
    // The project is more than four times the 16 MiB limit and must still load, so the limit
    // cannot apply to the chunk as a whole.
    EXPECT_GT(project.getSize(), (size_t) 64 * 1024 * 1024);

    JorvQNTAudioProcessor restored;
    restored.setStateInformation(project.getData(), (int) project.getSize());
    EXPECT_EQ(Access::motionActiveLaneCount(restored), 32);
    // Decodes a few slots, among them the first and the last, to show that lanes and points are
    // really there. Equality alone would also hold if both sides had lost them.
    for (int i : { 0, 1, 64, 127 })
    {
        EXPECT_EQ(restored.getProgramName(i), "Full " + juce::String(i));
        const auto motion = slotTree(restored, i).getChildWithName(ids::motionStateType);
        ASSERT_EQ(motion.getNumChildren(), 32) << i;
        for (const auto& lane : motion)
            EXPECT_EQ(juce::StringArray::fromTokens(lane.getProperty("points").toString(), ",", "").size(), 2048) << i;
    }
    // Loaded back equal: every program's block and the patch itself.
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(restored.getProgramBank().getHostProgramSlot(i).state == source.getProgramBank().getHostProgramSlot(i).state) << i;
    EXPECT_TRUE(chunkOf(restored) == chunkOf(source));
}

// The 16 MiB limit holds the project's own patch, measured as the chunk's
// bytes outside the slots' block texts, and each block on its own.
TEST(HostProgramSlotTable, TheLimitHoldsThePatchBesideTheBlocks)
{
    constexpr size_t limit = 16 * 1024 * 1024;
    JorvQNTAudioProcessor source;
    const auto good = chunkOf(source, false, false).toBase64Encoding();
    const auto withSlot = "<Parameters><HostProgramSlots><HostProgramSlot index=\"4\" state=\"" + good + "\"/></HostProgramSlots></Parameters>";
    // Grows the chunk with zero bytes to an exact size. The text at its front can still be read,
    // so only the size decides whether the chunk is accepted.
    auto padded = [](const juce::String& text, size_t total)
    {
        auto block = chunkOfText(text);
        block.setSize(total, true);
        return block;
    };
    // The allowance is the length of the base64 text as it stands in the chunk, including its size
    // prefix, and not the smaller decoded size.
    const auto blockText = (size_t) good.getNumBytesAsUTF8();

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
        bool restored;
    };
    const Case cases[] {
        { "a patch of exactly 16 MiB", padded("<Parameters/>", limit), true },
        { "a patch one byte over", padded("<Parameters/>", limit + 1), false },
        { "16 MiB beside a slot block", padded(withSlot, limit + blockText), true },
        { "one byte more beside it", padded(withSlot, limit + blockText + 1), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        JorvQNTAudioProcessor processor;
        setPlainParameter(processor, "delay", 10.0f);
        processor.changeProgramName(9, "Kept");
        processor.setStateInformation(c.chunk.getData(), (int) c.chunk.getSize());
        // The texts contain no parameter values, so an accepted chunk puts delay at its default of
        // 54 and empties slot 9. A refused one changes neither, leaving 10 and "Kept".
        EXPECT_EQ(plainValue(processor, "delay"), c.restored ? 54.0f : 10.0f);
        EXPECT_EQ(processor.getProgramName(9), c.restored ? "Preset 010" : "Kept");
    }
}

TEST(HostProgramSlotTable, SlotBlocksAreStoredNormalised)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "delay", 12.0f);
    auto withLocal = rawTreeOf(chunkOf(source, false, true));
    // Makes the slot's block differ from a normalised one in two ways: a preset-local property
    // that slots do not keep, and an older schema number that has to be raised to 2.
    withLocal.setProperty("manualTempoBpm", 77.0, nullptr);
    withLocal.setProperty("coreParamSchema", 1, nullptr);

    auto root = rawTreeOf(chunkOf(source, false, true));
    root.appendChild(slotTable({ slotChild(2, juce::var(), chunkOfTree(withLocal).toBase64Encoding()) }), nullptr);
    const auto chunk = chunkOfTree(root);

    JorvQNTAudioProcessor processor;
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    const auto stored = slotTree(processor, 2);
    EXPECT_FALSE(stored.hasProperty("manualTempoBpm"));
    EXPECT_EQ((int) stored.getProperty("coreParamSchema"), 2) << "migrated";
    EXPECT_FLOAT_EQ(treeValue(stored, "delay"), 12.0f);
}

TEST(HostProgramSlotTable, RefusedChunkLeavesSlotsAlone)
{
    JorvQNTAudioProcessor processor;
    processor.changeProgramName(4, "Kept");
    // The foreign root contains an empty slot table on purpose. If the table were read before the
    // root is checked, slot 4 would lose its name.
    const auto other = chunkOfText("<Other><HostProgramSlots/></Other>");
    processor.setStateInformation(other.getData(), (int) other.getSize());
    EXPECT_EQ(processor.getProgramName(4), "Kept");
}

//==============================================================================
TEST(HostProgramSwitching, EditsComeBackWithTheirProgram)
{
    JorvQNTAudioProcessor processor;
    processor.setCurrentProgram(2);
    setPlainParameter(processor, "delay", 10.0f);
    setPlainParameter(processor, "twelveTap", 1.0f);

    // Leaving program 2 is what stores its two edits. Until then they exist only in the live
    // parameters.
    processor.setCurrentProgram(7);
    EXPECT_EQ(processor.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f) << "a never-stored program loads the default patch";
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 0.0f);
    EXPECT_FALSE(slotHoldsBlock(processor, 7)) << "the program entered is stored only when left";
    setPlainParameter(processor, "depth", 99.0f);

    processor.setCurrentProgram(2);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);
    EXPECT_FLOAT_EQ(plainValue(processor, "twelveTap"), 1.0f);
    // 42 is the value depth had when program 2 was left, so the 99 set in program 7 has not leaked
    // into it.
    EXPECT_FLOAT_EQ(plainValue(processor, "depth"), 42.0f);
    EXPECT_FLOAT_EQ(treeValue(slotTree(processor, 7), "depth"), 99.0f) << "program 7 as it was left";

    // Through a project save into a fresh instance.
    const auto project = hostStateOf(processor);
    JorvQNTAudioProcessor reloaded;
    reloaded.setStateInformation(project.getData(), (int) project.getSize());
    EXPECT_EQ(reloaded.getCurrentProgram(), 2);
    reloaded.setCurrentProgram(7);
    EXPECT_FLOAT_EQ(plainValue(reloaded, "depth"), 99.0f);
    reloaded.setCurrentProgram(2);
    EXPECT_FLOAT_EQ(plainValue(reloaded, "delay"), 10.0f);
    EXPECT_FLOAT_EQ(plainValue(reloaded, "twelveTap"), 1.0f);
}

TEST(HostProgramSwitching, TheCurrentIndexChangesNothing)
{
    JorvQNTAudioProcessor processor;
    Access::putMotionLane(processor, 0, "depth", { { 0.0f, 10.0f }, { 0.5f, 90.0f } });
    setPlainParameter(processor, "delay", 10.0f);
    // Cleared after the setup, so that a request found at the end can only come from the calls
    // below.
    Access::wetFlushRequest(processor).store(0);

    processor.setCurrentProgram(0);
    // Takes the other path, where a thread other than the message thread leaves a request for the
    // next tick. Joining first means the request is in place before timerCallback looks for it.
    std::thread([&processor] { processor.setCurrentProgram(0); }).join();
    processor.timerCallback();

    EXPECT_FALSE(slotHoldsBlock(processor, 0)) << "nothing was stored";
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);
    EXPECT_FALSE(processor.getMotionRecorder().isMotionPlaybackMuted()) << "nothing was reloaded";
    EXPECT_EQ(Access::wetFlushRequest(processor).load(), 0);
}

TEST(HostProgramSwitching, OffTheMessageThreadTheLatestRequestWins)
{
    JorvQNTAudioProcessor processor;
    processor.setCurrentProgram(2);
    setPlainParameter(processor, "delay", 10.0f);

    // Two requests before a tick: only the second program is loaded.
    std::thread([&processor] {
        processor.setCurrentProgram(5);
        processor.setCurrentProgram(9);
    }).join();
    // The request alone does not move the current program. That happens in timerCallback, which
    // the test calls directly from its own thread.
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 9);
    EXPECT_FALSE(slotHoldsBlock(processor, 5)) << "program 5 was never entered";
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f);

    // Program 2 current again, then 5 and back to 2: the switch is taken back.
    processor.setCurrentProgram(2);
    // Slot 2 still holds the 10 stored earlier. If the tick reloaded program 2, delay would fall
    // back from 20 to 10, so the 20 below proves that no reload took place.
    setPlainParameter(processor, "delay", 20.0f);
    std::thread([&processor] {
        processor.setCurrentProgram(5);
        processor.setCurrentProgram(2);
    }).join();
    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 2);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 20.0f);
    EXPECT_FALSE(slotHoldsBlock(processor, 5));

    // A request on the message thread supersedes one still waiting.
    std::thread([&processor] { processor.setCurrentProgram(6); }).join();
    // Program 2 is already current, so nothing is loaded, but the call still has to drop the
    // waiting request. Otherwise the tick would move on to program 6.
    processor.setCurrentProgram(2);
    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 2);
}

TEST(HostProgramSwitching, TheAudioThreadOnlyLeavesARequest)
{
    JorvQNTAudioProcessor processor;
    // Starts at a value that cannot pass, so the zeros expected below must have come from the
    // guard.
    std::size_t allocations = 99, deallocations = 99;
    std::thread([&] {
        // Created inside the thread, so that what std::thread allocates to start up is not
        // counted.
        ScopedAllocationGuard guard;
        // Mixes requests for the current program 0 with others from 41 to 138, some of them above
        // 127, so the current-index and out-of-range paths are held to the same rule of no
        // allocation. The 17 that follows is the last request and the one the tick must load.
        for (int i = 0; i < 100; ++i)
            processor.setCurrentProgram(i % 3 == 0 ? 0 : 40 + i);
        processor.setCurrentProgram(17);
        // Read while the guard still exists, as it goes out of scope with the lambda.
        allocations = guard.allocations();
        deallocations = guard.deallocations();
    }).join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(deallocations, 0u);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 17);
}

TEST(HostProgramSwitching, AnUnreadableSlotLeavesTheProgramAsItIs)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 10.0f);
    // Seven bytes that are not empty and decode to no state. An empty slot would not do, because a
    // never-stored program loads the default patch and the switch succeeds.
    setSlotState(processor, 4, juce::MemoryBlock("garbage", 7));
    processor.setCurrentProgram(4);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);
    // The current patch is stored before the target slot is read, so slot 0 is filled even though
    // the switch then fails and the index stays at 0.
    EXPECT_FLOAT_EQ(treeValue(slotTree(processor, 0), "delay"), 10.0f) << "the patch left behind is stored";
}
} // namespace
