// Whether a patch still equals a preset: the normalised form (what loading
// and saving a chunk leaves, without the project's own settings), the
// quantised form that forgives tiny value differences, the single-parameter
// tree matcher and the remembered identity.
#include "plugin/state/PresetLibrary.h"
#include "plugin/state/PresetIdentity.h"
#include "support/DecimalCommaLocale.h"
#include "support/EngineTestSupport.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace jorv::qnt::test;
namespace ids = jorv::qnt::stateid;
namespace statetree = jorv::qnt::statetree;
using Processor = JorvQNTAudioProcessor;

// A failure is reported without ending the test, and the empty block is returned. Two failed forms
// would compare equal, so the expectation here is what exposes them.
juce::MemoryBlock normalised(const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result;
    EXPECT_TRUE(jorv::qnt::PresetLibrary::normaliseStateForPresetIdentity(chunk, result));
    return result;
}

// Works on whatever chunk it is given and does not normalise first; tests that want the full
// comparison pass it an already normalised form.
juce::MemoryBlock quantised(const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result;
    EXPECT_TRUE(jorv::qnt::PresetLibrary::quantiseStateForPresetIdentity(chunk, result));
    return result;
}

// A default patch's chunk with one parameter's stored value replaced.
juce::MemoryBlock chunkWithValue(const char* id, const juce::var& value)
{
    Processor processor;
    // The value is edited in the saved tree and not set on the processor, which would put it on
    // the parameter's step at once: 64.0011 would already be 64.00 and the chunks could not
    // differ.
    auto tree = rawTreeOf(chunkOf(processor, false, false));
    // A ValueTree is a reference to shared data, so writing to the node found here changes the
    // tree itself. The id must exist in a default patch.
    statetree::findParameterStateNode(tree, id).setProperty(ids::parameterValueStateProperty, value, nullptr);
    return chunkOfTree(tree);
}

// Changes the processor it is given and returns its chunk. The tap spread is set through the
// custom tap map and not as a host parameter, so comparisons also cover that part of the state.
juce::MemoryBlock editedPatch(Processor& processor)
{
    setPlainParameter(processor, "delay", 33.0f);
    setPlainParameter(processor, "depth", 91.5f);
    setPlainParameter(processor, "twelveTap", 1.0f);
    processor.getCustomTapMap().setCustomTapSpread(0.4f);
    return chunkOf(processor, true, true);
}
} // namespace

TEST(PresetIdentity, AChunkAndTheChunkSavedAfterLoadingItHaveOneNormalisedForm)
{
    Processor source;
    const auto chunk = editedPatch(source);

    Processor reloaded;
    // A second processor does the loading, so everything it saves afterwards must have come from
    // the chunk.
    reloaded.setStateInformation(chunk.getData(), (int) chunk.getSize());
    const auto saved = hostStateOf(reloaded);

    // Compares forms and not raw chunks, because the saved chunk need not repeat the loaded one
    // byte for byte.
    EXPECT_EQ(normalised(chunk), normalised(saved));
    // The edits are in the form: it is not the default patch's.
    Processor fresh;
    EXPECT_NE(normalised(chunk), normalised(chunkOf(fresh)));
}

TEST(PresetIdentity, ProjectSettingsSlotsAndCurrentProgramDoNotCount)
{
    Processor processor;
    const auto chunk = editedPatch(processor);
    const auto base = normalised(chunk);

    // Each function changes one thing that belongs to the project and not to the sound; the
    // normalised form must come out the same every time.
    const std::function<void(juce::ValueTree&)> differences[] {
        [](juce::ValueTree& root) { root.setProperty(ids::manualTempoBpmProperty, 93.0, nullptr); },
        [](juce::ValueTree& root) { root.setProperty(ids::dryAuditionEnabledProperty, true, nullptr); },
        [](juce::ValueTree& root) { root.setProperty(ids::midiPresetNoteChannelProperty, 7, nullptr); },
        [](juce::ValueTree& root) { root.setProperty(ids::randomPreclusionMaskStateProperty, 5, nullptr); },
        [](juce::ValueTree& root) { root.setProperty(ids::hostProgramIndexProperty, 17, nullptr); },
        [](juce::ValueTree& root)
        {
            juce::ValueTree slots(ids::hostProgramSlotsType);
            juce::ValueTree slot(ids::hostProgramSlotType);
            slot.setProperty(ids::hostProgramSlotIndexProperty, 3, nullptr);
            slot.setProperty(ids::hostProgramSlotNameProperty, "Other", nullptr);
            slots.appendChild(slot, nullptr);
            // The old slots are removed before the new ones are added, so that the tree holds a
            // single slot list.
            statetree::removeChildrenOfType(root, ids::hostProgramSlotsType);
            root.appendChild(slots, nullptr);
        },
    };
    for (size_t i = 0; i < std::size(differences); ++i)
    {
        // A new tree is read for each difference, so changes do not pile up and a failure points
        // to the one whose index is printed.
        auto tree = rawTreeOf(chunk);
        differences[i](tree);
        EXPECT_EQ(normalised(chunkOfTree(tree)), base) << "difference " << i;
    }

    // A parameter does count.
    auto tree = rawTreeOf(chunk);
    // The counter-check: without it, a form that dropped too much would pass every case above.
    statetree::setParameterStatePlainValue(tree, "mix", 12.0f);
    EXPECT_NE(normalised(chunkOfTree(tree)), base);
}

TEST(PresetIdentity, TheNormalisedFormHoldsNoProjectSettingsOrSlots)
{
    Processor processor;
    processor.changeProgramName(4, "Named");
    const auto form = rawTreeOf(normalised(editedPatch(processor)));
    // Must be fatal. An invalid tree also answers no to each question below, so those checks would
    // pass without proving anything.
    ASSERT_TRUE(form.isValid());
    EXPECT_FALSE(form.getChildWithName(ids::hostProgramSlotsType).isValid());
    EXPECT_FALSE(form.hasProperty(ids::hostProgramIndexProperty));
    EXPECT_FALSE(form.hasProperty(ids::manualTempoBpmProperty));
    EXPECT_FALSE(form.hasProperty(ids::midiProgramChangeEnabledProperty));
}

TEST(PresetIdentity, HostParametersCompareOnTheirOwnSteps)
{
    // Loading puts a host parameter on its step (0.01 here), so values a few
    // ten-thousandths apart are one patch and a step apart are two.
    const auto a = chunkWithValue("depth", 64.0011);
    const auto b = chunkWithValue("depth", 64.0015);
    // The raw chunks do differ, so the verdict on the next line comes from the comparison and not
    // from equal input.
    EXPECT_NE(a, b);
    EXPECT_TRUE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(a, b));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(chunkWithValue("depth", 64.0), chunkWithValue("depth", 64.01)));
    // These values are only 0.002 apart, but 64.004 goes to the step 64.00 and 64.006 to 64.01.
    // Closeness is decided by the step each value lands on and not by the distance between them.
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(chunkWithValue("depth", 64.004), chunkWithValue("depth", 64.006)));
}

TEST(PresetIdentity, TinyDifferencesAreCloseAndNeighbouringStepsAreNot)
{
    // A node no host parameter reads travels through loading unchanged, so
    // only the quantised comparison can call two such patches the same.
    const auto withStray = [](double value)
    {
        Processor processor;
        auto tree = rawTreeOf(chunkOf(processor, false, false));
        // Adds the node next to the real parameters, under an id that none of them uses.
        tree.appendChild(parameterNode("strayValue", value), nullptr);
        return chunkOfTree(tree);
    };

    // 0.0004 apart, both nearest 0.300.
    const auto a = withStray(0.3000);
    const auto b = withStray(0.3004);
    const auto formA = normalised(a);
    const auto formB = normalised(b);
    // Normalising alone keeps the two apart. Quantising then brings them together: 300.4
    // thousandths rounds to 300, just like 300.0.
    EXPECT_NE(formA, formB);
    EXPECT_EQ(quantised(formA), quantised(formB));
    EXPECT_TRUE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(a, b));

    // Nearest 0.300 and 0.301.
    EXPECT_NE(quantised(normalised(withStray(0.3004))), quantised(normalised(withStray(0.3006))));
    // Only 0.0002 apart, less than the pair accepted above, yet they round to different
    // thousandths and so count as two patches.
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(withStray(0.3004), withStray(0.3006)));
    // 0.3016 rounds to 0.302, two steps away from 0.300.
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(a, withStray(0.3016)));
}

TEST(PresetIdentity, QuantisingRoundsHalvesAwayFromZeroAndNeverWritesNegativeZero)
{
    struct Case
    {
        float value;
        float expected;
    };
    // Values go to the nearest thousandth: -0.00051 is -0.51 thousandths and becomes -0.001, while
    // -3.9996 becomes -4.0. The largest entry guards against overflow, as 1.0e38 times 1000 does
    // not fit in a float, and it must come back unchanged.
    const Case cases[] {
        { -0.0004f, 0.0f },  { 0.0004f, 0.0f },      { -0.00051f, -0.001f }, { 0.00051f, 0.001f },
        { 1.2344f, 1.234f }, { 1.2346f, 1.235f },    { -3.9996f, -4.0f },    { 127.0f, 127.0f },
        { -0.0f, 0.0f },     { 1.0e38f, 1.0e38f },
    };
    for (const auto& c : cases)
    {
        const float q = jorv::qnt::identity::quantisedPresetIdentityValue(c.value);
        EXPECT_FLOAT_EQ(q, c.expected) << c.value;
        // The comparison above treats -0.0 and 0.0 as equal, so the sign bit is checked
        // separately. The two print differently, which would make otherwise equal forms differ.
        EXPECT_FALSE(q == 0.0f && std::signbit(q)) << c.value;
    }
}

// Runs its tests under both locales of the shared base. Where the decimal sign is a comma, C
// library number parsing can stop at the point and read "64.004" as 64, which would hide or invent
// differences.
class PresetIdentityInLocales : public LocaleIndependentTest
{
};

TEST_P(PresetIdentityInLocales, QuantisingReachesParameterNodesAtAnyDepthOnly)
{
    juce::ValueTree root("Parameters");
    // The root carries a value property but is no parameter node, so its text must come out with
    // all its digits.
    root.setProperty(ids::parameterValueStateProperty, "0.12345", nullptr);
    root.appendChild(parameterNode("a", "-0.0004"), nullptr);
    // Text that is no number must be kept as it is and not turned into zero.
    root.appendChild(parameterNode("b", "not a number"), nullptr);
    // Puts two parameter nodes two levels down, next to a node of another type with the same
    // property. Rounding has to go by node type and not by depth or property name.
    juce::ValueTree deep("Outer");
    juce::ValueTree inner("Inner");
    inner.appendChild(parameterNode("c", "-0.00051"), nullptr);
    inner.appendChild(parameterNode("d", "2.71828"), nullptr);
    deep.appendChild(inner, nullptr);
    juce::ValueTree notParameter("Other");
    notParameter.setProperty(ids::parameterValueStateProperty, "0.12345", nullptr);
    deep.appendChild(notParameter, nullptr);
    root.appendChild(deep, nullptr);

    juce::MemoryBlock result;
    ASSERT_TRUE(jorv::qnt::PresetLibrary::quantiseStateForPresetIdentity(chunkOfTree(root), result));
    const auto form = rawTreeOf(result);
    ASSERT_TRUE(form.isValid());

    // Reads the stored text itself, so the checks below see how a number was written as well as
    // its value.
    const auto valueText = [](const juce::ValueTree& node) { return node.getProperty(ids::parameterValueStateProperty).toString(); };
    const auto valueOf = [&](const char* id) { return valueText(statetree::findParameterStateNode(form, id)); };
    // Rounds to zero and must be written without a minus sign.
    EXPECT_EQ(valueOf("a"), "0.0");
    EXPECT_EQ(valueOf("b"), "not a number");
    // A value that cannot be read falls back to 0, which fails the comparison instead of passing
    // unnoticed.
    EXPECT_EQ(statetree::finiteFloatFromVar(valueOf("c")).value_or(0.0f), -0.001f);
    // Looks for a decimal point in either locale. Only the beginning is compared, as a float may
    // be printed with further digits.
    EXPECT_TRUE(valueOf("c").startsWith("-0.001")) << valueOf("c");
    EXPECT_NEAR(statetree::finiteFloatFromVar(valueOf("d")).value_or(0.0f), 2.718f, 1.0e-6f);
    EXPECT_EQ(valueText(form), "0.12345");
    EXPECT_EQ(valueText(form.getChildWithName("Outer").getChildWithName("Other")), "0.12345");
}

TEST_P(PresetIdentityInLocales, TinyDifferencesStayClose)
{
    // The values are given as text here and not as numbers, so the comparison has to parse them
    // under the current locale.
    EXPECT_TRUE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(chunkWithValue("depth", "64.0011"), chunkWithValue("depth", "64.0015")));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(chunkWithValue("depth", "64.004"), chunkWithValue("depth", "64.006")));
}

// Parameterised tests run only once they are instantiated, so without this line the locale tests
// above would not run.
JORVQNT_INSTANTIATE_IN_BOTH_LOCALES(PresetIdentityInLocales);

TEST(PresetIdentity, EmptyAndUnreadableChunksHaveNoFormAndAreNeverClose)
{
    Processor processor;
    const auto defaults = chunkOf(processor);
    auto truncated = editedPatch(processor);
    // Cutting a real chunk in half keeps its beginning intact, so rejecting it takes more than a
    // look at the first bytes.
    truncated.setSize(truncated.getSize() / 2);
    // The text breaks off inside an attribute, so it cannot be parsed as XML.
    const auto garbage = chunkOfText("<Parameters><PARAM id=");
    const juce::MemoryBlock empty;

    for (const juce::MemoryBlock* chunk : std::initializer_list<const juce::MemoryBlock*> { &empty, &truncated, &garbage })
    {
        // Starts with one byte in it, so the emptiness check shows that a failed call clears its
        // output. It is filled again before the second function for the same reason.
        juce::MemoryBlock result("x", 1);
        EXPECT_FALSE(jorv::qnt::PresetLibrary::normaliseStateForPresetIdentity(*chunk, result));
        EXPECT_TRUE(result.isEmpty());
        result = juce::MemoryBlock("x", 1);
        EXPECT_FALSE(jorv::qnt::PresetLibrary::quantiseStateForPresetIdentity(*chunk, result));
        EXPECT_TRUE(result.isEmpty());
    }

    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(truncated, defaults));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(defaults, truncated));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(truncated, garbage));
    // Identical bytes are not enough: a chunk without a readable form is not even close to itself,
    // and the same goes for two empty blocks.
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(truncated, truncated));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(empty, empty));
    // The counter-check that a readable chunk does match itself.
    EXPECT_TRUE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(defaults, defaults));
}

TEST(PresetIdentity, ComparingLeavesTheLiveProcessorAlone)
{
    Processor live;
    const auto patch = editedPatch(live);
    // Gives the live processor an identity of its own, so that losing or resetting it during the
    // comparison would show.
    live.getPresetLibrary().rememberEditorPresetIdentity(juce::File("/tmp/A.jorvqntpreset"), {}, "A");
    const auto before = chunkOf(live, true, true);

    Processor other;
    juce::MemoryBlock form;
    EXPECT_TRUE(jorv::qnt::PresetLibrary::normaliseStateForPresetIdentity(chunkOf(other), form));
    EXPECT_FALSE(jorv::qnt::PresetLibrary::statesCloseForPresetIdentity(patch, chunkOf(other)));

    // Compares the entire saved state, which covers parameters and settings that the test does not
    // name.
    EXPECT_EQ(chunkOf(live, true, true), before);
    EXPECT_EQ(live.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot().presetLabel, "A");
}

TEST(PresetIdentity, SingleParameterMatcher)
{
    // Builds a new tree on each call. Copies of a ValueTree share their data, so changing a copy
    // would change the tree it is compared with and hide the difference.
    const auto base = []
    {
        juce::ValueTree root("Parameters");
        root.setProperty("schema", 4, nullptr);
        root.appendChild(parameterNode("depth", "64.0"), nullptr);
        root.appendChild(parameterNode("delay", "20.0"), nullptr);
        juce::ValueTree map("CustomTapMap");
        map.setProperty("spread", "0.5", nullptr);
        map.appendChild(parameterNode("depth", "1.0"), nullptr); // a nested node of the same id is exempt too
        root.appendChild(map, nullptr);
        return root;
    };
    // Relies on the order in which base adds its children: 0 is depth, 1 is delay and 2 is the map
    // holding the nested depth node.
    const auto depthNode = [](juce::ValueTree& root) { return root.getChild(0); };

    struct Case
    {
        const char* name;
        std::function<void(juce::ValueTree&)> change;
        bool matches;
    };
    // Only the value of parameter nodes with the given id is exempt, whether it differs or is
    // missing and at whatever depth the node sits. Other properties of such a node still count, as
    // do child order, child count and the root's type.
    const Case cases[] {
        { "identical", [](juce::ValueTree&) {}, true },
        { "named value differs", [&](juce::ValueTree& r) { depthNode(r).setProperty("value", "90.0", nullptr); }, true },
        { "named value missing", [&](juce::ValueTree& r) { depthNode(r).removeProperty("value", nullptr); }, true },
        { "nested named value differs", [](juce::ValueTree& r) { r.getChild(2).getChild(0).setProperty("value", "3.0", nullptr); }, true },
        { "named node gains a property", [&](juce::ValueTree& r) { depthNode(r).setProperty("extra", 1, nullptr); }, false },
        { "named node's id differs", [&](juce::ValueTree& r) { depthNode(r).setProperty("id", "depthL", nullptr); }, false },
        { "other value differs", [](juce::ValueTree& r) { r.getChild(1).setProperty("value", "21.0", nullptr); }, false },
        { "root property differs", [](juce::ValueTree& r) { r.setProperty("schema", 5, nullptr); }, false },
        { "root property missing", [](juce::ValueTree& r) { r.removeProperty("schema", nullptr); }, false },
        { "subtree property differs", [](juce::ValueTree& r) { r.getChild(2).setProperty("spread", "0.6", nullptr); }, false },
        { "child missing", [](juce::ValueTree& r) { r.removeChild(1, nullptr); }, false },
        { "child added", [](juce::ValueTree& r) { r.appendChild(juce::ValueTree("Extra"), nullptr); }, false },
        { "children reordered", [](juce::ValueTree& r) { r.moveChild(0, 1, nullptr); }, false },
        { "type differs", [](juce::ValueTree& r)
          {
              // A tree's type is fixed once it is made, so a new root takes over the contents and
              // is then assigned through the reference to replace the tree under test.
              juce::ValueTree renamed("State");
              renamed.copyPropertiesAndChildrenFrom(r, nullptr);
              r = renamed;
          },
          false },
        { "a non-parameter node named like it", [](juce::ValueTree& r)
          {
              // Has the exempt id and a value but another node type, so it still counts as a
              // difference.
              juce::ValueTree node("Other");
              node.setProperty("id", "depth", nullptr);
              node.setProperty("value", "1.0", nullptr);
              r.appendChild(node, nullptr);
          },
          false },
    };

    for (const auto& c : cases)
    {
        auto a = base();
        auto b = base();
        c.change(b);
        EXPECT_EQ(jorv::qnt::identity::valueTreesMatchExceptSingleParameterValue(a, b, "depth"), c.matches) << c.name;
        // Swapping the arguments must give the same answer, which catches a matcher that walks
        // only the first tree's properties or children.
        EXPECT_EQ(jorv::qnt::identity::valueTreesMatchExceptSingleParameterValue(b, a, "depth"), c.matches) << c.name << " (swapped)";
    }

    // Only the named parameter is exempt.
    auto a = base();
    auto b = base();
    // The depth value differs while the exemption is asked for delay, so the trees must not match.
    b.getChild(0).setProperty("value", "90.0", nullptr);
    EXPECT_FALSE(jorv::qnt::identity::valueTreesMatchExceptSingleParameterValue(a, b, "delay"));
    EXPECT_FALSE(jorv::qnt::identity::valueTreesMatchExceptSingleParameterValue(a, juce::ValueTree(), "depth"));
}

TEST(PresetIdentity, RememberedIdentity)
{
    Processor processor;
    // Taken before anything is remembered, so this is the starting identity: no files and the
    // label "INIT".
    auto identity = processor.getPresetLibrary().makeEditorHistoryPresetIdentitySnapshot();
    EXPECT_EQ(identity.presetFile, juce::File());
    EXPECT_EQ(identity.editedFromFile, juce::File());
    EXPECT_EQ(identity.presetLabel, "INIT");

    struct Case
    {
        const char* label;
        const char* stored;
    };
    // A label of nothing but white space, tabs and line ends included, is stored as "INIT". Any
    // other label is kept exactly, so " A " is not trimmed.
    const Case cases[] { { "   ", "INIT" }, { "", "INIT" }, { "\t\n", "INIT" }, { " A ", " A " }, { "Edited", "Edited" } };
    const juce::File preset("/tmp/presets/A.jorvqntpreset");
    const juce::File from("/tmp/presets/B.jorvqntpreset");
    for (const auto& c : cases)
    {
        // All cases use one processor, so each call must also replace what the previous one
        // stored.
        processor.getPresetLibrary().rememberEditorPresetIdentity(preset, from, c.label);
        juce::File file, editedFrom;
        juce::String label;
        processor.getPresetLibrary().getRememberedEditorPresetIdentity(file, editedFrom, label);
        EXPECT_EQ(file, preset);
        EXPECT_EQ(editedFrom, from);
        EXPECT_EQ(label, c.stored) << "'" << c.label << "'";
    }
}
