// The XY page's corner actions on the message thread while the audio thread
// blends the corners and reads the tap map: CAP, RND, CLR ALL and the reload
// of a corner into the patch write only through the corners' and the map's
// own writers, so nothing here may race a block, and the audio thread must
// not allocate while they run.
#include "support/EditorFixture.h"
#include "support/EngineTestSupport.h"
#include "support/GuardedAudioThread.h"

#include "plugin/modulation/MorphCorners.h"

#include <gtest/gtest.h>

namespace jorv::qnt::test
{
TEST_F(EditorTest, XyCornerActionsDoNotRaceTheBlend)
{
    processor.prepareToPlay(48000.0, 128);
    setPlainParameter(processor, "morphX", 100.0f);
    setPlainParameter(processor, "morphY", 30.0f);
    auto& e = openEditor();
    e.setSize(1100, 720);
    e.setUiMode(Editor::deepUiMode, false);
    e.setActiveMode(Editor::xyMode, false);
    auto& page = *e.morphPanel;

    GuardedAudioThread audio(processor, 128, 200);
    for (int i = 0; i < 80 || audio.blocks() < 200; ++i)
    {
        switch (i % 4)
        {
            case 0: page.captureCorner(i / 4 % 4); break;
            case 1: page.randomiseCorners(); break;
            case 2: page.reloadCorner(i / 4 % 4); break;
            default: page.clearAllCorners(); break;
        }
        // Keep the blend running: CLR ALL switches it off.
        setPlainParameter(processor, "morphActive", 1.0f);
        if (i % 4 == 0)
            page.timerCallback();
    }
    audio.stop();
    EXPECT_EQ(audio.audioAllocations(), 0u);
    EXPECT_GE(audio.blocks(), 200);
}
} // namespace jorv::qnt::test
