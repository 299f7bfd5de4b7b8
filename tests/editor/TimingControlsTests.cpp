// BYPASS, SYNC and the tempo display in a whole editor: BYPASS is the
// processor's dry audition (one history step, no host parameter, a wet-path
// flush), SYNC turns DELAY and SPEED into tempo divisions and back, the SYNC
// button and the BPM label name the tempo in use (host, standalone, MIDI
// clock), and the standalone tempo entry.
#include <gtest/gtest.h>

#include "plugin/core/StateIdentifiers.h"
#include "plugin/state/EditorHistory.h"
#include "support/DecimalCommaLocale.h"
#include "support/EditorGestureFixture.h"
#include "support/EngineTestSupport.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"

#include <memory>
#include <optional>

using namespace jorv::qnt::test;

namespace
{
class TimingControls : public EditorGestureTest
{
protected:
    // The editor is built on a reference to `standalone`, so it has to go before that processor
    // does.
    ~TimingControls() override { standaloneEditor.reset(); }

    Editor& open()
    {
        auto& e = openEditor();
        // Whatever opening the editor left pending becomes history now, so later step counts hold
        // just what the test does.
        processor.getEditorHistory().flushPendingEditorHistory(true);
        return e;
    }

    // An editor on a processor made by the standalone app, prepared at 48 kHz.
    Editor& openStandalone()
    {
        // An earlier editor still refers to the earlier processor, which the assignment below
        // destroys, so the editor is closed first. Tests that call this in a loop depend on that
        // order.
        standaloneEditor.reset();
        {
            // The wrapper type must be in force while the processor is constructed, so the scope
            // encloses just that construction.
            const ScopedWrapperType wrapper(juce::AudioProcessor::wrapperType_Standalone);
            standalone = std::make_unique<JorvQNTAudioProcessor>();
        }
        standalone->prepareToPlay(48000.0, 4096);
        standaloneEditor = std::make_unique<Editor>(*standalone, standalone->getEditorConnection());
        // With the timer stopped the labels don't refresh by themselves; the tests call
        // updateBpmLabel() when they want to see a change.
        standaloneEditor->stopTimer();
        standalone->getEditorHistory().flushPendingEditorHistory(true);
        return *standaloneEditor;
    }

    // One MIDI clock tick at the start of a silent block of `samples`.
    void clockBlock(int samples, std::optional<juce::MidiMessage> extra = std::nullopt)
    {
        // The tick sits at sample 0, so the distance from one call's tick to the next call's tick
        // is the length of the first block. An extra message lands one sample after the tick,
        // which needs a block of at least two samples.
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::midiClock(), 0);
        if (extra.has_value())
            midi.addEvent(*extra, 1);
        processSilence(*standalone, samples, midi);
    }

    // This writes the parameter alone. The tests follow it with a tick or a direct update call
    // before they look at the editor.
    void setSync(bool on) { processor.setParameterPlainValue("syncMode", on ? 1.0f : 0.0f, false); }

    // Members are destroyed in reverse order, so the processor is declared ahead of the editor
    // that refers to it.
    std::unique_ptr<JorvQNTAudioProcessor> standalone;
    std::unique_ptr<Editor> standaloneEditor;
};

void click(juce::Button& button)
{
    // triggerClick() posts a message instead of running the handler at once, so the message loop
    // must run before a test can see the result.
    button.triggerClick();
    pumpMessagesFor(30);
}
} // namespace

//==============================================================================
// BYPASS.

TEST_F(TimingControls, BypassMutesTheWetPathWithoutTouchingAnyHostParameter)
{
    auto& e = open();
    const auto stepsBefore = historySize();
    // The watch starts after the editor is open, so it records what the click causes and nothing
    // from the setup.
    ParameterGestureWatch host(processor);

    click(e.bypassButton);
    EXPECT_TRUE(host.written.empty());
    EXPECT_TRUE(host.begun.empty());
    EXPECT_TRUE(processor.getAudioEngine().isDryAuditionEnabled());
    EXPECT_GE(processor.getAudioEngine().getWetFlushRequest(), 1);
    // The fallback is the opposite of the expected value, here and in the off case below, so a
    // property missing from the saved state fails the check.
    EXPECT_TRUE((bool) rawTreeOf(hostStateOf(processor)).getProperty("dryAuditionEnabled", false));
    EXPECT_EQ(historySize(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(), "Bypass");
    EXPECT_EQ(e.readoutMessage, "BYPASS ON / WET PATH MUTED TEMPORARILY");

    // Off again: its own step, and no flush asked for.
    processor.getAudioEngine().getWetFlushRequestFlag().store(0);
    click(e.bypassButton);
    EXPECT_TRUE(host.written.empty());
    EXPECT_FALSE(processor.getAudioEngine().isDryAuditionEnabled());
    // The request was set to 0 just before this click, so any other value would have come from
    // switching bypass off.
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 0);
    EXPECT_FALSE((bool) rawTreeOf(hostStateOf(processor)).getProperty("dryAuditionEnabled", true));
    EXPECT_EQ(historySize(), stepsBefore + 2);
    EXPECT_EQ(lastStepName(), "Bypass");
    EXPECT_EQ(e.readoutMessage, "BYPASS OFF / CHORUS WET PATH ACTIVE");
}

TEST_F(TimingControls, BypassNeverLowersAFlushAlreadyAskedFor)
{
    auto& e = open();
    processor.getAudioEngine().getWetFlushRequestFlag().store(2); // a restore's flush, still pending
    click(e.bypassButton);
    // Switching bypass on asks for a flush of at least 1, as the test above shows. A request of 2
    // that is already pending must survive that, so the click may raise the value but not
    // overwrite it with a smaller one.
    EXPECT_EQ(processor.getAudioEngine().getWetFlushRequest(), 2);
}

TEST_F(TimingControls, ARestoredBypassShowsByTheNextTick)
{
    // The state is saved with bypass on and the engine is then switched back off, so the restore
    // further down is what can turn the button on.
    processor.getAudioEngine().setDryAuditionEnabled(true);
    const auto bypassed = hostStateOf(processor);
    processor.getAudioEngine().setDryAuditionEnabled(false);

    auto& e = open();
    tickAt(1000.0);
    // The first tick fixes the starting point with the button off. The restore then has one more
    // tick, 33 ms later, to show itself.
    EXPECT_FALSE(e.bypassButton.getToggleState());
    processor.setStateInformation(bypassed.getData(), (int) bypassed.getSize());
    tickAt(1033.0);
    EXPECT_TRUE(e.bypassButton.getToggleState());
}

//==============================================================================
// SYNC: DELAY and SPEED as divisions.

TEST_F(TimingControls, SyncTurnsDelayAndSpeedIntoDivisionsAndBackInEitherLocale)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        // The locale is in force before the editor opens and until it closes, so texts are both
        // made and read under it.
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        tickAt(1000.0);
        // The free texts and readings are recorded here and compared after SYNC has been on and
        // off again, which shows that the parameter's own text functions are back in place.
        const auto freeDelay54 = e.delaySlider.getTextFromValue(54.0);
        const auto freeSpeed38 = e.speedSlider.getTextFromValue(38.0);
        const auto freeDelayReading = e.delaySlider.getValueFromText("1/32");
        const auto freeSpeedReading = e.speedSlider.getValueFromText("500");
        EXPECT_EQ(freeSpeedReading, 127.0); // the parameter's reader keeps to its range
        EXPECT_EQ(freeDelay54, "54.00");
        EXPECT_NEAR(e.delaySlider.getInterval(), 0.01, 1.0e-6);

        setSync(true);
        tickAt(1033.0);
        // Whole steps still reach every division: delay rows lie 127 / 19 = 6.68 apart and speed
        // rows 127 / 32 = 3.97.
        for (auto* knob : { &e.delaySlider, &e.speedSlider })
            EXPECT_EQ(knob->getInterval(), 1.0);
        EXPECT_EQ(e.delayPad.valueStep, 1.0f);
        EXPECT_EQ(e.speedPad.valueStep, 1.0f);

        // 54 x 19 / 127 = 8.08, so the nearest row is 8, counted from 0 at 1/4096, and that row is
        // 1/256T.
        const std::pair<double, const char*> delayTexts[] { { 0.0, "1/4096" }, { 54.0, "1/256T" }, { 127.0, "1/32" } };
        for (const auto& [value, text] : delayTexts)
            EXPECT_EQ(e.delaySlider.getTextFromValue(value), text) << value;
        // Speed has an extra "OFF" at exactly 0, while 1 already rounds to row 0, 16/1: 1 x 32 /
        // 127 = 0.25. For 38 the result is 9.57, so row 10, 2/1T.
        const std::pair<double, const char*> speedTexts[] { { 0.0, "OFF" }, { 1.0, "16/1" }, { 38.0, "2/1T" }, { 127.0, "1/128T" } };
        for (const auto& [value, text] : speedTexts)
            EXPECT_EQ(e.speedSlider.getTextFromValue(value), text) << value;
        // The last row is 19 times the float nearest to 127 / 19, which falls just short of 127.
        // The cast brings the slider's double back to float for an exact comparison.
        EXPECT_EQ((float) e.delaySlider.getValueFromText("1/32"), 126.99999237060546875f);
        EXPECT_EQ(e.speedSlider.getValueFromText("stop"), 0.0);
        // A text that is no division or number keeps the slider's value.
        EXPECT_EQ(e.delaySlider.getValueFromText("soon"), e.delaySlider.getValue());

        setSync(false);
        tickAt(1066.0);
        for (auto* knob : { &e.delaySlider, &e.speedSlider })
            EXPECT_NEAR(knob->getInterval(), 0.01, 1.0e-6);
        EXPECT_EQ(e.delayPad.valueStep, 0.01f);
        EXPECT_EQ(e.speedPad.valueStep, 0.01f);
        EXPECT_EQ(e.delaySlider.getTextFromValue(54.0), freeDelay54);
        EXPECT_EQ(e.speedSlider.getTextFromValue(38.0), freeSpeed38);
        EXPECT_EQ(e.delaySlider.getValueFromText("1/32"), freeDelayReading) << "the parameter's own reading again";
        EXPECT_EQ(e.speedSlider.getValueFromText("500"), freeSpeedReading);
        closeEditor();
    }
}

// The preset glide shows note values while synced, so every sync refresh
// renews it, whether sync changed or not.
TEST_F(TimingControls, EverySyncRefreshRenewsThePresetGlideLabel)
{
    auto& e = open();
    e.presetSlideDurationMs = 500;
    // The second and fourth passes repeat the sync state of the pass before them, so a refresh
    // that skipped its work when nothing had changed would leave the "stale" label and fail.
    for (const bool synced : { false, false, true, true })
    {
        e.presetLibraryPanel->setPresetGlideLabel("stale");
        setSync(synced);
        e.updateSyncPresentation(synced);
        EXPECT_EQ(e.presetLibraryPanel->glideLabel, Editor::presetSlideDurationLabel(500)) << synced;
        EXPECT_NE(e.presetLibraryPanel->glideLabel, "stale");
    }
}

TEST_F(TimingControls, SwitchingSyncLeavesTheParametersWhereTheyAre)
{
    // Both values lie between whole steps on purpose. The synced interval of 1 would snap them to
    // 54 and 39, far outside the tolerance used below.
    processor.setParameterPlainValue("delay", 54.37f, false);
    processor.setParameterPlainValue("speed", 38.61f, false);
    auto& e = open();
    ParameterGestureWatch host(processor);
    setSync(true);
    tickAt(1000.0);
    setSync(false);
    tickAt(1033.0);
    // SYNC itself is written as a parameter here, so the test looks at delay and speed by name and
    // does not ask for an empty record.
    EXPECT_EQ(host.written.count("delay"), 0u);
    EXPECT_EQ(host.written.count("speed"), 0u);
    EXPECT_NEAR(plainValue("delay"), 54.37f, 0.0001f);
    EXPECT_NEAR(plainValue("speed"), 38.61f, 0.0001f);
    // The free sliders show the parameters again, not values snapped to whole steps while synced.
    EXPECT_NEAR(e.delaySlider.getValue(), 54.37, 0.0001);
    EXPECT_NEAR(e.speedSlider.getValue(), 38.61, 0.0001);
}

//==============================================================================
// The SYNC button and the BPM label.

TEST_F(TimingControls, InAHostSyncNamesTheHostTempoAndTheLabelFades)
{
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = open();
        setSync(true);
        e.updateBpmLabel();
        EXPECT_EQ(e.syncButton.labelText, "120.0 BPM");
        EXPECT_TRUE(e.syncButton.getToggleState());
        EXPECT_EQ(e.syncButton.hoverText, "SYNC / 120.0 BPM / click for FREE timing");
        EXPECT_EQ(e.syncButton.getTooltip(), "Synced timing follows host tempo; click for FREE timing");
        EXPECT_EQ(e.bpmLabel.getText(), "120.0 BPM");
        EXPECT_EQ(e.bpmLabel.getTooltip(), "Host tempo used by sync");
        // The alpha is stored in steps of 1 / 255: 0.74 x 255 = 188.7 is kept as 189, which reads
        // back as 0.7412. Half a step is the largest error such rounding can make.
        EXPECT_NEAR(e.bpmLabel.getAlpha(), 0.74f, 0.5f / 255.0f); // kept as a byte

        // The tempo is stored straight into the engine's record, so no audio block is needed for
        // the labels to find it.
        processor.getAudioEngine().getCurrentBpmRecord().store(87.5f);
        e.updateBpmLabel();
        EXPECT_EQ(e.syncButton.labelText, "87.5 BPM");
        EXPECT_EQ(e.bpmLabel.getText(), "87.5 BPM");

        setSync(false);
        e.updateBpmLabel();
        EXPECT_EQ(e.syncButton.labelText, "FREE");
        EXPECT_FALSE(e.syncButton.getToggleState());
        EXPECT_EQ(e.syncButton.hoverText, "FREE / click to sync to host tempo");
        EXPECT_EQ(e.syncButton.getTooltip(), "Free-running timing; click to sync delay and chorus motion to tempo");
        // Turning SYNC off changes the button's text to "FREE", but the label goes on naming the
        // tempo.
        EXPECT_EQ(e.bpmLabel.getText(), "87.5 BPM");
        // Both passes share one processor, so the tempo is put back for the next locale, whose
        // first checks expect 120.
        processor.getAudioEngine().getCurrentBpmRecord().store(120.0f);
        closeEditor();
    }
}

TEST_F(TimingControls, ClickingSyncNamesTheTempoAtOnce)
{
    auto& e = open();
    click(e.syncButton);
    EXPECT_GE(plainValue("syncMode"), 0.5f);
    // No tick or updateBpmLabel() call comes between the click and this check, so the click's own
    // handling has to rename the button.
    EXPECT_EQ(e.syncButton.labelText, "120.0 BPM");
    EXPECT_EQ(e.readoutMessage, "SYNC ON / DELAY AND CHORUS MOTION USE MUSICAL TEMPO DIVISIONS");
    click(e.syncButton);
    EXPECT_EQ(e.syncButton.labelText, "FREE");
    EXPECT_EQ(e.readoutMessage, "SYNC OFF / DELAY AND CHORUS MOTION ARE FREE-RUNNING");
}

TEST_F(TimingControls, InTheStandaloneAppMidiClockNamesTheTempo)
{
    {
        auto& e = openStandalone();
        e.updateBpmLabel();
        EXPECT_EQ(e.bpmLabel.getText(), "120.0 BPM");
        EXPECT_EQ(e.bpmLabel.getTooltip(), "Standalone sync tempo; double-click to edit");
        // In a host the label fades to 0.74 under SYNC; in the standalone app it stays fully
        // opaque and can be edited.
        EXPECT_FLOAT_EQ(e.bpmLabel.getAlpha(), 1.0f);
        EXPECT_TRUE(e.bpmLabel.isEditableOnDoubleClick());
    }

    struct Case
    {
        int tickInterval; // samples between clock ticks at 48 kHz: 48000 x 60 / (interval x 24) BPM
        const char* text;
    };
    const Case cases[] { { 1000, "MIDI 120" }, { 800, "MIDI 150" }, { 970, "MIDI 124" } }; // 123.71 to the nearest whole
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tickInterval);
        // Each case gets a new processor, so clock ticks at the previous case's spacing cannot
        // affect the tempo learned.
        auto& e = openStandalone();
        // One interval needs two ticks: the second call's tick comes tickInterval samples after
        // the first. At 970 samples that is 2880000 / 23280 = 123.71 BPM, shown as 124.
        clockBlock(c.tickInterval);
        clockBlock(c.tickInterval);
        processSilence(*standalone, 16);
        standalone->setParameterPlainValue("syncMode", 1.0f, false);
        e.updateBpmLabel();
        EXPECT_EQ(e.bpmLabel.getText(), c.text);
        EXPECT_EQ(e.syncButton.labelText, c.text);
        EXPECT_EQ(e.syncButton.hoverText, juce::String("SYNC / ") + c.text + " / click for FREE timing");
        EXPECT_EQ(e.syncButton.getTooltip(), "Synced timing follows standalone MIDI clock; click for FREE timing");
        // No start message has been sent yet, so the tempo is known from the ticks alone while the
        // transport counts as stopped.
        EXPECT_EQ(e.bpmLabel.getTooltip(), "Standalone tempo learned from incoming MIDI clock; transport stopped");

        // The start message arrives one sample behind this block's tick, and one more clock block
        // follows before the tooltip is read again.
        clockBlock(c.tickInterval, juce::MidiMessage::midiStart());
        clockBlock(c.tickInterval);
        e.updateBpmLabel();
        EXPECT_EQ(e.bpmLabel.getTooltip(), "Standalone tempo following incoming MIDI clock");
    }
}

TEST_F(TimingControls, TheTempoLabelIsLeftAloneWhileItIsTypedInto)
{
    auto& e = openStandalone();
    e.updateBpmLabel();
    e.bpmLabel.showEditor();
    ASSERT_TRUE(e.bpmLabel.isBeingEdited());
    standalone->getAudioEngine().getCurrentBpmRecord().store(99.0f);
    e.updateBpmLabel();
    // getText() without an argument returns the label's own text, not the contents of the open
    // text box, so this shows that the update left the label alone.
    EXPECT_EQ(e.bpmLabel.getText(), "120.0 BPM");
    // Passing true discards what is in the text box, so closing it enters no tempo and the next
    // update may write the label again.
    e.bpmLabel.hideEditor(true);
    e.updateBpmLabel();
    EXPECT_EQ(e.bpmLabel.getText(), "99.0 BPM");
}

//==============================================================================
// The standalone tempo entry.

TEST_F(TimingControls, TypedTempiFrom20To300AreTakenAndTheRestRestoresTheLabel)
{
    struct Case
    {
        const char* typed;
        // Empty means the text is refused: neither the tempo nor the history may change.
        std::optional<double> taken;
    };
    // Both limits are included: 20 and 300 are taken, 19.5 and 300.5 are not. Other characters are
    // dropped before the number is read, so "12x0" gives 120, and "fast" leaves nothing to read.
    const Case cases[] {
        { "19.5", std::nullopt }, { "300", 300.0 },          { "12x0", 120.0 },       { "20", 20.0 },
        { "300.5", std::nullopt }, { "", std::nullopt },      { "fast", std::nullopt }, { "96.5 bpm", 96.5 },
        { "19,5", 195.0 }, // only digits and points count
    };
    for (const auto locale : { ProcessLocale::classic, ProcessLocale::decimalComma })
    {
        const ScopedProcessLocale scoped(locale);
        auto& e = openStandalone();
        // The fixture's historySize() counts steps of its own processor, so the standalone one
        // needs this separate count.
        const auto size = [this] { return JorvQNTEditorHistoryTestAccess::entries(*standalone).size(); };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.typed);
            // All cases of a pass share one editor, so a refused text must keep the tempo of the
            // case before: "300.5" has to leave the 20 taken just above it.
            const double tempoBefore = standalone->getAudioEngine().getManualTempoBpm();
            const auto steps = size();
            // A synchronous notification runs the label's change handler before setText() returns,
            // so the results can be checked at once.
            e.bpmLabel.setText(c.typed, juce::sendNotificationSync);
            const auto root = standalone->getValueTreeState().state;
            if (c.taken.has_value())
            {
                EXPECT_DOUBLE_EQ(standalone->getAudioEngine().getManualTempoBpm(), *c.taken);
                // The type is checked as well as the value, because the tempo must be saved as a
                // number and not as text.
                EXPECT_TRUE(root.getProperty(jorv::qnt::stateid::manualTempoBpmProperty).isDouble());
                EXPECT_DOUBLE_EQ((double) root.getProperty(jorv::qnt::stateid::manualTempoBpmProperty), *c.taken);
                EXPECT_EQ(size(), steps + 1);
                EXPECT_EQ(JorvQNTEditorHistoryTestAccess::entries(*standalone).back().actionName, "Set manual tempo");
            }
            else
            {
                EXPECT_DOUBLE_EQ(standalone->getAudioEngine().getManualTempoBpm(), tempoBefore);
                EXPECT_EQ(size(), steps);
            }
            // The label shows the tempo in use until the next block plays the new one.
            EXPECT_EQ(e.bpmLabel.getText(), "120.0 BPM");
        }
        standaloneEditor.reset();
    }
}

TEST_F(TimingControls, TheTypedTempoShowsOnceABlockHasPlayedIt)
{
    auto& e = openStandalone();
    e.bpmLabel.setText("300", juce::sendNotificationSync);
    // A typed tempo becomes the tempo in use when a block is processed, and the label reads the
    // tempo in use. Without this block it would still say 120.0 BPM.
    processSilence(*standalone, 64);
    e.updateBpmLabel();
    EXPECT_EQ(e.bpmLabel.getText(), "300.0 BPM");
}

TEST_F(TimingControls, InAHostTheTempoCannotBeTyped)
{
    auto& e = open();
    EXPECT_FALSE(e.bpmLabel.isEditableOnDoubleClick());
    const auto steps = historySize();
    // setText() gets past the double-click guard and reaches the change handler directly, so the
    // handler must refuse the text on its own.
    e.bpmLabel.setText("150", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(processor.getAudioEngine().getManualTempoBpm(), 120.0);
    EXPECT_EQ(historySize(), steps);
}
