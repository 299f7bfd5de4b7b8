#pragma once

// A creature panel played with the mouse: its geometry comes from a source the
// test sets by hand (support/CreatureFixture.h), its writes go to a real
// processor through the editor's connection, and its five calls to the
// editor are recorded.
#include "support/CreatureFixture.h"
#include "support/EditorFixture.h"
#include "support/SyntheticMouse.h"

#include "plugin/state/EditorHistory.h"

#include <memory>
#include <vector>

namespace jorv::qnt::test
{
struct PlayReadoutCall
{
    int focus = -1;
    juce::String text;
    bool sticky = false;
    std::array<CreaturePlayPanel::PlayDropPreview, 2> previews {};
};

// What the panel told the editor, in order.
struct PlayCalls
{
    std::vector<int> focuses, masks;
    std::vector<PlayReadoutCall> readouts;

    void installOn(CreaturePlayPanel& panel)
    {
        panel.onCoreFocus = [this](int focus) { focuses.push_back(focus); };
        panel.onTargetMask = [this](int mask) { masks.push_back(mask); };
        panel.onPlayReadout = [this](int focus, const juce::String& text, bool sticky,
                                     const std::array<CreaturePlayPanel::PlayDropPreview, 2>& previews)
        { readouts.push_back({ focus, text, sticky, previews }); };
    }
};

class CreaturePlayTest : public EditorTest
{
protected:
    // A 400 x 300 panel over a copy of `source`, playing the fixture's processor.
    CreaturePlayPanel& makeFakePanel()
    {
        auto fresh = std::make_unique<FakeCreatureSource>(source);
        fake = fresh.get();
        panel = std::make_unique<CreaturePlayPanel>(std::move(fresh), [this] { return nowMs; });
        return prepare(*panel);
    }

    // A 400 x 300 panel reading the processor itself.
    CreaturePlayPanel& makeProcessorPanel()
    {
        panel = std::make_unique<CreaturePlayPanel>(processor.getEditorConnection());
        return prepare(*panel);
    }

    // Every custom tap heard at full level, three a side, the map on, each
    // tap at position 1 with level 0.5.
    void hearThreeTapsASide()
    {
        source.taps.active = true;
        source.taps.twelveTap = 0.0f;
        for (auto& row : source.taps.taps)
        {
            row.customTap.level = 0.5f;
            row.customTap.position = 1.0f;
            row.builtInWeight = 1.0f;
            row.positionRatio = 1.0f;
            row.delayMs = 20.0f;
            row.minDelayMs = 15.0f;
            row.maxDelayMs = 25.0f;
        }
    }

    void rebuild() { panel->rebuildModel(panel->getLocalBounds().toFloat().reduced(1.0f)); }

    void press(juce::Point<float> p, juce::ModifierKeys mods = leftButton) { panel->mouseDown(eventOn(*panel, p, mods)); }
    void dragTo(juce::Point<float> p, juce::ModifierKeys mods = leftButton) { panel->mouseDrag(eventOn(*panel, p, mods)); }
    void release(juce::Point<float> p) { panel->mouseUp(eventOn(*panel, p, leftButton)); }

    size_t historySize() const { return processor.getEditorHistory().getEntries().size(); }
    juce::String lastStepName() const { return processor.getEditorHistory().getEntries().back().actionName; }

    FakeCreatureSource source;
    FakeCreatureSource* fake = nullptr;
    PlayCalls calls;
    std::unique_ptr<CreaturePlayPanel> panel;

private:
    CreaturePlayPanel& prepare(CreaturePlayPanel& p)
    {
        p.stopTimer(); // ticks are called by the test
        p.playConnection = &processor.getEditorConnection();
        p.setSize(400, 300);
        calls.installOn(p);
        processor.getEditorHistory().resetEditorHistory();
        return p;
    }
};
} // namespace jorv::qnt::test
