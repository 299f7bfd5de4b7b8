// The key-tracking page in a shown editor on a real processor: how a lane's
// page and destination stay paired, the live readout after MIDI through the
// audio thread, CLR, note learning, RND and INIT, the range bars' live state
// and the page's two layouts.
#include <gtest/gtest.h>

#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/EngineTestSupport.h"
#include "support/RenderProbes.h"

#include "editor/style/ThemePalette.h"
#include "plugin/state/EditorHistory.h"

#include <array>

namespace jorv::qnt::test
{
namespace
{
using Page = JorvQNTAudioProcessorEditor::KTrackPanel;

// Builds on the gesture fixture, whose processor and editor the helpers here use. A test normally
// calls shownPage first, writes parameters with set, sends notes with block and then reads the
// widgets; block relies on the prepareToPlay call that shownPage makes.
class KTrackPanelTest : public EditorGestureTest
{
public:
    // The editor in a window with the key-tracking page shown (readouts need a showing page).
    Page& shownPage()
    {
        // The page is selected only after the editor is sized and visible. The reference stays
        // good for as long as the editor that owns the panel is open.
        auto& e = openEditor();
        e.setSize(1280, 760);
        e.addToDesktop(0);
        e.setVisible(true);
        e.setUiMode(Editor::deepUiMode, false);
        e.setActiveMode(Editor::kTrackMode, false);
        // 512 samples is also the length of the blocks that block() sends, so no block is longer
        // than what was prepared here.
        processor.prepareToPlay(48000.0, 512);
        return *e.kTrackPanel;
    }

    // The value is in the parameter's own units, such as a note number or a page index, not the
    // normalised 0 to 1 range.
    void set(const char* id, float value) { setPlainParameter(processor, id, value); }

    // The test's own parameter writes become their own history step, so the
    // next step counted is the page's alone.
    void recordEditsSoFar()
    {
        // Noting the change comes first and the flush then closes it. Without the flush, writes
        // still pending could be merged into the step made by the button under test, and both the
        // step count and the undo target would be wrong.
        processor.getEditorHistory().noteEditorHistoryStateChanged({});
        processor.getEditorHistory().flushPendingEditorHistory(true);
    }

    // The synchronous notification runs the box's change handler before this returns, so a test
    // can check parameters on the next line. Item ids are the parameter value plus one, because
    // JUCE keeps id 0 for "nothing selected".
    static void pick(juce::ComboBox& box, int id) { box.setSelectedId(id, juce::sendNotificationSync); }

    // One processed block carrying a note-on at its start (channel 0: no note).
    void block(int channel = 0, int note = 60)
    {
        // Channel 0 works as a marker because MIDI channels run from 1 to 16. The velocity must
        // stay above zero, since a note-on with velocity 0 counts as a note-off.
        juce::MidiBuffer midi;
        if (channel > 0)
            midi.addEvent(juce::MidiMessage::noteOn(channel, note, (juce::uint8) 100), 0);
        processSilence(processor, 512, midi);
    }

    // Forgets every held note and the last note, as CLR does.
    void forgetNotes()
    {
        // The clear is only a request that the next processed block carries out, so the empty
        // block after it is what really forgets the notes.
        processor.getEditorConnection().requestKeyTrackClear();
        block();
    }

    juce::String readout(Page& p)
    {
        // Refreshing by hand makes the label reflect the last processed block at once, with no
        // wait for the editor to update itself.
        p.refreshDynamicReadout();
        return p.readoutLabel.getText();
    }
};
} // namespace

TEST_F(KTrackPanelTest, PicksKeepPageAndDestinationPairedAndTheHostsPageOnlyChangesTheView)
{
    // A pick on the page combo may rewrite the destination parameter so that it fits the new page,
    // while a host write of the page leaves that parameter alone and limits only what the combo
    // shows.
    auto& p = shownPage();
    auto& lane = p.lanes[0];
    struct Case
    {
        const char* what;
        float startPage, startDest;
        int pickPage;        // page combo item the user picks; 0 for a host write of the page instead
        float hostPage;
        float page, dest;    // parameter values afterwards
        int destinationItem; // what the destination combo shows
        const char* destinationText;
        bool enabled;
    };
    // Page 0 is OFF, 1 is CHORUS and LFO n is page n + 1. Picking LFO 3 is item 5, so page 4;
    // destination 20 is past the last LFO column, 5, and is written back as 5, shown as item 6. In
    // the host case the same 20 stays in the parameter although the combo also shows item 6.
    const Case cases[] {
        { "OFF on dest 12", 1, 12, 1, 0, 0, 0, 1, "OFF", false },
        { "LFO 3 on dest 20", 1, 20, 5, 0, 4, 5, 6, "PHASE", true },
        { "CHORUS after LFO 3", 4, 5, 2, 0, 1, 5, 6, nullptr, true },
        { "host: CHORUS to LFO 1 on dest 20", 1, 20, 0, 2, 2, 20, 6, "PHASE", true },
        { "LFO 6 keeps a small dest", 1, 3, 8, 0, 7, 3, 4, "SLEW", true },
    };
    for (const auto& c : cases)
    {
        set("keyTrack1Page", c.startPage);
        set("keyTrack1Dest", c.startDest);
        // Created after the starting values are written, so it counts only the gestures of the
        // pick or host write that follows.
        ParameterGestureWatch watch(processor);
        if (c.pickPage > 0)
            pick(lane.pageBox, c.pickPage);
        else
            set("keyTrack1Page", c.hostPage);
        EXPECT_FLOAT_EQ(plainValue("keyTrack1Page"), c.page) << c.what;
        // This is where the two routes differ: 5 after the pick of LFO 3, but still 20 after the
        // host moves the page.
        EXPECT_FLOAT_EQ(plainValue("keyTrack1Dest"), c.dest) << c.what;
        EXPECT_EQ(lane.destinationBox.getSelectedId(), c.destinationItem) << c.what;
        // CHORUS has no expected text in the table; its item id alone is checked.
        if (c.destinationText != nullptr)
            EXPECT_EQ(lane.destinationBox.getText(), c.destinationText) << c.what;
        EXPECT_EQ(lane.destinationBox.isEnabled(), c.enabled) << c.what;
        EXPECT_TRUE(watch.allClosed()) << c.what;
        if (c.pickPage > 0)
            EXPECT_EQ(watch.begun["keyTrack1Page"], 1) << c.what;
        // Both guards must be down again once the change has been handled, because the next case
        // drives the same two combos and has to be heard.
        EXPECT_FALSE(lane.pageSyncGuard || lane.destinationSyncGuard) << c.what;
    }
    // OFF leaves one disabled item.
    pick(lane.pageBox, 1);
    EXPECT_EQ(lane.destinationBox.getNumItems(), 1);

    // The destination combo writes its pick, clamped to the page.
    set("keyTrack1Page", 3);
    // Item 4 stands for destination 3, again one above the parameter value.
    pick(lane.destinationBox, 4);
    EXPECT_FLOAT_EQ(plainValue("keyTrack1Dest"), 3.0f);
    // The order matters: the position in this list is the destination value, so SPEED is 0 and
    // PHASE is 5.
    const juce::StringArray lfoColumns { "SPEED", "INTL", "OFS", "SLEW", "DEPTH", "PHASE" };
    ASSERT_EQ(lane.destinationBox.getNumItems(), lfoColumns.size());
    for (int i = 0; i < lfoColumns.size(); ++i)
        EXPECT_EQ(lane.destinationBox.getItemText(i), lfoColumns[i]);
    set("keyTrack1Page", 1);
    // The page was changed by a parameter write, not a pick, and the list still has to be rebuilt
    // from the 6 LFO columns to the chorus destinations.
    EXPECT_EQ(lane.destinationBox.getNumItems(), 28);
}

TEST_F(KTrackPanelTest, ANewPageShowsTheLanesAsTheyStand)
{
    // Each value differs from the default, so a widget that was never filled in shows up. Min 90
    // above Max 20 is deliberate: the value range may run downwards and must not be swapped for
    // display.
    const std::array<std::pair<const char*, float>, 9> lane3 { { { "keyTrack3Page", 5 }, { "keyTrack3Dest", 2 },
                                                                 { "keyTrack3Low", 40 }, { "keyTrack3High", 70 },
                                                                 { "keyTrack3Min", 90 }, { "keyTrack3Max", 20 },
                                                                 { "keyTrack3Mode", 3 }, { "keyTrack3Channel", 16 },
                                                                 { "keyTrack3Transpose", -7 } } };
    // The writes come before shownPage, so the widgets have to take these values when the page is
    // brought up, not from a change that arrives later.
    for (const auto& [id, value] : lane3)
        set(id, value);
    auto& p = shownPage();
    const auto& lane = p.lanes[2];
    EXPECT_EQ(lane.laneLabel.getText(), "K3");
    EXPECT_EQ(lane.pageBox.getText(), "LFO 4");
    EXPECT_EQ(lane.destinationBox.getText(), "OFS");
    EXPECT_EQ(lane.modeBox.getText(), "AVG");
    EXPECT_EQ(lane.channelBox.getText(), "16");
    EXPECT_DOUBLE_EQ(lane.transposeSlider.getValue(), -7.0);
    // Middle C, note 60, is C3. Note 40 is therefore E1, four semitones above C1 at 36, and 70 is
    // A#3, ten above C3.
    EXPECT_EQ(lane.noteBar.rangeText(), "E1-A#3");
    EXPECT_EQ(lane.valueBar.rangeText(), "90-20");
    // Lane 1 was not written to, so it shows that the values went to lane 3 alone.
    EXPECT_EQ(p.lanes[0].pageBox.getText(), "OFF");
    EXPECT_FALSE(p.lanes[0].destinationBox.isEnabled());
    EXPECT_EQ(p.readoutLabel.getText(), "IN --  HELD 0");
}

TEST_F(KTrackPanelTest, TheReadoutTellsWhatArrivesAndWhatTheFirstMatchingLaneTracks)
{
    // The arrow part appears when a lane that is not OFF hears the note's channel and its
    // transposed note differs from the incoming one. Otherwise the text has only the note, its
    // channel and the held count.
    auto& p = shownPage();
    EXPECT_EQ(readout(p), "IN --  HELD 0");
    struct Case
    {
        const char* what;
        std::array<float, 3> lane1; // page, channel, transpose
        std::array<float, 3> lane2;
        int channel, note;
        const char* text;
    };
    // Channel 0 in a lane hears all channels. In the fourth case lane 1 is OFF, so its +12 is
    // ignored, and lane 2 turns 60 into 57, A2. In the last, 120 + 48 = 168 is limited to 127,
    // which is G8.
    const Case cases[] {
        { "no lane", { 0, 0, 0 }, { 0, 0, 0 }, 1, 60, "IN C3  CH 1  HELD 1" },
        { "lane 1 up an octave", { 1, 0, 12 }, { 0, 0, 0 }, 1, 60, "IN C3 -> KTRACK C4  CH 1  HELD 1" },
        { "lane 1 untransposed", { 1, 0, 0 }, { 0, 0, 0 }, 1, 60, "IN C3  CH 1  HELD 1" },
        { "lane 2 on its channel", { 0, 0, 12 }, { 2, 5, -3 }, 5, 60, "IN C3 -> KTRACK A2  CH 5  HELD 1" },
        { "lane 2 filters", { 0, 0, 12 }, { 2, 5, -3 }, 6, 60, "IN C3  CH 6  HELD 1" },
        { "clamped at the top", { 1, 0, 48 }, { 0, 0, 0 }, 16, 120, "IN C8 -> KTRACK G8  CH 16  HELD 1" },
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        // The whole table runs a second time under a locale with a decimal comma, since the
        // readout must read the same whatever the process locale is.
        const ScopedProcessLocale scoped(locale);
        for (const auto& c : cases)
        {
            // Each case sends a note-on without a note-off, so without this the held count would
            // grow from case to case and from one locale to the next.
            forgetNotes();
            set("keyTrack1Page", c.lane1[0]);
            set("keyTrack1Channel", c.lane1[1]);
            set("keyTrack1Transpose", c.lane1[2]);
            set("keyTrack2Page", c.lane2[0]);
            set("keyTrack2Channel", c.lane2[1]);
            set("keyTrack2Transpose", c.lane2[2]);
            // The lane is fully set up before its note goes in, so the note meets the page,
            // channel and transpose of its own case.
            block(c.channel, c.note);
            EXPECT_EQ(readout(p), c.text) << c.what;
        }
    }
}

TEST_F(KTrackPanelTest, ClrEmptiesTheHeldNotesAtTheNextBlock)
{
    auto& p = shownPage();
    // Two separate blocks leave 60 and 64 held together; the readout names the later one, E3.
    block(1, 60);
    block(1, 64);
    EXPECT_EQ(readout(p), "IN E3  CH 1  HELD 2");
    const auto steps = historySize();
    // The handler is called directly because JUCE's triggerClick would deliver the click later,
    // through the message queue.
    p.clrButton.onClick();
    // Nothing has changed yet: the click only leaves a request, and the notes belong to the audio
    // side until a block has run.
    EXPECT_EQ(readout(p), "IN E3  CH 1  HELD 2");
    block();
    EXPECT_EQ(readout(p), "IN --  HELD 0");
    // Held notes are not part of the patch, so clearing them must not add anything to undo.
    EXPECT_EQ(historySize(), steps);
}

TEST_F(KTrackPanelTest, HoldFollowsItsParameterAndEachClickIsOneHostGesture)
{
    auto& p = shownPage();
    // On comes first because the parameter starts at off; JUCE sends no notification when a button
    // is set to the state it already has.
    for (const float expected : { 1.0f, 0.0f })
    {
        ParameterGestureWatch watch(processor);
        p.holdButton.setToggleState(expected > 0.5f, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(plainValue("keyTrackHold"), expected);
        EXPECT_EQ(watch.begun["keyTrackHold"], 1);
        EXPECT_EQ(watch.ended["keyTrackHold"], 1);
    }
    set("keyTrackHold", 1);
    // The opposite direction: a parameter write moves the button, with no click involved.
    EXPECT_TRUE(p.holdButton.getToggleState());
}

TEST_F(KTrackPanelTest, LearningTakesTheLastNoteTransposedOnlyFromAChannelTheLaneHears)
{
    // A learn request writes the last note, transposed and limited to 0..127, to the chosen end of
    // the lane's note range. With no note, or one on a channel the lane filters out, it leaves the
    // range, the message and the gestures untouched.
    auto& p = shownPage();
    auto& e = *editor;
    struct Case
    {
        const char* what;
        int channelFilter, transpose;
        int noteChannel, note; // noteChannel 0: no note at all
        bool isHigh;
        float low, high;       // afterwards
        const char* message;   // nullptr: nothing said
    };
    // 30 - 48 = -18 is held at 0, named C-2, and 100 + 48 = 148 is held at 127, named G8. Low and
    // high start at 36 and 84, so the two refused cases end on exactly those values.
    const Case cases[] {
        { "low from 60", 0, 0, 1, 60, false, 60, 84, "K1 LOW C3" },
        { "down four octaves", 0, -48, 1, 30, false, 0, 84, "K1 LOW C-2" },
        { "up four octaves", 0, 48, 1, 100, true, 36, 127, "K1 HIGH G8" },
        { "own channel", 3, 0, 3, 70, true, 36, 70, "K1 HIGH A#3" },
        { "filtered channel", 3, 0, 4, 70, true, 36, 84, nullptr },
        { "no note", 0, 0, 0, 70, false, 36, 84, nullptr },
    };
    for (const auto& c : cases)
    {
        // The last note has to go as well as the held ones, or the "no note" case would learn the
        // 70 sent by the case before it.
        forgetNotes();
        set("keyTrack1Low", 36);
        set("keyTrack1High", 84);
        set("keyTrack1Channel", (float) c.channelFilter);
        set("keyTrack1Transpose", (float) c.transpose);
        block(c.noteChannel, c.note);
        // Emptied before each request, so a message left by an earlier case cannot pass for a new
        // one.
        e.readoutMessage = {};
        ParameterGestureWatch watch(processor);
        // Called straight on the bar's callback, which is what a double-click on one of its
        // handles triggers.
        p.lanes[0].noteBar.onLearnRequest(c.isHigh);
        EXPECT_FLOAT_EQ(plainValue("keyTrack1Low"), c.low) << c.what;
        EXPECT_FLOAT_EQ(plainValue("keyTrack1High"), c.high) << c.what;
        // The bar itself must follow the learned parameter, so both the stored value and the drawn
        // one are checked.
        EXPECT_FLOAT_EQ(p.lanes[0].noteBar.lowValue, c.low) << c.what;
        EXPECT_FLOAT_EQ(p.lanes[0].noteBar.highValue, c.high) << c.what;
        EXPECT_EQ(e.readoutMessage, c.message != nullptr ? c.message : "") << c.what;
        EXPECT_TRUE(watch.allClosed()) << c.what;
        // A refused request must not even open a gesture, or the host would see a touch with no
        // change.
        EXPECT_EQ(watch.begun[c.isHigh ? "keyTrack1High" : "keyTrack1Low"], c.message != nullptr ? 1 : 0) << c.what;
    }
}

TEST_F(KTrackPanelTest, RndDrawsWithinItsRulesAsOneUndoableStep)
{
    auto& p = shownPage();
    auto& e = *editor;
    // RND may draw only those chorus destinations that the page lists as visible, so this list is
    // the reference for page 1.
    const auto& order = jorv::qnt::ui::visibleChorusDestinationOrder;
    // The draw is random, so one run proves little; 60 runs over four lanes give both page kinds
    // and the range limits a good chance to turn up.
    for (int run = 0; run < 60; ++run)
    {
        // Channel and transpose are moved off zero before every run. That shows RND resets them
        // each time, and gives the undo at the end something to bring back.
        for (int n = 1; n <= 4; ++n)
        {
            set(("keyTrack" + juce::String(n) + "Channel").toRawUTF8(), 7);
            set(("keyTrack" + juce::String(n) + "Transpose").toRawUTF8(), -5);
        }
        recordEditsSoFar();
        const auto steps = historySize();
        e.readoutMessage = {};
        p.rndButton.onClick();
        if (run < 10) // the history keeps its latest steps only; the early runs show the count
            ASSERT_EQ(historySize(), steps + 1);
        EXPECT_EQ(lastStepName(), "Randomise key tracking");
        EXPECT_EQ(e.readoutMessage, "KEY TRACK LANES RANDOMISED");
        for (int n = 1; n <= 4; ++n)
        {
            // Both helpers build the id from the lane number and a column name. The temporary
            // string lives until plainValue returns, so its raw pointer is good for the call.
            const auto id = [n](const char* column) { return "keyTrack" + juce::String(n) + column; };
            const auto value = [&](const char* column) { return plainValue(id(column).toRawUTF8()); };
            const float page = value("Page"), dest = value("Dest"), low = value("Low"), high = value("High");
            // RND never leaves a lane on OFF, which is page 0.
            EXPECT_GE(page, 1.0f);
            if (page >= 2.0f)
                EXPECT_LE(dest, 3.0f) << "LFO column above SLEW";
            else
                EXPECT_NE(std::find(order.begin(), order.end(), (int) dest), order.end());
            // Low lies in 24..84 and high is 12 to 60 notes above it, both limits capped at 127. A
            // low of 24 allows 36 to 84; a low of 84 allows 96 to 127, since 84 + 60 = 144 is off
            // the scale.
            EXPECT_GE(low, 24.0f);
            EXPECT_LE(low, 84.0f);
            EXPECT_GE(high, std::min(low + 12.0f, 127.0f));
            EXPECT_LE(high, std::min(low + 60.0f, 127.0f));
            EXPECT_LE(value("Glide"), 72.0f);
            EXPECT_FLOAT_EQ(value("Channel"), 0.0f);
            EXPECT_FLOAT_EQ(value("Transpose"), 0.0f);
            // The widgets show what was written.
            const auto& lane = p.lanes[(size_t) (n - 1)];
            EXPECT_EQ(lane.pageBox.getSelectedId(), (int) page + 1);
            EXPECT_EQ(lane.destinationBox.getSelectedId(), (int) dest + 1);
            EXPECT_FLOAT_EQ(lane.noteBar.lowValue, low);
            // The bar holds whole numbers while the parameter may keep a fraction, hence the
            // rounding on the expected side.
            EXPECT_FLOAT_EQ(lane.valueBar.lowValue, std::round(value("Min")));
            EXPECT_EQ(lane.channelBox.getSelectedId(), 1);
        }
    }
    // One undo puts back what the last RND replaced.
    ASSERT_TRUE(processor.getEditorHistory().undoEditorHistory());
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_FLOAT_EQ(plainValue(("keyTrack" + juce::String(n) + "Channel").toRawUTF8()), 7.0f);
        EXPECT_FLOAT_EQ(plainValue(("keyTrack" + juce::String(n) + "Transpose").toRawUTF8()), -5.0f);
    }
}

TEST_F(KTrackPanelTest, InitResetsEveryLaneAndHoldButKeepsTheHeldNotes)
{
    auto& p = shownPage();
    auto& e = *editor;
    // RND moves the lanes away from their defaults first, so the reset has real work to do.
    p.rndButton.onClick();
    set("keyTrackHold", 1);
    for (int n = 1; n <= 4; ++n)
        set(("keyTrack" + juce::String(n) + "Channel").toRawUTF8(), 2);
    // The note is sent on channel 2, the one all four lanes were just set to, and stays held
    // through the reset.
    block(2, 60);
    recordEditsSoFar();
    const auto steps = historySize();
    e.readoutMessage = {};
    ParameterGestureWatch watch(processor);
    p.initButton.onClick();
    ASSERT_EQ(historySize(), steps + 1);
    EXPECT_EQ(lastStepName(), "Reset key tracking");
    EXPECT_EQ(e.readoutMessage, "KEY TRACKING RESET / HELD NOTES UNCHANGED");
    EXPECT_TRUE(watch.allClosed());
    EXPECT_FLOAT_EQ(plainValue("keyTrackHold"), 0.0f);
    EXPECT_FALSE(p.holdButton.getToggleState());
    // These are the plain values a fresh lane has; 36 to 84 is C1 to C5.
    const std::array<std::pair<const char*, float>, 10> defaults { { { "Page", 0 }, { "Dest", 0 }, { "Low", 36 }, { "High", 84 },
                                                                     { "Min", 0 }, { "Max", 127 }, { "Glide", 0 }, { "Mode", 0 },
                                                                     { "Channel", 0 }, { "Transpose", 0 } } };
    for (int n = 1; n <= 4; ++n)
        for (const auto& [column, expected] : defaults)
        {
            const auto id = "keyTrack" + juce::String(n) + column;
            EXPECT_FLOAT_EQ(plainValue(id.toRawUTF8()), expected) << id;
            // Exactly one gesture for each parameter, including those already at their default:
            // RND had left Transpose at 0, and INIT still writes it.
            EXPECT_EQ(watch.begun[id], 1) << id;
        }
    block();
    // The key is still held after a further block. No KTRACK part follows because all the lanes
    // are now OFF.
    EXPECT_EQ(readout(p), "IN C3  CH 2  HELD 1");

    // Hold and the lane values come back together, which shows that they share one history step.
    ASSERT_TRUE(processor.getEditorHistory().undoEditorHistory());
    EXPECT_FLOAT_EQ(plainValue("keyTrackHold"), 1.0f);
    EXPECT_FLOAT_EQ(plainValue("keyTrack3Channel"), 2.0f);
}

TEST_F(KTrackPanelTest, RangeBarsFollowTheLaneAndRepaintOnlyOnAChange)
{
    auto& p = shownPage();
    auto& lane = p.lanes[0];
    set("keyTrack1Min", 10.4f);
    set("keyTrack1Max", 99.6f);
    // The bar rounds to the nearest whole value, so 10.4 becomes 10 and 99.6 becomes 100.
    EXPECT_FLOAT_EQ(lane.valueBar.lowValue, 10.0f);
    EXPECT_FLOAT_EQ(lane.valueBar.highValue, 100.0f);

    struct Case
    {
        const char* what;
        float channelFilter, transpose;
        int noteChannel, note;
        bool visible;
        float marker;
    };
    // Lane 1 is still on OFF here, so the note marker does not depend on a page being chosen, only
    // on the channel. 60 + 7 gives 67 and 20 - 48 is held at 0. When the marker is hidden its
    // value must fall back to 0, not stay at the previous case's 50.
    const Case cases[] {
        { "all channels", 0, 0, 1, 60, true, 60 },
        { "transposed", 0, 7, 1, 60, true, 67 },
        { "clamped", 0, -48, 1, 20, true, 0 },
        { "own channel", 9, 0, 9, 50, true, 50 },
        { "other channel", 9, 0, 10, 50, false, 0 },
    };
    for (const auto& c : cases)
    {
        forgetNotes();
        set("keyTrack1Channel", c.channelFilter);
        set("keyTrack1Transpose", c.transpose);
        block(c.noteChannel, c.note);
        // Takes the lane's index, not its number: 0 is K1.
        p.syncRangeBars(0);
        EXPECT_EQ(lane.noteBar.markerVisible, c.visible) << c.what;
        EXPECT_FLOAT_EQ(lane.noteBar.markerValue, c.marker) << c.what;
    }

    // A lane on a page with a note held lights both bars and shows the value marker.
    forgetNotes();
    set("keyTrack1Channel", 0);
    set("keyTrack1Page", 1);
    block(1, 60);
    p.syncRangeBars(0);
    EXPECT_TRUE(lane.noteBar.laneActive);
    EXPECT_TRUE(lane.valueBar.markerVisible);

    // Nothing changed: nothing repaints.
    struct Recorder : juce::CachedComponentImage
    {
        void paint(juce::Graphics&) override {}
        // JUCE asks a component's cached image about each repaint, so counting here catches them
        // all. Returning false stops the repaint from going further.
        bool invalidateAll() override { ++count; return false; }
        bool invalidate(const juce::Rectangle<int>&) override { ++count; return false; }
        void releaseResources() override {}
        int count = 0;
    };
    // The bar takes ownership of the recorder, so the test must not delete it.
    auto* recorder = new Recorder();
    lane.noteBar.setCachedComponentImage(recorder);
    recorder->count = 0; // installing it repaints once
    p.syncRangeBars(0);
    EXPECT_EQ(recorder->count, 0);
    set("keyTrack1Transpose", 2);
    // The new transpose moves the marker from 60 to 62, and the parameter write alone has to cause
    // the repaint, with no call to syncRangeBars.
    EXPECT_GT(recorder->count, 0);
    // This deletes the recorder, so its count cannot be read after this line.
    lane.noteBar.setCachedComponentImage(nullptr);
}

TEST_F(KTrackPanelTest, TheLayoutIsWideFrom820ContentPixelsAndCompactWidthsGrowWithTheRoom)
{
    auto& p = shownPage();
    struct Case
    {
        int width, height;
        bool wide;
        std::array<int, 6> widths; // compact: page, destination, channel, transpose, mode, glide
    };
    // Compact controls width A = W - 28 - 30 - 4 - 8 (content, label, gap, lane inset).
    const Case cases[] {
        { 848, 356, true, {} },
        { 847, 356, false, { 72, 88, 52, 62, 64, 78 } },
        { 848, 355, false, { 72, 88, 52, 62, 64, 78 } },
        { 420, 300, false, { 54, 62, 44, 52, 54, 64 } },
        { 430, 300, false, { 56, 65, 45, 53, 55, 66 } },
        { 504, 300, false, { 72, 87, 52, 62, 64, 77 } }, // A 434: the Glide slider gets the 77 that remain
        { 421, 300, false, { 54, 62, 44, 52, 54, 64 } },
    };
    for (const auto& c : cases)
    {
        // Sizing the panel directly lays out its lanes before the call returns, whatever size the
        // window has.
        p.setSize(c.width, c.height);
        const auto& lane = p.lanes[0];
        EXPECT_EQ(lane.laneLabel.getWidth(), c.wide ? 34 : 30) << c.width << "x" << c.height;
        // In the wide layout the note bar shares the row of the combos; in the compact one it
        // starts below them.
        EXPECT_EQ(lane.noteBar.getY() <= lane.pageBox.getBottom(), c.wide) << c.width;
        if (c.wide)
        {
            EXPECT_EQ(lane.pageBox.getWidth(), 78);
            EXPECT_EQ(lane.noteBar.getHeight(), 34);
            continue;
        }
        // The order has to match the widths in the case table: page, destination, channel,
        // transpose, mode, glide.
        const std::array<const juce::Component*, 6> controls { &lane.pageBox, &lane.destinationBox, &lane.channelBox,
                                                               &lane.transposeSlider, &lane.modeBox, &lane.glideSlider };
        for (size_t k = 0; k < controls.size(); ++k)
            EXPECT_EQ(controls[k]->getWidth(), c.widths[k]) << c.width << " control " << k;
        EXPECT_EQ(lane.noteBar.getX(), lane.pageBox.getX());
    }
    // The table itself, by controls width A.
    struct Widths
    {
        int a;
        std::array<int, 6> widths;
    };
    // Widths grow evenly between A 350 and A 436. 393 lies half way, so each width is the mean of
    // its two ends: 62 and 88 give 75 for the destination. 351 still gives the widths of 350,
    // because a single extra pixel is not enough to widen a control.
    for (const auto& w : { Widths { 350, { 54, 62, 44, 52, 54, 64 } }, Widths { 351, { 54, 62, 44, 52, 54, 64 } },
                           Widths { 360, { 56, 65, 45, 53, 55, 66 } }, Widths { 435, { 72, 88, 52, 62, 64, 78 } },
                           Widths { 436, { 72, 88, 52, 62, 64, 78 } }, Widths { 393, { 63, 75, 48, 57, 59, 71 } } })
        EXPECT_EQ(Page::compactControlWidths(w.a), w.widths) << w.a;

    // A body too short for four rows leaves the lower lanes empty.
    p.setSize(600, 58);
    // Lanes that find no room must end at height 0, not at a negative height or on top of the rows
    // above.
    EXPECT_EQ(p.lanes[2].laneLabel.getHeight(), 0);
    EXPECT_EQ(p.lanes[3].noteBar.getHeight(), 0);
    EXPECT_EQ(p.lanes[3].valueBar.getHeight(), 0);
}

TEST_F(KTrackPanelTest, AnActiveLaneLightsItsCardAndConnectorsAndALaneOnOffNever)
{
    auto& p = shownPage();
    set("keyTrack1Page", 1);
    set("keyTrack3Page", 0);
    // The note is held and the readout refreshed before painting, so lane 1 is drawn with a note
    // to track.
    block(1, 60);
    p.refreshDynamicReadout();
    const auto folder = artefactFolder("ktrack-page");
    for (const bool wide : { true, false })
    {
        // 900 by 420 is past both limits of the wide layout and 600 is well under its width, so
        // each layout is painted once.
        p.setSize(wide ? 900 : 600, 420);
        const auto image = paintWhole(p);
        EXPECT_TRUE(writePng(image, folder.getChildFile(wide ? "page-wide.png" : "page-compact.png")));
        // The card outline, half way along its top edge, of lane 1 (active) and lane 3 (OFF, a card of the same fill).
        const auto outlineProbe = [&](int lane) {
            // The card has no component of its own to ask, so its outline is found from the lane
            // label: 6 pixels above it in the wide layout, 2 in the compact one. A change to the
            // card inset has to be repeated here.
            const auto& label = p.lanes[(size_t) lane].laneLabel;
            const int inset = wide ? 6 : 2;
            return image.getPixelAt(p.getWidth() / 2 + 3, label.getY() - inset);
        };
        // The two lanes are compared with each other, not with fixed colours; the margin of 0.02
        // keeps a rounding difference from passing as a lit outline.
        EXPECT_GT(outlineProbe(0).getBrightness(), outlineProbe(2).getBrightness() + 0.02f) << wide;
        // The channel-to-transpose connector of lane 1 is green-tinted, lane 3's is not.
        const auto connectorProbe = [&](int lane) {
            const auto& l = p.lanes[(size_t) lane];
            // Samples the middle of the gap between the channel box and the transpose slider, at
            // the slider's half height, where the connector runs.
            const int x = (l.channelBox.getRight() + l.transposeSlider.getX()) / 2;
            const int y = l.transposeSlider.getY() + l.transposeSlider.getHeight() / 2;
            return image.getPixelAt(x, y);
        };
        const auto lit = connectorProbe(0), idle = connectorProbe(2);
        // A distance, despite its name: the sum of the red, green and blue differences, so the
        // smaller result is the colour nearer to green.
        const auto towardGreen = [](juce::Colour c, juce::Colour target) {
            return std::abs(c.getRed() - target.getRed()) + std::abs(c.getGreen() - target.getGreen())
                   + std::abs(c.getBlue() - target.getBlue());
        };
        EXPECT_LT(towardGreen(lit, ui::green), towardGreen(idle, ui::green)) << wide;
    }
}

TEST_F(KTrackPanelTest, ButtonAccentsAndComboColoursFollowTheTheme)
{
    auto& p = shownPage();
    // Calls the theme panel's callback as a palette choice would, with the page already built, so
    // existing widgets have to be recoloured.
    editor->themeColoursPanel->onPaletteChosen(ui::neonThemePalette);
    // Read after the palette change, since the slot is looked up in whichever palette is current.
    const auto green = ui::colourForSlot(ui::currentPalette(), ui::ColourSlot::linkedBlob);
    for (auto* button : { &p.rndButton, &p.initButton, &p.holdButton, &p.clrButton })
        EXPECT_EQ(button->accentColour, green) << button->getName();
    EXPECT_EQ(p.lanes[2].pageBox.findColour(juce::ComboBox::arrowColourId), green);
    // The readout takes its colour from the display palette, not from the one the buttons and
    // combos use.
    EXPECT_EQ(p.readoutLabel.findColour(juce::Label::textColourId),
              ui::colourForSlot(ui::currentDisplayPalette(), ui::ColourSlot::mutedText));
}
} // namespace jorv::qnt::test
