// The names of the state tree are persistent: a saved project finds its
// properties only if every type and property name keeps its exact text.
#include "plugin/core/StateIdentifiers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
namespace id = jorv::qnt::stateid;

// Holds the identifiers of the state tree to literal texts written out by hand. Single constants
// go through a table of address and text pairs. Arrays are turned into strings by texts and
// compared with lists that perLane and perControl build in index order, so one comparison covers
// length, order and spelling. The last test depends on identifiers with equal text being equal,
// which lets two constants address the same property.
TEST(StateIdentifiers, SingleNamesHaveTheirExactText)
{
    // The table holds addresses, so a row checks the constant itself and not a copy. A text may
    // stand in two rows, because names need to differ only among the properties of one node:
    // "index", "version" and "muted" each belong to two constants here.
    const std::vector<std::pair<const juce::Identifier*, const char*>> names {
        { &id::parameterStateType, "PARAM" },
        { &id::parameterIdStateProperty, "id" },
        { &id::parameterValueStateProperty, "value" },
        { &id::lfoDestinationSchemaProperty, "lfoDestSchema" },
        { &id::lfoWaveSchemaProperty, "lfoWaveSchema" },
        { &id::lfoParameterSchemaProperty, "lfoParamSchema" },
        { &id::envDestinationSchemaProperty, "envDestSchema" },
        { &id::keyTrackDestinationSchemaProperty, "keyTrackDestSchema" },
        { &id::coreParameterSchemaProperty, "coreParamSchema" },
        { &id::coreParameterCountBeforeMigrationProperty, "coreParamCountBeforeMigration" },
        { &id::inputFilterWindowSchemaProperty, "inputFilterWindowSchema" },
        { &id::motionRecordQuantizeProperty, "motionRecordQuantize" },
        { &id::manualTempoBpmProperty, "manualTempoBpm" },
        { &id::dryAuditionEnabledProperty, "dryAuditionEnabled" },
        { &id::midiControlModeProperty, "midiControlMode" },
        { &id::midiProgramChangeEnabledProperty, "midiProgramChangeEnabled" },
        { &id::midiPresetNoteLoadingEnabledProperty, "midiPresetNoteLoadingEnabled" },
        { &id::midiPresetNoteChannelProperty, "midiPresetNoteChannel" },
        { &id::randomPreclusionMaskStateProperty, "randomPrecludeMask" },
        { &id::randomPreclusionsEnabledStateProperty, "randomPreclusionsEnabled" },
        { &id::stereoMirrorVisualSwappedProperty, "stereoMirrorVisualSwapped" },
        { &id::blobControlLeftXProperty, "blobLeftX" },
        { &id::blobControlLeftYProperty, "blobLeftY" },
        { &id::blobControlRightXProperty, "blobRightX" },
        { &id::blobControlRightYProperty, "blobRightY" },
        { &id::morphStateType, "MorphCapture" },
        { &id::morphCornerType, "Corner" },
        { &id::indexProperty, "index" },
        { &id::capturedProperty, "captured" },
        { &id::motionStateType, "MotionCapture" },
        { &id::motionLaneType, "Lane" },
        { &id::motionVersionProperty, "version" },
        { &id::motionMutedProperty, "muted" },
        { &id::motionParameterIdProperty, "parameterId" },
        { &id::motionTargetKindProperty, "targetKind" },
        { &id::motionTargetPrimaryProperty, "targetPrimary" },
        { &id::motionTargetSecondaryProperty, "targetSecondary" },
        { &id::motionLoopSecondsProperty, "loopSeconds" },
        { &id::motionLoopBeatsProperty, "loopBeats" },
        { &id::motionSyncOffsetBeatsProperty, "syncOffsetBeats" },
        { &id::motionSyncRecordedProperty, "syncRecorded" },
        { &id::motionPointsProperty, "points" },
        { &id::customTapStateType, "CustomTapMap" },
        { &id::customTapType, "Tap" },
        { &id::activeProperty, "active" },
        { &id::spreadProperty, "spread" },
        { &id::skewProperty, "skew" },
        { &id::spreadLeftOffsetProperty, "spreadLeftOffset" },
        { &id::spreadRightOffsetProperty, "spreadRightOffset" },
        { &id::skewLeftOffsetProperty, "skewLeftOffset" },
        { &id::skewRightOffsetProperty, "skewRightOffset" },
        { &id::spreadScopeProperty, "spreadScope" },
        { &id::skewScopeProperty, "skewScope" },
        { &id::alternatePolarityProperty, "alt" },
        { &id::jitterProperty, "jitter" },
        { &id::movementShapeProperty, "movementShape" },
        { &id::sideProperty, "side" },
        { &id::positionProperty, "position" },
        { &id::levelProperty, "level" },
        { &id::phaseProperty, "phase" },
        { &id::polarityProperty, "polarity" },
        { &id::mutedProperty, "muted" },
        { &id::hostProgramIndexProperty, "hostProgramIndex" },
        { &id::hostProgramSlotsType, "HostProgramSlots" },
        { &id::hostProgramSlotsVersionProperty, "version" },
        { &id::hostProgramSlotType, "HostProgramSlot" },
        { &id::hostProgramSlotIndexProperty, "index" },
        { &id::hostProgramSlotNameProperty, "name" },
        { &id::hostProgramSlotStateProperty, "state" },
    };

    // One side is a juce::String, so the characters are compared and not the pointers. EXPECT_EQ
    // lets the loop go on after a mismatch, so one run reports every changed name.
    for (const auto& [identifier, text] : names)
        EXPECT_EQ(identifier->toString(), text);
}

// N is deduced from the argument, so the same helper serves the lane arrays and the longer control
// arrays. The order is kept, because the callers check which index a name sits at.
template <size_t N>
std::vector<juce::String> texts(const std::array<juce::Identifier, N>& identifiers)
{
    std::vector<juce::String> result;
    for (const auto& identifier : identifiers)
        result.push_back(identifier.toString());
    return result;
}

// Lanes count from 1 in the text but from 0 in the arrays: index 0 must read
// "midiControlLane1Source" and index 3 "midiControlLane4Source". An array of another length fails
// too, since vectors of different size are unequal.
std::vector<juce::String> perLane(const char* kind)
{
    std::vector<juce::String> result;
    for (int lane = 1; lane <= 4; ++lane)
        result.push_back("midiControlLane" + juce::String(lane) + kind);
    return result;
}

std::vector<juce::String> perControl(const char* kind)
{
    std::vector<juce::String> result;
    // This order is the index order that the arrays must keep: delay 0, depth 1, speed 2, feedback
    // 3, width 4. Reordering an array would attach stored values to another control, even with
    // every text intact.
    for (const char* control : { "delay", "depth", "speed", "feedback", "width" })
        result.push_back(juce::String(control) + kind);
    return result;
}

TEST(StateIdentifiers, ArraysIndexTheirNamesByLaneAxisAndControl)
{
    EXPECT_EQ(texts(id::midiControlLaneSourceProperties), perLane("Source"));
    EXPECT_EQ(texts(id::midiControlLaneCcProperties), perLane("Cc"));
    EXPECT_EQ(texts(id::midiControlLaneTargetProperties), perLane("Target"));
    EXPECT_EQ(texts(id::midiControlLaneMinProperties), perLane("Min"));
    EXPECT_EQ(texts(id::midiControlLaneMaxProperties), perLane("Max"));
    EXPECT_EQ(texts(id::midiControlLaneGlideProperties), perLane("Glide"));
    EXPECT_EQ(texts(id::midiControlLaneChannelProperties), perLane("Channel"));

    // The order is left before right, and X before Y within a side. The parentheses around the
    // vector are needed because the preprocessor would otherwise split the macro argument at the
    // commas inside the braces.
    EXPECT_EQ(texts(id::blobControlProperties), (std::vector<juce::String> { "blobLeftX", "blobLeftY", "blobRightX", "blobRightY" }));

    EXPECT_EQ(texts(id::mainSideScopeProperties), perControl("SideScope"));
    EXPECT_EQ(texts(id::mainSideLeftValueProperties), perControl("LeftValue"));
    EXPECT_EQ(texts(id::mainSideRightValueProperties), perControl("RightValue"));
    EXPECT_EQ(texts(id::mainSideLeftVirtualValueProperties), perControl("LeftVirtualValue"));
    EXPECT_EQ(texts(id::mainSideRightVirtualValueProperties), perControl("RightVirtualValue"));
    EXPECT_EQ(texts(id::mainSideLeftActiveProperties), perControl("LeftActive"));
    EXPECT_EQ(texts(id::mainSideRightActiveProperties), perControl("RightActive"));

    // The single constants and the arrays name the same identifiers.
    EXPECT_EQ(id::mainSideWidthLeftVirtualValueProperty, id::mainSideLeftVirtualValueProperties[4]);
    // Feedback is the fourth entry of perControl, hence index 3.
    EXPECT_EQ(id::mainSideFeedbackRightActiveProperty, id::mainSideRightActiveProperties[3]);
    EXPECT_EQ(id::mainSideDelayScopeProperty, id::mainSideScopeProperties[0]);
}

// A property is looked up by its identifier, and equal text makes an equal identifier. Constants
// that share a text therefore cannot hold separate values on one node: the second write would
// replace the first.
TEST(StateIdentifiers, SameTextIsTheSameIdentifier)
{
    juce::ValueTree slot(id::hostProgramSlotType);
    // The null pointer means that no undo manager records the change.
    slot.setProperty(id::hostProgramSlotIndexProperty, 7, nullptr);
    EXPECT_EQ((int) slot.getProperty(id::indexProperty), 7);

    // The same check in the other direction: written through the general name, read through the
    // slot name.
    juce::ValueTree corner(id::morphCornerType);
    corner.setProperty(id::indexProperty, 2, nullptr);
    EXPECT_EQ((int) corner.getProperty(id::hostProgramSlotIndexProperty), 2);

    // These pairs are used under different node types, so sharing a text causes no clash between
    // them.
    EXPECT_EQ(id::motionMutedProperty, id::mutedProperty);
    EXPECT_EQ(id::motionVersionProperty, id::hostProgramSlotsVersionProperty);
}
} // namespace
