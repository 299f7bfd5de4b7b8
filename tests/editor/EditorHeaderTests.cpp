// The header as the constructor leaves it: texts, glyphs, looks and what each
// click does; the title's colour and hover readout; the dice faces.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "editor/style/ThemePalette.h"
#include "support/EditorFixture.h"
#include "support/MessagePump.h"
#include "support/SyntheticMouse.h"

#include <functional>
#include <set>

using namespace jorv::qnt::test;
namespace ui = jorv::qnt::ui;

namespace
{
using Button = Editor::UtilityButton;

// A row stores which accent it expects, not a colour value. accentColour turns it into the ui
// colour at the moment a row is compared, so the check uses whatever that colour holds then.
enum Accent
{
    greenAccent,
    yellowAccent,
    coralAccent
};

// One row of expectations. Rows are filled by position, so the field order here is part of the
// table's format: swapping two neighbouring bools still compiles and would check the wrong
// property in every row.
struct ButtonLooks
{
    const char* name;
    // Finds the button in an editor handed over at test time. The table is built at static
    // initialisation, before an editor exists, so it cannot hold the buttons themselves.
    std::function<Button&(Editor&)> pick;
    // nullptr skips the tooltip check for that row; a row with fixed text must give it in full, as
    // it is compared word for word.
    const char* tooltip;
    // Compared with glyphKind. The rows from previousPresetButton to menuButton expect 1 to 8 in
    // table order, the others 0.
    int glyph;
    Accent accent;
    // Read in this order in each row: the page tabs' true, true, true, false, false, false asks
    // for an accented plate, the strong lit style and a side bar, and for no underline, pill or
    // toggling on click.
    bool accentedPlate, strongLit, sideBar, underline, pill, togglesOnClick;
};

// Fills two fields at once, name and pick. An index is kept in the name, so pageTabButtons[5] is
// reported as such. The explicit return type matters: without it the lambda would return by value
// and try to copy the button. The macro stays defined to the end of the file because a later test
// builds its own table with it.
#define BUTTON(member) #member, [](Editor& e) -> Button& { return e.member; }

// The tab and LFO selector arrays are sampled at a few indices, not listed in full, so a change to
// one of the other elements is not noticed here.
const ButtonLooks buttonLooks[] = {
    { BUTTON(presetBoxButton), "Open preset selector; right-click chooses preset slide", 0, greenAccent, true, false, false, false, false, false },
    { BUTTON(previousPresetButton), "Previous preset", 1, greenAccent, true, false, false, false, false, false },
    { BUTTON(nextPresetButton), "Next preset", 2, greenAccent, true, false, false, false, false, false },
    { BUTTON(undoButton), "Undo", 3, greenAccent, true, false, false, false, false, false },
    { BUTTON(redoButton), "Redo", 4, greenAccent, true, false, false, false, false, false },
    { BUTTON(initButton), "INIT sound; Shift-click reloads the last loaded preset; right-click chooses preset slide", 5, greenAccent, true, false, false, false, false, false },
    { BUTTON(saveButton), "Save preset as a named copy; right-click to load a preset file", 6, greenAccent, true, false, false, false, false, false },
    { BUTTON(randomiseButton), "Randomise a chorus patch", 7, greenAccent, true, false, false, false, false, false },
    { BUTTON(menuButton), "Preset, view, and sample-rate menu", 8, greenAccent, true, false, false, false, false, false },
    { BUTTON(syncButton), nullptr, 0, greenAccent, true, true, false, true, false, true },
    { BUTTON(motionRecordButton), "Open Motion REC menu; Command/Ctrl-click MREC to mute or unmute all Motion REC", 0, coralAccent, true, true, false, true, false, false },
    { BUTTON(mainModeButton), "Main chorus surface", 0, greenAccent, true, false, false, false, false, false },
    { BUTTON(playModeButton), "Performance blobs surface", 0, yellowAccent, true, false, false, false, false, false },
    { BUTTON(deepModeButton), "Advanced editor panels", 0, greenAccent, true, false, false, false, false, false },
    { BUTTON(bypassButton), "Bypass the chorus wet path temporarily; host/plugin bypass is unchanged", 0, greenAccent, false, false, false, false, true, true },
    { BUTTON(twelveTapButton), "Switch between classic six taps and a denser twelve-tap chorus cloud", 0, greenAccent, false, false, false, false, false, true },
    // MONO's construction tooltip gives way to its mode's at once: the
    // monoMode attachment's first update shows Stereo.
    { BUTTON(wetSourceButton), "Stereo wet return; click for Mono, Shift-click for L-Mono", 0, greenAccent, false, false, false, false, false, true },
    { BUTTON(crossFeedbackButton), "Blend opposite-side feedback into each chorus lane; Shift-click for a wider swirl", 0, greenAccent, false, false, false, false, false, true },
    { BUTTON(driftButton), "Add slow tap drift; Shift-click for a more unstable wander", 0, greenAccent, false, false, false, false, false, true },
    { BUTTON(feedbackTameButton), "Toggle high-feedback loop suppression; Shift-click for extra-tight feedback taming", 0, greenAccent, false, false, false, false, false, true },
    { BUTTON(gainCompensationButton), "Trim and tame the wet level; Shift-click to snap makeup to the live level match", 0, greenAccent, false, false, false, false, false, true },
    { BUTTON(pageTabButtons[0]), "Open tap editor", 0, greenAccent, true, true, true, false, false, false },
    { BUTTON(pageTabButtons[1]), "Open LFO routing", 0, greenAccent, true, true, true, false, false, false },
    { BUTTON(pageTabButtons[5]), "Open random", 0, greenAccent, true, true, true, false, false, false },
    { BUTTON(lfoSelectButtons[0]), "Show LFO 1", 0, greenAccent, true, true, false, true, false, false },
    { BUTTON(lfoSelectButtons[5]), "Show LFO 6", 0, greenAccent, true, true, false, true, false, false },
};

// Whatever is neither yellow nor coral comes out green, so a new enumerator needs its own branch
// here or its rows will be compared with green.
juce::Colour accentColour(Accent accent)
{
    return accent == yellowAccent ? ui::yellow : (accent == coralAccent ? ui::coral : ui::green);
}

void click(juce::Button& button)
{
    // triggerClick only posts the click to the message queue. Without pumping messages afterwards
    // the caller would read the state from before the click.
    button.triggerClick();
    pumpMessagesFor(30);
}
} // namespace

TEST_F(EditorTest, HeaderButtonsAreConfiguredAsTheirTableSays)
{
    auto& e = openEditor();
    // One editor serves every row, and the checks are EXPECTs tagged with the row's name, so a
    // single run reports each mismatch instead of stopping at the first.
    for (const auto& row : buttonLooks)
    {
        auto& b = row.pick(e);
        if (row.tooltip != nullptr) // SYNC's tooltip is the tempo readout, written by the refresh
        {
            EXPECT_EQ(b.getTooltip(), row.tooltip) << row.name;
        }
        EXPECT_EQ(b.glyphKind, row.glyph) << row.name;
        EXPECT_EQ(b.accentColour, accentColour(row.accent)) << row.name;
        EXPECT_EQ(b.accentedPlate, row.accentedPlate) << row.name;
        EXPECT_EQ(b.strongLitStyle, row.strongLit) << row.name;
        EXPECT_EQ(b.sideBarMark, row.sideBar) << row.name;
        EXPECT_EQ(b.underlineMark, row.underline) << row.name;
        EXPECT_EQ(b.pillPlate, row.pill) << row.name;
        // True means JUCE flips the toggle state itself on a click. The view, tab and LFO selector
        // rows expect false, so a click alone does not flip those.
        EXPECT_EQ(b.getClickingTogglesState(), row.togglesOnClick) << row.name;
    }
    // Compared with the button's own tooltip and not with a literal, so the wording is kept in the
    // table alone.
    EXPECT_EQ(e.presetBoxButton.hoverText, e.presetBoxButton.getTooltip());
    for (auto* toggle : { &e.twelveTapButton, &e.wetSourceButton, &e.crossFeedbackButton, &e.driftButton,
                          &e.feedbackTameButton, &e.gainCompensationButton })
        EXPECT_FALSE(toggle->defaultTextStyle) << toggle->getName();
}

TEST_F(EditorTest, HeaderTextsBeforeTheFirstRefresh)
{
    // Nothing is clicked in this test, so the short texts are those of the starting state: 6T for
    // six taps and ST for the stereo return.
    auto& e = openEditor();
    const std::pair<Button*, const char*> names[] = {
        { &e.twelveTapButton, "6T" }, { &e.wetSourceButton, "ST" },    { &e.crossFeedbackButton, "XFB" },
        { &e.driftButton, "DRF" },    { &e.feedbackTameButton, "TAME" }, { &e.gainCompensationButton, "CMP" },
        { &e.presetBoxButton, "INIT" }, { &e.syncButton, "SYNC" },      { &e.motionRecordButton, "MREC" } };
    for (const auto& [button, text] : names)
        EXPECT_EQ(button->getButtonText(), text);
    // The name and version are literals here and again in the title hover test, so a version
    // change has to be made in both.
    EXPECT_EQ(e.titleLabel.getText(), "jorvQNT");
    EXPECT_EQ(e.versionLabel.getText(), "v1.0.0");
    EXPECT_EQ(e.versionLabel.getTooltip(), "jorvQNT version 1.0.0");
    EXPECT_EQ(e.bpmLabel.getTooltip(), "Host tempo used by sync");
    EXPECT_FALSE(e.bpmLabel.isEditableOnDoubleClick()); // not in the standalone wrapper
    EXPECT_FALSE(e.bpmLabel.isVisible());
}

TEST_F(EditorTest, TheTitleColourFollowsTheHeldModifiers)
{
    // JUCE's commandModifier is Cmd on macOS and Ctrl elsewhere, so these cases mean the
    // platform's own command key.
    const juce::ModifierKeys none, shift(juce::ModifierKeys::shiftModifier),
        command(juce::ModifierKeys::commandModifier),
        both(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    // The cases hold pointers because they are built before the editor opens; the colour is read
    // only when it is compared. Command wins when both keys are held, and the empty case comes
    // last to show that the title returns to cream after coral.
    const std::pair<juce::ModifierKeys, const juce::Colour*> cases[] = {
        { shift, &ui::green }, { command, &ui::coral }, { both, &ui::coral }, { none, &ui::cream } };
    auto& e = openEditor();
    for (const auto& [mods, colour] : cases)
    {
        e.modifierKeysChanged(mods);
        EXPECT_EQ(e.titleLabel.findColour(juce::Label::textColourId), *colour) << mods.getRawFlags();
    }

    // Held while the editor opens.
    heldModifiers = command;
    // The fixture's editor is destroyed before a second one is built on the same processor.
    editor.reset();
    Editor opened(processor, processor.getEditorConnection());
    // The hook can only be replaced after the constructor has run, so applyThemePalette is called
    // to colour the title again. Coral must then appear without any modifierKeysChanged call.
    opened.realtimeModifiers = [] { return juce::ModifierKeys(juce::ModifierKeys::commandModifier); };
    opened.applyThemePalette();
    EXPECT_EQ(opened.titleLabel.findColour(juce::Label::textColourId), ui::coral);
}

TEST_F(EditorTest, HoveringTheTitleShowsTheVersionUntilThePointerLeaves)
{
    auto& e = openEditor();
    // A sticky message is put up first, so the hover has to replace a line that would otherwise
    // stay.
    e.showReadoutMessage("something else", true);
    // The event names the title label but is handed to the editor, whose own mouseEnter does the
    // work.
    e.mouseEnter(eventOn(e.titleLabel, { 5.0f, 5.0f }, {}));
    EXPECT_EQ(e.readoutMessage, "JORVQNT VERSION 1.0.0");
    EXPECT_EQ(e.coreReadoutLabel.getText(), "JORVQNT VERSION 1.0.0");
    EXPECT_TRUE(e.readoutMessageSticky);
    EXPECT_TRUE(e.coreReadoutLabel.isVisible());

    e.mouseExit(eventOn(e.titleLabel, { 5.0f, 5.0f }, {}));
    EXPECT_FALSE(e.readoutMessageSticky);
    // Leaving does not blank the line at once: it gives up stickiness and is due to hide 360 ms
    // later. The exact comparison relies on the editor having read the same time as nowMs holds
    // here.
    EXPECT_DOUBLE_EQ(e.readoutMessageHideAtMs, nowMs + 360.0);
    EXPECT_TRUE(e.titleHoverReadoutText.isEmpty());

    // Leaving after another message took the line does not cut that message short.
    e.mouseEnter(eventOn(e.titleLabel, { 5.0f, 5.0f }, {}));
    // The remembered hover text no longer matches the line shown. On leaving, the new message must
    // keep its stickiness while the remembered text is still cleared.
    e.showReadoutMessage("OTHER", true);
    e.mouseExit(eventOn(e.titleLabel, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE(e.readoutMessageSticky);
    EXPECT_TRUE(e.titleHoverReadoutText.isEmpty());
}

TEST_F(EditorTest, SyncTwelveTapAndBypassReportWhatTheySwitched)
{
    struct Case
    {
        const char* name;
        std::function<Button&(Editor&)> pick;
        const char* onText;
        const char* offText;
    };
    const Case cases[] = {
        { BUTTON(syncButton), "SYNC ON / DELAY AND CHORUS MOTION USE MUSICAL TEMPO DIVISIONS",
          "SYNC OFF / DELAY AND CHORUS MOTION ARE FREE-RUNNING" },
        { BUTTON(twelveTapButton), "12T ON / DENSER TWELVE-TAP CHORUS CLOUD", "12T OFF / CLASSIC SIX-TAP CHORUS CLOUD" },
        { BUTTON(bypassButton), "BYPASS ON / WET PATH MUTED TEMPORARILY", "BYPASS OFF / CHORUS WET PATH ACTIVE" },
    };
    auto& e = openEditor();
    // Each button is clicked twice, on and then off, so both messages are seen and the next row
    // starts with this switch off again.
    for (const auto& c : cases)
    {
        auto& button = c.pick(e);
        click(button);
        EXPECT_TRUE(button.getToggleState()) << c.name;
        EXPECT_EQ(e.readoutMessage, juce::String(c.onText).toUpperCase()) << c.name;
        click(button);
        EXPECT_FALSE(button.getToggleState()) << c.name;
        EXPECT_EQ(e.readoutMessage, juce::String(c.offText).toUpperCase()) << c.name;
    }
}

// Checks the parameters behind the buttons, where the test above sees only toggle states and
// messages. The ids are not the button names: syncButton writes syncMode.
TEST_F(EditorTest, SyncAndTwelveTapWriteTheirParameters)
{
    auto& e = openEditor();
    click(e.syncButton);
    EXPECT_EQ(plainValue("syncMode"), 1.0f);
    click(e.twelveTapButton);
    EXPECT_EQ(plainValue("twelveTap"), 1.0f);
}

TEST_F(EditorTest, BypassMutesTheWetPathAndLeavesTheHostBypassAlone)
{
    auto& e = openEditor();
    // A processor may have no bypass parameter, in which case JUCE returns null. The 0.0f below
    // then only fills the variable, since the later comparison is skipped too.
    auto* hostBypass = processor.getBypassParameter();
    const float hostBefore = hostBypass != nullptr ? hostBypass->getValue() : 0.0f;

    click(e.bypassButton);
    // The two engine states are separate: the button turns on dry audition, while the engine must
    // not report itself as bypassed.
    EXPECT_TRUE(processor.getAudioEngine().isDryAuditionEnabled());
    EXPECT_FALSE(processor.getAudioEngine().isAudioBypassed());
    if (hostBypass != nullptr)
    {
        EXPECT_EQ(hostBypass->getValue(), hostBefore);
    }

    // One history step: undo turns the wet path back on.
    e.performEditorUndo();
    // Undo has to bring back both the engine's state and the button's toggle; checking one alone
    // would miss the two drifting apart.
    EXPECT_FALSE(processor.getAudioEngine().isDryAuditionEnabled());
    EXPECT_FALSE(e.bypassButton.getToggleState());
}

TEST_F(EditorTest, TheThreeDiceShowDifferentFacesAtEveryOpen)
{
    std::set<std::vector<int>> seen;
    for (int open = 0; open < 12; ++open)
    {
        // The editor is fetched anew on each pass, so the faces belong to that opening and no
        // reference is kept from the one before.
        auto& e = openEditor();
        const int header = e.randomiseButton.diceFace;
        // The two rotaries carry their face as a component property, unlike the header button's
        // field. A property that was not set converts to 0 and fails the lower bound below.
        const int amount = (int) e.randomPanel->amountRotary.getProperties()[ui::rotaryDiceFaceProperty];
        const int seed = (int) e.randomPanel->seedRotary.getProperties()[ui::rotaryDiceFaceProperty];
        for (const int face : { header, amount, seed })
        {
            EXPECT_GE(face, 1);
            EXPECT_LE(face, 6);
        }
        EXPECT_NE(header, amount);
        EXPECT_NE(header, seed);
        EXPECT_NE(amount, seed);
        // The triple is kept in order, so the same three faces on different dice count as a new
        // arrangement.
        seen.insert({ header, amount, seed });
    }
    // Three different faces out of six can be arranged in 6 x 5 x 4 = 120 ways. Were they equally
    // likely, twelve identical openings would be practically impossible, so one repeated triple
    // means the faces are fixed.
    EXPECT_GT(seen.size(), 1u); // shuffled, not fixed
}

#undef BUTTON
