#include "editor/JorvQNTEditor.h"
#include "editor/panels/EnvPanel.h"

#include "plugin/core/EditorConnection.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/PerThreadRandom.h"

// The page's two title-row actions, each one step of the edit history: RND
// deals the four slots new destinations and depths, INIT puts every value of
// the page back to its default. The controls are set at once (the combos under
// their guards), so the attachments' later callbacks find them showing the new
// values already.

void JorvQNTEditorTypes::EnvPanel::randomiseAssignments()
{
    auto& history = connection.getEditorHistory();
    auto& random = jorv::qnt::perThreadRandom();
    history.prepareEditorHistoryAction();
    std::array<int, 4> drawn {};
    for (size_t k = 0; k < destinationBoxes.size(); ++k)
    {
        // Up to 24 draws to find a destination no earlier slot took; the 24th stands.
        int d = random.nextInt(70);
        for (int draws = 1; draws < 24 && std::find(drawn.begin(), drawn.begin() + (long) k, d) != drawn.begin() + (long) k; ++draws)
            d = random.nextInt(70);
        drawn[k] = d;
        const float magnitude = random.nextFloat() * 66.0f + 18.0f;
        const float amount = random.nextBool() ? magnitude : -magnitude;

        setParameterValue(destinationIds[k], (float) (d + 1), true);
        setParameterValue(amountIds[k], amount, true);
        const bool previous = std::exchange(destinationSyncGuards[k], true);
        destinationBoxes[k].setSelectedId(d + 2, juce::dontSendNotification);
        updateAmountLabelForDestination((int) k);
        destinationSyncGuards[k] = previous;
        amountSliders[k].setValue(amount, juce::dontSendNotification);
    }
    history.commitEditorHistoryAction("Randomise ENV assignments");
    refreshDynamicTooltips();
    showPanelReadout("ENV DESTINATIONS RANDOMISED", false);
    repaint();
}

void JorvQNTEditorTypes::EnvPanel::resetToDefaults()
{
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    setParameterValue("envSource", 0.0f, true);
    sourceBox.setSelectedId(1, juce::dontSendNotification);
    for (size_t k = 0; k < destinationBoxes.size(); ++k)
    {
        setParameterValue(destinationIds[k], 0.0f, true);
        setParameterValue(amountIds[k], 0.0f, true);
        const bool previous = std::exchange(destinationSyncGuards[k], true);
        destinationBoxes[k].setSelectedId(1, juce::dontSendNotification);
        updateAmountLabelForDestination((int) k);
        destinationSyncGuards[k] = previous;
        amountSliders[k].setValue(0.0, juce::dontSendNotification);
    }
    const std::array<std::pair<const char*, TouchPrecisionSlider*>, 5> followers { {
        { "envThreshold", &thresholdSlider }, { "envSensitivity", &sensitivitySlider }, { "envAttack", &attackSlider },
        { "envHold", &holdSlider }, { "envRelease", &releaseSlider } } };
    constexpr std::array<float, 5> defaults { 20.0f, 63.5f, 18.0f, 0.0f, 54.0f };
    for (size_t i = 0; i < followers.size(); ++i)
        setParameterValue(followers[i].first, defaults[i], true);
    for (size_t i = 0; i < followers.size(); ++i)
        followers[i].second->setValue(defaults[i], juce::dontSendNotification);
    for (size_t n = 0; n < lfoTriggerButtons.size(); ++n)
    {
        setParameterValue(lfoTriggerIds[n], 0.0f, true);
        lfoTriggerButtons[n].setToggleState(false, juce::dontSendNotification);
    }
    history.commitEditorHistoryAction("Reset ENV");
    updateLfoTriggerActionButton();
    refreshDynamicTooltips();
    showPanelReadout("RESET ENV TO DEFAULTS", false);
    repaint();
}
