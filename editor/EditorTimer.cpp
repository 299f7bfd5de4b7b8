#include "editor/JorvQNTEditor.h"

#include "editor/RawParameterReads.h"
#include "editor/WidthLaneScaling.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/ThemePalette.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/state/ProgramBank.h"

#include <cmath>

// The editor follows the processor by polling: one tick every 33 ms walks a
// fixed list of steps, each relying on what the earlier ones left.

namespace
{
constexpr double settleQuietMs = 1300.0;
using jorv::qnt::ui::laneRejoinEase;
using jorv::qnt::ui::laneRejoinSettle;

bool anyMouseButtonHeld(const juce::ModifierKeys& mods)
{
    // Left, right and middle: JUCE 7 reports no other buttons.
    return mods.isLeftButtonDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown();
}
} // namespace

bool JorvQNTAudioProcessorEditor::isSettledForHistory(double quietMs, const juce::ModifierKeys& mods) const
{
    return ! applyingPresetState && presetSlideTargets.empty() && ! anyMouseButtonHeld(mods)
        && quietMs > settleQuietMs && ! connection.getProgramBank().isHostProgramSlideRunning();
}

void JorvQNTAudioProcessorEditor::followProgramChangeLoads()
{
    const int loads = connection.getProgramBank().getMidiPresetLoadCount();
    if (loads == seenProgramLoadCount)
        return;
    seenProgramLoadCount = loads;

    if (presetLibraryPanel != nullptr && presetLibraryPanel->isVisible())
        refreshPresetList();

    const auto lastLoad = connection.getProgramBank().getMidiLoadedPreset();
    if (lastLoad.initialState)
    {
        presetFile = juce::File();
        presetLabel = "INIT";
    }
    else if (const auto loaded = lastLoad.file; loaded == juce::File())
    {
        refreshPresetIdentityFromProcessorState();
    }
    else
    {
        presetFile = loaded;
        editedFromFile = loaded;
        presetLabel = loaded.getFileNameWithoutExtension();
    }
    identityRecheckPending = false;
    identityRecheckDueMs = -1000.0;

    updatePresetBoxSelection();
    updateCoreTooltips();
    updateActiveModeVisibility();
    repaint();
}

void JorvQNTAudioProcessorEditor::updateUndoRedoButtons()
{
    undoButton.setEnabled(connection.getEditorHistory().canUndoEditorHistory());
    redoButton.setEnabled(connection.getEditorHistory().canRedoEditorHistory());
}

void JorvQNTAudioProcessorEditor::advanceLaneRejoin()
{
    if (! laneRejoinGlide.active)
        return;

    const float target = jorv::qnt::ui::laneTargetForWidth((float) widthSlider.getValue());

    const auto ease = [target](bool& active, float& value) {
        if (! active)
            return;
        value += (target - value) * laneRejoinEase;
        if (std::abs(value - target) <= laneRejoinSettle)
            active = false;
    };
    ease(laneRejoinGlide.leftOn, laneRejoinGlide.left);
    ease(laneRejoinGlide.rightOn, laneRejoinGlide.right);

    if (! laneRejoinGlide.leftOn && ! laneRejoinGlide.rightOn)
    {
        laneRejoinGlide.active = false;
        laneRejoinGlide.left = laneRejoinGlide.right = 0.0f;
        updateCoreTooltips();
        updateCoreControlLabels();
    }
}

void JorvQNTAudioProcessorEditor::repaintChangedLiveLayer(const juce::ModifierKeys& mods)
{
    liveLayerChanges.begin();
    if (! isLiveLayerHidden())
        paintLiveLayer(liveLayerChanges, mods);
    for (const auto& area : liveLayerChanges.finish())
        repaint(area);
}

void JorvQNTAudioProcessorEditor::refreshVisiblePage(int phase)
{
    if (uiMode == playUiMode)
        return;
    switch (activeMode)
    {
        case tapsMode:
            if (tapPanel == nullptr)
                return;
            refreshTapPageFromProcessor();
            return;
        case lfoMode:
        {
            auto& page = lfoPanels[(size_t) juce::jlimit(0, 5, selectedLfoIndex)];
            if (page == nullptr)
                return;
            if (phase == 0)
                page->refreshDynamicTooltips(connection.getCurrentBpm());
            page->repaintWhatChanged();
            return;
        }
        case envMode:
            if (envPanel == nullptr)
                return;
            if (phase == 0)
                envPanel->refreshDynamicTooltips();
            envPanel->repaintWhatChanged();
            return;
        case xyMode:
            if (morphPanel != nullptr)
                morphPanel->repaintWhatChanged();
            return;
        case kTrackMode:
            if (kTrackPanel == nullptr)
                return;
            if (phase == 0)
                kTrackPanel->refreshDynamicReadout();
            kTrackPanel->repaintWhatChanged();
            return;
        case randomMode:
            if (randomPanel == nullptr)
                return;
            randomPanel->updateRandomiseReadout();
            randomPanel->updatePrecludeButtons();
            randomPanel->repaintWhatChanged();
            return;
        default:
            return;
    }
}

void JorvQNTAudioProcessorEditor::timerCallback()
{
    using namespace jorv::qnt::ui;

    // 1-4: modifier feedback on the title, motion arming, the editor's preset slide.
    // The live modifiers are read once per tick (each read asks the window
    // system) and handed to every step that needs them.
    const auto mods = realtimeModifiers();
    const bool clearArmed = isMotionClearGesture(mods);
    const auto titleColour = mods.isCommandDown() ? coral : (mods.isShiftDown() ? green : cream);
    if (titleLabel.findColour(juce::Label::textColourId) != titleColour)
        titleLabel.setColour(juce::Label::textColourId, titleColour);
    syncMotionRecordArmingFromModifiers();
    refreshMotionIndicators(clearArmed);
    advancePresetSlide();

    // 5: presets loaded by MIDI program change.
    followProgramChangeLoads();

    // 6: how long the audio callback has been quiet.
    const double now = millisecondClock();
    if (const int blocks = connection.getAudioBlockCounter(); blocks != lastSeenAudioBlockCount)
    {
        lastSeenAudioBlockCount = blocks;
        lastAudioBlockChangeMs = now;
    }
    const double quietMs = now - lastAudioBlockChangeMs;

    // 7: the deferred history flush and identity recheck wait until the editor is settled.
    const bool flushed = isSettledForHistory(quietMs, mods) && connection.getEditorHistory().flushPendingEditorHistory(false);
    if ((flushed || identityRecheckPending) && isSettledForHistory(quietMs, mods) && now >= identityRecheckDueMs)
    {
        identityRecheckPending = false;
        identityRecheckDueMs = -1000.0;
        refreshPresetIdentityFromProcessorState();
    }

    // 8-9: UNDO and REDO; the slower refreshes run on every sixth tick.
    updateUndoRedoButtons();
    timerTickCounter = (timerTickCounter + 1) % 30;
    const int phase = timerTickCounter % 6;
    if (phase == 0)
        updateCoreTooltips();

    // 10-11: the readout line and the width-lane rejoin.
    advanceReadoutLine(now);
    advanceLaneRejoin();

    // 12-14: controls that mirror processor state.
    refreshMainSidePadsFromProcessor();
    updateCoreControlLabels();
    updateFilterPlaneFromSliders();
    updateInputFilterPlaneFromSliders();
    updateCoreControlLabels();
    refreshTapGlobalKnobsFromProcessor();
    updateBpmLabel();

    // 15-17: meters, their gain faders, BYPASS.
    inputMeter.setSnapshot(connection.getInputLevelMeter());
    outputMeter.setSnapshot(connection.getOutputLevelMeter());
    updateGainMeterRecords();
    bypassButton.setToggleState(connection.isDryAuditionEnabled(), juce::dontSendNotification);

    // 18-19: sync presentation, toggles, motion status.
    updateSyncPresentation(jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "syncMode"));
    updateUtilityButtonLabels();
    updateMotionStatus(clearArmed);

    // 20-22: the tap overview, the live layer over the core controls, the
    // visible page; each repainted only where what it draws changed.
    if (uiMode != playUiMode)
        refreshTapOverviewFromProcessor();
    repaintChangedLiveLayer(mods);
    refreshVisiblePage(phase);
}
