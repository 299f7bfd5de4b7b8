/*
 * Connects the editor's controls with the host parameters, the filter planes and the undo history.
 * Writes leave through connection, while slider and undo callbacks come in and refresh what
 * depends on them. The core indexes given out here are the ones the painting code tests, so the
 * table and that code have to change together.
 */
#include "editor/JorvQNTEditor.h"

#include "plugin/state/EditorHistory.h"

#include <cmath>

// Small services the rest of the editor calls: writing one host parameter as
// a gesture, the core index a component stands for, the editor's listener
// callbacks and its key listener on every child.

namespace
{
// Measured on the planes' 0 to 127 scale. The timer compares on each tick, and smaller differences
// must not cause a repaint.
constexpr float planeChangeThreshold = 0.0001f;
} // namespace

void JorvQNTAudioProcessorEditor::setParameterValue(const char* parameterId, float plainValue)
{
    // Unknown IDs, non-finite values and writes that change nothing send nothing.
    connection.setParameterPlainValue(parameterId, plainValue, true);
}

// Compares addresses, so a child inside a listed component doesn't inherit its index. The result
// -1 means no core control, which isCoreControlActive accepts.
int JorvQNTAudioProcessorEditor::coreIndexForComponent(const juce::Component* component) const
{
    if (component == nullptr)
        return -1;

    // The first matching row wins.
    const std::pair<const juce::Component*, int> rows[] {
        { &widthPad, 5 },          { &delayPad, 0 },          { &delaySlider, 0 },
        { &delayCaption, 0 },      { &depthPad, 1 },           { &depthSlider, 1 },       { &depthCaption, 1 },
        { &speedPad, 2 },          { &speedSlider, 2 },        { &speedCaption, 2 },      { &mixSlider, 3 },
        { &mixCaption, 3 },        { &feedbackPad, 4 },        { &feedbackSlider, 4 },    { &feedbackCaption, 4 },
        { &widthSlider, 5 },       { &widthCaption, 5 },       { &lowpassSlider, 6 },     { &lowpassCaption, 6 },
        { &highpassSlider, 7 },    { &highpassCaption, 7 },    { &inputFilterSlider, 8 }, { &inputFilterCaption, 8 },
        { &inputMeter, 9 },        { &inputSlider, 9 },        { &inputCaption, 9 },      { &inputHighpassSlider, 10 },
        { &outputMeter, 11 },      { &outputGainSlider, 11 },  { &outputCaption, 11 },    { &inputFilterModeLabel, 8 },
    };
    for (const auto& [candidate, index] : rows)
        if (candidate == component)
            return index;
    return -1;
}

void JorvQNTAudioProcessorEditor::updateInputFilterPlaneFromSliders()
{
    setFilterPlaneEdges(inputFilterPlane, inputFilterSlider, inputHighpassSlider);
}

void JorvQNTAudioProcessorEditor::setFilterPlaneEdges(FilterPlane& plane, const juce::Slider& lowpassKnob,
                                                      const juce::Slider& highpassKnob)
{
    // The high-pass edge never passes the low-pass edge; the plane repaints
    // only when an edge moved.
    const float lowpass = juce::jlimit(0.0f, 127.0f, (float) lowpassKnob.getValue());
    // The low-pass value is clamped first because it is the upper limit here: knobs at 40 and 60
    // give both edges 40.
    const float highpass = juce::jlimit(0.0f, lowpass, (float) highpassKnob.getValue());
    const int mode = FilterPlane::filterModeFor(lowpass, highpass);
    if (std::abs(lowpass - plane.lowPass) > planeChangeThreshold || std::abs(highpass - plane.highPass) > planeChangeThreshold
        || mode != plane.filterMode)
    {
        // Writing the fields directly leaves onValueChange uncalled, so following the sliders
        // doesn't report a change back.
        plane.lowPass = lowpass;
        plane.highPass = highpass;
        plane.filterMode = mode;
        plane.repaint();
    }
}

void JorvQNTAudioProcessorEditor::sliderValueChanged(juce::Slider* slider)
{
    // While an input filter gesture runs, the plane is not rewritten from the slider.
    if (slider != &inputHighpassSlider || inputFilterGestureActive)
        return;
    updateInputFilterPlaneFromSliders();
    updateCoreControlLabels();
}

void JorvQNTAudioProcessorEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &connection.getUndoManager() && ! connection.getEditorHistory().isRestoringEditorHistory())
        handleEditorHistoryStateChanged();
}

// Covers the tree as it stands at the call; a child added later needs its own call. Repeating it
// is harmless, since JUCE keeps a listener once per component.
void JorvQNTAudioProcessorEditor::addEditorShortcutKeyListener(juce::Component& root)
{
    root.addKeyListener(this);
    for (auto* child : root.getChildren())
        if (child != nullptr)
            addEditorShortcutKeyListener(*child);
}

// Components hold the listener as a raw pointer, so this has to run while the children are still
// attached. One detached earlier isn't reached and keeps the pointer.
void JorvQNTAudioProcessorEditor::removeEditorShortcutKeyListener(juce::Component& root)
{
    root.removeKeyListener(this);
    for (auto* child : root.getChildren())
        if (child != nullptr)
            removeEditorShortcutKeyListener(*child);
}
