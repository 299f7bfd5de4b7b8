// Closing the editor in the middle of a tap sculpt: the panel ends the
// sculpt and commits its history step, and nothing calls back into the
// editor's readout and overlays, which are destroyed before the panel would
// be (the address tree runs this; the hover cursor is left out, its image
// decoder trips the undefined-behaviour checks inside the framework).
#include "support/EditorFixture.h"
#include "support/SyntheticMouse.h"

#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

namespace jorv::qnt::test
{
namespace
{
TEST_F(EditorTest, ClosingTheEditorMidSculptCommitsTheStepAndCallsNothingBack)
{
    auto& e = openEditor();
    auto& creature = *e.creaturePanel;
    processor.getCustomTapMap().setCustomTapMapActive(true);
    creature.refreshFromProcessor();
    creature.rebuildModel(creature.getLocalBounds().toFloat().reduced(1.0f));
    int tap = -1;
    for (int t = 0; t < 12 && tap < 0; ++t)
        if (creature.tapPeaks[(size_t) t].present && creature.tapPeakAt(creature.tapPeaks[(size_t) t].peakPoint) == t)
            tap = t;
    ASSERT_GE(tap, 0);
    const auto a = creature.tapPeaks[(size_t) tap].peakPoint;
    creature.mouseDown(eventOn(creature, a, leftButton));
    creature.mouseDrag(eventOn(creature, a + juce::Point<float>(0.0f, 4.0f), leftButton));
    ASSERT_TRUE(creature.tapSculptActive);

    closeEditor();
    EXPECT_EQ(processor.getEditorHistory().getEntries().back().actionName, "Sculpt tap");
    EXPECT_FALSE(processor.getEditorHistory().isActionOpen());
}
} // namespace
} // namespace jorv::qnt::test
