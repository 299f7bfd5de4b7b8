#pragma once

// The LFO page of an editor in a window on the deep view, so that the page
// shows and its readouts reach the readout line; with the mouse made up by
// hand on its chips and its motion plane.
#include "support/EditorGestureFixture.h"
#include "support/EngineTestSupport.h"
#include "support/SyntheticMouse.h"

namespace jorv::qnt::test
{
class LfoPageTest : public EditorGestureTest
{
protected:
    using Panel = JorvQNTAudioProcessorEditor::LfoPanel;

    Panel& showLfo(int lfoNumber)
    {
        if (editor == nullptr)
        {
            auto& e = openEditor();
            e.setSize(1100, 720);
            e.addToDesktop(0);
            e.setVisible(true);
            e.setUiMode(Editor::deepUiMode, false);
            e.setActiveMode(Editor::lfoMode, false);
        }
        editor->setSelectedLfoIndex(lfoNumber - 1, false);
        auto& page = *editor->lfoPanels[(size_t) (lfoNumber - 1)];
        EXPECT_TRUE(page.isShowing());
        return page;
    }

    void set(const char* id, float value) { setPlainParameter(processor, id, value); }

    // What came before a gesture becomes its own history step, so the
    // gesture's step holds the gesture alone.
    void settleHistory()
    {
        auto& history = processor.getEditorHistory();
        history.noteEditorHistoryStateChanged({});
        history.flushPendingEditorHistory(true);
    }

    static void press(Panel& p, juce::Component& on, juce::Point<float> at, juce::ModifierKeys mods)
    {
        p.mouseDown(eventOn(on, at, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
    }

    // A press, moves straight up by `pixels` (in steps), a release: what a chip drag is.
    static void dragChip(Panel& p, int chip, float pixels, juce::ModifierKeys mods)
    {
        auto& label = p.chips[(size_t) chip];
        const juce::Point<float> start(10.0f, 10.0f);
        const auto held = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        p.mouseDown(eventOn(label, start, held));
        for (int step = 1; step <= 3; ++step)
            p.mouseDrag(eventOn(label, start.translated(0.0f, -pixels * (float) step / 3.0f), held));
        p.mouseUp(eventOn(label, start.translated(0.0f, -pixels), mods));
    }

    static void clickChip(Panel& p, int chip, juce::ModifierKeys mods) { dragChip(p, chip, 0.0f, mods); }

    static void rightClickChip(Panel& p, int chip)
    {
        auto& label = p.chips[(size_t) chip];
        p.mouseDown(eventOn(label, { 10.0f, 10.0f }, rightButton));
        p.mouseUp(eventOn(label, { 10.0f, 10.0f }, {}));
    }

    juce::String readout() const { return editor->readoutMessage; }
};
} // namespace jorv::qnt::test
