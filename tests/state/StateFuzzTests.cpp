// Damaged chunks from a fixed seed: random bytes, cuts, flipped bits, invalid
// UTF-8, non-finite numbers, huge child counts and deep nesting. Every chunk
// either loads as a sound patch or changes nothing, and audio stays finite.
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace
{
namespace ids = jorv::qnt::stateid;
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

juce::MemoryBlock richChunk()
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "delay", 20.0f);
    setPlainParameter(source, "lfo2Wave", 3.0f);
    setPlainParameter(source, "feedback", 90.0f);
    source.getCustomTapMap().setCustomTapSpread(30.0f);
    Access::putMotionLane(source, 0, "depth", { { 0.1f, 5.0f }, { 0.5f, 100.0f } });
    juce::ValueTree morph(ids::morphStateType);
    juce::ValueTree corner(ids::morphCornerType);
    for (int i = 0; i < 164; ++i)
        corner.setProperty(jorv::qnt::statetree::morphValuePropertyName(i), i % 127, nullptr);
    morph.appendChild(corner, nullptr);
    source.getValueTreeState().state.appendChild(morph, nullptr);
    return hostStateOf(source);
}

juce::MemoryBlock replaceText(const juce::MemoryBlock& chunk, juce::Random& random)
{
    auto text = rawTreeOf(chunk).createXml()->toString(juce::XmlElement::TextFormat().singleLine());
    const char* hostile[] { "nan", "inf", "-inf", "1e999", "-1e40", "", "abc", "1,5", "0x7fffffff", "99999999999999999999" };
    const auto replacement = juce::String("\"") + hostile[random.nextInt((int) std::size(hostile))] + "\"";
    juce::String result;
    int at = 0;
    while (true)
    {
        const int quote = text.indexOfChar(at, '"');
        if (quote < 0)
            break;
        const int close = text.indexOfChar(quote + 1, '"');
        if (close < 0)
            break;
        result << text.substring(at, quote) << (random.nextInt(6) == 0 ? replacement : text.substring(quote, close + 1));
        at = close + 1;
    }
    result << text.substring(at);
    return chunkOfText(result);
}

juce::MemoryBlock mutate(const juce::MemoryBlock& good, juce::Random& random, int kind)
{
    auto bytes = good;
    auto* data = static_cast<unsigned char*>(bytes.getData());
    const auto size = bytes.getSize();
    switch (kind)
    {
        case 0: // random bytes, sometimes behind the right magic
        {
            juce::MemoryBlock noise((size_t) random.nextInt(4000) + 1);
            random.fillBitsRandomly(noise.getData(), noise.getSize());
            if (noise.getSize() > 8 && random.nextBool())
                noise.copyFrom(good.getData(), 0, 8);
            return noise;
        }
        case 1: // a cut anywhere
            return juce::MemoryBlock(good.getData(), (size_t) random.nextInt((int) size));
        case 2: // flipped bits
            for (int i = random.nextInt(20) + 1; --i >= 0;)
                data[(size_t) random.nextInt((int) size)] ^= (unsigned char) (1 << random.nextInt(8));
            return bytes;
        case 3: // invalid UTF-8 inside the text
            for (int i = random.nextInt(5) + 1; --i >= 0;)
                data[8 + (size_t) random.nextInt((int) size - 9)] = (unsigned char) (0x80 + random.nextInt(0x80));
            return bytes;
        case 4: // hostile numbers and texts in attribute values
            return replaceText(good, random);
        default: // a wrong stored length
        {
            const auto length = (juce::uint32) random.nextInt();
            bytes.copyFrom(&length, 4, 4);
            return bytes;
        }
    }
}

void expectFiniteAudio(JorvQNTAudioProcessor& processor)
{
    for (int block = 0; block < 2; ++block)
    {
        const auto out = processConstant(processor, 64, 0.3f, -0.2f);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(channel, i)));
    }
}

// The next save holds only finite numbers, program slots included, and loads again.
void expectSoundSave(JorvQNTAudioProcessor& target)
{
    const auto saved = hostStateOf(target);
    ASSERT_EQ(nonFiniteNumbersIn(saved).joinIntoString(" "), "") << "the save holds only finite numbers";
    juce::ValueTree again;
    ASSERT_TRUE(target.getStateStore().makeStateTreeFromBinary(saved.getData(), (int) saved.getSize(), again)) << "the save loads again";
}

// Loads the chunk as a host does. A refused chunk leaves the project's saved
// bytes as they were; an accepted one leaves every parameter finite. Either
// way the audio stays finite and the next save is sound.
void checkChunk(JorvQNTAudioProcessor& target, const juce::MemoryBlock& chunk, const juce::String& what)
{
    SCOPED_TRACE(what.toStdString());
    juce::ValueTree loaded;
    const bool loads = target.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), loaded);
    const auto before = loads ? juce::MemoryBlock() : hostStateOf(target);
    target.setStateInformation(chunk.getData(), (int) chunk.getSize());
    if (! loads)
    {
        EXPECT_EQ(hostStateOf(target), before) << "a refused chunk changes nothing";
    }
    else
    {
        for (auto* raw : target.getParameters())
            ASSERT_TRUE(std::isfinite(raw->getValue()));
    }
    expectFiniteAudio(target);
    expectSoundSave(target);
}

TEST(StateFuzz, DamagedChunksLoadSoundOrChangeNothing)
{
    const auto good = richChunk();
    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    setPlainParameter(target, "mix", 77.0f);

    juce::Random random(20261214);
    for (int round = 0; round < 180; ++round)
    {
        const int kind = round % 6;
        checkChunk(target, mutate(good, random, kind), "round " + juce::String(round) + " kind " + juce::String(kind));
        if (round % 40 == 39)
            target.setStateInformation(good.getData(), (int) good.getSize());
    }
}

TEST(StateFuzz, HugeAndDeepTreesAreHandled)
{
    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    setPlainParameter(target, "mix", 77.0f);

    const auto manyChildren = "<Parameters>" + juce::String::repeatedString("<PARAM id=\"delay\" value=\"nan\"/><X/>", 20000) + "</Parameters>";
    checkChunk(target, chunkOfText(manyChildren), "many children");
    EXPECT_FLOAT_EQ(plainValue(target, "delay"), 54.0f) << "the first node's unreadable value gives the default";

    const auto manyLanes = "<Parameters><MotionCapture>" + juce::String::repeatedString("<Lane parameterId=\"depth\" points=\"0.5:1\"/>", 2000)
                         + "</MotionCapture></Parameters>";
    checkChunk(target, chunkOfText(manyLanes), "many lanes");
    EXPECT_EQ(Access::motionActiveLaneCount(target), 32);

    setPlainParameter(target, "mix", 66.0f);
    // 16 MiB of nesting: refused before the parser's recursion could run out of stack.
    std::string deep = "<Parameters>";
    while (deep.size() < (size_t) 16 * 1024 * 1024 - 64)
        deep += "<a><a><a><a><a><a><a><a>";
    auto chunk = rawChunk(chunkMagic, (juce::uint32) deep.size(), deep.data(), deep.size());
    checkChunk(target, chunk, "deep nesting");
    EXPECT_FLOAT_EQ(plainValue(target, "mix"), 66.0f);
}

// Every model away from its default, and the first filledSlots program slots
// named and filled: with all 128, the largest chunk a project holds.
juce::MemoryBlock fullProjectChunk(int filledSlots = 128)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "delay", 33.0f);
    setPlainParameter(source, "morphActive", 1.0f);
    source.getCustomTapMap().setCustomTapMapActive(true);
    for (int tap = 0; tap < 12; ++tap)
        source.getCustomTapMap().setCustomTapPosition(tap, (float) tap / 12.0f);
    source.getCustomTapMap().setCustomTapSpreadForScope(1, 0.25f);
    source.getMainSideControlStore().setMainSideControlValueForScope(1, 2, 70.0f, false);
    jorv::qnt::AudioEngine::MidiControlLane lane;
    lane.source = jorv::qnt::AudioEngine::midiSourceCc;
    lane.cc = 74;
    lane.target = jorv::qnt::AudioEngine::midiTargetMix;
    source.getAudioEngine().setMidiControlLane(2, lane);
    {
        const juce::ScopedLock lock(source.getStateStore().getStateLock());
        source.getMorphCorners().morphCornerValues[1] = source.getMorphCorners().makeCurrentMorphCapture();
        source.getMorphCorners().morphCornerCaptured[1] = true;
    }
    source.getMorphCorners().commitMorphCornerCaptureState(1);
    Access::putMotionLane(source, 0, "depth", { { 0.1f, 5.0f }, { 0.5f, 60.0f } });
    source.getAudioEngine().setManualTempoBpm(97.0);

    const auto slotState = chunkOf(source, false, false);
    {
        for (int i = 0; i < filledSlots; ++i)
            source.getProgramBank().setHostProgramSlot(i, { "Slot " + juce::String(i), slotState });
    }
    return hostStateOf(source);
}
} // namespace

// A project chunk with every slot filled, damaged: a refused chunk leaves the
// whole project (slots included) as it was, an accepted one plays finite audio.
TEST(StateFuzz, DamagedFullProjectsLoadSoundOrLeaveTheProjectAsItWas)
{
    const auto good = fullProjectChunk();
    ASSERT_GT(good.getSize(), 100000u);
    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    target.setStateInformation(good.getData(), (int) good.getSize());
    ASSERT_EQ(target.getProgramName(127), "Slot 127");

    juce::Random random(20261215);
    for (int round = 0; round < 12; ++round)
    {
        const int kind = round % 6;
        SCOPED_TRACE("round " + std::to_string(round) + " kind " + std::to_string(kind));
        const auto chunk = mutate(good, random, kind);
        const auto before = hostStateOf(target);
        juce::ValueTree loaded;
        const bool loads = target.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), loaded);
        target.setStateInformation(chunk.getData(), (int) chunk.getSize());
        if (! loads)
        {
            EXPECT_EQ(hostStateOf(target), before) << "a refused chunk changes nothing";
        }
        expectFiniteAudio(target);
        expectSoundSave(target);
        if (round % 6 == 5)
            target.setStateInformation(good.getData(), (int) good.getSize());
    }
}

namespace
{
// A patch with a captured corner, every custom tap written and the side
// scopes present: each hostile case below lands in a field the writer produces.
juce::ValueTree savedTreeWithEveryModel()
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "depth", 40.0f);
    source.getCustomTapMap().setCustomTapSpread(0.3f);
    for (int tap = 0; tap < 12; ++tap)
        source.getCustomTapMap().setCustomTapPosition(tap, 0.2f + (float) tap / 12.0f);
    {
        const juce::ScopedLock lock(source.getStateStore().getStateLock());
        source.getMorphCorners().morphCornerValues[2] = source.getMorphCorners().makeCurrentMorphCapture();
        source.getMorphCorners().morphCornerCaptured[2] = true;
    }
    source.getMorphCorners().commitMorphCornerCaptureState(2);
    return rawTreeOf(chunkOf(source, false, true));
}

juce::ValueTree firstChild(const juce::ValueTree& tree, const juce::Identifier& type) { return tree.getChildWithName(type); }

juce::ValueTree firstTap(const juce::ValueTree& root) { return firstChild(firstChild(root, ids::customTapStateType), ids::customTapType); }

juce::ValueTree capturedCorner(const juce::ValueTree& root)
{
    for (const auto& corner : firstChild(root, ids::morphStateType))
        if ((bool) corner.getProperty(ids::capturedProperty, false))
            return corner;
    return {};
}

juce::ValueTree unknownParameter(const juce::ValueTree& root) { return jorv::qnt::statetree::findParameterStateNode(root, "retiredControl"); }

struct HostileFieldCase
{
    const char* what;
    std::function<juce::ValueTree(const juce::ValueTree&)> element;
    const char* property;
    const char* text;
    std::optional<double> saved; // none: the field is left out, as if never stored
};
} // namespace

// A non-finite number in a field the loader reads is stored as the reader
// took it (its fallback or its clamp), so the next save holds only finite
// numbers and loads again to the same patch.
TEST(StateFuzz, HostileNumbersAreSavedAsTheirReaderTookThem)
{
    const std::vector<HostileFieldCase> cases {
        { "corner depth", capturedCorner, "v1", "nan", std::nullopt },
        { "corner gain", capturedCorner, "v11", "-inf", std::nullopt },
        { "corner LFO speed", capturedCorner, "v22", "1e999", std::nullopt },
        { "corner index", capturedCorner, "index", "nan", 0.0 },
        { "tap position", firstTap, "position", "nan", 1.0 },
        { "tap level", firstTap, "level", "inf", 0.0 },
        { "tap phase", firstTap, "phase", "-inf", 0.0 },
        { "tap polarity", firstTap, "polarity", "nan", 1.0 },
        { "tap side", firstTap, "side", "inf", 0.0 },
        { "tap shape", firstTap, "movementShape", "1e999", 1.0 },
        { "map spread", [](const juce::ValueTree& r) { return firstChild(r, ids::customTapStateType); }, "spread", "1e999", 0.0 },
        { "map jitter", [](const juce::ValueTree& r) { return firstChild(r, ids::customTapStateType); }, "jitter", "nan", 0.0 },
        { "map skew scope", [](const juce::ValueTree& r) { return firstChild(r, ids::customTapStateType); }, "skewScope", "inf", 0.0 },
        { "delay side scope", [](const juce::ValueTree& r) { return r; }, "delaySideScope", "nan", 0.0 },
        { "speed side scope", [](const juce::ValueTree& r) { return r; }, "speedSideScope", "1e30", 2.0 },
        { "feedback side scope", [](const juce::ValueTree& r) { return r; }, "feedbackSideScope", "-inf", 0.0 },
        { "unknown parameter node", unknownParameter, "value", "nan", std::nullopt },
    };

    const auto good = savedTreeWithEveryModel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto damaged = good.createCopy();
        damaged.appendChild(parameterNode("retiredControl", 1.0), nullptr); // a node of a parameter this build lacks
        auto element = c.element(damaged);
        ASSERT_TRUE(element.isValid());
        element.setProperty(c.property, c.text, nullptr);

        JorvQNTAudioProcessor target;
        const auto chunk = chunkOfTree(damaged);
        target.setStateInformation(chunk.getData(), (int) chunk.getSize());
        const auto saved = hostStateOf(target);
        EXPECT_EQ(nonFiniteNumbersIn(saved).joinIntoString(" "), "");

        const auto savedElement = c.element(rawTreeOf(saved));
        ASSERT_TRUE(savedElement.isValid());
        if (c.saved)
            EXPECT_DOUBLE_EQ((double) savedElement.getProperty(c.property), *c.saved);
        else
            EXPECT_FALSE(savedElement.hasProperty(c.property)) << savedElement.getProperty(c.property).toString();

        JorvQNTAudioProcessor again;
        again.setStateInformation(saved.getData(), (int) saved.getSize());
        EXPECT_EQ(chunkOf(again, false, true), chunkOf(target, false, true)) << "the saved patch loads as the same patch";
    }
}

namespace
{
// Texts no writer produces: not a number, non-finite, beyond the float range,
// empty, a decimal comma, hexadecimal, subnormal.
const char* const hostileTexts[] { "nan", "-nan", "inf", "-inf", "1e999", "-1e999", "", "1,5", "0x7f", "1e-45", "4.9e-324", "-1e40", "abc",
                                   "99999999999999999999" };

// One attribute of a tree: the child indexes from the root to its element, and its name.
struct AttributeAt
{
    std::vector<int> path;
    juce::Identifier name;
};

void collectAttributes(const juce::ValueTree& tree, std::vector<int>& path, std::vector<AttributeAt>& found)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        found.push_back({ path, tree.getPropertyName(i) });
    for (int c = 0; c < tree.getNumChildren(); ++c)
    {
        path.push_back(c);
        collectAttributes(tree.getChild(c), path, found);
        path.pop_back();
    }
}

juce::ValueTree elementAt(juce::ValueTree tree, const std::vector<int>& path)
{
    for (const int c : path)
        tree = tree.getChild(c);
    return tree;
}

// The tree's XML text with extra text just before the root's closing tag.
juce::MemoryBlock chunkWithInsertedText(const juce::ValueTree& tree, const juce::String& inserted)
{
    auto text = tree.createXml()->toString(juce::XmlElement::TextFormat().singleLine());
    const int close = text.lastIndexOf("</Parameters>");
    return chunkOfText(text.substring(0, close) + inserted + text.substring(close));
}

// Elements nested to the given depth below an element of the given name.
juce::String nestedText(const juce::String& outer, int levels)
{
    return "<" + outer + ">" + juce::String::repeatedString("<a>", levels) + juce::String::repeatedString("</a>", levels) + "</" + outer + ">";
}
} // namespace

// Every attribute the writer produces in a project with every model in use
// and filled program slots, each in turn holding one of the hostile texts.
TEST(StateFuzz, HostileTextInEveryWrittenAttributeLoadsSound)
{
    const auto good = rawTreeOf(fullProjectChunk(1));
    std::vector<AttributeAt> attributes;
    std::vector<int> path;
    collectAttributes(good, path, attributes);
    ASSERT_GT(attributes.size(), 500u);

    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    constexpr size_t numTexts = std::size(hostileTexts);
    for (size_t k = 0; k < attributes.size(); ++k)
    {
        // 5 is prime to the number of texts: each text lands on every kind of attribute.
        const auto* text = hostileTexts[(k * 5) % numTexts];
        auto damaged = good.createCopy();
        elementAt(damaged, attributes[k].path).setProperty(attributes[k].name, text, nullptr);
        checkChunk(target, chunkOfTree(damaged),
                   elementAt(good, attributes[k].path).getType().toString() + "." + attributes[k].name.toString() + "=" + text);
        if (HasFatalFailure())
            return;
    }
}

// Random bytes, cuts, flipped bits, broken UTF-8, hostile attribute texts and
// wrong lengths of chunks of three sizes: a plain patch, every model in use,
// and every model with a filled program slot (the full-project test above
// damages all 128).
TEST(StateFuzz, ThousandsOfDamagedChunksLoadSoundOrChangeNothing)
{
    const juce::MemoryBlock sources[] { richChunk(), fullProjectChunk(0), fullProjectChunk(1) };
    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);

    juce::Random random(20261216);
    for (int round = 0; round < 800; ++round)
    {
        const auto& good = sources[round % 3];
        const int kind = random.nextInt(6);
        checkChunk(target, mutate(good, random, kind), "round " + juce::String(round) + " kind " + juce::String(kind));
        if (HasFatalFailure())
            return;
        if (round % 50 == 49)
            target.setStateInformation(good.getData(), (int) good.getSize());
    }
}

// The reader allows 32 levels of elements, the root included: up to that a
// chunk loads (unknown elements are carried along), beyond it it is refused
// before the parser could recurse that deep, alone or inside a sound patch.
TEST(StateFuzz, NestingAroundTheDepthLimit)
{
    struct Case
    {
        int depth;
        bool loads;
    };
    const Case cases[] { { 31, true }, { 32, true }, { 33, false }, { 400, false } };
    const auto patch = rawTreeOf(richChunk());

    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    for (const auto& c : cases)
    {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        setPlainParameter(target, "mix", 66.0f);
        const auto alone = chunkOfText(nestedText("Parameters", c.depth - 1));
        juce::ValueTree loaded;
        EXPECT_EQ(target.getStateStore().makeStateTreeFromBinary(alone.getData(), (int) alone.getSize(), loaded), c.loads);
        checkChunk(target, alone, "alone");
        EXPECT_FLOAT_EQ(plainValue(target, "mix"), c.loads ? 100.0f : 66.0f) << "a bare state holds the defaults";

        // Inside the patch: the patch's children sit at level 2, their children at 3.
        const auto inside = chunkWithInsertedText(patch, nestedText("Extra", c.depth - 2));
        EXPECT_EQ(target.getStateStore().makeStateTreeFromBinary(inside.getData(), (int) inside.getSize(), loaded), c.loads);
        checkChunk(target, inside, "inside a patch");
        if (c.loads)
        {
            EXPECT_FLOAT_EQ(plainValue(target, "delay"), 20.0f) << "the patch around the nesting is read";
        }
    }
}

// Children by the thousand where the readers walk every child, ahead of any
// parameter node: each chunk loads (taking what its readers take) or changes
// nothing, and none hangs the host.
TEST(StateFuzz, HugeChildCountsInEveryList)
{
    JorvQNTAudioProcessor slotSource;
    const auto slotState = chunkOf(slotSource, false, false).toBase64Encoding();
    struct Case
    {
        const char* what;
        juce::String inserted;
    };
    const Case cases[] {
        { "taps", "<CustomTapMap active=\"1\">" + juce::String::repeatedString("<Tap index=\"3\" position=\"nan\" level=\"1e999\"/>", 10000)
                      + "</CustomTapMap>" },
        { "corners", "<MorphCapture>" + juce::String::repeatedString("<Corner index=\"1\" captured=\"1\" v0=\"inf\" v1=\"12\"/>", 3000)
                         + "</MorphCapture>" },
        { "program slots", "<HostProgramSlots version=\"1\">"
                               + juce::String::repeatedString("<HostProgramSlot index=\"7\" name=\"n\" state=\"" + slotState + "\"/>", 300)
                               + juce::String::repeatedString("<HostProgramSlot index=\"nan\" name=\"m\"/>", 2000) + "</HostProgramSlots>" },
        { "motion lanes", "<MotionCapture version=\"2\">"
                              + juce::String::repeatedString("<Lane parameterId=\"depth\" loopSeconds=\"inf\" points=\"nan:1,0.5:1e999,0.2:4\"/>", 2000)
                              + "</MotionCapture>" },
        { "unknown parameters", juce::String::repeatedString("<PARAM id=\"gone\" value=\"-inf\"/>", 5000) },
        { "unknown elements", juce::String::repeatedString("<Unknown x=\"7\"/>", 20000) },
    };

    JorvQNTAudioProcessor target;
    target.prepareToPlay(48000.0, 64);
    for (const auto& c : cases)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        checkChunk(target, chunkOfText("<Parameters>" + c.inserted + "</Parameters>"), c.what);
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 120000.0) << c.what;
    }
}

// The loaders read the first map and the first corner set of a state; a later
// copy is never read, so it must not ride along into the next save with
// numbers no reader ever checked.
TEST(StateFuzz, LaterCopiesOfAModelAreNotCarriedIntoTheSave)
{
    struct Case
    {
        const char* copy;
        juce::Identifier type;
    };
    const Case cases[] {
        { "<CustomTapMap spread=\"nan\"><Tap index=\"1\" position=\"inf\"/></CustomTapMap>", ids::customTapStateType },
        { "<MorphCapture><Corner index=\"0\" captured=\"1\" v3=\"-inf\"/></MorphCapture>", ids::morphStateType },
        { "<MotionCapture version=\"2\" muted=\"nan\"><Lane parameterId=\"depth\" loopSeconds=\"inf\" points=\"0.5:1\"/></MotionCapture>",
          ids::motionStateType },
    };
    const auto patch = savedTreeWithEveryModel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.copy);
        JorvQNTAudioProcessor target;
        const auto chunk = chunkWithInsertedText(patch, c.copy);
        target.setStateInformation(chunk.getData(), (int) chunk.getSize());
        const auto saved = hostStateOf(target);
        EXPECT_EQ(nonFiniteNumbersIn(saved).joinIntoString(" "), "");
        int copies = 0;
        for (const auto& child : rawTreeOf(saved))
            copies += child.hasType(c.type) ? 1 : 0;
        EXPECT_LE(copies, 1);
    }
}

// Reading a state costs time in proportion to its size: four times the
// corners ahead of the parameter nodes take about four times as long to
// read, not sixteen (a per-corner walk of the whole tree did that).
TEST(StateFuzz, ReadingTimeGrowsWithTheCornerCountNotItsSquare)
{
    JorvQNTAudioProcessor reader;
    auto secondsToRead = [&reader](int corners)
    {
        const auto chunk = chunkOfText("<Parameters><MorphCapture>"
                                       + juce::String::repeatedString("<Corner index=\"1\" captured=\"1\" v6=\"90\" v7=\"10\"/>", corners)
                                       + "</MorphCapture></Parameters>");
        double fastest = 1.0e9;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::ValueTree tree;
            EXPECT_TRUE(reader.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), tree));
            fastest = std::min(fastest, juce::Time::getMillisecondCounterHiRes() - start);
        }
        return fastest;
    };
    const double few = secondsToRead(400);
    const double many = secondsToRead(1600);
    EXPECT_LT(many, 8.0 * few) << few << " ms for 400 corners, " << many << " ms for 1600";
}
