/*
 * Copies parameters, preset identity, side values and tap data from the processor into the
 * widgets. refreshEditorFromProcessorState runs the whole sequence, and its order matters: the
 * core sliders are set first because the filter planes and gain meters are derived from them, and
 * the preset identity is settled before the library list is filled. Panels that do not exist are
 * skipped. Side pads and tap globals are left alone during a drag, and guard flags are raised
 * while grouped controls are being set.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/TapGlobalTargets.h"

#include "editor/GainTexts.h"
#include "editor/RawParameterReads.h"
#include "editor/style/FaceCodes.h"
#include "plugin/engine/MainSideControlStore.h"
#include "plugin/state/PresetLibrary.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>

// Pushing the processor's state into the widgets. Every value is set without
// notification, so a refresh never writes a parameter back, never opens a
// gesture and never records history.

namespace
{
constexpr float changeThreshold = 0.0001f;

using jorv::qnt::ui::rawParameterValue;

// A missing parameter or a value that is not finite leaves the slider where it was.
void setSliderFromRaw(jorv::qnt::EditorConnection& connection, juce::Slider& slider, const char* parameterId)
{
    if (const auto value = rawParameterValue(connection.getValueTreeState(), parameterId); value.has_value() && std::isfinite(*value))
        slider.setValue(*value, juce::dontSendNotification);
}

float padUnits(float v) { return JorvQNTEditorTypes::TapGlobalPad::padValueOfAmount(v); }

// Maps -1 to 1 onto the pad's 0 to 127, with 0 at 63.5. The result is not limited, so 1.5 gives
// 158.75 and a virtual value can lie beyond the pad's edge; a value that is not finite goes to the
// middle.
float virtualPadUnits(float v) { return std::isfinite(v) ? (v + 1.0f) * 63.5f : 63.5f; }

} // namespace

// With useRememberedIdentity the preset name and file come from what the library remembered;
// otherwise they are worked out again from the processor's state.
void JorvQNTAudioProcessorEditor::refreshEditorFromProcessorState(bool useRememberedIdentity)
{
    // Noted before anything is read, so a history restore arriving later still differs from the
    // stored count.
    seenHistoryRestoreSerial = connection.getEditorHistory().getEditorHistoryRestoreCount();
    refreshCoreControlsFromProcessorState();
    bypassButton.setToggleState(connection.isDryAuditionEnabled(), juce::dontSendNotification);

    if (useRememberedIdentity)
    {
        // Fills presetFile, editedFromFile and presetLabel in place. A pending recheck is
        // cancelled with it, since it could replace the remembered identity, and the preset box is
        // updated last because it shows these members.
        connection.getPresetLibrary().getRememberedEditorPresetIdentity(presetFile, editedFromFile, presetLabel);
        identityRecheckPending = false;
        identityRecheckDueMs = -1000.0;
        updatePresetBoxSelection();
    }
    else
    {
        refreshPresetIdentityFromProcessorState();
    }

    // Must follow the identity step above, which sets presetFile. A hidden library is not
    // refreshed here.
    if (presetLibraryPanel != nullptr && presetLibraryPanel->isVisible())
        presetLibraryPanel->setPresetData(presetFiles, connection.getPresetLibrary().activePresetSetFilesForProgramChanges(), presetFile);

    refreshTapGlobalKnobsFromProcessor();
    refreshMainSidePadsFromProcessor();
    updateCoreControlLabels();
    updateFilterPlaneFromSliders();
    updateInputFilterPlaneFromSliders();
    updateCoreControlLabels();

    updateSyncPresentation(jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "syncMode"));
    updateBpmLabel();
    updateCoreTooltips();
    updateUtilityButtonLabels();
    updateMotionStatus();
    updateGainMeterRecords();

    // The parameter stores 0 to 1, while the setter expects the plain mode number.
    if (auto* mode = connection.getValueTreeState().getParameter("inputFilterMode"))
        setInputFilterModeFromParameter(mode->convertFrom0to1(mode->getValue()));

    for (auto& page : lfoPanels)
        if (page != nullptr)
            page->refreshFromProcessorState(connection.getCurrentBpm());

    if (envPanel != nullptr)
    {
        auto& env = *envPanel;
        const auto source = rawParameterValue(connection.getValueTreeState(), env.sourceId);
        // Combo box IDs start at 1 because JUCE reserves 0 for no selection, so source 0 selects
        // ID 1. A missing parameter also falls back to the first item.
        env.sourceBox.setSelectedId(source.has_value() ? juce::roundToInt(*source) + 1 : 1, juce::dontSendNotification);
        for (size_t k = 0; k < 4; ++k)
        {
            {
                // Covers the box and its amount label together, so code watching this guard can
                // tell a refresh from a user's choice.
                const jorv::qnt::ScopedGuardFlag guard(env.destinationSyncGuards[k]);
                const auto destination = rawParameterValue(connection.getValueTreeState(), env.destinationIds[k]);
                // Negative, missing and 0 all select the first item; 5 selects ID 6, and anything
                // above 70 is held at ID 71.
                const int id = ! destination.has_value() || *destination < 0.0f
                                   ? 1
                                   : std::min(juce::roundToInt(*destination), 70) + 1;
                env.destinationBoxes[k].setSelectedId(id, juce::dontSendNotification);
                env.updateAmountLabelForDestination((int) k);
            }
            setSliderFromRaw(connection, env.amountSliders[k], env.amountIds[k]);
        }
        setSliderFromRaw(connection, env.thresholdSlider, env.thresholdId);
        setSliderFromRaw(connection, env.sensitivitySlider, env.sensitivityId);
        setSliderFromRaw(connection, env.attackSlider, env.attackId);
        setSliderFromRaw(connection, env.holdSlider, env.holdId);
        setSliderFromRaw(connection, env.releaseSlider, env.releaseId);
        for (size_t i = 0; i < env.lfoTriggerButtons.size(); ++i)
            env.lfoTriggerButtons[i].setToggleState(jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), env.lfoTriggerIds[i]),
                                                   juce::dontSendNotification);
        env.refreshDynamicTooltips();
        env.refreshMotionIndicators();
        env.repaint();
    }

    if (midiControlPanel != nullptr)
        midiControlPanel->refreshFromProcessor();

    if (morphPanel != nullptr)
    {
        auto& morph = *morphPanel;
        if (const auto active = rawParameterValue(connection.getValueTreeState(), "morphActive"))
            morph.activeButton.setToggleState(*active >= 0.5f, juce::dontSendNotification);
        morph.updateActiveButtonText();
        const std::array<std::pair<juce::Slider*, const char*>, 6> rotaries { {
            { &morph.xRotary, "morphX" }, { &morph.yRotary, "morphY" }, { &morph.depthRotary, "morphDepth" },
            { &morph.perlinRateRotary, "morphPerlinRate" }, { &morph.perlinDepthRotary, "morphPerlinDepth" },
            { &morph.perlinNoiseRotary, "morphPerlinRoughness" } } };
        for (const auto& [rotary, id] : rotaries)
            setSliderFromRaw(connection, *rotary, id);
        // Read back from the rotaries so that the pad uses the values they accepted, within their
        // ranges, and not the raw parameters.
        const auto x = (float) morph.xRotary.getValue();
        const auto y = (float) morph.yRotary.getValue();
        morph.resetPadFollower();
        // Set after the follower is reset, or the reset could undo it. Base and displayed position
        // are made equal, so the pad starts at its target without travelling there.
        morph.basePosition = morph.follower.displayed = { x, y };
        morph.positionLabel.setText(MorphPanel::positionText({ x, y }, { x, y }), juce::dontSendNotification);
        morph.updateCornerButtons();
        morph.refreshMotionIndicators();
        morph.repaint();
    }

    if (kTrackPanel != nullptr)
    {
        auto& keys = *kTrackPanel;
        keys.holdButton.setToggleState(jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "keyTrackHold"), juce::dontSendNotification);
        for (int n = 1; n <= jorv::qnt::numKeyTrackLanes; ++n)
        {
            // Lanes are counted from 1 in this loop, while the ID tables and keys.lanes start at
            // 0.
            const auto& ids = jorv::qnt::keyTrackParameterIds[(size_t) (n - 1)];
            const auto& extra = jorv::qnt::keyTrackExtendedParameterIds[(size_t) (n - 1)];
            // Substitutes the fallback for a missing or non-finite parameter, so the rounding and
            // limiting below work on real numbers.
            const auto valueOr = [this](const char* id, float fallback) {
                const auto value = rawParameterValue(connection.getValueTreeState(), id);
                return value.has_value() && std::isfinite(*value) ? *value : fallback;
            };
            const int page = juce::jlimit(0, 7, juce::roundToInt(valueOr(ids[0], 0.0f)));
            // The valid destinations depend on the page: none but 0 on page 0, up to 27 on page 1
            // and up to 5 on pages 2 to 7. A stored 12 therefore stays 12 on page 1 but becomes 5
            // on page 3.
            const int dest = page <= 0 ? 0 : juce::jlimit(0, page == 1 ? 27 : 5, juce::roundToInt(valueOr(ids[1], 0.0f)));
            const auto clamp127 = [](float v) { return juce::jlimit(0.0f, 127.0f, v); };
            const int mode = juce::jlimit(0, 3, juce::roundToInt(valueOr(ids[7], 0.0f)));
            const int channel = juce::roundToInt(valueOr(extra[0], 0.0f));
            const int transpose = juce::jlimit(-48, 48, juce::roundToInt(valueOr(extra[1], 0.0f)));

            auto& lane = keys.lanes[(size_t) (n - 1)];
            {
                // The page goes first because the destination list is updated from it; choosing a
                // destination before that could pick an ID the list does not hold.
                const jorv::qnt::ScopedGuardFlag guard(lane.pageSyncGuard);
                lane.pageBox.setSelectedId(std::min(page, 7) + 1, juce::dontSendNotification);
                keys.updateDestinationItems(n - 1);
            }
            {
                const jorv::qnt::ScopedGuardFlag guard(lane.destinationSyncGuard);
                // Works from the ID the page box really took. IDs are one above the page number,
                // so the page with 27 as its highest destination is ID 2 here.
                const int pageId = lane.pageBox.getSelectedId();
                lane.destinationBox.setSelectedId(pageId <= 1 ? 1 : std::min(dest, pageId == 2 ? 27 : 5) + 1,
                                                  juce::dontSendNotification);
            }
            lane.lowSlider.setValue(clamp127(valueOr(ids[2], 36.0f)), juce::dontSendNotification);
            lane.highSlider.setValue(clamp127(valueOr(ids[3], 84.0f)), juce::dontSendNotification);
            lane.minSlider.setValue(clamp127(valueOr(ids[4], 0.0f)), juce::dontSendNotification);
            lane.maxSlider.setValue(clamp127(valueOr(ids[5], 127.0f)), juce::dontSendNotification);
            lane.glideSlider.setValue(clamp127(valueOr(ids[6], 0.0f)), juce::dontSendNotification);
            lane.modeBox.setSelectedId(mode + 1, juce::dontSendNotification);
            // Channel 0 and anything negative select the first item; 1 to 16 select IDs 2 to 17.
            lane.channelBox.setSelectedId(channel < 0 ? 1 : std::min(channel, 16) + 1, juce::dontSendNotification);
            lane.transposeSlider.setValue(transpose, juce::dontSendNotification);
            // The range bars follow the lane's sliders, so they are synced after all of those are
            // set.
            keys.syncRangeBars(n - 1);
        }
        keys.refreshDynamicReadout();
        keys.repaint();
    }

    if (randomPanel != nullptr)
    {
        randomPanel->updateRandomiseReadout();
        randomPanel->updatePrecludeButtons();
    }
    refreshTapPageFromProcessor();
    refreshTapOverviewFromProcessor();
    if (creaturePanel != nullptr)
        creaturePanel->refreshFromProcessor();

    // Left to the end, so the visible page is settled once the panels hold their new values.
    updateActiveModeVisibility();
    repaint();
}

void JorvQNTAudioProcessorEditor::refreshCoreControlsFromProcessorState()
{
    auto& state = connection.getValueTreeState();
    // Paired with knobIds by position, so both arrays must change together. This is not the core
    // index of the live layer: here 9 is input highpass and 10 is input, while there the two are
    // the other way round.
    const std::array<juce::Slider*, 12> knobs { &delaySlider,   &depthSlider,    &speedSlider,       &mixSlider,
                                                &feedbackSlider, &widthSlider,    &lowpassSlider,     &highpassSlider,
                                                &inputFilterSlider, &inputHighpassSlider, &inputSlider, &outputGainSlider };
    const std::array<const char*, 12> knobIds { "delay",   "depth",    "speed",       "mix",           "feedback", "width",
                                                "lowpass", "highpass", "inputFilter", "inputHighpass", "input",    "outputGain" };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        if (auto* parameter = state.getParameter(knobIds[i]))
        {
            // The stored value is limited to 0 to 1 before conversion, so a value slightly outside
            // cannot be mapped past the parameter's range. A result that is not finite leaves the
            // knob alone.
            const float plain = parameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter->getValue()));
            if (std::isfinite(plain))
                knobs[i]->setValue(plain, juce::dontSendNotification);
        }
    }

    const std::array<std::pair<UtilityButton*, const char*>, 6> toggles { {
        { &syncButton, "syncMode" }, { &twelveTapButton, "twelveTap" }, { &feedbackTameButton, "feedbackTame" },
        { &crossFeedbackButton, "crossFeedback" }, { &driftButton, "drift" }, { &gainCompensationButton, "gainCompensation" } } };
    for (const auto& [button, id] : toggles)
        if (auto* parameter = state.getParameter(id))
            button->setToggleState(parameter->getValue() >= 0.5f, juce::dontSendNotification);
}

void JorvQNTAudioProcessorEditor::refreshMainSidePadsFromProcessor()
{
    const std::array<CoreSidePad*, 5> pads { &delayPad, &depthPad, &speedPad, &feedbackPad, &widthPad };
    // One pad being dragged holds back the refresh of all five, not just its own, so the pads keep
    // showing one consistent state.
    for (const auto* pad : pads)
        if (pad->gestureRunning)
            return;

    const auto s = connection.getMainSideControlStore().getMainSideControlSnapshot();
    const jorv::qnt::ScopedGuardFlag guard(syncingSidePads);
    for (auto* pad : pads)
    {
        const auto c = (size_t) juce::jlimit(0, 4, pad->controlIndex);
        float left = s.leftValues[c], right = s.rightValues[c];
        float leftVirtual = s.leftVirtualValues[c], rightVirtual = s.rightVirtualValues[c];
        // While a lane glides back to the shared value, the pad with index 4 shows the glide's
        // value in place of the stored one. Actual and virtual value are replaced together so the
        // two markers do not drift apart, and a side that is not gliding keeps the snapshot's
        // values.
        if (c == 4 && laneRejoinGlide.active)
        {
            if (laneRejoinGlide.leftOn)
                left = leftVirtual = laneRejoinGlide.left;
            if (laneRejoinGlide.rightOn)
                right = rightVirtual = laneRejoinGlide.right;
        }
        pad->setValues(s.sharedValues[c], left, right, s.leftActive[c], s.rightActive[c]);
        pad->setVirtualSideValues(leftVirtual, rightVirtual);
    }
}

void JorvQNTAudioProcessorEditor::refreshTapGlobalKnobsFromProcessor()
{
    // A drag on either the spread or the skew control postpones both, since they are filled from
    // one snapshot.
    if (spreadSlider.isMouseButtonDown() || skewSlider.isMouseButtonDown() || spreadPad.gestureRunning
        || skewPad.gestureRunning)
        return;

    const auto t = connection.getCustomTapMap().getCustomTapSnapshot();
    const jorv::qnt::ScopedGuardFlag guard(updatingTapGlobalControls);

    const int spreadScope = juce::jlimit(0, 2, (int) t.spreadScope);
    const int skewScope = juce::jlimit(0, 2, (int) t.skewScope);
    // The single knob shows the side its scope names: scope 1 the effective left value, 2 the
    // effective right and 0 the linked value.
    const float spreadShown = spreadScope == 1 ? t.effectiveSpreadLeft : (spreadScope == 2 ? t.effectiveSpreadRight : t.spread);
    const float skewShown = skewScope == 1 ? t.effectiveSkewLeft : (skewScope == 2 ? t.effectiveSkewRight : t.skew);
    spreadSlider.setValue(spreadShown, juce::dontSendNotification);
    skewSlider.setValue(skewShown, juce::dontSendNotification);

    // A side counts as separate when it differs from the linked value by more than 0.002: with
    // spread at 0.5, a left value of 0.501 is still linked and 0.51 is not. The margin absorbs
    // small rounding differences.
    spreadPad.setValues(padUnits(t.spread), padUnits(t.effectiveSpreadLeft), padUnits(t.effectiveSpreadRight),
                        std::abs(t.effectiveSpreadLeft - t.spread) > 0.002f,
                        std::abs(t.effectiveSpreadRight - t.spread) > 0.002f);
    // The virtual values are the plain sum of base and offset, before any limiting. A spread of
    // 0.8 with an offset of 0.5 gives 1.3, or about 146 on the pad, which shows how far the offset
    // reaches past the end.
    spreadPad.setVirtualSideValues(virtualPadUnits(t.spread + t.spreadLeftOffset),
                                   virtualPadUnits(t.spread + t.spreadRightOffset));
    skewPad.setValues(padUnits(t.skew), padUnits(t.effectiveSkewLeft), padUnits(t.effectiveSkewRight),
                      std::abs(t.effectiveSkewLeft - t.skew) > 0.002f, std::abs(t.effectiveSkewRight - t.skew) > 0.002f);
    skewPad.setVirtualSideValues(virtualPadUnits(t.skew + t.skewLeftOffset), virtualPadUnits(t.skew + t.skewRightOffset));

    spreadScopeLabel.setText(jorv::qnt::tapglobal::customTapScopeName(spreadScope), juce::dontSendNotification);
    spreadScopeLabel.setTooltip(customTapScopeTooltip("SPREAD", spreadScope));
    skewScopeLabel.setText(jorv::qnt::tapglobal::customTapScopeName(skewScope), juce::dontSendNotification);
    skewScopeLabel.setTooltip(customTapScopeTooltip("SKEW", skewScope));
    spreadScopeLabel.repaint();
    skewScopeLabel.repaint();
}

void JorvQNTAudioProcessorEditor::updateFilterPlaneFromSliders()
{
    setFilterPlaneEdges(feedbackFilterPlane, lowpassSlider, highpassSlider);
    updateCoreControlLabels();
}

// Takes the plain mode number, rounded and held to 0 to 2; 0 gives LPF, 1 BPF and 2 HPF. The
// filter plane is updated as well because a change of mode can alter what it shows.
void JorvQNTAudioProcessorEditor::setInputFilterModeFromParameter(float plainValue)
{
    const int mode = juce::jlimit(0, 2, juce::roundToInt(plainValue));
    const juce::String name = mode == 1 ? "BPF" : (mode == 2 ? "HPF" : "LPF");
    inputFilterModeLabel.setText(name, juce::dontSendNotification);
    inputFilterModeLabel.setTooltip("INPUT FILTER MODE: " + name);
    updateInputFilterPlaneFromSliders();
    updateCoreControlLabels();
    inputFilterModeLabel.repaint();
}

void JorvQNTAudioProcessorEditor::updateGainMeterRecords()
{
    // The meter receives the knob's range along with its value, so its fader position follows the
    // knob's own limits. Call this after the core sliders are set, or the meters show the previous
    // gain.
    const auto push = [](LevelMeter& meter, const juce::Slider& knob, const char* accentLabel) {
        meter.setFaderState((float) knob.getValue(), (float) knob.getMinimum(), (float) knob.getMaximum(), 85.0f,
                            jorv::qnt::ui::coreAccentForLabel(accentLabel));
    };
    push(inputMeter, inputSlider, "INPUT");
    push(outputMeter, outputGainSlider, "OUTPUT");
}

juce::String JorvQNTAudioProcessorEditor::inputGainText(float value)
{
    return jorv::qnt::ui::inputGainDisplayText(value);
}

void JorvQNTAudioProcessorEditor::refreshTapPageFromProcessor()
{
    if (tapPanel == nullptr)
        return;
    // The selection is limited first: switching twelveTap off can leave it on a tap that is no
    // longer active, and the controls below are updated for the selected tap.
    tapPanel->selectedTap = jorv::qnt::ui::clampTapToActiveTaps(tapPanel->selectedTap, jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "twelveTap"));
    // The panel keeps its own copy and marks it as held before the controls are updated from it,
    // so controls and drawing work from the same tap data.
    tapPanel->heldSnapshot = connection.getTapDisplaySnapshot();
    tapPanel->holdsSnapshot = true;
    tapPanel->updateControlsFromSnapshot(tapPanel->heldSnapshot);
    tapPanel->repaintWhatChanged();
}

void JorvQNTAudioProcessorEditor::refreshTapOverviewFromProcessor()
{
    if (tapOverviewPanel == nullptr)
        return;
    // Same order as for the tap page, but with a snapshot taken separately and no controls to
    // update.
    tapOverviewPanel->selectedTap = jorv::qnt::ui::clampTapToActiveTaps(tapOverviewPanel->selectedTap,
                                                                         jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "twelveTap"));
    tapOverviewPanel->heldSnapshot = connection.getTapDisplaySnapshot();
    tapOverviewPanel->holdsSnapshot = true;
    tapOverviewPanel->repaintWhatChanged();
}
