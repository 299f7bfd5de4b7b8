// What the editor's timer asks to repaint: the live layer over the core
// controls, the knobs' motion marks, the meters and the pages, each where
// what it draws changed, and nothing on a tick where nothing changed. The
// editor sits in a window on the test display, so its controls are showing.
#include <gtest/gtest.h>

#include "editor/style/ComponentProperties.h"
#include "plugin/core/ParameterIds.h"
#include "support/EditorFixture.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"
#include "support/WindowServerQueries.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

using namespace jorv::qnt;
using namespace jorv::qnt::test;
using Access = JorvQNTStateTestAccess;

namespace
{
// Notes every area the editor is asked to repaint, its own or a child's, in
// the editor's coordinates (a child's repaint reaches its parent's cached
// image before the window).
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    void forget()
    {
        areas.clear();
        everything = false;
    }
    bool nothing() const { return areas.isEmpty() && ! everything; }
    bool covers(juce::Rectangle<int> area) const { return everything || areas.containsRectangle(area); }
    bool touches(juce::Rectangle<int> area) const { return everything || areas.intersectsRectangle(area); }

    juce::RectangleList<int> areas;
    bool everything = false;
};

void setTwelveTaps(JorvQNTAudioProcessor& processor, bool on)
{
    processor.getValueTreeState().getParameter("twelveTap")->setValueNotifyingHost(on ? 1.0f : 0.0f);
}

juce::Rectangle<int> withCaption(const juce::Component& control, const juce::Component& caption)
{
    return control.getBounds().getUnion(caption.getBounds());
}

class EditorRepaintTest : public EditorTest
{
protected:
    // The editor at the benchmark's size in a window, on a surface, after
    // enough ticks for every refresh to have run once; what those ticks
    // repainted is forgotten.
    Editor& openInWindow(int uiMode, int page = -1)
    {
        auto& e = openEditor();
        e.setSize(1280, 760);
        e.addToDesktop(0);
        e.setVisible(true);
        e.setUiMode(uiMode, false);
        if (page >= 0)
            e.setActiveMode(page, false);
        recorder = new RepaintRecorder();
        e.setCachedComponentImage(recorder); // owned by the editor
        settle();
        return e;
    }

    void tick() { tickAt(nowMs + 33.0); }

    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tick();
        recorder->forget();
    }

    // LFO 1, the one the LFO page shows, at speed 0: its plane has no playhead to move.
    void stopLfoShownOnItsPage()
    {
        auto* speed = processor.getValueTreeState().getParameter("lfo1Speed");
        speed->setValueNotifyingHost(speed->convertTo0to1(0.0f));
    }

    RepaintRecorder* recorder = nullptr;
};
} // namespace

TEST_F(EditorRepaintTest, ATickWithNothingChangedRepaintsNothingOnAnySurface)
{
    struct Surface
    {
        const char* name;
        int uiMode, page;
    };
    const Surface surfaces[] {
        { "play", Editor::playUiMode, -1 }, { "taps", Editor::deepUiMode, 0 },   { "lfo", Editor::deepUiMode, 1 },
        { "env", Editor::deepUiMode, 2 },   { "xy", Editor::deepUiMode, 3 },     { "ktrack", Editor::deepUiMode, 4 },
        { "random", Editor::deepUiMode, 5 },
    };
    // An LFO with a rate moves its playhead on the LFO page even while idle
    // (a change, see below); the LFO shown stands still here.
    stopLfoShownOnItsPage();
    for (const auto& surface : surfaces)
    {
        openInWindow(surface.uiMode, surface.page);
        for (int i = 0; i < 6; ++i) // every phase of the slower refreshes
        {
            tick();
            EXPECT_TRUE(recorder->nothing()) << surface.name << ", tick " << i << ": "
                                             << recorder->areas.getBounds().toString();
            recorder->forget();
        }
        closeEditor();
    }
}

// An idle LFO with a rate shows a playhead running on the clock: each tick
// repaints its motion plane and nothing else of the page.
TEST_F(EditorRepaintTest, AnIdleRunningLfoRepaintsOnlyItsMotionPlaneOnATick)
{
    auto& e = openInWindow(Editor::deepUiMode, Editor::lfoMode);
    auto& planeComponent = e.lfoPanels[0]->motionPlane;
    const auto plane = e.getLocalArea(&planeComponent, planeComponent.getLocalBounds());
    for (int i = 0; i < 6; ++i)
    {
        tick();
        EXPECT_TRUE(recorder->covers(plane)) << i;
        EXPECT_EQ(recorder->areas.getBounds(), plane) << i;
        recorder->forget();
    }
}

// A new follower reading repaints the envelope page's level display, and an
// LFO moving the threshold repaints the THRESHOLD knob, each once and nothing
// far from it; the tick after, with the same reading, repaints nothing.
TEST_F(EditorRepaintTest, ANewFollowerReadingRepaintsItsPartOfTheEnvelopePageOnce)
{
    auto& e = openInWindow(Editor::deepUiMode, Editor::envMode);
    auto& page = *e.envPanel;
    const auto inEditor = [&](juce::Rectangle<int> area) { return e.getLocalArea(&page, area); };
    ModulationDisplayValues reading;
    reading.valid = true;
    reading.envThresholdFraction = 20.0f / 127.0f;
    reading.envThresholdBase = reading.envThresholdEffective = 20.0f;
    struct Step
    {
        const char* name;
        std::function<void(ModulationDisplayValues&)> change;
        juce::Rectangle<int> repainted, untouched;
    };
    const Step steps[] {
        { "levels", [](auto& r) { r.envDetectorLevel = 0.6f; r.envLevel = 0.4f; },
          inEditor(page.levelDisplayBounds), inEditor(page.releaseSlider.getBounds()) },
        { "an LFO on the threshold", [](auto& r) { r.envThresholdEffective = 60.0f; },
          inEditor(page.thresholdSlider.getBounds()), inEditor(page.levelDisplayBounds) },
    };
    // The first valid block reaches every overlay; from there on only what moved.
    Access::publishModulationDisplay(processor, reading);
    tick();
    recorder->forget();
    for (const auto& step : steps)
    {
        step.change(reading);
        Access::publishModulationDisplay(processor, reading);
        tick();
        EXPECT_TRUE(recorder->covers(step.repainted)) << step.name;
        EXPECT_FALSE(recorder->touches(step.untouched)) << step.name;
        recorder->forget();
        tick();
        EXPECT_TRUE(recorder->nothing()) << step.name << ": " << recorder->areas.getBounds().toString();
        recorder->forget();
    }
}

// Each change of what the live layer draws over a core control repaints that
// control's region (with its caption) and leaves a control far from it alone;
// undoing the change repaints the region again, and the tick after repaints nothing.
TEST_F(EditorRepaintTest, EachChangeOfTheLiveLayerRepaintsOnlyItsControl)
{
    struct Case
    {
        const char* name;
        std::function<void(Editor&, JorvQNTAudioProcessor&)> change, undo;
        std::function<juce::Rectangle<int>(Editor&)> region;
        std::function<juce::Rectangle<int>(Editor&)> elsewhere; // none when the change reaches every control
    };
    const auto inputColumn = [](Editor& e) { return withCaption(e.inputMeter, e.inputCaption); };
    ModulationDisplayValues moved;
    moved.valid = true;
    moved.coreBase[3] = 20.0f; // mix
    moved.coreModulated[3] = 90.0f;

    const Case cases[] {
        { "a side pad's gesture", [](Editor& e, auto&) { e.delayPad.gestureRunning = true; },
          [](Editor& e, auto&) { e.delayPad.gestureRunning = false; },
          [](Editor& e) { return withCaption(e.delayPad, e.delayCaption); }, inputColumn },
        { "the creature's highlight", [](Editor& e, auto&) { e.coreHighlightMask = 1 << 4; },
          [](Editor& e, auto&) { e.coreHighlightMask = 0; },
          [](Editor& e) { return withCaption(e.feedbackPad, e.feedbackCaption); }, inputColumn },
        { "a drop preview",
          [](Editor& e, auto&) { e.playDropPreviews[0] = { 1, 0, 20.0f, 0.8f, 0.0f, 0.0f, false }; },
          [](Editor& e, auto&) { e.playDropPreviews[0] = {}; },
          [](Editor& e) { return withCaption(e.depthPad, e.depthCaption); }, inputColumn },
        { "recorded motion on a control",
          [](Editor&, JorvQNTAudioProcessor& p) { Access::putMotionLane(p, 0, "speed", { { 0.0f, 5.0f } }); },
          [](Editor&, JorvQNTAudioProcessor& p) { p.getMotionRecorder().clearMotionForParameter("speed"); },
          [](Editor& e) { return withCaption(e.speedPad, e.speedCaption); }, inputColumn },
        { "modulation moving a control",
          [moved](Editor&, JorvQNTAudioProcessor& p) { Access::publishModulationDisplay(p, moved); },
          [](Editor&, JorvQNTAudioProcessor& p) { Access::publishModulationDisplay(p, {}); },
          [](Editor& e) { return e.mixSlider.getBounds(); }, inputColumn },
        { "visual access", [](Editor& e, auto&) { e.visualAccessibilityMode = true; },
          [](Editor& e, auto&) { e.visualAccessibilityMode = false; },
          [](Editor& e) { return withCaption(e.outputMeter, e.outputCaption); }, nullptr },
    };

    for (const auto& c : cases)
    {
        auto& e = openInWindow(Editor::playUiMode);
        const auto region = c.region(e);
        ASSERT_FALSE(region.isEmpty()) << c.name;

        c.change(e, processor);
        tick();
        EXPECT_TRUE(recorder->covers(region)) << c.name << ": " << recorder->areas.getBounds().toString();
        if (c.elsewhere)
        {
            EXPECT_FALSE(recorder->touches(c.elsewhere(e))) << c.name;
        }
        recorder->forget();

        tick();
        EXPECT_TRUE(recorder->nothing()) << c.name << " held: " << recorder->areas.getBounds().toString();

        c.undo(e, processor);
        tick();
        EXPECT_TRUE(recorder->covers(region)) << c.name << " undone";
        recorder->forget();
        tick();
        EXPECT_TRUE(recorder->nothing()) << c.name << " undone, held";
        closeEditor();
    }
}

TEST_F(EditorRepaintTest, AKnobShowsAndRepaintsALaneThatStartsPlayingAndTheClearGestureAsTheTickReadsIt)
{
    auto& e = openInWindow(Editor::playUiMode);
    const auto& marks = e.mixSlider.getProperties();
    ASSERT_FALSE(e.mixSlider.getBounds().isEmpty());
    EXPECT_EQ((int) marks[ui::motionIndicatorLaneMaskProperty], 0);

    Access::putMotionLane(processor, 0, "mix", { { 0.0f, 5.0f } });
    tick();
    EXPECT_EQ((int) marks[ui::motionIndicatorLaneMaskProperty], 2) << "the linked lane plays";
    EXPECT_FALSE((bool) marks[ui::motionIndicatorClearPreviewProperty]);
    EXPECT_TRUE(recorder->covers(e.mixSlider.getBounds()));
    recorder->forget();

    heldModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    tick();
    EXPECT_TRUE((bool) marks[ui::motionIndicatorClearPreviewProperty]);
    EXPECT_TRUE(recorder->covers(e.mixSlider.getBounds()));
    recorder->forget();

    tick();
    EXPECT_FALSE(recorder->touches(e.mixSlider.getBounds())) << "nothing changed";

    heldModifiers = {};
    tick();
    EXPECT_FALSE((bool) marks[ui::motionIndicatorClearPreviewProperty]);
    EXPECT_TRUE(recorder->covers(e.mixSlider.getBounds()));
}

TEST_F(EditorRepaintTest, AMeterIsRepaintedWhenItsHandleOrItsBarsMoveAndNotOtherwise)
{
    auto& e = openInWindow(Editor::playUiMode);
    e.setParameterValue(coreParameterIds[9], 40.0f); // input gain
    tick();
    EXPECT_TRUE(recorder->covers(e.inputMeter.getBounds()));
    EXPECT_FALSE(recorder->touches(e.outputMeter.getBounds())) << "the other meter's handle held";
    recorder->forget();

    jorv::qnt::AudioEngine::LevelMeterSnapshot reading;
    reading.left = 0.5f;
    reading.rightClipped = true;
    e.inputMeter.setSnapshot(reading);
    EXPECT_GT(e.inputMeter.levelLeft, 0.0f);
    EXPECT_EQ(e.inputMeter.overHoldRight, 30);
    EXPECT_TRUE(recorder->covers(e.inputMeter.getBounds()));
    recorder->forget();

    // A silent meter fed silence draws the same picture again.
    e.outputMeter.setSnapshot({});
    EXPECT_TRUE(recorder->nothing());
}

TEST_F(EditorRepaintTest, TheTapPageIsRepaintedWhenItsSelectedTapMovesOffTheTapsInUse)
{
    setTwelveTaps(processor, true);
    auto& e = openInWindow(Editor::deepUiMode, 0);
    ASSERT_NE(e.tapPanel, nullptr);
    e.tapPanel->selectTap(5, false);
    settle();
    const auto before = e.tapPanel->plateCaption();

    setTwelveTaps(processor, false);
    tick();
    EXPECT_NE(e.tapPanel->plateCaption(), before);
    EXPECT_TRUE(recorder->covers(e.tapPanel->getBounds()));
}

// An idle tick asks the window server nothing: which controls show is the
// editor's own view state, not a round trip per knob to learn whether the
// window is minimised. Opening the window asks, so the count starts after.
TEST_F(EditorRepaintTest, AnIdleTickAsksTheWindowServerNothing)
{
    const std::pair<int, int> surfaces[] { { Editor::playUiMode, -1 }, { Editor::deepUiMode, 0 }, { Editor::deepUiMode, 1 } };
    stopLfoShownOnItsPage();
    for (const auto& [uiMode, page] : surfaces)
    {
        auto& e = openInWindow(uiMode, page);
        ASSERT_TRUE(e.isShowing());
        ScopedWindowPropertyReadCounter reads;
        for (int i = 0; i < 30; ++i)
            tick();
        EXPECT_EQ(reads.count(), 0) << "surface " << uiMode << ", page " << page;
        EXPECT_TRUE(recorder->nothing());
        closeEditor();
    }
}

// Between ticks nothing of the idle editor asks either: no component's own
// timer polls whether it is showing. The window's own first events (mapping,
// its state properties) are let through before the count starts. Other test
// programs share the display, and a focus change of theirs makes the
// framework read this window's state once; a polling timer reads in every
// window of time, so the quietest of a few windows must read nothing.
TEST_F(EditorRepaintTest, BetweenTicksTheIdleEditorAsksTheWindowServerNothing)
{
    auto& e = openInWindow(Editor::playUiMode);
    ASSERT_TRUE(e.creaturePanel->isVisible());
    pumpMessagesFor(300);
    int fewestReads = std::numeric_limits<int>::max();
    for (int attempt = 0; attempt < 5 && fewestReads > 0; ++attempt)
    {
        ScopedWindowPropertyReadCounter reads;
        pumpMessagesFor(300);
        fewestReads = std::min(fewestReads, (int) reads.count());
    }
    EXPECT_EQ(fewestReads, 0);
}
