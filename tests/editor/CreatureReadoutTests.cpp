// The creature's readout line: a tap's values and a body side's two
// controls, written the same whatever the process locale.
#include "support/CreaturePlayFixture.h"
#include "support/DecimalCommaLocale.h"

#include "plugin/engine/AudioEngine.h"

#include <limits>

namespace jorv::qnt::test
{
namespace
{
using CreatureReadout = CreaturePlayTest;

constexpr float readoutNaN = std::numeric_limits<float>::quiet_NaN();

// The text the parameter itself gives for a plain value.
juce::String textOfParameter(JorvQNTAudioProcessor& processor, const char* id, float plain)
{
    // The id must name an existing parameter, as the pointer is used unchecked. The plain value is
    // first mapped to 0..1, the range getText takes, and the text is limited to 32 characters.
    auto* parameter = processor.getValueTreeState().getParameter(id);
    return parameter->getText(parameter->convertTo0to1(plain), 32);
}

TEST_F(CreatureReadout, ATapReadsItsPositionLevelAndPhaseFromTheMapThatPlays)
{
    struct Case
    {
        const char* what;
        int tap;
        bool active, muted;
        float position, level, phase;
        const char* text;
    };
    // Position is held to 0.05..2.35 and level to 0..1, while phase keeps only its fraction of a
    // turn: -0.75 gives 0.25 and 3.5 gives 0.50. Values that are not finite fall back to 1, 0 and
    // 0.
    const Case cases[] {
        { "custom map", 0, true, false, 1.0f, 0.5f, 0.25f, "L1 POSITION 1.000 LEVEL 0.50 MOD PHASE 0.25" },
        { "negative phase", 8, true, false, 0.4567f, 0.123f, -0.75f, "R3 POSITION 0.457 LEVEL 0.12 MOD PHASE 0.25" },
        { "whole turns", 11, true, false, 1.0f, 1.0f, 3.5f, "R6 POSITION 1.000 LEVEL 1.00 MOD PHASE 0.50" },
        { "clamped", 5, true, false, 7.0f, 1.7f, 0.0f, "L6 POSITION 2.350 LEVEL 1.00 MOD PHASE 0.00" },
        { "too low", 1, true, false, 0.0f, -0.2f, 0.0f, "L2 POSITION 0.050 LEVEL 0.00 MOD PHASE 0.00" },
        { "not finite", 6, true, false, readoutNaN, readoutNaN, readoutNaN, "R1 POSITION 1.000 LEVEL 0.00 MOD PHASE 0.00" },
        { "muted", 0, true, true, 1.0f, 0.5f, 0.25f, "L1 muted" },
        { "pattern while the map is off", 2, false, false, 1.0f, 0.5f, 0.25f, "L3 POSITION 0.700 LEVEL 0.90 MOD PHASE 0.10" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        // Without this check the comma pass could run under no such locale and prove nothing.
        ASSERT_TRUE(locale == ProcessLocale::classic || ! scoped.activeName().empty());
        for (const auto& c : cases)
        {
            source.taps = {};
            source.taps.active = c.active;
            auto& row = source.taps.taps[(size_t) c.tap];
            row.customTap = { c.position, c.level, c.phase };
            // Differs from every custom row in the table, so the text shows which of the two was
            // read; active decides.
            row.builtInTap = { 0.7f, 0.9f, 0.1f };
            row.muted = c.muted;
            auto& p = makeFakePanel();
            EXPECT_EQ(p.tapReadout(c.tap), c.text) << c.what;
        }
    }
    // An index outside 0..11 gives empty text here, whereas tapName clamps it to the nearest tap.
    EXPECT_EQ(panel->tapReadout(-1), "");
    EXPECT_EQ(panel->tapReadout(12), "");
}

TEST_F(CreatureReadout, TapNamesRunL1ToL6ThenR1ToR6)
{
    auto& p = makeFakePanel();
    // The first six indices are the left side, so 6 starts again at R1; -3 and 40 clamp to the
    // ends.
    const std::pair<int, const char*> cases[] { { 0, "L1" }, { 5, "L6" }, { 6, "R1" }, { 11, "R6" }, { -3, "L1" }, { 40, "R6" } };
    for (const auto& [tap, name] : cases)
        EXPECT_EQ(p.tapName(tap), name) << tap;
}

TEST_F(CreatureReadout, ABodySideNamesBothAxesWithTheirValues)
{
    // The order is delay, depth, speed, feedback, width. The right and left values set below
    // differ from the shared ones, so feedbackRight must read 90 and not 22, and laneLeft 10 and
    // not 88.
    source.mainSide.sharedValues = { 54.0f, 42.0f, 38.0f, 22.0f, 88.0f };
    source.mainSide.rightValues[3] = 90.0f;
    source.mainSide.leftValues[4] = 10.0f;
    source.customTaps.spread = -0.456f;
    // Beyond the range on purpose: the readout holds skew to -1..1, so this reads 1.00.
    source.customTaps.skew = 1.7f;
    source.parameters["mix"] = 64.0f;
    auto& engine = processor.getAudioEngine();

    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& p = makeFakePanel();
        // The defaults: left X depth, Y speed; right X delay, Y feedback; two spaces between the axes.
        EXPECT_EQ(p.bodyControlReadout(0), "L+R X DEPTH " + textOfParameter(processor, "depth", 42.0f) + "  Y SPEED "
                                               + textOfParameter(processor, "speed", 38.0f));
        EXPECT_EQ(p.bodyControlReadout(1), "L+R X DELAY " + textOfParameter(processor, "delay", 54.0f) + "  Y FEEDBACK "
                                               + textOfParameter(processor, "feedback", 22.0f));
        EXPECT_EQ(p.bodyControlReadout(2), "");

        // Targets 0 and 1 are the X and Y of side 0, 2 and 3 those of side 1. The panel is not
        // made again after a change, so the readout has to follow the engine's current targets.
        engine.setBlobControlTargetId(2, "feedbackRight");
        engine.setBlobControlTargetId(3, "none");
        EXPECT_EQ(p.bodyControlReadout(1), "L+R X FEEDBACK R " + textOfParameter(processor, "feedback", 90.0f) + "  Y Off");
        engine.setBlobControlTargetId(0, "customTapSpreadLeft");
        engine.setBlobControlTargetId(1, "laneLeft");
        EXPECT_EQ(p.bodyControlReadout(0), "L+R X SPREAD -0.46  Y WIDTH L " + textOfParameter(processor, "width", 10.0f));
        engine.setBlobControlTargetId(0, "customTapSkewRight");
        engine.setBlobControlTargetId(1, "mix");
        EXPECT_EQ(p.bodyControlReadout(0), "L+R X SKEW 1.00  Y MIX " + textOfParameter(processor, "mix", 64.0f));

        // Other parameters go by their own name, "LFO " shortened to "L".
        EXPECT_EQ(p.bodyAxisReadout("X", "lfo1PlayReset", 0.0f), "X L1 Play Reset " + textOfParameter(processor, "lfo1PlayReset", 0.0f));
        // An unknown id is shown as it stands, its value with one decimal: 2.54 becomes 2.5.
        EXPECT_EQ(p.bodyAxisReadout("Y", "noSuchParameter", 2.54f), "Y noSuchParameter 2.5");
        // A value that is not a number reads as 0.
        EXPECT_EQ(p.bodyAxisReadout("X", "mix", readoutNaN), "X MIX " + textOfParameter(processor, "mix", 0.0f));
        EXPECT_EQ(p.bodyAxisReadout("Y", "customTapSkew", -3.0f), "Y SKEW -1.00");
        // Puts the default targets back, since both locale passes share one engine and the second
        // begins by expecting the defaults.
        for (int axis = 0; axis < 4; ++axis)
            engine.setBlobControlTargetId(axis, axis == 0 ? "depth" : axis == 1 ? "speed" : axis == 2 ? "delay" : "feedback");
    }
}
} // namespace
} // namespace jorv::qnt::test
