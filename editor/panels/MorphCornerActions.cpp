/*
 * Fills, empties, reloads and randomises the four XY corners, moving a whole patch between the
 * live parameters and a corner's flat array of slots. The actions share one path: prepare the
 * history, write corners and parameters, commit the history, then update the buttons and the
 * readout. The buttons come after the writes because they are drawn from the captured flags those
 * writes change. Reloading is the one action that can stop early, and it checks for an empty
 * corner before it prepares the history. When no corner is left captured, the shared refresh also
 * puts the pad's point back on the knob values.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MorphPanel.h"

#include "editor/RawParameterReads.h"
#include "editor/panels/EditorThreadRandom.h"
#include "editor/panels/MorphCornerReload.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"
#include "plugin/taps/PatchRandomiserControl.h"

#include <cmath>

// The corners: CAP fills a corner with the patch (or files the corner the main
// view is programming), CLR empties it, Shift+CLR loads it into the patch, RND
// deals four corners, CLR ALL resets the page. Each is one edit-history step.
// The corners and the tap map are written only through their owners' writers
// (MorphCorners, CustomTapMap), which hold the state lock while they write and
// hand the result to the audio thread as one publication, so a block never
// blends half a corner or reads a map half loaded.

namespace
{
// The capture's slots 0..16 and the parameters they load into.
constexpr std::array<const char*, 17> morphCoreAndSwitchIds { "delay",         "depth",       "speed",      "mix",
                                                              "feedback",      "width",       "lowpass",    "highpass",
                                                              "inputFilter",   "input",       "inputHighpass", "outputGain",
                                                              "inputFilterMode", "twelveTap", "crossFeedback", "drift",
                                                              "gainCompensation" };

// The random lock that keeps the XY parameters out of RND.
constexpr size_t xyRandomLock = 21;

// A missing value is tested before it is dereferenced. NaN and infinity take the fallback as well,
// since the juce::jlimit that some callers wrap around this would let NaN through.
float finiteRawOr(const juce::AudioProcessorValueTreeState& state, const char* id, float fallback)
{
    const auto value = jorv::qnt::ui::rawParameterValue(state, id);
    return value && std::isfinite(*value) ? *value : fallback;
}
} // namespace

// Reads the keys as they are now, not as they were at the last event, so the periodic button
// update notices Shift while the mouse is still. An editor that supplies its own
// `realtimeModifiers` overrides the global keyboard state.
bool JorvQNTEditorTypes::MorphPanel::isReloadModeHeld() const
{
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>(); editor != nullptr && editor->realtimeModifiers)
        return editor->realtimeModifiers().isShiftDown();
    return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
}

bool JorvQNTEditorTypes::MorphPanel::anyCornerCaptured() const
{
    const auto& captured = connection.getMorphCorners().morphCornerCaptured;
    return std::find(captured.begin(), captured.end(), true) != captured.end();
}

// The pad's timer calls this every 16 ms as well as the corner actions, so the colour and tooltip
// are compared before they are set, which avoids a repaint on each tick.
void JorvQNTEditorTypes::MorphPanel::updateCornerButtons()
{
    const bool reload = isReloadModeHeld();
    const auto& captured = connection.getMorphCorners().morphCornerCaptured;
    for (size_t i = 0; i < 4; ++i)
    {
        // Without the notification flag, showing the stored state would count as a click and could
        // start an action.
        captureButtons[i].setToggleState(captured[i], juce::dontSendNotification);
        auto& clear = clearButtons[i];
        const auto number = juce::String((int) i + 1);
        clear.setLabelText(reload ? "RLD" : "CLR");
        const auto accent = reload ? jorv::qnt::ui::green : jorv::qnt::ui::coral;
        if (clear.accentColour != accent)
        {
            clear.accentColour = accent;
            clear.repaint();
        }
        const auto tooltip = reload ? juce::String("Reload this XY corner into the current patch parameters")
                                    : juce::String("Clear this XY corner; hold Shift to reload it into the current patch parameters");
        if (clear.getTooltip() != tooltip)
            clear.setTooltip(tooltip);
        clear.hoverText = (reload ? "Reload XY corner " : "Clear XY corner ") + number;
        // The same button clears and reloads, and an empty corner offers nothing for either, so
        // one enabled state serves both labels.
        clear.setEnabled(captured[i]);
    }
}

void JorvQNTEditorTypes::MorphPanel::refreshMorphCapturePresentation()
{
    updateCornerButtons();
    if (anyCornerCaptured())
        return;
    // Nothing left to blend: the toggle shows off without writing the parameter.
    activeButton.setToggleState(false, juce::dontSendNotification);
    updateActiveButtonText();
    // The trail and follower are emptied first, then the displayed point is set by hand to the
    // knob values. In the other order the reset could discard the new position, and without the
    // assignment the point would wait for the next tick.
    resetPadFollower();
    basePosition = { (float) xRotary.getValue(), (float) yRotary.getValue() };
    follower.displayed = basePosition;
}

// Two sources are possible. If the main view is programming this very corner, its pending edits
// are committed to the corner; otherwise the current patch is captured and stored. The history is
// prepared before either write so that the step starts from the old corner.
void JorvQNTEditorTypes::MorphPanel::captureCorner(int corner)
{
    auto& history = connection.getEditorHistory();
    auto& corners = connection.getMorphCorners();
    history.prepareEditorHistoryAction();

    auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>();
    juce::String word;
    if (editor != nullptr && editor->activeMorphCornerForProgramming() == corner)
    {
        // The corner under the pad holds the main view's edits: file it as it is.
        corners.commitMorphCornerCaptureState(corner);
        word = "UPDATED";
    }
    else
    {
        const int i = juce::jlimit(0, 3, corner);
        const auto capture = corners.makeCurrentMorphCapture();
        // Starts a fresh undo transaction so that the stored corner does not join whatever was
        // changed just before.
        connection.getUndoManager().beginNewTransaction("Capture XY corner " + juce::String(i + 1));
        corners.storeMorphCorner(i, capture, true);
        word = "CAPTURED";
    }
    history.commitEditorHistoryAction("Capture XY corner");
    updateCornerButtons();
    showPanelReadout("XY CORNER " + juce::String(corner + 1) + " " + word, false);
    repaint();
}

void JorvQNTEditorTypes::MorphPanel::clearCorner(int corner)
{
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    connection.getMorphCorners().clearMorphCorner(corner);
    // Once the last corner is gone there is nothing to morph between, so the parameter at index 0
    // is written to plain 0. This happens before the commit and so belongs to the same history
    // step; the refresh afterwards changes just the toggle's look. Plain 0 goes through
    // convertTo0to1 because the writer expects a normalised value.
    if (! anyCornerCaptured())
        if (auto* parameter = parameterIds[0] != nullptr ? parameters.getParameter(parameterIds[0]) : nullptr)
            writeNormalisedWithoutGesture(parameterIds[0], parameter->convertTo0to1(0.0f));
    history.commitEditorHistoryAction("Clear XY corner");
    refreshMorphCapturePresentation();
    showPanelReadout("XY CORNER " + juce::String(corner + 1) + " CLEARED", false);
    repaint();
}

// Writes the corner back in four parts: the 17 core and switch parameters, the LFO parameters, the
// tap map, then the XY position. An empty corner returns before the history is prepared, so it
// leaves no step behind.
void JorvQNTEditorTypes::MorphPanel::reloadCorner(int corner)
{
    const int i = juce::jlimit(0, 3, corner);
    // `stored` is a local copy of all the corners, and `v` below refers into it, so the values
    // being loaded stay fixed while the parameters change.
    const auto stored = connection.getMorphCorners().copyMorphCorners();
    if (! stored.captured[(size_t) i])
    {
        showPanelReadout("XY CORNER " + juce::String(corner + 1) + " EMPTY", false);
        return;
    }

    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    const auto& v = stored.values[(size_t) i];

    for (size_t k = 0; k < morphCoreAndSwitchIds.size(); ++k)
        connection.setParameterPlainValue(morphCoreAndSwitchIds[k], v[k], true);

    for (size_t l = 0; l < jorv::qnt::lfoParameterIds.size(); ++l)
        for (size_t c = 0; c < jorv::qnt::lfoParameterIds[l].size(); ++c)
        {
            // Each LFO takes 11 consecutive slots. For l = 1 and c = 2 the slot is firstLfo + 13.
            const float value = v[(size_t) jorv::qnt::morphslot::firstLfo + 11 * l + c];
            auto* parameter = parameters.getParameter(jorv::qnt::lfoParameterIds[l][c]);
            if (! std::isfinite(value) || parameter == nullptr)
                continue;
            const float normalised = parameter->convertTo0to1(value);
            // Checked again after the conversion, because a finite plain value can still give a
            // non-finite result, and NaN would pass through the clamp below.
            if (! std::isfinite(normalised))
                continue;
            const float target = juce::jlimit(0.0f, 1.0f, normalised);
            // A parameter already within 0.00001 of its target is left alone, so the host receives
            // no gesture for a value that does not move.
            if (std::abs(parameter->getValue() - target) <= 1.0e-5f)
                continue;
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(target);
            parameter->endChangeGesture();
        }

    // The map's members and its subtree in one write under the state lock; the
    // map's own change request then hands it to the audio thread.
    auto& tapMap = connection.getCustomTapMap();
    tapMap.replaceCustomTapMap(jorv::qnt::ui::customTapMapFromMorphCapture(v, tapMap.getCustomTapSnapshot()));

    // Moves the pad to the corner just loaded: corner 1 gives X 127, Y 0. The clamped index is
    // used, matching the corner whose values were read.
    const auto position = jorv::qnt::ui::morphpad::cornerPosition(i);
    setParameterValue(parameterIds[1], position.x, false);
    setParameterValue(parameterIds[2], position.y, false);
    history.commitEditorHistoryAction("Reload XY corner");
    refreshMorphCapturePresentation();
    showPanelReadout("XY CORNER " + juce::String(i + 1) + " LOADED TO PATCH", false);
    repaint();
}

// Keeps the current patch as corner 0 and derives the other three from it, after moving the XY
// parameters unless they are locked. The base is captured before those parameters move.
void JorvQNTEditorTypes::MorphPanel::randomiseCorners()
{
    auto& history = connection.getEditorHistory();
    auto& corners = connection.getMorphCorners();
    history.prepareEditorHistoryAction();
    connection.getUndoManager().beginNewTransaction("Randomise XY corners");

    auto& random = jorv::qnt::ui::editorThreadRandom();
    const auto base = corners.makeCurrentMorphCapture();
    const float order = juce::jlimit(0.0f, 1.0f, finiteRawOr(parameters, "rndOrder", 0.0f));
    const float chaos = juce::jlimit(0.0f, 1.0f, finiteRawOr(parameters, "rndChaos", 0.0f));
    const bool ordered = order > 0.0001f;
    // The three strengths grow with order and chaos. With both at 0.5 they are 0.76, 0.88 and
    // 0.94; with both at 1 they are 0.94, 1.04 and 1.10. When order is practically 0, chaos has no
    // effect here and they are 0.96, 1 and 1.
    const float s2 = ordered ? 0.58f + 0.24f * order + 0.12f * chaos : 0.96f;
    const float s3 = ordered ? 0.72f + 0.18f * order + 0.14f * chaos : 1.0f;
    const float s4 = ordered ? 0.78f + 0.16f * order + 0.16f * chaos : 1.0f;

    const auto& randomiser = connection.getPatchRandomiser();
    // The lock holds only while the randomiser's locks are enabled as a whole and this entry is
    // set.
    const bool xyLocked = randomiser.randomPreclusionsEnabled && randomiser.randomPreclusions[xyRandomLock];
    if (! xyLocked)
    {
        const float amount = juce::jlimit(0.0f, 1.0f, finiteRawOr(parameters, "rndAmount", 0.74f));
        // The pull never drops below 0.35, so an amount of 0 still moves the values, while 1
        // replaces them with the draw. At the fallback amount of 0.74 the pull is 0.831: a current
        // value of 0 and a draw of 100 give 83.1.
        const float pull = 0.35f + 0.65f * amount;
        const auto pulled = [&](const char* id, float fallback, float cap) {
            const float current = finiteRawOr(parameters, id, fallback);
            connection.setParameterPlainValue(id, current + (cap * random.nextFloat() - current) * pull, true);
        };
        const bool chaotic = chaos > 0.0001f;
        pulled(parameterIds[1], 63.5f, 127.0f);
        pulled(parameterIds[2], 63.5f, 127.0f);
        connection.setParameterPlainValue(parameterIds[3], 127.0f, true);
        pulled(parameterIds[4], 63.5f, 127.0f);
        // Without chaos this is a plain 0 and takes no number from the generator, so the chaos
        // setting also shifts which draws the corners receive. With chaos the result runs from 18
        // up to 127.
        connection.setParameterPlainValue(parameterIds[5], chaotic ? 18.0f + 109.0f * random.nextFloat() : 0.0f, true);
        pulled(parameterIds[6], 0.0f, chaotic ? 127.0f : 112.0f);
    }

    // Each corner is made just before it is stored: the draws follow that order.
    using jorv::qnt::MorphCorners;
    corners.storeMorphCorner(0, base, true);
    corners.storeMorphCorner(1, MorphCorners::makeRandomMorphCapture(base, random, s2, false), true);
    corners.storeMorphCorner(2, MorphCorners::makeRandomMorphCapture(base, random, s3, true), true);
    corners.storeMorphCorner(3, MorphCorners::makeRandomMorphCapture(base, random, s4, true), true);

    // The meters, activity and display block read as cleared until the next block.
    connection.clearPublishedDisplays();
    history.commitEditorHistoryAction("Randomise XY corners");
    updateActiveButtonText();
    updateCornerButtons();
    showPanelReadout("XY RANDOMISED", false);
    repaint();
}

// Marks all four corners as not captured, yet still fills each with the current patch, so their
// slots hold usable values. The base is taken before the XY parameters return to their defaults.
void JorvQNTEditorTypes::MorphPanel::clearAllCorners()
{
    auto& history = connection.getEditorHistory();
    auto& corners = connection.getMorphCorners();
    history.prepareEditorHistoryAction();
    const auto base = corners.makeCurrentMorphCapture();
    connection.getUndoManager().beginNewTransaction("Clear all XY corners");
    for (int index = 0; index < 4; ++index)
        corners.storeMorphCorner(index, base, false);
    for (const char* id : parameterIds)
        if (auto* parameter = id != nullptr ? parameters.getParameter(id) : nullptr)
            writeNormalisedWithoutGesture(id, parameter->getDefaultValue());
    history.commitEditorHistoryAction("Reset XY tab");
    resetPadFollower();
    refreshMorphCapturePresentation();
    showPanelReadout("XY RESET TO DEFAULTS", false);
    repaint();
}
