// What the editor does with the creature's five calls: the highlight mask,
// the readout line with its drop previews, the motion-clear modifier and the
// motion clear of a blob's controls.
#include <gtest/gtest.h>

#include "plugin/modulation/MotionRecorder.h"
#include "plugin/state/EditorHistory.h"
#include "support/EditorFixture.h"

#include <array>
#include <vector>

namespace jorv::qnt::test
{
namespace
{
using Preview = CreaturePlayPanel::PlayDropPreview;
using Previews = std::array<Preview, 2>;

// The delta of 3 has no effect on whether a preview is kept; it is there so that isEmptyPreview
// can tell a cleared slot from one that was merely left over.
Preview previewOf(int coreIndex, int scope, float strength)
{
    Preview preview;
    preview.coreIndex = coreIndex;
    preview.scope = scope;
    preview.strength = strength;
    preview.delta = 3.0f;
    return preview;
}

// Empty means core index -1 with the other fields at 0. Exact comparison is fine, as a cleared
// slot holds plain zeros and not computed values.
bool isEmptyPreview(const Preview& p)
{
    return p.coreIndex == -1 && p.scope == 0 && p.strength == 0.0f && p.delta == 0.0f;
}

// A lane of recorded motion for `id` in motion lane `lane`.
void putRecordedMotion(JorvQNTAudioProcessor& processor, int lane, const char* id)
{
    MotionEditLane edit;
    edit.parameterId = id;
    edit.target = motionTargetForParameterId(id);
    edit.hasMotion = true;
    edit.loopSeconds = 1.0f;
    edit.points = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.0f, 12.0f } };
    processor.getMotionRecorder().setMotionLane(lane, edit);
}

// A lane that still has the id but has lost its motion does not count, so this tells cleared lanes
// from recorded ones.
bool hasMotionFor(JorvQNTAudioProcessor& processor, const juce::String& id)
{
    for (const auto& lane : processor.getMotionRecorder().getMotionEditLanes())
        if (lane.hasMotion && lane.parameterId == id)
            return true;
    return false;
}
} // namespace

// A focus is a single index and lights one bit, for 0 to 11; anything outside that range clears
// the mask. A target mask is taken as it is, cut to 16 bits: 0x30001 loses bits 16 and 17 and
// leaves 1.
TEST_F(EditorTest, TheCreaturesFocusAndTargetMaskLightTheCoreControls)
{
    auto& e = openEditor();
    auto& creature = *e.creaturePanel;
    struct Case
    {
        const char* call;
        bool focus;
        int argument, mask;
    };
    const Case cases[] {
        { "focus 0", true, 0, 1 },         { "focus 11", true, 11, 1 << 11 },  { "focus 12", true, 12, 0 },
        { "focus -1", true, -1, 0 },       { "mask", false, 0x0a05, 0x0a05 }, { "mask above 16 bits", false, 0x30001, 1 },
    };
    for (const auto& c : cases)
    {
        // Starts from a value that no case expects, so that a call which changes nothing fails
        // even where the expected mask is 0.
        e.coreHighlightMask = 0x7fff;
        (c.focus ? creature.onCoreFocus : creature.onTargetMask)(c.argument);
        EXPECT_EQ(e.coreHighlightMask, c.mask) << c.call;
    }
}

TEST_F(EditorTest, ThePlayReadoutShowsUpperCasedAndKeepsOnlyDrawablePreviews)
{
    auto& e = openEditor();
    ASSERT_EQ(e.uiMode, Editor::playUiMode);
    // The first preview is valid in its index but too large in scope and strength, so it is
    // clamped and kept. The second has sensible values but an index past 11, so it is dropped.
    const Previews previews { previewOf(3, 5, 2.5f), previewOf(12, 1, 0.8f) };

    e.creaturePanel->onPlayReadout(3, "speed 40.00 / left", false, previews);
    EXPECT_EQ(e.coreReadoutLabel.getText(), "SPEED 40.00 / LEFT");
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    EXPECT_EQ(e.playDropPreviews[0].coreIndex, 3);
    EXPECT_EQ(e.playDropPreviews[0].scope, 2) << "scope clamped to 0..2";
    EXPECT_EQ(e.playDropPreviews[0].strength, 1.0f) << "strength at most 1";
    EXPECT_TRUE(isEmptyPreview(e.playDropPreviews[1])) << "core index 12 is no core control";

    // A preview at strength 0.01 or less is none.
    e.creaturePanel->onPlayReadout(-1, "depth", true, { previewOf(1, 0, 0.01f), previewOf(2, 0, 0.0101f) });
    EXPECT_TRUE(isEmptyPreview(e.playDropPreviews[0]));
    // The second preview stays in its own slot although the first was dropped; the slots do not
    // close up.
    EXPECT_EQ(e.playDropPreviews[1].coreIndex, 2);

    // Not sticky: gone 900 ms later.
    e.creaturePanel->onPlayReadout(0, "delay", false, {});
    // Each tick moves nowMs on, so the steps add up: 899 ms is still inside the 900 ms, and 2 ms
    // more make 901.
    tickAt(nowMs + 899.0);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    tickAt(nowMs + 2.0);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
}

// A sticky line outlasts any wait, here 5 seconds, until an empty text takes the stickiness away
// and starts a fade of 240 ms. The ticks look at it after 100 ms and after 241 ms.
TEST_F(EditorTest, AnEmptyPlayReadoutFadesTheStickyLineOut)
{
    auto& e = openEditor();
    e.creaturePanel->onPlayReadout(4, "mix", true, {});
    tickAt(nowMs + 5000.0);
    ASSERT_TRUE(e.coreReadoutLabel.isVisible()) << "sticky";

    e.creaturePanel->onPlayReadout(-1, {}, false, {});
    EXPECT_FALSE(e.readoutMessageSticky);
    tickAt(nowMs + 100.0);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());
    EXPECT_LT(e.coreReadoutLabel.getAlpha(), 0.96f) << "fading";
    tickAt(nowMs + 141.0);
    EXPECT_FALSE(e.coreReadoutLabel.isVisible()) << "240 ms after the empty text";
}

// The two cases differ: outside play mode the call leaves the label as it was, while in play mode
// behind an open overlay it wipes message, previews and highlight.
TEST_F(EditorTest, ThePlayReadoutIsIgnoredOutsidePlayAndClearedBehindAnOverlay)
{
    auto& e = openEditor();
    const Previews previews { previewOf(3, 0, 0.5f), previewOf(4, 0, 0.5f) };

    e.uiMode = Editor::deepUiMode;
    e.coreReadoutLabel.setText("BEFORE", juce::dontSendNotification);
    e.creaturePanel->onPlayReadout(3, "speed", false, previews);
    EXPECT_EQ(e.coreReadoutLabel.getText(), "BEFORE");
    EXPECT_TRUE(isEmptyPreview(e.playDropPreviews[0]));

    e.uiMode = Editor::playUiMode;
    // Fills the message, the previews and the highlight first, so that the clearing below has
    // something to remove.
    e.creaturePanel->onPlayReadout(3, "speed", true, previews);
    ASSERT_EQ(e.playDropPreviews[0].coreIndex, 3);
    e.coreHighlightMask = 1 << 3;
    e.presetDropdownOpen = true;
    e.creaturePanel->onPlayReadout(3, "depth", true, previews);
    EXPECT_TRUE(e.readoutMessage.isEmpty());
    EXPECT_FALSE(e.readoutMessageSticky);
    EXPECT_TRUE(isEmptyPreview(e.playDropPreviews[0]));
    EXPECT_TRUE(isEmptyPreview(e.playDropPreviews[1]));
    EXPECT_FALSE(e.coreReadoutLabel.isVisible());
    EXPECT_EQ(e.coreHighlightMask, 0);
}

// The callback takes no event and reads the keys at the moment of the call. Both keys are needed:
// either one alone, or Alt with Shift, is not enough.
TEST_F(EditorTest, TheMotionClearModifierIsCtrlAndShiftHeldNow)
{
    auto& e = openEditor();
    using Mods = juce::ModifierKeys;
    const std::vector<std::pair<int, bool>> cases { { 0, false },
                                                    { Mods::ctrlModifier, false },
                                                    { Mods::shiftModifier, false },
                                                    { Mods::ctrlModifier | Mods::shiftModifier, true },
                                                    { Mods::altModifier | Mods::shiftModifier, false } };
    for (const auto& [flags, expected] : cases)
    {
        heldModifiers = Mods(flags);
        EXPECT_EQ(e.creaturePanel->isMotionClearModifierDown(), expected) << flags;
    }
}

// The result tells whether the list held a supported control, not whether motion was found.
// Repeated ids and "none" do no harm, and lanes of controls that are not in the list, here depth,
// keep their motion.
TEST_F(EditorTest, ClearingABlobsMotionClearsEachSupportedControlOnce)
{
    auto& e = openEditor();
    putRecordedMotion(processor, 0, "delay");
    putRecordedMotion(processor, 1, "mix");
    putRecordedMotion(processor, 2, "depth");
    const auto entries = processor.getEditorHistory().getEntries().size();

    EXPECT_TRUE(e.creaturePanel->onClearBlobMotion({ "delay", "none", "delay", "mix" }));
    EXPECT_EQ(e.readoutMessage, "MOTION CLEARED / PLAY BLOB");
    EXPECT_FALSE(hasMotionFor(processor, "delay"));
    EXPECT_FALSE(hasMotionFor(processor, "mix"));
    EXPECT_TRUE(hasMotionFor(processor, "depth"));
    EXPECT_EQ(processor.getEditorHistory().getEntries().size(), entries) << "no history step";

    // Delay is a supported control, so the answer is still true, but its motion went with the
    // first call and the message says so.
    EXPECT_TRUE(e.creaturePanel->onClearBlobMotion({ "delay", "", "", "" }));
    EXPECT_EQ(e.readoutMessage, "MOTION CLEAR EMPTY / PLAY BLOB");

    e.readoutMessage = "UNTOUCHED";
    // With no supported control in the list the call declines: it returns false and leaves the
    // readout message alone.
    EXPECT_FALSE(e.creaturePanel->onClearBlobMotion({ "none", "", "syncMode", "noSuchParameter" }));
    EXPECT_EQ(e.readoutMessage, "UNTOUCHED");
    EXPECT_TRUE(hasMotionFor(processor, "depth"));
}
} // namespace jorv::qnt::test
