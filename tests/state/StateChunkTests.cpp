// The state chunk: its byte layout, the writer's flags and clamps, the
// tolerant reader with its refusals, and the tree functions every reader and
// writer of a state tree shares.
#include "plugin/state/StateChunkReader.h"
#include "support/DecimalCommaLocale.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace
{
namespace ids = jorv::qnt::stateid;
namespace st = jorv::qnt::statetree;
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

// Checks the state chunk from both ends: processors are set up, saved and parsed back into trees,
// while hand-built blocks are fed to the readers. The layout tests load a saved chunk into fresh
// processors, so a disagreement between writing and restoring shows up as a difference between two
// trees. The reader tests go from the binary parser, slot text decoder and nesting counter to the
// state store, which adds a size limit, a root check and stripping of host data. The number tests
// run once per locale. No processor is shared between tests, so their order does not matter.
const char* const presetLocalProperties[] {
    "manualTempoBpm", "dryAuditionEnabled", "motionRecordQuantize", "midiControlMode", "midiProgramChangeEnabled",
    "midiPresetNoteLoadingEnabled", "midiPresetNoteChannel", "randomPrecludeMask", "randomPreclusionsEnabled",
};

// Joins the nine fixed names with seven fields for each of four control lanes, 9 + 4 * 7 = 37
// names. Lane numbers in the names start at 1, as in "midiControlLane1Source", while the lane
// array in the processor starts at 0.
juce::StringArray allPresetLocalProperties()
{
    juce::StringArray names(presetLocalProperties, (int) std::size(presetLocalProperties));
    for (int lane = 1; lane <= 4; ++lane)
        for (const char* field : { "Source", "Cc", "Target", "Min", "Max", "Glide", "Channel" })
            names.add("midiControlLane" + juce::String(lane) + field);
    return names;
}

//==============================================================================
TEST(StateChunkLayout, HostChunkIsMagicLengthOneLineOfXmlAndANul)
{
    JorvQNTAudioProcessor processor;
    const auto chunk = hostStateOf(processor);
    const auto* bytes = static_cast<const unsigned char*>(chunk.getData());
    // Stops the test before the header bytes are read from a block too short to hold them. Ten
    // bytes are eight of header, at least one of text and the closing NUL.
    ASSERT_GE(chunk.getSize(), 10u);

    // The four magic bytes are compared one by one, so the order in the file is pinned whatever
    // the byte order of the machine. Read as a little-endian integer they are 0x21324356.
    EXPECT_EQ(bytes[0], 0x56);
    EXPECT_EQ(bytes[1], 0x43);
    EXPECT_EQ(bytes[2], 0x32);
    EXPECT_EQ(bytes[3], 0x21);
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    // The stored length counts only the text: it leaves out the eight header bytes and the final
    // NUL. A chunk of 100 bytes therefore stores 91, and the NUL sits at offset 8 + 91 = 99.
    ASSERT_EQ((size_t) length, chunk.getSize() - 9);
    EXPECT_EQ(bytes[8 + length], 0);

    // The length passed here limits characters, not bytes. With multi-byte characters in the text
    // it is only an upper bound, and the NUL checked above ends the string.
    const juce::String text(juce::CharPointer_UTF8(reinterpret_cast<const char*>(bytes + 8)), (size_t) length);
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
    EXPECT_TRUE(text.startsWith("<?xml"));

    const auto tree = rawTreeOf(chunk);
    EXPECT_EQ(tree.getType().toString(), "Parameters");
    // Schema numbers tell a reader which meaning the stored values have, so a changed number here
    // goes with a change of format. A missing property would read as 0 and fail against every
    // entry.
    const std::pair<const char*, int> schemas[] { { "lfoDestSchema", 8 }, { "lfoWaveSchema", 3 }, { "lfoParamSchema", 4 },
                                                  { "envDestSchema", 10 }, { "keyTrackDestSchema", 7 }, { "coreParamSchema", 2 },
                                                  { "inputFilterWindowSchema", 2 } };
    for (const auto& [name, value] : schemas)
        EXPECT_EQ((int) tree.getProperty(name), value) << name;

    EXPECT_TRUE((bool) tree.getProperty("midiProgramChangeEnabled"));
    EXPECT_FALSE((bool) tree.getProperty("midiPresetNoteLoadingEnabled"));
    EXPECT_EQ((int) tree.getProperty("midiPresetNoteChannel"), 0);
    // The slots must be the last child of the root. On a tree without children the index would be
    // -1, which gives an invalid tree with an empty type, so the check fails rather than crashes.
    EXPECT_EQ(tree.getChild(tree.getNumChildren() - 1).getType().toString(), "HostProgramSlots");
}

TEST(StateChunkLayout, WithoutPresetLocalSettingsKeepsSchemasAndTheMirrorFlag)
{
    JorvQNTAudioProcessor processor;
    // Set to true because a missing property also reads as false: only a true flag proves further
    // down that the property was really written.
    Access::stereoMirrorVisualSwapped(processor) = true;

    // The two chunks differ only in the last argument, which keeps or drops the preset-local
    // settings. Both leave out the program slots, so a name present in one and absent in the other
    // is due to that flag alone.
    const auto local = rawTreeOf(chunkOf(processor, false, true));
    const auto slotForm = rawTreeOf(chunkOf(processor, false, false));
    const auto names = allPresetLocalProperties();
    // Guards the loop below: a shortened list of names would otherwise let the checks pass while
    // testing less.
    ASSERT_EQ(names.size(), 37);
    for (const auto& name : names)
    {
        EXPECT_TRUE(local.hasProperty(name)) << name;
        EXPECT_FALSE(slotForm.hasProperty(name)) << name;
    }
    for (const char* kept : { "lfoDestSchema", "lfoWaveSchema", "lfoParamSchema", "envDestSchema", "keyTrackDestSchema",
                              "coreParamSchema", "inputFilterWindowSchema", "blobLeftX", "delaySideScope" })
        EXPECT_TRUE(slotForm.hasProperty(kept)) << kept;
    EXPECT_TRUE((bool) slotForm.getProperty("stereoMirrorVisualSwapped"));
    EXPECT_FALSE(slotForm.hasProperty("hostProgramIndex"));
    EXPECT_FALSE(slotForm.getChildWithName("HostProgramSlots").isValid());
}

// Two properties are checked: saving does not change what the next save writes, and a chunk that
// has been through one load and save comes back byte for byte from another. The third save is
// compared with the second, not with the first.
TEST(StateChunkLayout, WritingTwiceAndLoadingAndSavingAreStable)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 33.3f);
    setPlainParameter(processor, "lfo2Wave", 4.0f);
    Access::putMotionLane(processor, 0, "depth", { { 0.1f, 20.0f }, { 0.7f, 90.5f } }, 1.7f);
    const auto first = hostStateOf(processor);
    EXPECT_EQ(hostStateOf(processor), first);

    JorvQNTAudioProcessor second;
    second.setStateInformation(first.getData(), (int) first.getSize());
    const auto once = hostStateOf(second);
    JorvQNTAudioProcessor third;
    third.setStateInformation(once.getData(), (int) once.getSize());
    EXPECT_EQ(hostStateOf(third), once);
}

// A host reaches only the parameters and may leave them where a restore puts
// them elsewhere. The chunk is written as the restore reads it: the patch
// saved is the patch restored, and saving that again changes nothing. The
// running instance keeps what the host set.
TEST(StateChunkLayout, HostSetParametersSaveAsTheyRestore)
{
    // The edits are applied in order as a host would make them. The saved entry names the one
    // parameter to look at in the chunk and the value it must have there.
    struct Case
    {
        const char* what;
        std::vector<HostEdit> edits;
        HostEdit saved;
    };
    // The low-pass edge wins over the high-pass edge: 122.89 above 112 is saved as 112, and 100
    // above 60 as 60, while 39.5 below 40 is left alone. A key-track destination is held to what
    // its page offers: 20 on page 3 becomes 5, and 12 with page 0 becomes 0.
    const Case cases[] {
        { "a high-pass edge above its low-pass edge", { { "lowpass", 112.0f }, { "highpass", 122.89f } }, { "highpass", 112.0f } },
        { "an input window upside down", { { "inputFilter", 60.0f }, { "inputHighpass", 100.0f } }, { "inputHighpass", 60.0f } },
        { "a window in order", { { "lowpass", 40.0f }, { "highpass", 39.5f } }, { "highpass", 39.5f } },
        { "a key-track destination beyond its page", { { "keyTrack1Page", 3.0f }, { "keyTrack1Dest", 20.0f } }, { "keyTrack1Dest", 5.0f } },
        { "a key-track destination with its page off", { { "keyTrack2Page", 0.0f }, { "keyTrack2Dest", 12.0f } }, { "keyTrack2Dest", 0.0f } },
    };

    for (const auto& c : cases)
    {
        JorvQNTAudioProcessor first;
        for (const auto& edit : c.edits)
            setPlainParameter(first, edit.id, edit.plain);
        const auto saved = hostStateOf(first);
        const auto savedTree = rawTreeOf(saved);
        EXPECT_FLOAT_EQ(treeValue(savedTree, c.saved.id), c.saved.plain) << c.what;
        // The correction belongs in the written tree only. If saving wrote it back into the live
        // parameters, a host would see its own automation values move when it stores the project.
        for (const auto& edit : c.edits)
            EXPECT_FLOAT_EQ(plainValue(first, edit.id), edit.plain) << c.what << ": saving moved " << edit.id;

        JorvQNTAudioProcessor second;
        second.setStateInformation(saved.getData(), (int) saved.getSize());
        EXPECT_FLOAT_EQ(plainValue(second, c.saved.id), c.saved.plain) << c.what;
        // The whole trees are compared as XML text, so a restore that moved some parameter other
        // than the one named in the case is caught too.
        EXPECT_EQ(rawTreeOf(hostStateOf(second)).toXmlString(), savedTree.toXmlString()) << c.what;
    }
}

// Every host parameter set at once, extremes included, as an automating host
// or a fuzzing one leaves them.
TEST(StateChunkLayout, AnyPatchAHostSetsSavesAsItRestores)
{
    // Fixed seeds make a failure repeatable, and the seed is printed with it.
    for (const juce::int64 seed : { 1, 2, 3, 5, 8, 13, 21, 34 })
    {
        juce::Random random(seed);
        JorvQNTAudioProcessor first;
        for (auto* parameter : first.getParameters())
        {
            // The values are normalised, from 0 to 1. Two of the six kinds pick the exact ends, so
            // about a third of the parameters land on an extreme that a random float would hardly
            // ever hit.
            const int kind = random.nextInt(6);
            parameter->setValueNotifyingHost(kind == 0 ? 0.0f : kind == 1 ? 1.0f : random.nextFloat());
        }
        const auto saved = hostStateOf(first);
        const auto savedTree = rawTreeOf(saved);
        // A random patch often has its edges crossed, so the order of both windows is checked in
        // the saved tree itself. The comparison after the reload would not notice a crossed pair
        // that survived both ways.
        EXPECT_LE(treeValue(savedTree, "highpass"), treeValue(savedTree, "lowpass")) << "seed " << seed;
        EXPECT_LE(treeValue(savedTree, "inputHighpass"), treeValue(savedTree, "inputFilter")) << "seed " << seed;

        JorvQNTAudioProcessor second;
        second.setStateInformation(saved.getData(), (int) saved.getSize());
        EXPECT_EQ(rawTreeOf(hostStateOf(second)).toXmlString(), savedTree.toXmlString()) << "seed " << seed;
    }
}

TEST(StateChunkLayout, LanesAreWrittenClamped)
{
    JorvQNTAudioProcessor processor;
    // The lanes are written directly, past any setter, so the chunk writer is what has to bring
    // the values into range.
    auto& lanes = Access::midiControlLanes(processor);
    lanes[0].glide = std::numeric_limits<float>::quiet_NaN();
    lanes[1].max = std::numeric_limits<float>::infinity();
    lanes[2].cc = 200;
    lanes[3].source = -3;
    lanes[3].min = std::numeric_limits<float>::quiet_NaN();
    lanes[3].glide = 900.0f;
    lanes[3].channel = 40;
    lanes[3].target = 30;

    const auto tree = rawTreeOf(chunkOf(processor));
    // A NaN cannot be brought into range by comparing it with the limits, so it needs a
    // replacement value: 24 for the glide, and 0 for the minimum of lane 4. A finite glide of 900
    // is clamped to 500 instead.
    EXPECT_DOUBLE_EQ((double) tree.getProperty("midiControlLane1Glide"), 24.0);
    EXPECT_DOUBLE_EQ((double) tree.getProperty("midiControlLane2Max"), 127.0);
    EXPECT_EQ((int) tree.getProperty("midiControlLane3Cc"), 127);
    EXPECT_EQ((int) tree.getProperty("midiControlLane4Source"), 0);
    EXPECT_DOUBLE_EQ((double) tree.getProperty("midiControlLane4Min"), 0.0);
    EXPECT_DOUBLE_EQ((double) tree.getProperty("midiControlLane4Glide"), 500.0);
    EXPECT_EQ((int) tree.getProperty("midiControlLane4Channel"), 16);
    // Together with the checks above this fixes the ends of the ranges: source from 0, controller
    // number up to 127, channel up to 16 and target up to 20. Lane index 3 is lane 4 in the
    // property names.
    EXPECT_EQ((int) tree.getProperty("midiControlLane4Target"), 20);
}

TEST(StateChunkLayout, CornersCarryTheLiveDiscreteLfoSettings)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "lfo1Page", 3.0f);
    setPlainParameter(processor, "lfo6Mult", 2.0f);
    juce::ValueTree morph(ids::morphStateType);
    juce::ValueTree corner(ids::morphCornerType);
    // The corner is deliberately incomplete and out of date: v17 disagrees with the live LFO page,
    // v22 holds a value to be kept, and v21 and v76 are absent.
    corner.setProperty("v17", 99.0, nullptr);
    corner.setProperty("v22", 44.0, nullptr);
    morph.appendChild(corner, nullptr);
    processor.getValueTreeState().state.appendChild(morph, nullptr);

    const auto written = rawTreeOf(chunkOf(processor)).getChildWithName(ids::morphStateType).getChild(0);
    // The stale 99 gives way to the live page 3. Discrete columns the corner lacked are added, so
    // v76 appears with the live value 2, while the 44 in v22 must not be replaced by a live value.
    EXPECT_DOUBLE_EQ((double) written.getProperty("v17"), 3.0);
    EXPECT_DOUBLE_EQ((double) written.getProperty("v76"), 2.0); // LFO 6 Mult
    EXPECT_DOUBLE_EQ((double) written.getProperty("v21"), plainValue(processor, "lfo1Mult"));
    EXPECT_DOUBLE_EQ((double) written.getProperty("v22"), 44.0) << "continuous columns stay";
}

//==============================================================================
struct ReaderCase
{
    const char* name;
    juce::MemoryBlock chunk;
    const char* expectedRoot; // nullptr: refused
};

// Takes the text without its terminator, so a case that wants a closing NUL has to append one.
juce::MemoryBlock textBlock(const char* text) { return juce::MemoryBlock(text, std::strlen(text)); }

// The stored length is given apart from the body, so that a case can make the header disagree with
// the data that follows.
juce::MemoryBlock withHeader(juce::uint32 length, const juce::MemoryBlock& body)
{
    return rawChunk(chunkMagic, length, body.getData(), body.getSize());
}

// Returns elements nested to exactly the given depth: 2 gives <a><a></a></a>. Wrapped in a root
// element, the depth is one more.
juce::String nested(int depth)
{
    return juce::String::repeatedString("<a>", depth) + juce::String::repeatedString("</a>", depth);
}

std::vector<ReaderCase> readerCases()
{
    const char* doc = "<Parameters x=\"1\"/>";
    const auto docLength = (juce::uint32) std::strlen(doc);
    auto withNul = [](const char* text) { auto b = textBlock(text); b.append("", 1); return b; };

    std::vector<ReaderCase> cases;
    cases.push_back({ "well formed", withHeader(docLength, withNul(doc)), "Parameters" });
    // Eight bytes hold the header and nothing else, so there is no text to parse even though the
    // header is correct.
    cases.push_back({ "eight bytes", juce::MemoryBlock(withHeader(docLength, withNul(doc)).getData(), 8), nullptr });
    cases.push_back({ "plain XML", withNul(doc), nullptr });
    // Flips a single bit, in the second byte of the magic, while the length and the text stay
    // valid. Only the magic can be the reason for the refusal.
    cases.push_back({ "wrong magic", rawChunk(chunkMagic ^ 0x100u, docLength, doc, docLength), nullptr });
    cases.push_back({ "stored length 0", withHeader(0, withNul(doc)), "Parameters" });
    // As a signed integer this length is negative. It must neither stop the reading nor be used as
    // a size.
    cases.push_back({ "stored length above 2^31", withHeader(0x80000001u, withNul(doc)), "Parameters" });
    // The header claims 519 bytes where 19 follow, and there is no NUL to stop at. The reader has
    // to end at the block's own end and still find the complete element.
    cases.push_back({ "stored length beyond the data", withHeader(docLength + 500, textBlock(doc)), "Parameters" });
    const char* withChild = "<Parameters><PARAM id=\"delay\" value=\"3\"/></Parameters>";
    // Twenty bytes reach only to "<PARAM i", in the middle of the child's tag, yet the root must
    // still be returned.
    cases.push_back({ "stored length cuts the text", withHeader(20, withNul(withChild)), "Parameters" });
    cases.push_back({ "leading white space", withHeader(0, withNul("  \n<Parameters/>")), "Parameters" });
    cases.push_back({ "text without a tag", withHeader(0, withNul("hello <Parameters/>")), nullptr });
    cases.push_back({ "empty text", withHeader(0, withNul("")), nullptr });
    cases.push_back({ "first byte NUL, no text", withHeader(4, withNul("")), nullptr });
    // The parser itself accepts any root name. The state store is the one that turns down a
    // foreign root, which the loading test below checks.
    cases.push_back({ "other root", withHeader(0, withNul("<Other/>")), "Other" });
    const auto shallow = "<Parameters>" + nested(20) + "</Parameters>";
    cases.push_back({ "nesting a layout could need", withHeader(0, withNul(shallow.toRawUTF8())), "Parameters" });
    const auto deep = "<Parameters>" + nested(100) + "</Parameters>";
    // The nesting is 101 deep with the root, against 21 in the case above. Refusing it early
    // matters because XML parsing by recursion uses stack for each level.
    cases.push_back({ "nesting no layout needs", withHeader(0, withNul(deep.toRawUTF8())), nullptr });
    // The real depth is only 2. A counter that took the "<q>" inside the attribute values or the
    // open tags in the comment for elements would climb past 100 and refuse a harmless document.
    const auto quoted = "<Parameters a=\"" + juce::String::repeatedString("&lt;b&gt;", 200) + "\"><!-- <c><c><c> -->"
                      + juce::String::repeatedString("<p x='<q>'/>", 100) + "</Parameters>";
    cases.push_back({ "tags in values, comments and siblings", withHeader(0, withNul(quoted.toRawUTF8())), "Parameters" });

    // Declared entities that expand into themselves.
    cases.push_back({ "a declaration", withHeader(0, withNul("<!DOCTYPE Parameters [<!ENTITY e \"&e;&e;\">]><Parameters a=\"&e;\"/>")),
                      nullptr });

    // A character cut after its first byte at the very end of the block.
    auto cut = textBlock("<Parameters name=\"\xe2\x82");
    // The byte E2 announces a three-byte character, but only two of its bytes are there, and no
    // NUL follows. A decoder that went by the first byte alone would read beyond the block.
    cases.push_back({ "multi-byte character cut at the end", withHeader(100, cut), nullptr });
    return cases;
}

TEST(StateChunkReader, EdgeCases)
{
    for (const auto& c : readerCases())
    {
        SCOPED_TRACE(c.name);
        // Exactly the given bytes, in a block of their own: a read past it would leave it.
        juce::HeapBlock<char> exact(c.chunk.getSize());
        std::memcpy(exact.get(), c.chunk.getData(), c.chunk.getSize());
        const auto xml = jorv::qnt::parseStateXmlFromBinary(exact.get(), (int) c.chunk.getSize());
        if (c.expectedRoot == nullptr)
            EXPECT_EQ(xml, nullptr);
        else
        {
            ASSERT_NE(xml, nullptr);
            EXPECT_EQ(xml->getTagName(), c.expectedRoot);
        }
    }
    // A null pointer must be refused even when the size claims that there is data.
    EXPECT_EQ(jorv::qnt::parseStateXmlFromBinary(nullptr, 100), nullptr);
}

// A slot block's text in the framework's base64 form: its alphabet is
// ".A-Za-z0-9+" (values 0 to 63), six bits to a character from the lowest
// bit of the first byte up. The expected bytes are worked out by hand.
TEST(StateBlockText, DecodesOnlyWhatTheDeclaredSizeEncodes)
{
    // The number of characters is the number of bits divided by six, rounded up: 16 MiB needs
    // 22369622 characters and one byte more needs 22369623. Both texts fit their declared size, so
    // only the limit can refuse the longer one.
    const auto atLimit = juce::String::repeatedString(".", (16 * 1024 * 1024 * 8 + 5) / 6);
    const auto pastLimit = juce::String::repeatedString(".", ((16 * 1024 * 1024 + 1) * 8 + 5) / 6);
    struct Case
    {
        const char* name;
        juce::String text;
        std::optional<std::vector<juce::uint8>> expected; // none: refused
    };
    // In "3.AHv." the characters stand for 1, 8, 48 and 0. Six bits each from the lowest up give 1
    // + 8 * 64 + 48 * 4096 = 0x030201, stored as 01 02 03. The character count must match the size
    // exactly: three bytes take four characters, four bytes take six and two bytes take three, so
    // the same text is refused with a declared 4 or 2.
    const std::vector<Case> cases {
        { "one byte, low bits", "1.A.", std::vector<juce::uint8> { 0x01 } },
        { "one byte, high bits", "1..C", std::vector<juce::uint8> { 0xc0 } },
        { "one byte, all low six", "1.+.", std::vector<juce::uint8> { 0x3f } },
        { "three bytes", "3.AHv.", std::vector<juce::uint8> { 0x01, 0x02, 0x03 } },
        { "nothing", "0.", std::vector<juce::uint8> {} },
        { "exactly 16 MiB", "16777216." + atLimit, std::vector<juce::uint8>(16 * 1024 * 1024, 0) },
        { "one byte past 16 MiB", "16777217." + pastLimit, std::nullopt },
        { "16 MiB declared, one character", "16777216.A", std::nullopt },
        { "a character short", "3.AHv", std::nullopt },
        { "a character over", "3.AHv..", std::nullopt },
        { "a byte more declared", "4.AHv.", std::nullopt },
        { "a byte less declared", "2.AHv.", std::nullopt },
        { "a character the decoder would read as zero", "3.AH-.", std::nullopt },
        { "a space", "3.AH .", std::nullopt },
        { "a character beyond ASCII", juce::String::fromUTF8("3.AH\xc3\xa9"), std::nullopt },
        { "no size", ".AHv.", std::nullopt },
        { "a negative size", "-1.AA", std::nullopt },
        { "a size with a sign", "+3.AHv.", std::nullopt },
        { "a size past any limit", "99999999999.AA", std::nullopt },
        { "no dot", "3AHv.", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The block starts with known content, so that a refusal that had already cleared, resized
        // or partly filled it shows.
        juce::MemoryBlock block("xyz", 3);
        const bool decoded = jorv::qnt::decodeStateBlockText(c.text, block);
        ASSERT_EQ(decoded, c.expected.has_value());
        // Compared by hand: the framework compares two empty blocks through a null pointer.
        if (c.expected)
            EXPECT_TRUE(block.getSize() == c.expected->size()
                        && (block.isEmpty() || std::memcmp(block.getData(), c.expected->data(), block.getSize()) == 0));
        else
            EXPECT_EQ(block, juce::MemoryBlock("xyz", 3)) << "a refused text leaves the block as it was";
    }
}

TEST(StateChunkReader, NestingDepthCountsOnlyElements)
{
    // The result is the deepest point reached, so three unclosed tags count 3 although the text is
    // no valid document. A DOCTYPE gives the largest integer, which is above any limit a caller
    // can set, and so a declaration is refused without a rule of its own.
    const std::pair<const char*, int> cases[] {
        { "<a><b/><c><d/></c></a>", 3 },
        { "<?xml version=\"1.0\"?><a><!-- <b><b> --><![CDATA[<c><c>]]></a>", 1 },
        { "<!DOCTYPE a><a/>", std::numeric_limits<int>::max() },
        { "<a x='>' y=\"<b>\"><b></b></a>", 2 },
        { "<a><a><a>", 3 },
        { "no tags at all", 0 },
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(jorv::qnt::xmlElementNestingDepth(text, std::strlen(text), 100), depth) << text;
}

TEST(StateChunkLoading, SizeLimitsAndRootCheck)
{
    JorvQNTAudioProcessor processor;
    const juce::String doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters/>";
    // Grows a valid chunk to the wanted size with zero bytes. The text stays the same and ends at
    // its NUL, so only the total size decides between loading and refusal.
    auto padded = [&doc](size_t total)
    {
        auto block = chunkOfText(doc);
        block.setSize(total, true);
        return block;
    };
    constexpr size_t limit = 16 * 1024 * 1024;
    juce::ValueTree tree;
    EXPECT_TRUE(processor.getStateStore().makeStateTreeFromBinary(padded(limit).getData(), (int) limit, tree));
    juce::ValueTree untouched("Untouched");
    // A marker tree shows whether a refused chunk touched the output. Tree equality compares the
    // shared node, not the content, so even an assigned copy with the same type would be noticed.
    tree = untouched;
    EXPECT_FALSE(processor.getStateStore().makeStateTreeFromBinary(padded(limit + 1).getData(), (int) limit + 1, tree));
    EXPECT_EQ(tree, untouched);
    // The data is valid here and only the size is wrong: zero and negative sizes must be refused
    // before they are converted to an unsigned count.
    EXPECT_FALSE(processor.getStateStore().makeStateTreeFromBinary(padded(100).getData(), 0, tree));
    EXPECT_FALSE(processor.getStateStore().makeStateTreeFromBinary(padded(100).getData(), -4, tree));
    EXPECT_EQ(tree, untouched);

    const auto lower = chunkOfText("<parameters/>");
    ASSERT_TRUE(processor.getStateStore().makeStateTreeFromBinary(lower.getData(), (int) lower.getSize(), tree));
    // The root name is matched without regard to case but is handed on as it was written, so later
    // code cannot rely on the exact spelling "Parameters".
    EXPECT_EQ(tree.getType().toString(), "parameters");
    const auto other = chunkOfText("<Parameterz/>");
    EXPECT_FALSE(processor.getStateStore().makeStateTreeFromBinary(other.getData(), (int) other.getSize(), tree));
}

TEST(StateChunkLoading, HostDataIsStrippedOnlyAtTheRoot)
{
    JorvQNTAudioProcessor processor;
    // The same child type appears at the root and inside another element, which separates a
    // removal at the root from one that walks the whole tree.
    const auto chunk = chunkOfText("<Parameters hostProgramIndex=\"5\" coreParamCountBeforeMigration=\"3\"><HostProgramSlots/>"
                                   "<Other><HostProgramSlots/></Other></Parameters>");
    juce::ValueTree tree;
    ASSERT_TRUE(processor.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), tree));
    EXPECT_FALSE(tree.hasProperty("hostProgramIndex"));
    EXPECT_FALSE(tree.hasProperty("coreParamCountBeforeMigration"));
    EXPECT_FALSE(tree.getChildWithName("HostProgramSlots").isValid());
    EXPECT_TRUE(tree.getChildWithName("Other").getChildWithName("HostProgramSlots").isValid());
}

//==============================================================================
class StateTreeNumbers : public LocaleIndependentTest
{
};

TEST_P(StateTreeNumbers, FiniteFloatFromVar)
{
    // Text may have white space around the number but nothing else after it. 1e40 is finite as a
    // double but too large for a float, so it is refused as text and as a number. An empty text is
    // refused, while a void value reads as 0. "1,5" is refused in both locales.
    const struct
    {
        juce::var value;
        std::optional<float> expected;
    } cases[] {
        { " 1.5 ", 1.5f }, { "1.5x", std::nullopt }, { "", std::nullopt }, { "   ", std::nullopt }, { "-2e3", -2000.0f },
        { "1e40", std::nullopt }, { "nan", std::nullopt }, { "inf", std::nullopt }, { "1,5", std::nullopt },
        { 1.0e40, std::nullopt }, { 3, 3.0f }, { 2.25, 2.25f }, { true, 1.0f }, { juce::var(), 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(st::finiteFloatFromVar(c.value), c.expected) << c.value.toString();
}

TEST_P(StateTreeNumbers, ChunkNumbersReadWithAPoint)
{
    JorvQNTAudioProcessor processor;
    const auto chunk = chunkOfText("<Parameters manualTempoBpm=\"99.5\"><PARAM id=\"delay\" value=\"12.5\"/></Parameters>");
    processor.setStateInformation(chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 12.5f);
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 99.5);

    // Motion points and loop lengths are read, and everything is written, with a point.
    const auto motion = chunkOfText("<Parameters><MotionCapture><Lane parameterId=\"depth\" loopSeconds=\"2.5\" "
                                    "points=\"0.25:1.5,0.5:64.25\"/></MotionCapture></Parameters>");
    processor.setStateInformation(motion.getData(), (int) motion.getSize());
    const auto& lane = JorvQNTStateTestAccess::motionEditLanes(processor)[0];
    ASSERT_EQ(lane.points.size(), 2u);
    EXPECT_FLOAT_EQ(lane.loopSeconds, 2.5f);
    // Points are stored as a fraction of the loop and kept in seconds: 0.25 of a 2.5 second loop
    // is 0.625. The value after the colon is not scaled.
    EXPECT_FLOAT_EQ(lane.points[0].seconds, 0.625f);
    EXPECT_FLOAT_EQ(lane.points[1].value, 64.25f);

    // The motion chunk carried no tempo, so it is set again here rather than relying on what that
    // load left behind.
    processor.getAudioEngine().setManualTempoBpm(99.5);
    const auto written = rawTreeOf(chunkOf(processor));
    EXPECT_EQ(written.getProperty("manualTempoBpm").toString(), "99.5");
    // Writing divides the seconds by the loop length again, 0.625 / 2.5 = 0.25, and prints six
    // decimals. The comma separates points, so a decimal comma would break the list apart.
    EXPECT_EQ(written.getChildWithName(ids::motionStateType).getChild(0).getProperty("points").toString(), "0.250000:1.500000,0.500000:64.250000");

    // A patch saved in this locale comes back whole.
    setPlainParameter(processor, "envAmount2", -99.25f);
    // Quarters are exact in binary, so the comparisons after the reload show a lost fraction and
    // not rounding. Reading that stopped at the decimal sign would give 123.
    processor.getAudioEngine().setManualTempoBpm(123.25);
    const auto saved = hostStateOf(processor);
    JorvQNTAudioProcessor reloaded;
    reloaded.setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ(plainValue(reloaded, "envAmount2"), -99.25f);
    EXPECT_DOUBLE_EQ(reloaded.getAudioEngine().getManualTempoBpm(), 123.25);
}

JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(StateTreeNumbers);

TEST(StateTreeFunctions, FindReadWriteAndRemoveParameterNodes)
{
    juce::ValueTree root("Parameters");
    auto param = [](const char* id, const juce::var& value)
    {
        juce::ValueTree node(ids::parameterStateType);
        node.setProperty("id", id, nullptr);
        node.setProperty("value", value, nullptr);
        return node;
    };
    // The group is added before the other nodes, so its "depth" of 10 comes first in the search
    // although the 90 sits nearer to the root.
    juce::ValueTree group("Group");
    group.appendChild(param("depth", 10), nullptr);
    root.appendChild(group, nullptr);
    root.appendChild(param("depth", 90), nullptr);
    root.appendChild(param("", 1), nullptr);
    root.appendChild(param("mix", "abc"), nullptr);
    root.setProperty("mix", 7, nullptr);

    EXPECT_EQ(treeValue(root, "depth"), 10.0f) << "first in depth-first pre-order";
    EXPECT_EQ(treeValue(root, "mix"), 7.0f) << "an unreadable node value falls back to the root property";
    EXPECT_FALSE(st::getParameterStatePlainValue(root, "speed").has_value());

    // Writing goes to the same node that reading finds, the one inside the group, so a later read
    // returns the new value.
    st::setParameterStatePlainValue(root, "depth", 20.0f);
    EXPECT_EQ((double) group.getChild(0).getProperty("value"), 20.0);
    st::setParameterStatePlainValue(root, "speed", std::numeric_limits<float>::infinity());
    EXPECT_EQ((double) root.getProperty("speed"), 0.0) << "no node: a root property, non-finite written as 0";
    EXPECT_FALSE(st::findParameterStateNode(root, "speed").isValid());

    juce::StringArray seen;
    // The list gathers the ids met so far across all levels. The group's "depth" is met first and
    // stays, the second "depth" goes, and so does the node with an empty id, which leaves two of
    // the root's four children.
    st::removeDuplicateParameterStateNodes(root, seen);
    EXPECT_EQ(root.getNumChildren(), 2); // the group and "mix"
    EXPECT_EQ(group.getNumChildren(), 1);
    EXPECT_TRUE(seen.contains("depth"));

    // Removal goes down into groups as well, but the emptied group itself stays in the tree.
    st::removeParameterStateNodes(root, "depth");
    EXPECT_EQ(group.getNumChildren(), 0);
    EXPECT_EQ(st::morphValuePropertyName(17).toString(), "v17");
    // The index is put into the name unchecked, so keeping it in range is up to the caller.
    EXPECT_EQ(st::morphValuePropertyName(-3).toString(), "v-3");
}
} // namespace
