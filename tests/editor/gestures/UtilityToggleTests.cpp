// The six character toggles clicked as a user would (the click flips the
// toggle and its attachment writes the switch before the handler runs), with
// and without Shift: the switches and variants they leave, the readout line,
// MONO's four modes, CMP's makeup requests, 12T's tap selection, and the XY
// morph corner each click records and files. Each toggle is also painted in
// every state, plain and with visual access, as PNG artefacts.
#include <gtest/gtest.h>

#include "editor/style/ThemePalette.h"
#include "plugin/core/StateIdentifiers.h"
#include "plugin/modulation/MorphCorners.h"
#include "support/EditorGestureFixture.h"
#include "support/ImageDifference.h"
#include "support/RenderProbes.h"

#include <functional>
#include <vector>

namespace jorv::qnt::test
{
namespace
{
using Toggle = JorvQNTEditorTypes::UtilityButton;

// The tests share one pattern: set parameters, click through clickToggle, then compare parameters,
// button and readout at once. GoogleTest builds a new fixture object for each test, so nothing
// carries over from one test to the next, but rounds of a loop inside one test do share the
// processor.
class UtilityToggle : public EditorGestureTest
{
protected:
    // A click: the toggle flips and tells its attachment and handler at once.
    void clickToggle(Toggle& button, bool withShift)
    {
        // The modifiers have to be in place before the toggle flips, because the handler runs
        // inside setToggleState and its Shift branch is chosen there.
        heldModifiers = withShift ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        // The new state is the opposite of the present one, so what a click does depends on the
        // state before it. The synchronous notification lets callers check results on the next
        // line, without a message loop.
        button.setToggleState(! button.getToggleState(), juce::sendNotificationSync);
        // Cleared straight away, so that a later plain click or parameter change is not taken for
        // a Shift gesture.
        heldModifiers = {};
    }

    // The XY morph on, its point near corner 3 (127, 127), which holds a capture.
    void programCornerThree()
    {
        // The flag is set directly on the live corner data, with no capture gesture. The point
        // sits at (127, 120), seven short of the corner on Y, so the tests also show that a click
        // records without the point lying exactly on the corner.
        processor.getMorphCorners().morphCornerCaptured[3] = true;
        processor.setParameterPlainValue("morphActive", 1.0f, false);
        processor.setParameterPlainValue("morphX", 127.0f, false);
        processor.setParameterPlainValue("morphY", 120.0f, false);
    }

    // Whether the state holds corner `corner` as a filed capture.
    bool cornerFiledAsCaptured(int corner)
    {
        // Reads the saved state tree and not the live corner array, so it tells whether a corner
        // was written out. With no morph child the tree is invalid and has no children, the loop
        // does not run and the answer is false.
        const auto morph = processor.getValueTreeState().state.getChildWithName(stateid::morphStateType);
        // A node without an index reads as -1 and so matches no real corner. The first node with
        // the right index decides.
        for (const auto& node : morph)
            if (node.hasType(stateid::morphCornerType) && (int) node.getProperty(stateid::indexProperty, -1) == corner)
                return (bool) node.getProperty(stateid::capturedProperty, false);
        return false;
    }

    // Reads the live array, the counterpart of cornerFiledAsCaptured: a click can be checked here
    // for the value it recorded and there for the filing.
    float cornerThreeSlot(int slot) const { return processor.getMorphCorners().morphCornerValues[3][(size_t) slot]; }
};

// XFB and DRF follow the same rules with different parameters and texts, so one test body runs
// over a table of both.
struct WildCase
{
    const char* name;
    // A pointer to member, because the table is built before any editor exists; the test applies
    // it to the editor it has opened.
    Toggle Editor::*button;
    const char* id;
    const char* wildId;
    const char* wildReadout;
    const char* onReadout;
    const char* offReadout;
    int cornerSlot;
};

const WildCase wildCases[] {
    { "XFB", &Editor::crossFeedbackButton, "crossFeedback", "crossFeedbackWild", "XFB WILD / WIDER CROSS-FEEDBACK SWIRL",
      "XFB ON / FEEDBACK CROSSES BETWEEN SIDES", "XFB OFF / FEEDBACK STAYS PER SIDE", 14 },
    { "DRF", &Editor::driftButton, "drift", "driftWild", "DRIFT WILD / EXTREME TAP WANDER", "DRIFT / TAPS WANDER SLOWLY",
      "DRIFT OFF / TAP POSITIONS STAY STATIC", 15 },
};
} // namespace

TEST_F(UtilityToggle, TamePlainClicksAndShiftClicks)
{
    auto& e = openEditor();
    auto& tame = e.feedbackTameButton;
    // Everything below counts on starting from off, since each click flips the state it finds.
    ASSERT_FALSE(tame.getToggleState());

    // Shift from off: TAME and SUPER TAME on.
    clickToggle(tame, true);
    EXPECT_EQ(plainValue("feedbackTame"), 1.0f);
    EXPECT_EQ(plainValue("feedbackSuperTame"), 1.0f);
    EXPECT_TRUE(tame.getToggleState());
    EXPECT_EQ(e.readoutMessage, "SUPER TAME / EXTRA-TIGHT FEEDBACK SUPPRESSION");
    EXPECT_EQ(tame.accentColour, ui::coral);
    EXPECT_EQ(tame.hoverText, "SUPER TAME / extra-tight high-feedback suppression");

    // Shift again: SUPER TAME off, TAME stays on.
    clickToggle(tame, true);
    // The click has just flipped the toggle off and its attachment has written 0, so a 1 here
    // means the handler turned TAME back on. Without that step, leaving SUPER TAME would switch
    // off the whole suppression.
    EXPECT_EQ(plainValue("feedbackTame"), 1.0f);
    EXPECT_EQ(plainValue("feedbackSuperTame"), 0.0f);
    EXPECT_TRUE(tame.getToggleState());
    EXPECT_EQ(e.readoutMessage, "TAME / HIGH-FEEDBACK LOOP SUPPRESSION ACTIVE");
    EXPECT_EQ(tame.accentColour, ui::green);

    // A plain click that turns TAME off takes SUPER TAME with it.
    clickToggle(tame, true);
    // Only preparation: the third Shift click brings SUPER TAME back, so that the plain click
    // after it has both switches to clear.
    ASSERT_EQ(plainValue("feedbackSuperTame"), 1.0f);
    clickToggle(tame, false);
    EXPECT_EQ(plainValue("feedbackTame"), 0.0f);
    EXPECT_EQ(plainValue("feedbackSuperTame"), 0.0f);
    EXPECT_EQ(e.readoutMessage, "TAME OFF / FEEDBACK LOOP RUNS OPEN");
    // This needs both switches at 0, since SUPER TAME alone is enough to make it true.
    EXPECT_FALSE(e.isFeedbackTameEnabled());
    EXPECT_EQ(tame.hoverText, "TAME OFF / feedback loop runs open");

    // A plain click that turns it on leaves SUPER TAME off.
    clickToggle(tame, false);
    EXPECT_EQ(plainValue("feedbackTame"), 1.0f);
    // The variant is not remembered across an off and on: it was cleared with TAME and only
    // another Shift click brings it back.
    EXPECT_EQ(plainValue("feedbackSuperTame"), 0.0f);
    EXPECT_EQ(e.readoutMessage, "TAME / HIGH-FEEDBACK LOOP SUPPRESSION ACTIVE");
    EXPECT_TRUE(e.isFeedbackTameEnabled());
}

TEST_F(UtilityToggle, SuperTameAloneCountsAsTameEnabled)
{
    auto& e = openEditor();
    // Written as a parameter, which gives a pair the clicks above do not leave behind: SUPER TAME
    // on with TAME off. The button follows feedbackTame alone and stays unlit, while
    // isFeedbackTameEnabled accepts either switch.
    processor.setParameterPlainValue("feedbackSuperTame", 1.0f, false);
    EXPECT_FALSE(e.feedbackTameButton.getToggleState());
    EXPECT_TRUE(e.isFeedbackTameEnabled());
}

TEST_F(UtilityToggle, WildTogglesTwoShiftClicksThenAPlainOne)
{
    // Both rows work on the same processor, but each has its own pair of parameters and ends with
    // both at 0.
    for (const auto& c : wildCases)
    {
        auto& e = openEditor();
        auto& button = e.*c.button;
        clickToggle(button, true);
        EXPECT_EQ(plainValue(c.id), 1.0f) << c.name;
        EXPECT_EQ(plainValue(c.wildId), 1.0f) << c.name;
        EXPECT_EQ(e.readoutMessage, c.wildReadout) << c.name;
        EXPECT_EQ(button.accentColour, ui::coral) << c.name;

        clickToggle(button, true);
        // As with TAME, the click itself turned the toggle off, and the handler has to turn it on
        // again while it drops the wild variant.
        EXPECT_EQ(plainValue(c.id), 1.0f) << c.name;
        EXPECT_EQ(plainValue(c.wildId), 0.0f) << c.name;
        EXPECT_TRUE(button.getToggleState()) << c.name;
        EXPECT_EQ(e.readoutMessage, c.onReadout) << c.name;
        EXPECT_EQ(button.accentColour, ui::green) << c.name;

        clickToggle(button, true); // wild again, then a plain click turns both off
        clickToggle(button, false);
        EXPECT_EQ(plainValue(c.id), 0.0f) << c.name;
        EXPECT_EQ(plainValue(c.wildId), 0.0f) << c.name;
        EXPECT_EQ(e.readoutMessage, c.offReadout) << c.name;
    }
}

TEST_F(UtilityToggle, MonoCyclesThroughItsFourModes)
{
    struct Case
    {
        // The mode written to the parameter before the click; `to` is the mode expected after it.
        int from;
        bool shift;
        int to;
        const char* label;
        const char* readout;
    };
    // A plain click goes from stereo to mono, and from the other three modes back to stereo. A
    // Shift click goes to mode 2 from 0, 1 and 3, and only from 2 to 3, so repeated Shift clicks
    // alternate 2, 3, 2.
    const Case cases[] {
        { 0, false, 1, "MONO", "MONO / LEFT AND RIGHT WET RETURN COLLAPSE TO CENTRE" },
        { 1, false, 0, "ST", "STEREO / WET RETURN KEEPS LEFT-RIGHT TAPS" },
        { 2, false, 0, "ST", "STEREO / WET RETURN KEEPS LEFT-RIGHT TAPS" },
        { 3, false, 0, "ST", "STEREO / WET RETURN KEEPS LEFT-RIGHT TAPS" },
        { 0, true, 2, "L-M", "L-MONO / LEFT TAP LANE CENTRED TO BOTH SIDES" },
        { 1, true, 2, "L-M", "L-MONO / LEFT TAP LANE CENTRED TO BOTH SIDES" },
        { 2, true, 3, "R-M", "R-MONO / RIGHT TAP LANE CENTRED TO BOTH SIDES" },
        { 3, true, 2, "L-M", "L-MONO / LEFT TAP LANE CENTRED TO BOTH SIDES" },
    };
    auto& e = openEditor();
    auto& mono = e.wetSourceButton;
    for (const auto& c : cases)
    {
        const auto trace = juce::String(c.from) + (c.shift ? " shift" : " plain");
        // Sets the starting mode afresh for each row, so the rows don't depend on the order of the
        // table. The button follows through its attachment, so the click flips it from the state
        // that belongs to this mode.
        processor.setParameterPlainValue("monoMode", (float) c.from, false);
        clickToggle(mono, c.shift);
        EXPECT_EQ(plainValue("monoMode"), (float) c.to) << trace;
        EXPECT_EQ(mono.labelText, c.label) << trace;
        // A two-state button stands for four modes: lit for 1, 2 and 3, unlit only for stereo. For
        // 2 to 3 the click first flips it off, so it has to be lit again.
        EXPECT_EQ(mono.getToggleState(), c.to > 0) << trace;
        // Coral marks the two single-lane modes, 2 and 3; stereo and plain mono share green.
        EXPECT_EQ(mono.accentColour, c.to >= 2 ? ui::coral : ui::green) << trace;
        EXPECT_EQ(e.readoutMessage, c.readout) << trace;
        EXPECT_EQ(mono.hoverText, juce::String(c.label) + " / wet source mode; click for Stereo/Mono, Shift-click for L/R mono")
            << trace;
    }
}

TEST_F(UtilityToggle, MonoShowsTheModeAHostValueRoundsTo)
{
    // The nearest whole mode wins: 0.4 gives 0, 2.4 gives 2 and 2.6 gives 3. Truncation would show
    // L-M for 2.6.
    const std::pair<float, const char*> cases[] { { 0.0f, "ST" },  { 0.4f, "ST" },  { 1.0f, "MONO" },
                                                  { 2.4f, "L-M" }, { 2.6f, "R-M" }, { 3.0f, "R-M" } };
    auto& e = openEditor();
    for (const auto& [value, label] : cases)
    {
        processor.setParameterPlainValue("monoMode", value, false); // reaches the button through its attachment
        EXPECT_EQ(e.wetSourceButton.labelText, label) << value;
    }
    // Called directly, with values outside the four modes: 7 ends at R-M as 3 does, and -3 further
    // down ends at ST as 0 does.
    e.setMonoModeFromParameter(7.0f);
    EXPECT_EQ(e.wetSourceButton.labelText, "R-M");
    EXPECT_EQ(e.wetSourceButton.getTooltip(), "Normal click returns to Stereo; Shift-click alternates L-Mono and R-Mono");
    e.setMonoModeFromParameter(-3.0f);
    EXPECT_EQ(e.wetSourceButton.labelText, "ST");
    EXPECT_FALSE(e.wetSourceButton.getToggleState());
    EXPECT_EQ(e.wetSourceButton.getTooltip(), "Stereo wet return; click for Mono, Shift-click for L-Mono");
}

TEST_F(UtilityToggle, CompensationShiftAsksForAHeldMatchAndAPlainClickLetsItGo)
{
    auto& e = openEditor();
    auto& cmp = e.gainCompensationButton;
    auto& engine = processor.getAudioEngine();
    // Starts from off on purpose, to show that a Shift click doesn't need compensation to be
    // running already.
    processor.setParameterPlainValue("gainCompensation", 0.0f, false);
    ASSERT_FALSE(cmp.getToggleState());

    clickToggle(cmp, true);
    EXPECT_EQ(plainValue("gainCompensation"), 1.0f) << "Shift switches compensation on even from off";
    EXPECT_TRUE(cmp.getToggleState());
    // Nothing runs between the click and these checks, so the flags are what the click itself left
    // in the engine: a match asked for, the hold set and no release pending.
    EXPECT_TRUE(engine.isMakeupMatchRequested());
    EXPECT_TRUE(engine.isMakeupHeld());
    EXPECT_FALSE(engine.isMakeupReleaseRequested());
    EXPECT_EQ(e.readoutMessage, "GAIN COMP MAKEUP MATCH / LOUD MAKEUP HELD");
    EXPECT_EQ(cmp.accentColour, ui::coral);
    EXPECT_EQ(cmp.hoverText, "GAIN COMP MAKEUP MATCH / loud makeup held");

    // Shift when already on keeps it on.
    clickToggle(cmp, true);
    // The toggle was on, so the click wrote 0 first; the handler has to restore 1, or asking for a
    // second match would switch compensation off.
    EXPECT_EQ(plainValue("gainCompensation"), 1.0f);

    clickToggle(cmp, false);
    // Turning compensation off withdraws the match, drops the hold and asks for a release. The
    // three flags are checked together, because a hold left behind would outlive the switch that
    // it belongs to.
    EXPECT_FALSE(engine.isMakeupMatchRequested());
    EXPECT_FALSE(engine.isMakeupHeld());
    EXPECT_TRUE(engine.isMakeupReleaseRequested());
    EXPECT_EQ(plainValue("gainCompensation"), 0.0f);
    EXPECT_EQ(e.readoutMessage, "GAIN COMPENSATION OFF / WET LEVEL IS UNTRIMMED");
    // Colour and hover text return to those of the plain mode although the toggle is now off: they
    // tell held from not held, and the lit state tells on from off.
    EXPECT_EQ(cmp.accentColour, ui::green);
    EXPECT_EQ(cmp.hoverText, "GAIN COMPENSATION / wet level auto-trim; Shift-click for makeup match");

    clickToggle(cmp, false);
    // A plain click back on gives the automatic trim and not the held match, so the hold is not
    // remembered either.
    EXPECT_EQ(e.readoutMessage, "GAIN COMPENSATION / WET LEVEL AUTO-TRIM ACTIVE");
}

TEST_F(UtilityToggle, TwelveTapsOffMovesTheSelectionToTheLastTapInUseOfItsSide)
{
    // Pairs of the tap selected before and after, counted from 0. On the first side 3 and 5 lie
    // past the last tap in use and fall back to 2; on the second, 10 and 11 fall back to 8. Taps 1
    // and 7 are still in use and stay selected.
    const std::pair<int, int> cases[] { { 5, 2 }, { 10, 8 }, { 1, 1 }, { 7, 7 }, { 3, 2 }, { 11, 8 } };
    for (const auto& [selected, expected] : cases)
    {
        auto& e = openEditor();
        // The round before left twelve taps off, so they are turned on again here; otherwise the
        // click would turn them on instead of off.
        processor.setParameterPlainValue("twelveTap", 1.0f, false);
        ASSERT_TRUE(e.twelveTapButton.getToggleState());
        // The two panels each keep a selection of their own, so both are set before the click and
        // both are checked after it.
        e.tapPanel->selectTap(selected, false);
        e.tapOverviewPanel->selectTap(selected, false);
        ASSERT_EQ(e.tapPanel->selectedTap, selected);

        clickToggle(e.twelveTapButton, false);
        EXPECT_EQ(plainValue("twelveTap"), 0.0f);
        EXPECT_EQ(e.tapPanel->selectedTap, expected) << selected;
        EXPECT_EQ(e.tapOverviewPanel->selectedTap, expected) << selected;
        EXPECT_EQ(e.twelveTapButton.labelText, "6T");
        EXPECT_EQ(e.readoutMessage, "12T OFF / CLASSIC SIX-TAP CHORUS CLOUD");
    }
}

TEST_F(UtilityToggle, TwelveTapShiftClickRecordsTheStateItLeftNotAlwaysOn)
{
    auto& e = openEditor();
    processor.setParameterPlainValue("twelveTap", 1.0f, false);
    programCornerThree();
    // Filled with 1 beforehand, so that the 0 expected after the click can only come from a write.
    // A handler that took Shift to mean on would leave 1 here.
    processor.getMorphCorners().morphCornerValues[3][13] = 1.0f;

    clickToggle(e.twelveTapButton, true); // Shift, and twelve taps go off
    EXPECT_EQ(plainValue("twelveTap"), 0.0f);
    EXPECT_EQ(cornerThreeSlot(13), 0.0f);
    EXPECT_EQ(e.readoutMessage, "12T OFF / CLASSIC SIX-TAP CHORUS CLOUD");

    clickToggle(e.twelveTapButton, true);
    // The same Shift click from off records 1, so the slot follows the state in both directions.
    EXPECT_EQ(cornerThreeSlot(13), 1.0f);
    EXPECT_EQ(e.twelveTapButton.labelText, "12T");
    EXPECT_EQ(e.twelveTapButton.hoverText, "12T / dense twelve-tap chorus cloud");
}

TEST_F(UtilityToggle, ClicksRecordTheNewStateIntoTheProgrammedCorner)
{
    struct Case
    {
        const char* name;
        Toggle Editor::*button;
        bool shift;
        int slot;
        float expected;
    };
    // Slots 13 to 16 hold 12T, XFB, DRF and CMP. The Shift rows of XFB, DRF and CMP expect 1
    // because Shift leaves those switches on, whatever state it starts from.
    const Case cases[] {
        { "XFB plain on", &Editor::crossFeedbackButton, false, 14, 1.0f },
        { "XFB shift", &Editor::crossFeedbackButton, true, 14, 1.0f },
        { "DRF plain on", &Editor::driftButton, false, 15, 1.0f },
        { "DRF shift", &Editor::driftButton, true, 15, 1.0f },
        { "CMP plain off", &Editor::gainCompensationButton, false, 16, 0.0f },
        { "CMP shift", &Editor::gainCompensationButton, true, 16, 1.0f },
        { "12T plain on", &Editor::twelveTapButton, false, 13, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto& e = openEditor();
        // Both CMP rows start from on: the plain click ends at 0, while the Shift click passes
        // through 0 and must record the 1 it ends with.
        processor.setParameterPlainValue("gainCompensation", 1.0f, false);
        programCornerThree();
        // Neither 0 nor 1, so a slot that the click leaves untouched fails whichever value the row
        // expects.
        processor.getMorphCorners().morphCornerValues[3][(size_t) c.slot] = 0.5f;
        clickToggle(e.*c.button, c.shift);
        EXPECT_EQ(cornerThreeSlot(c.slot), c.expected) << c.name;
        EXPECT_EQ(e.programmedMorphCorner, -1) << c.name << ": filed at once";
    }
}

TEST_F(UtilityToggle, AClickFilesACornerAnEarlierGestureLeftAndTameTouchesNoCorner)
{
    const std::pair<const char*, Toggle Editor::*> filing[] { { "12T", &Editor::twelveTapButton },
                                                               { "XFB", &Editor::crossFeedbackButton },
                                                               { "DRF", &Editor::driftButton },
                                                               { "CMP", &Editor::gainCompensationButton } };
    for (const auto& [name, button] : filing)
    {
        auto& e = openEditor();
        e.programmedMorphCorner = 2; // left over; the morph is off, so nothing is programmed now
        clickToggle(e.*button, false);
        EXPECT_EQ(e.programmedMorphCorner, -1) << name;
        EXPECT_TRUE(cornerFiledAsCaptured(2)) << name;
    }

    auto& e = openEditor();
    e.programmedMorphCorner = 2;
    clickToggle(e.feedbackTameButton, true);
    // Even a Shift click on TAME leaves the pending corner at 2, where the four toggles above
    // reset it to -1.
    EXPECT_EQ(e.programmedMorphCorner, 2);
}

TEST_F(UtilityToggle, EveryToggleInEveryStateIsPainted)
{
    struct State
    {
        const char* name;
        // Brings the editor into the state; the name becomes part of the PNG's file name.
        std::function<void(Editor&)> set;
    };
    const auto param = [this](const char* id, float value) {
        // The inner function copies the id and the value, since it runs long after param has
        // returned. The id is only a pointer, which is fine for the string literals passed here.
        return [this, id, value](Editor& e) {
            processor.setParameterPlainValue(id, value, false);
            e.updateUtilityButtonLabels();
        };
    };
    // The order inside each list matters, because the states build on each other: "wild" and
    // "super" set only the variant's switch and rely on "on" just before them having left the main
    // switch at 1.
    const std::vector<std::pair<Toggle Editor::*, std::vector<State>>> toggles {
        { &Editor::twelveTapButton, { { "6T", param("twelveTap", 0.0f) }, { "12T", param("twelveTap", 1.0f) } } },
        { &Editor::wetSourceButton,
          { { "ST", param("monoMode", 0.0f) }, { "MONO", param("monoMode", 1.0f) }, { "L-M", param("monoMode", 2.0f) },
            { "R-M", param("monoMode", 3.0f) } } },
        { &Editor::crossFeedbackButton,
          { { "off", param("crossFeedback", 0.0f) }, { "on", param("crossFeedback", 1.0f) }, { "wild", param("crossFeedbackWild", 1.0f) } } },
        { &Editor::driftButton,
          { { "off", param("drift", 0.0f) }, { "on", param("drift", 1.0f) }, { "wild", param("driftWild", 1.0f) } } },
        { &Editor::feedbackTameButton,
          { { "off", param("feedbackTame", 0.0f) }, { "on", param("feedbackTame", 1.0f) }, { "super", param("feedbackSuperTame", 1.0f) } } },
        { &Editor::gainCompensationButton,
          { { "off", param("gainCompensation", 0.0f) },
            { "on", param("gainCompensation", 1.0f) },
            { "held", [this](Editor& e) {
                  // The makeup match is asked for without a click, on top of the compensation that
                  // the state before switched on.
                  processor.getEditorConnection().requestMakeupMatch();
                  e.updateUtilityButtonLabels();
              } } } },
    };
    auto& e = openEditor();
    const auto folder = artefactFolder("utility-toggles");
    for (const auto& [member, states] : toggles)
    {
        auto& button = e.*member;
        button.setBounds(0, 0, Editor::soundToggleWidthFor(button), 24);
        for (const auto& state : states)
        {
            state.set(e);
            // Starts empty for each state and then holds the plain picture, so the comparison is
            // between the two looks of one state.
            juce::Image previous;
            for (const bool access : { false, true })
            {
                button.visualAccessibilityMode = access;
                juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
                juce::Graphics g(image);
                // The second argument makes JUCE ignore the component's own alpha, so the picture
                // shows the toggle at full strength.
                button.paintEntireComponent(g, true);
                const auto file = artefactName(button.getName()) + "-" + artefactName(state.name) + (access ? "-visual-access" : "") + ".png";
                EXPECT_TRUE(writePng(image, folder.getChildFile(file)));
                // The first pass has no earlier picture to compare with, so only the second one
                // checks. Unlit toggles are painted but not compared.
                if (access && button.getToggleState())
                    EXPECT_NE(firstImageDifference(previous, image), "") << file << ": visual access marks a lit toggle";
                previous = image;
            }
            button.visualAccessibilityMode = false;
        }
    }
}
} // namespace jorv::qnt::test
