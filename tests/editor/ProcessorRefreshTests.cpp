// The refresh from processor state: a full resync writes nothing back, a
// gesture on one side pad holds all five back, and the values each control
// takes from the parameters.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/EditorHistoryTestAccess.h"

using History = JorvQNTEditorHistoryTestAccess;

using namespace jorv::qnt::test;

namespace
{
// Counts every parameter-listener call of the value-tree state and every host
// gesture, for all parameters.
struct EverythingWatch : juce::AudioProcessorValueTreeState::Listener, juce::AudioProcessorParameter::Listener
{
    // Each ranged parameter gets both kinds of listener, so a single change can raise the count
    // more than once; only a comparison with zero is meaningful. Whatever was set before
    // construction goes uncounted.
    explicit EverythingWatch(JorvQNTAudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            {
                processor.getValueTreeState().addParameterListener(ranged->getParameterID(), this);
                parameter->addListener(this);
            }
    }
    ~EverythingWatch() override
    {
        // The processor outlives the watch and its listener lists hold plain pointers, so every
        // registration made by the constructor has to be undone here.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            {
                processor.getValueTreeState().removeParameterListener(ranged->getParameterID(), this);
                parameter->removeListener(this);
            }
    }
    void parameterChanged(const juce::String&, float) override { ++calls; }
    void parameterValueChanged(int, float) override { ++calls; }
    void parameterGestureChanged(int, bool) override { ++calls; }

    JorvQNTAudioProcessor& processor;
    int calls = 0;
};
} // namespace

TEST_F(EditorTest, AFullResyncWritesNothingBack)
{
    auto& e = openEditor();
    for (const auto& [id, value] : { std::pair<const char*, float> { "depth", 99.0f }, { "inputFilterMode", 2.0f },
                                     { "morphX", 12.0f }, { "envDest2", 7.0f }, { "keyTrack2Low", 20.0f },
                                     { "twelveTap", 1.0f }, { "lfo3Speed", 40.0f } })
        processor.setParameterPlainValue(id, value, false);
    // Delivers the notices queued by the writes above, so that they belong to the baseline and are
    // not taken for an effect of the refresh.
    processor.getUndoManager().dispatchPendingMessages();
    // The writes may themselves leave history behind, so the later checks compare with these two
    // values and not with an empty history.
    const auto entries = History::entries(processor).size();
    const bool pending = History::changePending(processor);

    EverythingWatch watch(processor);
    e.refreshEditorFromProcessorState(true);
    e.refreshEditorFromProcessorState(false);
    // A history change caused by either refresh could still be queued, so it is delivered before
    // anything is compared.
    processor.getUndoManager().dispatchPendingMessages();

    EXPECT_EQ(watch.calls, 0);
    EXPECT_EQ(History::entries(processor).size(), entries);
    EXPECT_EQ(History::changePending(processor), pending);
    // Silence alone would also fit a refresh that does nothing, so the controls must show the
    // values written at the start, such as mode 2 as "HPF".
    EXPECT_FLOAT_EQ((float) e.depthSlider.getValue(), 99.0f);
    EXPECT_EQ(e.inputFilterModeLabel.getText(), "HPF");
    EXPECT_FLOAT_EQ((float) e.morphPanel->xRotary.getValue(), 12.0f);
    EXPECT_TRUE(e.twelveTapButton.getToggleState());
    EXPECT_EQ(e.twelveTapButton.labelText, "12T");
}

TEST_F(EditorTest, AGestureOnOneSidePadHoldsAllFiveBack)
{
    auto& e = openEditor();
    // The flag is raised by hand on the depth pad while the checks below read the delay pad, which
    // shows that one pad's gesture stops the others too.
    e.depthPad.gestureRunning = true;
    processor.getMainSideControlStore().setMainSideControlValueForScope(0, 1, 100.0f, false);
    const auto expected = processor.getMainSideControlStore().getMainSideControlSnapshot();
    // The pad has to be out of date at this point, otherwise finding it unchanged after the
    // blocked refresh would prove nothing.
    ASSERT_NE(e.delayPad.leftValue, expected.leftValues[0]);

    e.refreshMainSidePadsFromProcessor();
    EXPECT_NE(e.delayPad.leftValue, expected.leftValues[0]);

    // Nothing but the flag changes between the two refreshes, so the new value arriving now is due
    // to the gesture having ended.
    e.depthPad.gestureRunning = false;
    e.refreshMainSidePadsFromProcessor();
    EXPECT_FLOAT_EQ(e.delayPad.leftValue, expected.leftValues[0]);
    EXPECT_EQ(e.delayPad.leftActive, expected.leftActive[0]);
    EXPECT_FALSE(e.syncingSidePads);
}

TEST_F(EditorTest, TheInputFilterModeCaption)
{
    auto& e = openEditor();
    struct Case
    {
        float value;
        const char* name;
    };
    // Values outside 0 to 2 take the nearest end, so 3 reads "HPF" and -1 reads "LPF"; 1.4 counts
    // as mode 1.
    for (const auto& c : { Case { 0, "LPF" }, Case { 1, "BPF" }, Case { 2, "HPF" }, Case { 3, "HPF" }, Case { -1, "LPF" },
                           Case { 1.4f, "BPF" } })
    {
        e.setInputFilterModeFromParameter(c.value);
        EXPECT_EQ(e.inputFilterModeLabel.getText(), c.name) << c.value;
        EXPECT_EQ(e.inputFilterModeLabel.getTooltip(), juce::String("INPUT FILTER MODE: ") + c.name) << c.value;
    }

    // The parameter attachment drives the caption.
    e.setParameterValue("inputFilterMode", 1.0f);
    EXPECT_EQ(e.inputFilterModeLabel.getText(), "BPF");
}

TEST_F(EditorTest, EnvelopeDestinationsBeyondTheListShowTheLastItem)
{
    auto& e = openEditor();
    // Storing into the raw atomic skips the parameter's range and its listeners. Values such as 80
    // and -1 can then reach the editor, and they do so only through the explicit refresh below.
    auto* destination = processor.getValueTreeState().getRawParameterValue("envDest");
    struct Case
    {
        float value;
        int id;
    };
    // Combo box ids start at 1 because JUCE keeps 0 for no selection, so destination 5 selects id
    // 6. The index is held within 0 to 70 first: 80 gives 71 and -1 gives 1.
    for (const auto& c : { Case { 80.0f, 71 }, Case { 0.0f, 1 }, Case { 5.0f, 6 }, Case { -1.0f, 1 }, Case { 70.0f, 71 } })
    {
        destination->store(c.value);
        e.refreshEditorFromProcessorState(true);
        EXPECT_EQ(e.envPanel->destinationBoxes[0].getSelectedId(), c.id) << c.value;
        EXPECT_FALSE(e.envPanel->destinationSyncGuards[0]);
    }
}

TEST_F(EditorTest, KeyTrackLanesShowTheirPageAndDestination)
{
    auto& e = openEditor();
    struct Case
    {
        float page, dest;
        int pageId, paramId;
    };
    // Ids are one above the stored index, so page 1 with destination 27 gives 2 and 28. The
    // destination also depends on the page: on page 3 a 9 selects id 6, not 10, and on page 0 a 12
    // selects id 1, not 13.
    for (const auto& c : { Case { 1, 27, 2, 28 }, Case { 3, 9, 4, 6 }, Case { 0, 12, 1, 1 } })
    {
        processor.getValueTreeState().getRawParameterValue("keyTrack1Page")->store(c.page);
        processor.getValueTreeState().getRawParameterValue("keyTrack1Dest")->store(c.dest);
        // Both raw values are in place before the single refresh, so the destination is read
        // against its new page and not the previous one.
        e.refreshEditorFromProcessorState(true);
        EXPECT_EQ(e.kTrackPanel->lanes[0].pageBox.getSelectedId(), c.pageId) << c.page;
        EXPECT_EQ(e.kTrackPanel->lanes[0].destinationBox.getSelectedId(), c.paramId) << c.page;
    }
}

TEST_F(EditorTest, TheSpreadKnobShowsTheSideItsScopeNames)
{
    auto& e = openEditor();
    processor.getCustomTapMap().setCustomTapSpread(0.2f);
    processor.getCustomTapMap().setCustomTapSpreadLeftOffset(0.3f);
    processor.getCustomTapMap().setCustomTapSpreadScope(1);
    e.refreshTapGlobalKnobsFromProcessor();
    // The expected value comes from the map's own snapshot, so the test does not repeat how spread
    // and left offset are combined.
    const auto t = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ((float) e.spreadSlider.getValue(), t.effectiveSpreadLeft);
    EXPECT_EQ(e.spreadScopeLabel.getText(), "L");
    EXPECT_TRUE(e.spreadPad.leftActive);
    EXPECT_FALSE(e.spreadPad.rightActive);
    // The refresh sets the slider itself, and this flag must be down again once it returns.
    EXPECT_FALSE(e.updatingTapGlobalControls);
}
