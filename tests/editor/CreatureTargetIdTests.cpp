// How the creature reads the ids its body sides play: highlight bits, core
// and main/side controls, scopes, and the ids recording and the linked
// controls stand for.
#include <gtest/gtest.h>

#include "editor/creature/CreatureTargetIds.h"

namespace jorv::qnt::test
{
namespace
{
namespace ids = ui::creature;

TEST(CreatureTargetIds, HighlightBitsFollowTheCoreControlTheIdMoves)
{
    // For core controls the mask is 1 shifted by the core index: outputGain is index 11, giving
    // 2048, and the lanes use width's index 5, giving 32. Left and right ids share one bit. The
    // custom tap and morph ids take bits 12 to 15. Unknown, empty or differently capitalised ids
    // give 0.
    const std::pair<const char*, int> cases[] {
        { "delay", 1 },           { "outputGain", 2048 },       { "inputFilter", 256 },  { "laneLeft", 32 },
        { "laneRight", 32 },      { "feedbackRight", 16 },      { "delayLeft", 1 },      { "speedRight", 4 },
        { "depthLeft", 2 },       { "customTapSpread", 4096 },  { "customTapSpreadLeft", 4096 },
        { "customTapSkewRight", 8192 }, { "customTapSkew", 8192 }, { "morphX", 16384 },  { "morphY", 32768 },
        { "lfo1Depth", 0 },       { "none", 0 },                { "", 0 },               { "Delay", 0 },
    };
    for (const auto& [id, mask] : cases)
        EXPECT_EQ(ids::playTargetMaskForParameterId(id), mask) << id;
}

TEST(CreatureTargetIds, SideIdsNameTheirControlScopeAndLinkedId)
{
    struct Case
    {
        const char* id;
        int control, scope, core;
        const char *recorded, *linked;
        bool customTap, routed;
    };
    // Scope is 1 for left, 2 for right and 0 for no side. Recording drops the side, so laneRight
    // becomes width, while the linked id keeps it. Custom tap ids lose their side in both. Being
    // routed is separate from having a side control: delay is routed with control -1, but width
    // and mix are not routed.
    const Case cases[] {
        { "laneRight", 4, 2, 5, "width", "laneRight", false, true },
        { "laneLeft", 4, 1, 5, "width", "laneLeft", false, true },
        { "feedbackLeft", 3, 1, 4, "feedback", "feedbackLeft", false, true },
        { "speedRight", 2, 2, 2, "speed", "speedRight", false, true },
        { "delay", -1, 0, 0, "delay", "delay", false, true },
        { "feedback", -1, 0, 4, "feedback", "feedback", false, true },
        { "width", -1, 0, 5, "width", "width", false, false },
        { "mix", -1, 0, 3, "mix", "mix", false, false },
        { "customTapSpreadLeft", -1, 0, -1, "customTapSpread", "customTapSpread", true, false },
        { "customTapSkewRight", -1, 0, -1, "customTapSkew", "customTapSkew", true, false },
        { "customTapSkew", -1, 0, -1, "customTapSkew", "customTapSkew", true, false },
        { "morphX", -1, 0, -1, "morphX", "morphX", false, false },
        { "none", -1, 0, -1, "none", "none", false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ids::mainSideControlIndexForSpecialBlobTarget(c.id), c.control) << c.id;
        EXPECT_EQ(ids::mainSideScopeForSpecialBlobTarget(c.id), c.scope) << c.id;
        EXPECT_EQ(ids::coreIndexForBlobTarget(c.id), c.core) << c.id;
        EXPECT_EQ(ids::motionRecordingBlobGestureTargetId(c.id), c.recorded) << c.id;
        EXPECT_EQ(ids::linkedBlobGestureTargetId(c.id), c.linked) << c.id;
        EXPECT_EQ(ids::isCustomTapBlobTarget(c.id), c.customTap) << c.id;
        EXPECT_EQ(ids::isMainSideRoutedBlobTarget(c.id), c.routed) << c.id;
    }
}

TEST(CreatureTargetIds, TheFocusIsTheLowestCoreBit)
{
    // 16 | 4 has bits 4 and 2 set, so the answer is 2. Bits 12 and up are not core controls: alone
    // they give -1, and beside 64 they are ignored, leaving 6.
    const std::pair<int, int> cases[] { { 0, -1 }, { 1, 0 }, { 16 | 4, 2 }, { 2048, 11 }, { 4096 | 32768, -1 }, { 4096 | 64, 6 } };
    for (const auto& [mask, focus] : cases)
        EXPECT_EQ(ids::focusIndexForMask(mask), focus) << mask;
}

TEST(CreatureTargetIds, CoreIdsAreFoundInCoreOrderOnly)
{
    // The position in this list is the expected index, and the same index sets the highlight bit,
    // so reordering the core controls would change the masks too.
    const char* names[] { "delay", "depth", "speed", "mix", "feedback", "width", "lowpass", "highpass", "inputFilter", "input",
                          "inputHighpass", "outputGain" };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ids::coreIndexForParameterId(names[i]), i) << names[i];
    // This lookup takes exact core names only. Sided ids are resolved by coreIndexForBlobTarget,
    // which maps feedbackLeft to 4.
    EXPECT_EQ(ids::coreIndexForParameterId("delayLeft"), -1);
    EXPECT_EQ(ids::coreIndexForParameterId("morphY"), -1);
}
} // namespace
} // namespace jorv::qnt::test
