// The component-property vocabulary and the motion-mark writers: which keys a
// control carries for one lane, for a side pad's three lanes and for a plane.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "plugin/core/JorvQNTProcessor.h"

#include <array>

using namespace jorv::qnt::ui;

namespace
{
// Builds a lane whose supported flag is set, which a playing, recording or merely muted lane
// shares. The syncRecorded field is not a parameter and keeps its default, so none of the rows
// below depend on it.
MotionLanePresentation lane(bool active, bool recording, bool muted, float phase)
{
    MotionLanePresentation presentation;
    presentation.supported = true;
    presentation.active = active;
    presentation.recording = recording;
    presentation.muted = muted;
    presentation.phase = phase;
    return presentation;
}

// Value-initialised, so its phase is 0 and none of its state flags is set. The rows use it
// wherever a segment has nothing to show.
const MotionLanePresentation noLane {};

// A snapshot of the marks on one control. The rows fill it by position, so reordering these fields
// would silently change what the expected values mean. In the three masks bit 0 is the left lane,
// bit 1 the linked one and bit 2 the right one.
struct MotionMarks
{
    bool active, recording, muted;
    double phase;
    int laneMask, recordingMask, mutedMask;
    bool clearPreview;
};

// Reads the marks back through the same keys the writers use. A key that was never set yields a
// void var, which converts to false or 0, so an absent mark and a cleared one look the same here.
MotionMarks readMarks(const juce::Component& component)
{
    const auto& p = component.getProperties();
    return { static_cast<bool>(p[motionIndicatorActiveProperty]),
             static_cast<bool>(p[motionIndicatorRecordingProperty]),
             static_cast<bool>(p[motionIndicatorMutedProperty]),
             static_cast<double>(p[motionIndicatorPhaseProperty]),
             static_cast<int>(p[motionIndicatorLaneMaskProperty]),
             static_cast<int>(p[motionIndicatorRecordingMaskProperty]),
             static_cast<int>(p[motionIndicatorMutedMaskProperty]),
             static_cast<bool>(p[motionIndicatorClearPreviewProperty]) };
}

// Uses EXPECT checks throughout, so one wrong mark does not hide the others. The label tells which
// table row failed.
void expectMarks(const juce::Component& component, const MotionMarks& expected, const std::string& label)
{
    const auto got = readMarks(component);
    EXPECT_EQ(got.active, expected.active) << label;
    EXPECT_EQ(got.recording, expected.recording) << label;
    EXPECT_EQ(got.muted, expected.muted) << label;
    // The phase starts as a float and is stored as a double, so 0.4f read back is not the double
    // 0.4. Narrowing both sides to float removes that difference.
    EXPECT_FLOAT_EQ((float) got.phase, (float) expected.phase) << label;
    EXPECT_EQ(got.laneMask, expected.laneMask) << label;
    EXPECT_EQ(got.recordingMask, expected.recordingMask) << label;
    EXPECT_EQ(got.mutedMask, expected.mutedMask) << label;
    EXPECT_EQ(got.clearPreview, expected.clearPreview) << label;
}

// Returns the phases in key order: left, linked, right. That is also the order of the segments
// handed to the segmented writer.
std::array<double, 3> segmentPhases(const juce::Component& component)
{
    std::array<double, 3> phases {};
    for (size_t k = 0; k < 3; ++k)
        phases[k] = static_cast<double>(component.getProperties()[motionIndicatorSegmentPhaseProperties[k]]);
    return phases;
}
} // namespace

// Pins the literal text of the keys. The other tests go through the constants on both the writing
// and the reading side, so a renamed or swapped string would go unnoticed there.
TEST(ComponentProperties, KeysCarryTheirNames)
{
    // The array size must match the number of rows. A size that is too large leaves a null key at
    // the end, which the loop would dereference.
    const std::array<std::pair<const juce::Identifier*, const char*>, 21> keys { {
        { &rotaryFaceNameProperty, "jorvRotaryFaceName" },
        { &rotaryShowsNameAtRestProperty, "jorvRotaryShowsNameAtRest" },
        { &rotaryDefaultValueProperty, "jorvRotaryDefaultValue" },
        { &rotaryUsesLargeGlyphProperty, "jorvRotaryUsesLargeGlyph" },
        { &rotaryDiceFaceProperty, "jorvRotaryDiceFace" },
        { &compactValueSliderProperty, "jorvCompactValueSlider" },
        { &compactTapRowSliderProperty, "jorvCompactTapRowSlider" },
        { &chorusDestinationPopupProperty, "jorvChorusDestinationPopup" },
        { &chorusDestinationPopupOffsetProperty, "jorvChorusDestinationPopupOffset" },
        { &envDestinationPopupProperty, "jorvEnvDestinationPopup" },
        { &motionIndicatorActiveProperty, "jorvMotionIndicatorActive" },
        { &motionIndicatorRecordingProperty, "jorvMotionIndicatorRecording" },
        { &motionIndicatorMutedProperty, "jorvMotionIndicatorMuted" },
        { &motionIndicatorPhaseProperty, "jorvMotionIndicatorPhase" },
        { &motionIndicatorSegmentPhaseProperties[0], "jorvMotionIndicatorPhaseLeft" },
        { &motionIndicatorSegmentPhaseProperties[1], "jorvMotionIndicatorPhaseLinked" },
        { &motionIndicatorSegmentPhaseProperties[2], "jorvMotionIndicatorPhaseRight" },
        { &motionIndicatorLaneMaskProperty, "jorvMotionIndicatorLaneMask" },
        { &motionIndicatorRecordingMaskProperty, "jorvMotionIndicatorRecordingMask" },
        { &motionIndicatorMutedMaskProperty, "jorvMotionIndicatorMutedMask" },
        { &motionIndicatorClearPreviewProperty, "jorvMotionIndicatorClearPreview" },
    } };
    for (const auto& [key, name] : keys)
        EXPECT_EQ(key->toString(), juce::String(name));
}

// Command and shift must both be down, and an extra modifier does not cancel the gesture. JUCE
// maps commandModifier to ctrl outside macOS, so the same checks cover ctrl with shift there.
TEST(ComponentProperties, ClearGestureNeedsCommandAndShift)
{
    using M = juce::ModifierKeys;
    EXPECT_TRUE(isMotionClearGesture(M(M::commandModifier | M::shiftModifier)));
    EXPECT_TRUE(isMotionClearGesture(M(M::commandModifier | M::shiftModifier | M::altModifier)));
    EXPECT_FALSE(isMotionClearGesture(M(M::commandModifier)));
    EXPECT_FALSE(isMotionClearGesture(M(M::shiftModifier)));
    EXPECT_FALSE(isMotionClearGesture(M(M::altModifier | M::shiftModifier)));
    EXPECT_FALSE(isMotionClearGesture(M()));
}

// The single form describes one lane through the plain flags and one phase, and leaves all three
// masks at 0.
TEST(ComponentProperties, SingleLaneForm)
{
    struct Case
    {
        const char* name;
        MotionLanePresentation presentation;
        bool clearArmed;
        MotionMarks expected;
    };
    // Muted and clear preview show only on a lane that plays or records. The second row passes a
    // muted but idle lane and expects muted to be false, while the fourth plays at 0.5 and keeps
    // its mute. The first row likewise holds the clear gesture over no lane and expects no
    // preview.
    const std::array<Case, 6> cases { {
        { "no lane, clear gesture held", noLane, true, { false, false, false, 0.0, 0, 0, 0, false } },
        { "no lane while the global mute is on", lane(false, false, true, 0.0f), false,
          { false, false, false, 0.0, 0, 0, 0, false } },
        { "playing lane", lane(true, false, false, 0.25f), false, { true, false, false, 0.25, 0, 0, 0, false } },
        { "muted playing lane", lane(true, false, true, 0.5f), false, { true, false, true, 0.5, 0, 0, 0, false } },
        { "recording lane, clear gesture held", lane(false, true, false, 0.75f), true,
          { false, true, false, 0.75, 0, 0, 0, true } },
        { "playing lane, clear gesture held", lane(true, false, false, 0.999999f), true,
          { true, false, false, 0.999999, 0, 0, 0, true } },
    } };

    for (const auto& row : cases)
    {
        // The control is new for each row, so no row leans on the one before. The segmented write
        // that comes first has a left lane that plays, records and is muted, which puts 1 in all
        // three masks. A mask left behind would therefore fail against the expected 0.
        juce::Component control;
        // A control written in the segmented form before keeps no masks.
        setSegmentedMotionIndicatorProperties(control, { lane(true, true, true, 0.1f), noLane, noLane }, true,
                                              SegmentedPhaseKey::firstPresentSegment);
        setMotionIndicatorPropertiesForPresentation(control, row.presentation, row.clearArmed);
        expectMarks(control, row.expected, row.name);
    }
}

// In the segmented form the state lives in the masks. The right lane is bit 2, so recording gives
// 4 in both the lane mask and the recording mask, while the plain recording flag stays false.
TEST(ComponentProperties, SidePadWithOnlyItsRightLaneRecording)
{
    juce::Component pad;
    // Left and linked are absent, so the first present segment is the right one, and its 0.4 also
    // becomes the pad's single phase.
    setSegmentedMotionIndicatorProperties(pad, { noLane, noLane, lane(false, true, false, 0.4f) }, false,
                                          SegmentedPhaseKey::firstPresentSegment);
    expectMarks(pad, { false, false, false, 0.4, 4, 4, 0, false }, "right lane recording");
    const auto phases = segmentPhases(pad);
    EXPECT_EQ(phases[0], 0.0);
    EXPECT_EQ(phases[1], 0.0);
    EXPECT_FLOAT_EQ((float) phases[2], 0.4f);
}

TEST(ComponentProperties, SidePadMasksAndLeadingPhase)
{
    struct Case
    {
        const char* name;
        // Ordered left, linked, right; the index of a segment is also its bit number in the masks.
        std::array<MotionLanePresentation, 3> segments;
        bool clearArmed;
        MotionMarks expected;
    };
    // In the first row left plays and right records, so the lane mask is 1 + 4 = 5 and the
    // recording mask is 4. The linked lane is muted but idle, so its bit stays out of the muted
    // mask, which is 5 and not 7. The last row shows that the leading phase follows segment order
    // and not size: left's 0.7 wins over linked's 0.1.
    const std::array<Case, 4> cases { {
        { "left playing and right recording under the global mute",
          { lane(true, false, true, 0.2f), lane(false, false, true, 0.0f), lane(false, true, true, 0.6f) }, true,
          { false, false, false, 0.2, 5, 4, 5, true } },
        { "linked lane only", { noLane, lane(true, false, false, 0.3f), noLane }, false,
          { false, false, false, 0.3, 2, 0, 0, false } },
        { "no lane, clear gesture held", { noLane, noLane, noLane }, true, { false, false, false, 0.0, 0, 0, 0, false } },
        { "all three", { lane(true, true, false, 0.7f), lane(true, false, false, 0.1f), lane(true, false, false, 0.9f) },
          false, { false, false, false, 0.7, 7, 1, 0, false } },
    } };

    for (const auto& row : cases)
    {
        juce::Component pad;
        // Flags left by an earlier single-form write are cleared.
        setMotionIndicatorPropertiesForPresentation(pad, lane(true, true, true, 0.5f), true);
        setSegmentedMotionIndicatorProperties(pad, row.segments, row.clearArmed, SegmentedPhaseKey::firstPresentSegment);
        expectMarks(pad, row.expected, row.name);
        const auto phases = segmentPhases(pad);
        // An absent or idle segment in these rows has phase 0, so the row's own phase is the
        // expected value for it too.
        for (size_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ((float) phases[k], row.segments[k].phase) << row.name << " segment " << k;
    }
}

// The writers report a change, which is when their callers repaint: each
// change of what a mark shows after a settled write, and no change when the
// same write comes again.
TEST(ComponentProperties, WritersReportWhetherAnyMarkChanged)
{
    using Segments = std::array<MotionLanePresentation, 3>;
    // The baseline is one playing linked lane at phase 0.3. It stays settled for the second write,
    // so a change reported by the third write can only come from what the row alters.
    const Segments settled { noLane, lane(true, false, false, 0.3f), noLane };
    struct Case
    {
        const char* name;
        Segments segments;
        bool clearArmed;
    };
    // Recording replaces playing in the third row, so the lane mask stays 2 and the recording mask
    // goes from 0 to 2. In the last row left joins, which takes the lane mask from 2 to 3 and
    // moves the leading phase from 0.3 to left's 0.
    const std::array<Case, 5> cases { {
        { "the loop moves on", { noLane, lane(true, false, false, 0.35f), noLane }, false },
        { "the clear gesture is held", settled, true },
        { "the lane records", { noLane, lane(false, true, false, 0.3f), noLane }, false },
        { "the lane is muted", { noLane, lane(true, false, true, 0.3f), noLane }, false },
        { "another lane starts", { lane(true, false, false, 0.0f), lane(true, false, false, 0.3f), noLane }, false },
    } };

    for (const auto& row : cases)
    {
        juce::Component knob;
        EXPECT_TRUE(setSegmentedMotionIndicatorProperties(knob, settled, false, SegmentedPhaseKey::firstPresentSegment))
            << "the first write sets every key";
        EXPECT_FALSE(setSegmentedMotionIndicatorProperties(knob, settled, false, SegmentedPhaseKey::firstPresentSegment))
            << row.name << ": the same write again";
        EXPECT_TRUE(setSegmentedMotionIndicatorProperties(knob, row.segments, row.clearArmed,
                                                          SegmentedPhaseKey::firstPresentSegment))
            << row.name;

        juce::Component single;
        setMotionIndicatorPropertiesForPresentation(single, row.segments[1], false);
        EXPECT_FALSE(setMotionIndicatorPropertiesForPresentation(single, row.segments[1], false)) << row.name;
        // The linked lane plays or records in every row, so arming the gesture adds the clear
        // preview and counts as a change. In rows without the gesture this is the same write a
        // third time, and the writer must report nothing.
        EXPECT_EQ(setMotionIndicatorPropertiesForPresentation(single, row.segments[1], row.clearArmed), row.clearArmed)
            << row.name << ": the single form's clear cross";
    }
}

TEST(ComponentProperties, PlaneLeavesItsSinglePhaseAlone)
{
    juce::Component plane;
    // 0.77 matches none of the lanes below. If the writer touched the single phase it would become
    // left's 0.3, and the check would show it.
    plane.getProperties().set(motionIndicatorPhaseProperty, 0.77);
    setSegmentedMotionIndicatorProperties(plane, { lane(true, false, false, 0.3f), noLane, lane(true, false, false, 0.6f) },
                                          false, SegmentedPhaseKey::leftUnchanged);
    // Left and right play, so the lane mask is 1 + 4 = 5. Only the single phase is exempt from the
    // write; the masks and segment phases are still updated.
    expectMarks(plane, { false, false, false, 0.77, 5, 0, 0, false }, "plane");
    EXPECT_EQ(segmentPhases(plane)[1], 0.0);
}

// Separates two kinds of empty answer. A parameter that can carry motion but has no lane yet
// reports supported with everything else off, while an id that is no motion target reports
// supported as false as well.
TEST(ComponentProperties, ProcessorReportsNoLaneForAMotionTargetAndNothingForOtherIds)
{
    JorvQNTAudioProcessor processor;
    const auto target = processor.getMotionRecorder().getMotionLanePresentation("mix");
    EXPECT_TRUE(target.supported);
    EXPECT_FALSE(target.active || target.recording || target.muted || target.syncRecorded);
    EXPECT_EQ(target.phase, 0.0f);

    for (const char* id : { "envSensitivity", "", "noSuchParameter" })
    {
        const auto other = processor.getMotionRecorder().getMotionLanePresentation(id);
        EXPECT_FALSE(other.supported || other.active || other.recording || other.muted || other.syncRecorded) << id;
        EXPECT_EQ(other.phase, 0.0f) << id;
    }
}
