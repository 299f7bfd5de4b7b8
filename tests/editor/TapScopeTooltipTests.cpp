// The SPREAD and SKEW scope captions' tooltips: which taps the scope edits.
#include <gtest/gtest.h>

#include "editor/TapGlobalTargets.h"
#include "support/EditorFixture.h"

using namespace jorv::qnt::test;

TEST(TapScopeTooltip, NamesTheTapsTheScopeEdits)
{
    // A scope outside 0 to 2 is clamped before the wording is chosen: -3 reads as 0, the linked
    // pair, and 7 reads as 2, right only.
    const std::tuple<const char*, int, const char*> cases[] {
        { "SPREAD", 0, "SPREAD edits linked left and right taps" },
        { "SPREAD", 1, "SPREAD edits left taps only" },
        { "SKEW", 2, "SKEW edits right taps only" },
        { "SKEW", -3, "SKEW edits linked left and right taps" },
        { "SPREAD", 7, "SPREAD edits right taps only" },
    };
    for (const auto& [name, scope, text] : cases)
        EXPECT_EQ(Editor::customTapScopeTooltip(name, scope), text) << scope;
}

TEST(TapScopeTooltip, TheScopeTagsClampTheScope)
{
    // The same clamp as in the tooltips: -1 becomes 0 and gives "L+R", 5 becomes 2 and gives "R".
    const std::pair<int, const char*> cases[] { { 0, "L+R" }, { 1, "L" }, { 2, "R" }, { -1, "L+R" }, { 5, "R" } };
    for (const auto& [scope, tag] : cases)
        EXPECT_EQ(jorv::qnt::tapglobal::customTapScopeName(scope), tag) << scope;
}

TEST_F(EditorTest, TheTapScopeCaptionsCarryTheScopeTooltips)
{
    auto& e = openEditor();
    // The scopes are set on the processor's map, so the labels follow through the refresh below.
    // Two different scopes are used so that swapped captions would fail.
    processor.getCustomTapMap().setCustomTapSpreadScope(1);
    processor.getCustomTapMap().setCustomTapSkewScope(2);
    e.refreshTapGlobalKnobsFromProcessor();
    EXPECT_EQ(e.spreadScopeLabel.getTooltip(), "SPREAD edits left taps only");
    EXPECT_EQ(e.skewScopeLabel.getTooltip(), "SKEW edits right taps only");
}
