// INIT: what it returns to the defaults (every host parameter, each in its
// own gesture; bypass, the tap map, blob axes, mirror, MIDI control lanes and
// mode, per-side overrides, morph corners) and what it leaves alone (recorded
// motion, muted; host program slots; random locks; MIDI program selection;
// the other session settings).
#include "support/ExpectedParameters.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using Processor = JorvQNTAudioProcessor;
using Access = JorvQNTStateTestAccess;
using namespace jorv::qnt::test;

// An absent property comes back as a void var, which casts to 0, false or an empty string. A check
// against a non-zero value such as 1 or 24.0 therefore also proves that the property exists.
juce::var rootProperty(Processor& p, const char* name) { return p.getValueTreeState().state.getProperty(name); }
// The null undo manager makes this a plain write to the live state tree with no undo step. Rows
// use it when the setting under test is driven by the tree rather than by a setter.
void setRootProperty(Processor& p, const char* name, const juce::var& value) { p.getValueTreeState().state.setProperty(name, value, nullptr); }

// Every host parameter moved away from its default: to the far end of its range.
void moveEveryParameterOffDefault(Processor& p)
{
    // The 0.5 split makes each move cover at least half of the normalised range: a default of 0.3
    // goes to 1.0, one of exactly 0.5 goes to 0.0. An id without a parameter is skipped here and
    // reported later by the ASSERT_NE in the matching row.
    for (const auto& e : expectedParameters())
        if (auto* parameter = p.getValueTreeState().getParameter(e.id))
            parameter->setValueNotifyingHost(e.normalisedDefault() < 0.5f ? 1.0f : 0.0f);
}

// One row: how a processor is set up away from the initial sound, and what
// holds after INIT.
struct InitRow
{
    // Shown through SCOPED_TRACE when a check in the row fails, so it should read as the expected
    // behaviour.
    const char* what;
    // Takes the processor by reference and must work both on a fresh processor and on one that
    // other rows have already changed.
    std::function<void(Processor&)> setUp;
    // Returns void, so a failed ASSERT inside it leaves this row's checks only and the caller's
    // loop goes on to the next row.
    std::function<void(Processor&)> expectAfterInit;
};

// The initial sound's values, as the product defines them.
const std::vector<InitRow>& rowsInitResets()
{
    // Built on first use and shared by the tests. The lambdas capture nothing, so no state passes
    // from one processor to the next.
    static const std::vector<InitRow> rows {
        { "every host parameter returns to its default", moveEveryParameterOffDefault,
          [](Processor& p) {
              // The expected values come from the table, not from the parameter's own
              // getDefaultValue, so a default that drifts away from the table fails as well.
              for (const auto& e : expectedParameters())
              {
                  auto* parameter = p.getValueTreeState().getParameter(e.id);
                  ASSERT_NE(parameter, nullptr) << e.id;
                  // Compared in normalised units with a small tolerance, since a default converted
                  // to the 0..1 range and back need not be bit-exact.
                  EXPECT_NEAR(parameter->getValue(), e.normalisedDefault(), 1.0e-5f) << e.id;
              }
          } },
        { "the wet bypass goes off", [](Processor& p) { p.getAudioEngine().setDryAuditionEnabled(true); },
          [](Processor& p) { EXPECT_FALSE(p.getAudioEngine().isDryAuditionEnabled()); } },
        { "the custom tap map goes off and back to its built-in pattern",
          [](Processor& p) {
              // Changes the active flag, one position, one level and the spread; the checks below
              // read back the same four things.
              p.getCustomTapMap().setCustomTapMapActive(true);
              p.getCustomTapMap().setCustomTapPosition(0, 1.9f);
              p.getCustomTapMap().setCustomTapLevel(3, 0.9f);
              p.getCustomTapMap().setCustomTapSpread(40.0f);
          },
          [](Processor& p) {
              const auto map = p.getCustomTapMap().getCustomTapSnapshot();
              EXPECT_FALSE(map.active);
              // 0.72 and 0.18 are the built-in values of tap 0's position and tap 3's level, and
              // have to change here if the built-in pattern does.
              EXPECT_FLOAT_EQ(map.taps[0].position, 0.72f);
              EXPECT_FLOAT_EQ(map.taps[3].level, 0.18f);
              EXPECT_EQ(map.spread, 0.0f);
          } },
        { "the blob axes drive depth, speed, delay and feedback again",
          [](Processor& p) {
              // "mix" is none of the four default targets, so no axis can pass without having been
              // changed back.
              for (int axis = 0; axis < 4; ++axis)
                  p.getAudioEngine().setBlobControlTargetId(axis, "mix");
          },
          [](Processor& p) {
              const char* expected[] { "depth", "speed", "delay", "feedback" };
              // Shares its index with the expected targets: axis 2 is blobRightX and must hold
              // "delay". The engine and the state tree are both checked, since each holds its own
              // answer.
              const char* properties[] { "blobLeftX", "blobLeftY", "blobRightX", "blobRightY" };
              for (int axis = 0; axis < 4; ++axis)
              {
                  EXPECT_EQ(p.getAudioEngine().getBlobControlTargetId(axis), expected[axis]) << axis;
                  EXPECT_EQ(rootProperty(p, properties[axis]).toString(), expected[axis]) << axis;
              }
          } },
        { "the stereo mirror is no longer swapped",
          [](Processor& p) { setRootProperty(p, "stereoMirrorVisualSwapped", true); },
          [](Processor& p) {
              // The set-up writes the property alone, while the result is read both through the
              // test access and from the tree, so the two must agree after INIT.
              EXPECT_FALSE(Access::stereoMirrorVisualSwapped(p));
              EXPECT_FALSE((bool) rootProperty(p, "stereoMirrorVisualSwapped"));
          } },
        { "every MIDI control lane returns to CC 1, no target, 0..127, 24 ms glide, any channel",
          [](Processor& p) {
              for (int lane = 0; lane < 4; ++lane)
                  p.getAudioEngine().setMidiControlLane(lane, { 2, 74, 5, 10.0f, 90.0f, 300.0f, 7 });
          },
          [](Processor& p) {
              for (int lane = 0; lane < 4; ++lane)
              {
                  SCOPED_TRACE("lane " + std::to_string(lane + 1));
                  const auto held = p.getAudioEngine().getMidiControlLane(lane);
                  EXPECT_EQ(held.source, 0);
                  EXPECT_EQ(held.cc, 1);
                  EXPECT_EQ(held.target, 0);
                  EXPECT_EQ(held.min, 0.0f);
                  EXPECT_EQ(held.max, 127.0f);
                  EXPECT_EQ(held.glide, 24.0f);
                  EXPECT_EQ(held.channel, 0);
                  // Lanes count from 0 in the engine but from 1 in the property names: lane 0 is
                  // stored under midiControlLane1Cc.
                  const auto prefix = "midiControlLane" + std::to_string(lane + 1);
                  // The joined string is a temporary that lives until the end of the full
                  // expression, so the pointer from c_str stays valid for the call.
                  EXPECT_EQ((int) rootProperty(p, (prefix + "Cc").c_str()), 1);
                  EXPECT_EQ((double) rootProperty(p, (prefix + "Glide").c_str()), 24.0);
                  EXPECT_EQ((int) rootProperty(p, (prefix + "Channel").c_str()), 0);
              }
          } },
        { "the MIDI control mode returns to 0", [](Processor& p) { p.getAudioEngine().setMidiControlMode(3); },
          [](Processor& p) {
              EXPECT_EQ(p.getAudioEngine().getMidiControlMode(), 0);
              EXPECT_EQ((int) rootProperty(p, "midiControlMode"), 0);
          } },
        { "every per-side override returns to linked",
          [](Processor& p) {
              p.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 20.0f, false);
              p.getMainSideControlStore().setMainSideControlValueForScope(4, 2, 100.0f, false);
          },
          [](Processor& p) {
              const auto sides = p.getMainSideControlStore().getMainSideControlSnapshot();
              // Looks at all five controls, not just those the set-up touched. Linked means that
              // neither side is active and the scope is 0.
              for (size_t control = 0; control < 5; ++control)
              {
                  EXPECT_FALSE(sides.leftActive[control]) << control;
                  EXPECT_FALSE(sides.rightActive[control]) << control;
                  EXPECT_EQ(sides.scopes[control], 0) << control;
              }
          } },
        { "every morph corner is cleared",
          [](Processor& p) {
              // Two corners are captured and two left alone; the check covers all four, so INIT
              // must neither keep a capture nor create one.
              for (int corner : { 0, 2 })
              {
                  p.getMorphCorners().morphCornerCaptured[(size_t) corner] = true;
                  p.getMorphCorners().commitMorphCornerCaptureState(corner);
              }
          },
          [](Processor& p) {
              for (size_t corner = 0; corner < 4; ++corner)
                  EXPECT_FALSE(p.getMorphCorners().morphCornerCaptured[corner]) << corner;
          } },
        { "motion recording is disarmed", [](Processor& p) { p.getMotionRecorder().setMotionRecordArmed(true); },
          [](Processor& p) { EXPECT_FALSE(p.getMotionRecorder().isMotionRecordArmed()); } },
        { "the audio is reset as after a whole restore", [](Processor&) {},
          [](Processor& p) { EXPECT_EQ(Access::wetFlushRequest(p).load(), 2); } },
    };
    return rows;
}

// What INIT must not touch, each set away from its initial value.
const std::vector<InitRow>& rowsInitKeeps()
{
    static const std::vector<InitRow> rows {
        { "recorded motion stays, muted",
          [](Processor& p) { Access::putMotionLane(p, 2, "delay", { { 0.0f, 10.0f }, { 0.5f, 60.0f } }); },
          [](Processor& p) {
              const auto& lane = Access::motionEditLanes(p)[2];
              EXPECT_TRUE(lane.hasMotion);
              EXPECT_EQ(lane.parameterId, "delay");
              EXPECT_EQ(lane.points.size(), 2u);
              // With all rows on one processor this count covers their set-ups too, so another row
              // that adds a motion lane would break it.
              EXPECT_EQ(Access::motionActiveLaneCount(p), 1);
              EXPECT_TRUE(p.getMotionRecorder().isMotionPlaybackMuted());
          } },
        { "the host program slots, their names and blocks, stay",
          [](Processor& p) {
              setSlotName(p, 5, "Kept");
              // The block is taken from the processor as it stands at this moment, so its content
              // depends on the rows set up before. The check therefore asks only that it is not
              // empty.
              setSlotState(p, 5, chunkOf(p, false, false));
              setSlotName(p, 127, "Last");
          },
          [](Processor& p) {
              EXPECT_EQ(p.getProgramBank().getHostProgramSlot(5).name, "Kept");
              EXPECT_FALSE(p.getProgramBank().getHostProgramSlot(5).state.isEmpty());
              EXPECT_EQ(p.getProgramBank().getHostProgramSlot(127).name, "Last");
              // Asks again through the call a host uses, which must give the same name as the slot
              // itself.
              EXPECT_EQ(p.getProgramName(127), "Last");
          } },
        { "the random locks and their switch stay",
          [](Processor& p) {
              // Bits 3 and 21 make the mask 8 + 2097152 = 2097160.
              setRootProperty(p, "randomPrecludeMask", (1 << 3) | (1 << 21));
              setRootProperty(p, "randomPreclusionsEnabled", true);
          },
          [](Processor& p) {
              const auto& locks = Access::randomLocks(p);
              // Bit n of the mask is lock n, so exactly locks 3 and 21 must be on and the rest
              // off.
              for (size_t lock = 0; lock < locks.size(); ++lock)
                  EXPECT_EQ(locks[lock], lock == 3 || lock == 21) << lock;
              EXPECT_TRUE(Access::randomLocksEnabled(p));
              EXPECT_EQ((int) rootProperty(p, "randomPrecludeMask"), (1 << 3) | (1 << 21));
          } },
        { "the MIDI program selection stays",
          [](Processor& p) {
              setRootProperty(p, "midiProgramChangeEnabled", false);
              setRootProperty(p, "midiPresetNoteLoadingEnabled", true);
              setRootProperty(p, "midiPresetNoteChannel", 5);
          },
          [](Processor& p) {
              // The set-up wrote root properties only, so this also requires the mirrored settings
              // to follow the tree.
              const auto settings = p.getStateStore().getMirroredRootSettings();
              EXPECT_FALSE(settings.midiProgramChangeEnabled);
              EXPECT_TRUE(settings.midiPresetNoteLoadingEnabled);
              EXPECT_EQ(settings.midiPresetNoteChannel, 5);
              EXPECT_FALSE((bool) rootProperty(p, "midiProgramChangeEnabled"));
              EXPECT_EQ((int) rootProperty(p, "midiPresetNoteChannel"), 5);
          } },
        { "the manual tempo and the motion quantise stay",
          [](Processor& p) {
              p.getAudioEngine().setManualTempoBpm(97.0);
              setRootProperty(p, "motionRecordQuantize", 3);
          },
          [](Processor& p) {
              EXPECT_EQ(p.getAudioEngine().getManualTempoBpm(), 97.0);
              EXPECT_EQ(p.getStateStore().getMirroredRootSettings().motionRecordQuantize, 3);
          } },
    };
    return rows;
}

// All rows set up on one processor, as a musician's session would have them.
TEST(InitSound, ResetsTheSoundAndKeepsTheSession)
{
    Processor processor;
    // All set-ups run before the single INIT, resets first. A new row must not overwrite what
    // another row sets up or expects.
    for (const auto* rows : { &rowsInitResets(), &rowsInitKeeps() })
        for (const auto& row : *rows)
            row.setUp(processor);

    processor.getEditorConnection().initialiseSound();

    for (const auto* rows : { &rowsInitResets(), &rowsInitKeeps() })
        for (const auto& row : *rows)
        {
            SCOPED_TRACE(row.what);
            row.expectAfterInit(processor);
        }
}

// Each row alone, so that one effect cannot hide behind another.
TEST(InitSound, EachEffectOnItsOwn)
{
    for (const auto* rows : { &rowsInitResets(), &rowsInitKeeps() })
        for (const auto& row : *rows)
        {
            SCOPED_TRACE(row.what);
            // Created inside the loop, so each row starts from a fresh processor and sees no other
            // row's set-up.
            Processor processor;
            row.setUp(processor);
            processor.getEditorConnection().initialiseSound();
            row.expectAfterInit(processor);
        }
}

// What a host sees: each parameter INIT moves changes inside one gesture of
// its own; a parameter already at its default is not touched.
TEST(InitSound, EachChangedParameterIsOneHostGesture)
{
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        // Keyed by parameter index. An entry appears only when an event arrives, so a parameter
        // that INIT leaves alone has no key at all.
        std::map<int, std::vector<std::string>> events;
        // Drops the new value, because this test is about the order and number of notifications;
        // the values are checked by the rows.
        void parameterValueChanged(int index, float) override { events[index].push_back("value"); }
        void parameterGestureChanged(int index, bool starting) override { events[index].push_back(starting ? "begin" : "end"); }
    };

    Processor processor;
    const char* moved[] { "delay", "mix", "lfo3Wave", "syncMode", "rndAmount" };
    for (const char* id : moved)
    {
        auto* parameter = processor.getValueTreeState().getParameter(id);
        ASSERT_NE(parameter, nullptr) << id;
        parameter->setValueNotifyingHost(parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }

    // Listening starts after the moves above, so their notifications are not recorded. All
    // parameters are watched, which also catches a change to one that was not moved.
    Recorder recorder;
    for (auto* parameter : processor.getParameters())
        parameter->addListener(&recorder);
    processor.getEditorConnection().initialiseSound();
    // The recorder is destroyed before the processor, so it has to be removed first or the
    // parameters would keep a dangling pointer.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener(&recorder);

    const std::vector<std::string> oneGesture { "begin", "value", "end" };
    std::map<int, std::vector<std::string>> expected;
    for (const char* id : moved)
        expected[processor.getValueTreeState().getParameter(id)->getParameterIndex()] = oneGesture;
    // Comparing whole maps checks both directions: the five moved parameters each give exactly
    // begin, value, end, and no other parameter gives any event. A second value or a second
    // gesture would fail too.
    EXPECT_EQ(recorder.events, expected);
}

// Muting needs a lane to mute: without recorded motion the mute stays off.
TEST(InitSound, WithoutRecordedMotionTheMuteStaysOff)
{
    Processor processor;
    processor.getEditorConnection().initialiseSound();
    // The counterpart of the recorded motion row, where one lane exists and INIT turns the mute
    // on.
    EXPECT_FALSE(processor.getMotionRecorder().isMotionPlaybackMuted());
    // Confirms the premise: there is no lane before INIT, and INIT adds none.
    EXPECT_EQ(Access::motionActiveLaneCount(processor), 0);
}
} // namespace
