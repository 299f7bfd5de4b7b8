// The processor object: what construction leaves on the state tree, buses and
// layouts, host-facing flags, program slots, the timer's two mailboxes, the
// motion-recordable parameter listeners, and the state chunk's round trip and
// its refusal of damaged chunks.
#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/ProgramBank.h"
#include "support/EngineTestSupport.h"
#include "support/ExpectedParameters.h"
#include "support/MessagePump.h"
#include "support/MotionTrace.h"
#include "support/ScopedEnvironment.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace
{
using juce::AudioChannelSet;
using jorv::qnt::test::pumpMessagesFor;
using jorv::qnt::test::plainValue;
using jorv::qnt::test::setPlainParameter;

// Returns the chunk by value, so tests can compare two saves byte for byte with MemoryBlock's
// equality or hand the same bytes to another processor.
juce::MemoryBlock stateOf(JorvQNTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

//==============================================================================
enum class VarType { integer, real, boolean, text };

// One expected property of the state root. The type is kept apart from the value because comparing
// text alone would miss a wrong type: juce::var prints both integer 0 and false as "0".
struct RootProperty
{
    juce::String name;
    juce::var value;
    VarType type;
};

// Strict about the stored type: juce::var's isInt is false for a double or a bool, so 0.0 or false
// stored where integer 0 is expected fails here even though it would convert to the same number.
bool hasType(const juce::var& v, VarType type)
{
    switch (type)
    {
        case VarType::integer: return v.isInt();
        case VarType::real: return v.isDouble();
        case VarType::boolean: return v.isBool();
        case VarType::text: return v.isString();
    }
    // Reached only by a value outside the four enumerators, since every case above returns.
    return false;
}

// Construction step 6, in the order it writes them.
std::vector<RootProperty> constructionRootProperties()
{
    // Order matters here, because RootPropertiesAreWrittenInConstructionOrder reads the tree by
    // index and matches it against this list entry by entry. Nine entries, 4 x 7 lane entries and
    // five closing ones make 42, which take positions 0 to 41.
    std::vector<RootProperty> p {
        { "lfoDestSchema", 8, VarType::integer },
        { "lfoWaveSchema", 3, VarType::integer },
        { "lfoParamSchema", 4, VarType::integer },
        { "manualTempoBpm", 120.0, VarType::real },
        { "motionRecordQuantize", 1, VarType::integer },
        { "midiControlMode", 0, VarType::integer },
        { "midiProgramChangeEnabled", true, VarType::boolean },
        { "midiPresetNoteLoadingEnabled", false, VarType::boolean },
        { "midiPresetNoteChannel", 0, VarType::integer },
    };
    // Lanes are numbered from 1 in the property names. Each adds seven entries after the first
    // nine, so midiControlLane2Source sits at position 9 + 7 = 16.
    for (int lane = 1; lane <= 4; ++lane)
    {
        const juce::String l = "midiControlLane" + juce::String(lane);
        p.push_back({ l + "Source", 0, VarType::integer });
        p.push_back({ l + "Cc", 1, VarType::integer });
        p.push_back({ l + "Target", 0, VarType::integer });
        p.push_back({ l + "Min", 0.0, VarType::real });
        p.push_back({ l + "Max", 127.0, VarType::real });
        p.push_back({ l + "Glide", 24.0, VarType::real });
        p.push_back({ l + "Channel", 0, VarType::integer });
    }
    p.push_back({ "envDestSchema", 10, VarType::integer });
    p.push_back({ "keyTrackDestSchema", 7, VarType::integer });
    p.push_back({ "coreParamSchema", 2, VarType::integer });
    p.push_back({ "inputFilterWindowSchema", 2, VarType::integer });
    p.push_back({ "randomPrecludeMask", 0, VarType::integer });
    return p;
}

// Construction step 7: the four blob targets, then the 35 main/side properties.
std::vector<RootProperty> blobTargetProperties()
{
    return { { "blobLeftX", "depth", VarType::text }, { "blobLeftY", "speed", VarType::text },
             { "blobRightX", "delay", VarType::text }, { "blobRightY", "feedback", VarType::text } };
}

// Builds seven properties for each of five controls, 35 in all. Unlike the two lists above, their
// order within the group is not relied on; the order test compares them as a set.
std::vector<RootProperty> mainSideProperties()
{
    // The neutral number seeds all four value properties of its control. Delay's 54 and depth's 42
    // are also what the program tests read back after the INIT patch loads.
    const std::pair<const char*, double> controls[] { { "delay", 54.0 }, { "depth", 42.0 }, { "speed", 38.0 },
                                                      { "feedback", 22.0 }, { "width", 63.5 } };
    std::vector<RootProperty> p;
    for (const auto& [c, neutral] : controls)
    {
        const juce::String control(c);
        p.push_back({ control + "SideScope", 0, VarType::integer });
        p.push_back({ control + "LeftValue", neutral, VarType::real });
        p.push_back({ control + "RightValue", neutral, VarType::real });
        p.push_back({ control + "LeftVirtualValue", neutral, VarType::real });
        p.push_back({ control + "RightVirtualValue", neutral, VarType::real });
        p.push_back({ control + "LeftActive", false, VarType::boolean });
        p.push_back({ control + "RightActive", false, VarType::boolean });
    }
    return p;
}

// Checks presence, then type, then value. The ASSERT leaves only this helper, so after a missing
// property the caller's loop still goes on to check the remaining ones.
void expectRootProperty(const juce::ValueTree& root, const RootProperty& expected)
{
    // Adds the property's name to any failure below; without it, failures from the loops over the
    // lists would all point at the same lines.
    SCOPED_TRACE(expected.name.toStdString());
    ASSERT_TRUE(root.hasProperty(expected.name));
    const auto& actual = root.getProperty(expected.name);
    EXPECT_TRUE(hasType(actual, expected.type)) << "stored as " << actual.toString();
    EXPECT_EQ(actual.toString(), expected.value.toString());
}

TEST(ProcessorConstruction, RootHoldsEveryConstructionPropertyWithItsValue)
{
    JorvQNTAudioProcessor processor;
    const auto root = processor.getValueTreeState().state;
    EXPECT_EQ(root.getType().toString(), "Parameters");

    // Looks properties up by name, so this test does not depend on where they sit in the tree. The
    // order test below covers positions.
    for (const auto& list : { constructionRootProperties(), blobTargetProperties(), mainSideProperties() })
        for (const auto& property : list)
            expectRootProperty(root, property);

    expectRootProperty(root, { "stereoMirrorVisualSwapped", false, VarType::boolean });
}

TEST(ProcessorConstruction, RootPropertiesAreWrittenInConstructionOrder)
{
    JorvQNTAudioProcessor processor;
    const auto root = processor.getValueTreeState().state;

    // A single counter runs through all the groups, so each group has to start exactly where the
    // one before it ended: 0 for the construction list, 42 for the blob targets, 46 for the
    // main/side block and 81 for the last name.
    int position = 0;
    // The failure text is built after position++ has run, hence the minus one to print the index
    // that was actually read.
    for (const auto& property : constructionRootProperties())
        EXPECT_EQ(root.getPropertyName(position++).toString(), property.name) << "position " << position - 1;
    for (const auto& property : blobTargetProperties())
        EXPECT_EQ(root.getPropertyName(position++).toString(), property.name) << "position " << position - 1;

    // Only membership is checked for these 35 positions. A foreign or repeated name among them
    // pushes out an expected one, and the sets then differ.
    std::set<juce::String> expectedMainSide, actualMainSide;
    for (const auto& property : mainSideProperties())
    {
        expectedMainSide.insert(property.name);
        actualMainSide.insert(root.getPropertyName(position++).toString());
    }
    EXPECT_EQ(actualMainSide, expectedMainSide);

    // By now the counter is 42 + 4 + 35 = 81, so this also shows that nothing else was written
    // between the main/side block and this property.
    EXPECT_EQ(root.getPropertyName(position).toString(), "stereoMirrorVisualSwapped");
}

TEST(ProcessorConstruction, InitialStateBlockIsTakenAndLoadable)
{
    JorvQNTAudioProcessor processor;
    juce::ValueTree tree;
    // Decodes the block through the store's own reader, so the test covers both that the block was
    // filled during construction and that it can be loaded again.
    ASSERT_TRUE(processor.getStateStore().makeStateTreeFromBinary(processor.getStateStore().getInitialStateBlock().getData(),
                                                  (int) processor.getStateStore().getInitialStateBlock().getSize(), tree));
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree.getType().toString(), "Parameters");
    // The INIT patch carries no program slots.
    EXPECT_FALSE(tree.getChildWithName(jorv::qnt::stateid::hostProgramSlotsType).isValid());
    EXPECT_FALSE(tree.hasProperty(jorv::qnt::stateid::hostProgramIndexProperty));
}

//==============================================================================
TEST(ProcessorHostFacing, NameFlagsAndTail)
{
    JorvQNTAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "jorvQNT");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    // std::isinf accepts either sign, so the next check is needed to rule out negative infinity.
    EXPECT_TRUE(std::isinf(processor.getTailLengthSeconds()));
    EXPECT_GT(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getBypassParameter(), nullptr);
}

TEST(ProcessorHostFacing, EditorIsAResizableWindowForThisProcessor)
{
    JorvQNTAudioProcessor processor;
    // createEditor hands ownership to the caller. The pointer is declared after the processor and
    // so is destroyed first, which matters because an AudioProcessorEditor holds a reference to
    // its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getAudioProcessor(), &processor);
    EXPECT_TRUE(editor->isResizable());
    EXPECT_GT(editor->getWidth(), 0);
    EXPECT_GT(editor->getHeight(), 0);
}

TEST(ProcessorBuses, DeclaresInputSidechainAndOutput)
{
    JorvQNTAudioProcessor processor;
    ASSERT_EQ(processor.getBusCount(true), 2);
    ASSERT_EQ(processor.getBusCount(false), 1);

    struct BusCase
    {
        bool isInput;
        int index;
        const char* name;
        bool enabled;
    };
    // The side-chain is declared stereo but starts disabled, so its default and last enabled
    // layouts are stereo while isEnabled is false. That is why the input total below is 2 and not
    // 4.
    for (const auto& c : { BusCase { true, 0, "INPUT", true }, BusCase { true, 1, "Sidechain", false },
                           BusCase { false, 0, "Output", true } })
    {
        SCOPED_TRACE(c.name);
        auto* bus = processor.getBus(c.isInput, c.index);
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->getName(), c.name);
        EXPECT_EQ(bus->getDefaultLayout(), AudioChannelSet::stereo());
        EXPECT_EQ(bus->getLastEnabledLayout(), AudioChannelSet::stereo());
        EXPECT_EQ(bus->isEnabledByDefault(), c.enabled);
        EXPECT_EQ(bus->isEnabled(), c.enabled);
    }

    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
}

// One row of the layout table. A disabled set in a list still counts as a bus, so { stereo, off }
// means two input buses and { stereo } means one; the table covers both forms.
struct LayoutCase
{
    const char* description;
    std::vector<AudioChannelSet> inputs;
    std::vector<AudioChannelSet> outputs;
    bool accepted;
};

// Adds the sets in list order, which makes index 0 the main bus and input index 1 the side-chain,
// the same order as the declared buses.
juce::AudioProcessor::BusesLayout makeLayout(const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : c.inputs)
        layout.inputBuses.add(set);
    for (const auto& set : c.outputs)
        layout.outputBuses.add(set);
    return layout;
}

TEST(ProcessorBuses, LayoutRuleAcceptsAndRefuses)
{
    const auto stereo = AudioChannelSet::stereo();
    const auto mono = AudioChannelSet::mono();
    const auto off = AudioChannelSet::disabled();
    const auto surround = AudioChannelSet::create5point1();

    // Taken together, the rows accept one output bus, a main input with the same mono or stereo
    // set as that output, and an optional second input that is off, mono or stereo. Each refused
    // row breaks at least one of these conditions.
    const LayoutCase cases[] {
        { "stereo in/out, side-chain off", { stereo, off }, { stereo }, true },
        { "stereo in/out, stereo side-chain", { stereo, stereo }, { stereo }, true },
        { "stereo in/out, mono side-chain", { stereo, mono }, { stereo }, true },
        { "mono in/out, side-chain off", { mono, off }, { mono }, true },
        { "mono in/out, stereo side-chain", { mono, stereo }, { mono }, true },
        { "stereo in/out without side-chain bus", { stereo }, { stereo }, true },
        { "mono in/out without side-chain bus", { mono }, { mono }, true },
        { "stereo in, mono out", { stereo, off }, { mono }, false },
        { "mono in, stereo out", { mono, off }, { stereo }, false },
        { "no input bus", {}, { stereo }, false },
        { "main input disabled", { off, off }, { stereo }, false },
        { "main input disabled, side-chain on", { off, stereo }, { stereo }, false },
        { "three input buses", { stereo, stereo, stereo }, { stereo }, false },
        { "two output buses", { stereo, off }, { stereo, stereo }, false },
        { "no output bus", { stereo, off }, {}, false },
        { "output disabled", { off, off }, { off }, false },
        { "5.1 main", { surround, off }, { surround }, false },
        { "5.1 side-chain", { stereo, surround }, { stereo }, false },
        { "quadraphonic side-chain", { stereo, AudioChannelSet::quadraphonic() }, { stereo }, false },
    };

    JorvQNTAudioProcessor processor;
    // A plain EXPECT lets the remaining rows run after a failure, and the description tells which
    // layout went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(processor.isBusesLayoutSupported(makeLayout(c)), c.accepted) << c.description;
}

TEST(ProcessorBuses, HostCanEnableTheSidechainAndIsRefusedAMismatchedLayout)
{
    JorvQNTAudioProcessor processor;

    auto layout = processor.getBusesLayout();
    // Only the side-chain entry changes, so the total should go from 2 to 2 + 2 = 4 input
    // channels.
    layout.inputBuses.getReference(1) = AudioChannelSet::stereo();
    EXPECT_TRUE(processor.setBusesLayout(layout));
    EXPECT_EQ(processor.getTotalNumInputChannels(), 4);

    // Taken after the side-chain was enabled, so the last comparison also shows that a refused
    // request does not switch it off again.
    const auto before = processor.getBusesLayout();
    auto refused = before;
    // A mono output against the stereo main input breaks the matching rule while the rest of the
    // layout stays as accepted before.
    refused.outputBuses.getReference(0) = AudioChannelSet::mono();
    EXPECT_FALSE(processor.setBusesLayout(refused));
    EXPECT_EQ(processor.getBusesLayout(), before);
}

//==============================================================================
TEST(ProcessorPrograms, HasOneHundredTwentyEightNamedSlots)
{
    JorvQNTAudioProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 128);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // Default names count from one and are padded to three digits: slot 0 is "Preset 001" and slot
    // 127 is "Preset 128".
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(processor.getProgramName(i), "Preset " + juce::String(i + 1).paddedLeft('0', 3));

    // Names are trimmed when set. One that is blank after trimming brings back the default, which
    // for index 4 is "Preset 005".
    processor.changeProgramName(4, "  Warm Pad  ");
    EXPECT_EQ(processor.getProgramName(4), "Warm Pad");
    processor.changeProgramName(4, "   ");
    EXPECT_EQ(processor.getProgramName(4), "Preset 005");

    // Indexes outside the slots are clamped to the first and the last.
    processor.changeProgramName(-1, "x");
    processor.changeProgramName(128, "y");
    EXPECT_EQ(processor.getProgramName(-1), "x");
    EXPECT_EQ(processor.getProgramName(0), "x");
    EXPECT_EQ(processor.getProgramName(128), "y");
}

TEST(ProcessorPrograms, SwitchingOnTheMessageThreadStoresAndLoadsSlots)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 10.0f);

    // The switch first stores the live patch, with delay at 10, into slot 0 and only then loads
    // slot 3. Without that store, the return to slot 0 further down could not find the edit.
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f) << "an empty slot loads the INIT patch";

    // This edit belongs to program 3. It must be absent in program 0, where depth reads 42, and
    // back at 99 when program 3 is selected again.
    setPlainParameter(processor, "depth", 99.0f);
    processor.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f) << "slot 0 kept the edit made before the switch";
    EXPECT_FLOAT_EQ(plainValue(processor, "depth"), 42.0f);

    processor.setCurrentProgram(3);
    EXPECT_FLOAT_EQ(plainValue(processor, "depth"), 99.0f);

    processor.setCurrentProgram(500);
    EXPECT_EQ(processor.getCurrentProgram(), 127) << "clamped to the last slot";
}

TEST(ProcessorPrograms, SwitchingOffTheMessageThreadWaitsForTheTimer)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "delay", 10.0f);

    // Calls from another thread, as a host might. Joining before the checks ensures the request
    // has been made, so an unchanged program means it is waiting and not that the thread has yet
    // to run.
    std::thread host([&processor] { processor.setCurrentProgram(5); });
    host.join();

    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);

    // Called by hand for a fixed moment. The message loop is not pumped in this test, so the
    // processor's own JUCE timer cannot get in first and apply the request.
    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f);

    processor.timerCallback();
    EXPECT_EQ(processor.getCurrentProgram(), 5) << "a request is applied once";
}

//==============================================================================
// No preset list can reach this index, so a request for it loads nothing.
constexpr long long unreachableMidiPresetIndex = (127LL << 14) | (127LL << 7) | 127LL;

// MIDI preset requests list preset folders: point them at an empty scratch
// folder and keep the legacy migration away from the real home folder.
class ProcessorTimer : public ::testing::Test
{
protected:
    // Member order matters. The scratch path must exist before folder() uses it, and the
    // environment variables must be set before the processor is constructed. Destruction runs in
    // reverse, so the processor goes while the variables and the path object are still there.
    juce::TemporaryFile scratch;
    jorv::qnt::test::ScopedEnvironmentVariable userPresets { "JORVQNT_PRESET_DIR_FOR_TESTS", folder("user") };
    jorv::qnt::test::ScopedEnvironmentVariable factoryPresets { "JORVQNT_FACTORY_PRESET_DIR_FOR_TESTS", folder("factory") };
    jorv::qnt::test::ScopedEnvironmentVariable noMigration { "JORVQNT_DISABLE_LEGACY_SUPPORT_MIGRATION_FOR_TESTS", std::string("1") };
    JorvQNTAudioProcessor processor;

    // Runs while members are still being initialised, so it may use only scratch, the one member
    // already built. createDirectory also creates missing parents, which turns the scratch path
    // itself into a directory.
    std::string folder(const char* name)
    {
        const auto dir = scratch.getFile().getChildFile(name);
        dir.createDirectory();
        return dir.getFullPathName().toStdString();
    }

    // TemporaryFile's destructor deletes just a file or an empty folder, so the subfolders have to
    // be removed here. TearDown runs before the fixture's members are destroyed.
    void TearDown() override { scratch.getFile().deleteRecursively(); }
};

TEST_F(ProcessorTimer, LatestMidiPresetRequestWins)
{
    // The value 10 is a marker: loading INIT would put delay back to 54, so reading 10 afterwards
    // means no patch was loaded.
    setPlainParameter(processor, "delay", 10.0f);

    // INIT first, then a request that loads nothing: only the second is served.
    processor.getProgramBank().requestMidiPresetIndex(0);
    // The index is 2,097,151, three 7-bit groups with all bits set. It replaces the pending 0 in
    // the mailbox, so the single timer call below must leave delay alone.
    processor.getProgramBank().requestMidiPresetIndex(unreachableMidiPresetIndex);
    processor.timerCallback();
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);

    // The same two requests in the opposite order. INIT is now the later one, so delay returns to
    // 54.
    processor.getProgramBank().requestMidiPresetIndex(unreachableMidiPresetIndex);
    processor.getProgramBank().requestMidiPresetIndex(0);
    processor.timerCallback();
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}

TEST_F(ProcessorTimer, MidiPresetRequestIsServedBeforeTheHostProgramRequest)
{
    // Starting on program 3 gives the edit a slot of its own, so the end of the test can tell
    // whether the MIDI load stored it before replacing the live patch.
    processor.setCurrentProgram(3);
    setPlainParameter(processor, "delay", 10.0f);

    // The host request is posted first on purpose: the order in which the two are served must come
    // from the timer callback and not from the order of arrival.
    processor.getProgramBank().requestHostProgram(7);
    processor.getProgramBank().requestMidiPresetIndex(0);
    processor.timerCallback();

    // MIDI first: the edit goes into slot 3, INIT makes program 0 current,
    // then the switch to 7 stores into slot 0. Host first would have left
    // program 0 current.
    EXPECT_EQ(processor.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 54.0f);

    // Going back reloads slot 3. Delay reads 10 only if the edit was stored there before INIT took
    // over.
    processor.setCurrentProgram(3);
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f) << "the MIDI load kept program 3's edit";
}

TEST_F(ProcessorTimer, NoRequestMeansNoLoad)
{
    setPlainParameter(processor, "delay", 10.0f);
    // With both mailboxes empty, a mistaken load of program 0 or of INIT would show as delay
    // jumping from 10 to 54. The second call checks that the first left nothing behind.
    processor.timerCallback();
    processor.timerCallback();
    EXPECT_FLOAT_EQ(plainValue(processor, "delay"), 10.0f);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}

//==============================================================================
// The parameters whose change the state store's parameter listener took
// as a motion baseline (the recorder is not armed).
std::set<juce::String> baselinesTakenBy(JorvQNTAudioProcessor& processor, const std::function<void()>& change)
{
    // Takes a trace before and after the change and returns what was added between them. There is
    // no message pumping in between, so only listeners called synchronously within change() are
    // seen. An empty set means that no baseline was taken.
    const auto before = jorv::qnt::test::MotionTrace::of(processor.getMotionRecorder());
    change();
    return jorv::qnt::test::MotionTrace::of(processor.getMotionRecorder()).baselinesSince(before);
}

std::set<juce::String> motionRecordableIds()
{
    // Spells out 36 ids; the loop adds six columns for each of six LFOs, lfo1Speed to lfo6Phase,
    // for another 36 and 72 in total.
    std::set<juce::String> ids { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass",
                                 "inputFilter", "input", "inputHighpass", "outputGain",
                                 "morphX", "morphY", "morphDepth", "morphPerlinRate", "morphPerlinDepth", "morphPerlinRoughness",
                                 "envAmount", "envAmount2", "envAmount3", "envAmount4", "envThreshold", "envAttack", "envHold", "envRelease",
                                 "delayLeft", "delayRight", "depthLeft", "depthRight", "speedLeft", "speedRight",
                                 "feedbackLeft", "feedbackRight", "laneLeft", "laneRight" };
    for (int n = 1; n <= 6; ++n)
        for (const char* column : { "Speed", "Interlace", "Offset", "Slew", "Depth", "Phase" })
            ids.insert("lfo" + juce::String(n) + column);
    return ids;
}

TEST(ProcessorMotionListeners, OnlyMotionRecordableParametersReachParameterChanged)
{
    JorvQNTAudioProcessor processor;

    // Expects exactly the one id, so a change that also set off a baseline for some other
    // parameter would fail as well.
    for (const char* id : { "depth", "mix" })
        EXPECT_EQ(baselinesTakenBy(processor, [&] { setPlainParameter(processor, id, 17.0f); }), std::set<juce::String> { id });

    for (const char* id : { "syncMode", "lfo1Wave", "rndSeed" })
    {
        auto* p = processor.getValueTreeState().getParameter(id);
        // Works in normalised values and jumps to the end farther from the default: 0.3 goes to 1
        // and 0.7 goes to 0. The value thus moves by at least half the range, and an empty result
        // cannot be blamed on a change too small to notice.
        EXPECT_TRUE(baselinesTakenBy(processor, [&] { p->setValueNotifyingHost(p->getDefaultValue() > 0.5f ? 0.0f : 1.0f); }).empty()) << id;
    }
}

TEST(ProcessorMotionListeners, EachOfTheSeventyTwoReachesTheListener)
{
    const auto expected = motionRecordableIds();
    // A std::set silently drops repeats, so an id listed twice would shrink the list. Stopping
    // here keeps the comparison below from running against a wrong list.
    ASSERT_EQ(expected.size(), 72u);

    JorvQNTAudioProcessor processor;
    // A side's value is heard only while that side plays its own.
    for (const char* id : { "delayLeftEnabled", "delayRightEnabled", "depthLeftEnabled", "depthRightEnabled",
                            "speedLeftEnabled", "speedRightEnabled", "feedbackLeftEnabled", "feedbackRightEnabled" })
        setPlainParameter(processor, id, 1.0f);
    constexpr int widthLanes = 4;
    // The lanes have no switch among the Enabled parameters set above, so scopes 1 and 2 are given
    // values of their own, 40 and 80, directly through the store.
    processor.getMainSideControlStore().setMainSideControlValueForScope(widthLanes, 1, 40.0f, false);
    processor.getMainSideControlStore().setMainSideControlValueForScope(widthLanes, 2, 80.0f, false);

    // Goes through every parameter and not just the 72: a listed one must yield exactly its own
    // id, any other an empty set. This catches missing listeners as well as extra ones.
    for (auto* raw : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*>(raw);
        const auto id = p.getParameterID();
        const auto taken = baselinesTakenBy(processor, [&] { p.setValueNotifyingHost(p.getDefaultValue() > 0.5f ? 0.0f : 1.0f); });
        EXPECT_EQ(taken, expected.count(id) > 0 ? std::set<juce::String> { id } : std::set<juce::String> {}) << id;
    }
}

//==============================================================================
TEST(ProcessorState, SaveAndRestoreKeepsParametersProgramsAndNames)
{
    JorvQNTAudioProcessor source;
    // Switching before the edits makes them part of program 4. The end of the test relies on this
    // when it leaves that slot and comes back.
    source.setCurrentProgram(4);
    setPlainParameter(source, "delay", 10.5f);
    setPlainParameter(source, "lfo3Wave", 5.0f);
    setPlainParameter(source, "syncMode", 1.0f);
    setPlainParameter(source, "gainCompensation", 0.0f);
    setPlainParameter(source, "rndSeed", 1234.0f);
    setPlainParameter(source, "keyTrack2Transpose", -7.0f);
    setPlainParameter(source, "envAmount3", -99.25f);
    source.changeProgramName(2, "Lead");
    source.changeProgramName(127, "Last one");
    const auto chunk = stateOf(source);

    JorvQNTAudioProcessor restored;
    restored.setStateInformation(chunk.getData(), (int) chunk.getSize());

    // Compares every row of the expected parameter table, so parameters left untouched are covered
    // too, not only the ones edited above.
    for (const auto& row : jorv::qnt::test::expectedParameters())
        EXPECT_FLOAT_EQ(plainValue(restored, row.id), plainValue(source, row.id)) << row.id;
    // Source and restored could agree and still both have lost the edit; checking one value
    // against its literal rules that out.
    EXPECT_FLOAT_EQ(plainValue(restored, "envAmount3"), -99.25f);
    EXPECT_EQ(restored.getCurrentProgram(), 4);
    EXPECT_EQ(restored.getProgramName(2), "Lead");
    EXPECT_EQ(restored.getProgramName(127), "Last one");
    EXPECT_EQ(restored.getProgramName(0), "Preset 001");

    // The slot stored at save time comes back too: leaving program 4 and
    // returning reloads the saved edit.
    restored.setCurrentProgram(0);
    EXPECT_FLOAT_EQ(plainValue(restored, "delay"), 54.0f);
    restored.setCurrentProgram(4);
    EXPECT_FLOAT_EQ(plainValue(restored, "delay"), 10.5f);
}

TEST(ProcessorState, SavingTheSamePatchGivesTheSameBytes)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "feedback", 77.77f);
    source.changeProgramName(9, "Ten");
    const auto first = stateOf(source);
    // A second save must match the first, so saving may not change anything that ends up in the
    // chunk. The damaged-chunk and lifetime tests depend on this when they use byte equality to
    // mean "unchanged".
    EXPECT_EQ(stateOf(source), first);

    JorvQNTAudioProcessor restored;
    restored.setStateInformation(first.getData(), (int) first.getSize());
    // The bytes must also survive a load into a fresh processor, so neither restoring nor saving
    // may reorder or reformat anything.
    EXPECT_EQ(stateOf(restored), first);
}

// Builds bad variants of a valid chunk. As used here, a chunk has a four-byte magic number, a
// four-byte little-endian text length and then the XML text from byte 8. The good chunk must be
// complete, since offsets are computed from its stored length.
std::vector<juce::MemoryBlock> damagedChunks(const juce::MemoryBlock& good)
{
    std::vector<juce::MemoryBlock> chunks;
    const auto* bytes = static_cast<const char*>(good.getData());
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4);

    // Cut anywhere before the end of the XML text.
    for (size_t size = 0; size < 8 + textLength; size += 41)
        chunks.emplace_back(bytes, size);
    // Adds the edge cuts that the stride of 41 can miss: header only, a single character of text,
    // the middle, and the text short of its last two characters or its last one.
    for (size_t size : { (size_t) 8, (size_t) 9, 8 + textLength / 2, 8 + textLength - 2, 8 + textLength - 1 })
        chunks.emplace_back(bytes, size);

    // A fixed seed gives the same noise on each run, so a failure can be repeated. The 3-byte
    // block is too short even for the eight-byte header.
    juce::Random random(1234);
    for (size_t size : { (size_t) 3, (size_t) 16, (size_t) 700, (size_t) 20000 })
    {
        juce::MemoryBlock noise(size);
        random.fillBitsRandomly(noise.getData(), noise.getSize());
        chunks.push_back(noise);
    }

    // Takes the length apart from the text so that the two can disagree, which a chunk saved
    // normally would not show.
    auto withText = [](juce::uint32 magic, juce::uint32 length, const juce::MemoryBlock& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt((int) magic);
        out.writeInt((int) length);
        out.write(text.getData(), text.getSize());
        return out.getMemoryBlock();
    };
    auto text = [](const char* s) { return juce::MemoryBlock(s, std::strlen(s)); };
    const juce::uint32 magic = juce::ByteOrder::littleEndianInt(bytes);

    // Claims far more text than there is, and the element is never closed. The next chunk's length
    // has all bits set, which reads as -1 when taken as a signed int.
    chunks.push_back(withText(magic, 0x7fffffff, text("<Parameters lfoDestSchema=\"8\">")));
    chunks.push_back(withText(magic, 0xffffffff, text("<Parameters/>trailing")));
    chunks.push_back(withText(magic, 5, text("hello")));
    // Here magic number, length and XML are all in order, as "<Other/>" is exactly eight
    // characters. Only the root's type is wrong.
    chunks.push_back(withText(magic, 8, text("<Other/>")));
    // The complete good text with its right length, but with one bit of the magic number changed,
    // so the magic number is the only reason to refuse it.
    chunks.push_back(withText(magic ^ 1u, (juce::uint32) textLength, juce::MemoryBlock(bytes + 8, textLength)));
    const unsigned char invalidUtf8[] { '<', 'P', 0xc3, 0x28, 0xf0, 0x90, '>' , 0xf0 };
    chunks.push_back(withText(magic, sizeof(invalidUtf8), juce::MemoryBlock(invalidUtf8, sizeof(invalidUtf8))));

    // A lead byte of a multi-byte character as the very last byte.
    auto endsInLeadByte = juce::MemoryBlock(bytes, 8 + textLength / 3);
    static_cast<unsigned char*>(endsInLeadByte.getData())[endsInLeadByte.getSize() - 1] = 0xf4;
    chunks.push_back(endsInLeadByte);

    // Flip one byte in several places of the text.
    for (size_t at : { (size_t) 9, (size_t) 20, textLength / 2, textLength - 3 })
    {
        auto flipped = good;
        // XOR with a non-zero value always alters the byte. The result can still be well-formed
        // XML, so the caller has to work out whether such a chunk loads.
        static_cast<unsigned char*>(flipped.getData())[8 + at] ^= 0x5a;
        chunks.push_back(flipped);
    }
    return chunks;
}

TEST(ProcessorState, DamagedChunksChangeNothing)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "delay", 1.0f);
    setPlainParameter(source, "depth", 2.0f);
    source.changeProgramName(0, "From source");
    const auto good = stateOf(source);

    JorvQNTAudioProcessor target;
    // The target differs from the source in program, delay and the name of slot 0, so anything
    // leaking in from a damaged chunk shows up in the comparison.
    target.setCurrentProgram(2);
    setPlainParameter(target, "delay", 33.0f);
    target.changeProgramName(0, "Keep me");
    const auto before = stateOf(target);

    const auto chunks = damagedChunks(good);
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const auto& chunk = chunks[i];
        target.setStateInformation(chunk.getData(), (int) chunk.getSize());
        SCOPED_TRACE("damaged chunk " + std::to_string(i) + " of " + std::to_string(chunk.getSize()) + " bytes");

        // A flipped byte may leave a well-formed tree (a changed value); only
        // chunks that are not a whole "Parameters" document must change nothing.
        juce::ValueTree loaded;
        if (target.getStateStore().makeStateTreeFromBinary(chunk.getData(), (int) chunk.getSize(), loaded))
        {
            // The chunk turned out to be loadable and may have changed the target. Putting the
            // earlier state back lets the next chunk start from the same point; otherwise its
            // comparison with before would fail for no fault of its own.
            target.setStateInformation(before.getData(), (int) before.getSize());
            continue;
        }
        EXPECT_EQ(stateOf(target), before);
    }

    target.setStateInformation(nullptr, 0);
    // The pointer is valid here, so the negative size alone has to cause the refusal.
    target.setStateInformation(good.getData(), -5);
    EXPECT_EQ(stateOf(target), before);
    EXPECT_FLOAT_EQ(plainValue(target, "delay"), 33.0f);
    EXPECT_EQ(target.getProgramName(0), "Keep me");
    EXPECT_EQ(target.getCurrentProgram(), 2);
}

// A chunk is read as far as its bytes go: every truncation is either refused
// or loads as a whole patch, every parameter with a finite value.
TEST(ProcessorState, TruncatedChunksLoadWholePatchesOrNothing)
{
    JorvQNTAudioProcessor source;
    setPlainParameter(source, "mix", 12.0f);
    const auto good = stateOf(source);
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(good.getData()) + 4);
    const auto numParameters = source.getParameters().size();

    // Every cut within the first bytes and the last, a spread of cuts between.
    for (size_t size = 0; size < 8 + textLength; size += (size < 80 || size + 80 > 8 + textLength) ? 1 : 37)
    {
        juce::ValueTree loaded;
        if (! source.getStateStore().makeStateTreeFromBinary(good.getData(), (int) size, loaded))
            continue;
        // Counts only parameter nodes, as the root may have children of other types. A cut that
        // loaded just part of the patch would give fewer than the processor's parameter count.
        int finiteNodes = 0;
        for (const auto& child : loaded)
            if (child.hasType(jorv::qnt::stateid::parameterStateType) && std::isfinite((double) child.getProperty("value")))
                ++finiteNodes;
        ASSERT_EQ(finiteNodes, numParameters) << size;
    }

    juce::ValueTree loaded;
    EXPECT_TRUE(source.getStateStore().makeStateTreeFromBinary(good.getData(), (int) (8 + textLength), loaded));
}

//==============================================================================
TEST(ProcessorLifetime, ScratchProcessorsComeAndGoCleanly)
{
    JorvQNTAudioProcessor live;
    setPlainParameter(live, "speed", 99.0f);
    live.changeProgramName(1, "Live");
    const auto liveState = stateOf(live);

    // Declared outside the loop so that it outlives each scratch processor. ValueTree is a counted
    // reference to shared data, so the nodes stay valid after their processor is gone.
    juce::ValueTree keptTree;
    for (int round = 0; round < 8; ++round)
    {
        // Held by pointer so that reset() below fixes the moment of destruction, before the tree
        // is edited.
        auto scratch = std::make_unique<JorvQNTAudioProcessor>();
        scratch->setStateInformation(liveState.getData(), (int) liveState.getSize());
        scratch->getProgramBank().storeCurrentHostProgramSlot();
        juce::MemoryBlock normalised;
        scratch->getStateStore().copyCurrentStateToBlock(normalised, false, false);
        EXPECT_FALSE(normalised.isEmpty());
        keptTree = scratch->getValueTreeState().state;
        scratch.reset();

        // Edits of a tree the dead processor listened to reach nobody.
        keptTree.setProperty("lfoDestSchema", 1, nullptr);
        keptTree.appendChild(juce::ValueTree(jorv::qnt::stateid::customTapStateType), nullptr);
        keptTree.removeAllChildren(nullptr);

        // Timers of destroyed processors never fire.
        pumpMessagesFor(40);
    }

    // Equal bytes show that eight processors loading, storing and dying left no mark on the live
    // one, so no state is shared between instances in a way that reaches its chunk.
    EXPECT_EQ(stateOf(live), liveState);
    EXPECT_FLOAT_EQ(plainValue(live, "speed"), 99.0f);
}

TEST(ProcessorLifetime, RunningTimerLeavesAnIdleProcessorAlone)
{
    JorvQNTAudioProcessor processor;
    setPlainParameter(processor, "width", 3.0f);
    // Unlike the ProcessorTimer tests, which call the callback by hand, this lets the real message
    // loop run. With no request pending, width must keep its 3 and the program must stay at 0.
    pumpMessagesFor(100);
    EXPECT_FLOAT_EQ(plainValue(processor, "width"), 3.0f);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
}
} // namespace
