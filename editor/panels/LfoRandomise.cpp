#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/panels/ChorusDestinationItems.h"
#include "editor/panels/LfoBlankValues.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/PerThreadRandom.h"

// RND and INIT: all thirteen parameters of the LFO written as one history
// step, the displays of the old patch blanked until the next audio block,
// and the page's controls set to the written values without notification.
namespace
{
using Panel = JorvQNTEditorTypes::LfoPanel;

// Destinations of an LFO-to-LFO route, drawn uniformly: SPEED 3 in 12, SLEW 1 in 12.
constexpr std::array<float, 12> lfoRouteRandomDestinations { 5, 5, 7, 8, 9, 6, 6, 7, 9, 5, 10, 10 };

// A magnitude with the sign of the next coin (true positive), drawn in that order.
float signedDraw(juce::Random& random, float magnitude)
{
    return random.nextBool() ? magnitude : -magnitude;
}
} // namespace

void JorvQNTEditorTypes::LfoPanel::randomiseLfo()
{
    auto& random = jorv::qnt::perThreadRandom();
    std::array<float, numParameters> v {};

    // Where it goes: the chorus 62 %, another LFO 26 %, the XY pad 12 %; never itself.
    const float route = random.nextFloat();
    if (route <= 0.62f)
    {
        v[pageSlot] = 1.0f;
        v[destSlot] = (float) jorv::qnt::ui::visibleChorusDestinationOrder[(size_t) random.nextInt(28)];
    }
    else if (route <= 0.88f)
    {
        const int k = random.nextInt(5);
        const int target = k < lfoNumber - 1 ? k : k + 1;
        v[pageSlot] = (float) (2 + target);
        v[destSlot] = lfoRouteRandomDestinations[(size_t) random.nextInt(12)];
    }
    else
    {
        v[pageSlot] = 8.0f;
        v[destSlot] = (float) random.nextInt(6);
    }

    v[trigSlot] = (float) random.nextInt(5);
    v[waveSlot] = (float) random.nextInt(7);
    v[multSlot] = (float) random.nextInt(12);
    v[speedSlot] = 3.0f + 109.0f * random.nextFloat();
    v[interlaceSlot] = random.nextFloat() < 0.62f ? 5.0f + 91.0f * random.nextFloat() : 0.0f;
    if (random.nextFloat() < 0.52f)
    {
        const float magnitude = 58.0f * random.nextFloat();
        v[offsetSlot] = signedDraw(random, magnitude);
    }
    v[slewSlot] = random.nextFloat() < 0.22f ? 42.0f * random.nextFloat() : 0.0f;
    const float depth = 16.0f + 78.0f * random.nextFloat();
    v[depthSlot] = signedDraw(random, depth);
    v[phaseSlot] = 127.0f * random.nextFloat();
    v[syncSlot] = random.nextBool() ? 1.0f : 0.0f;
    v[playResetSlot] = 0.0f;

    writeWholeLfo(v, "Randomise LFO " + juce::String(lfoNumber), "LFO " + juce::String(lfoNumber) + " RANDOMISED");
}

void JorvQNTEditorTypes::LfoPanel::resetLfoToBlank()
{
    const auto blank = jorv::qnt::ui::blankLfoValues((float) defaultSpeed);
    std::array<float, numParameters> v {};
    for (int slot = 0; slot < numParameters; ++slot)
        v[(size_t) slot] = blank[(size_t) (slot == syncSlot ? 11 : (slot == playResetSlot ? 12 : slot))];

    writeWholeLfo(v, "Reset LFO " + juce::String(lfoNumber), "RESET LFO " + juce::String(lfoNumber) + " TO BLANK");
}

void JorvQNTEditorTypes::LfoPanel::writeWholeLfo(const std::array<float, numParameters>& v, const juce::String& historyName,
                                                  const juce::String& readout)
{
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    for (int slot = 0; slot < numParameters; ++slot)
        setParameterValue(parameterIds[(size_t) slot], v[(size_t) slot]);
    history.commitEditorHistoryAction(historyName);

    // What the old patch showed goes blank until the audio thread's next block.
    connection.clearPublishedDisplays();
    showWrittenValues(v);
    showPanelReadout(readout, false);
    repaint();
}

void JorvQNTEditorTypes::LfoPanel::showWrittenValues(const std::array<float, numParameters>& v)
{
    const auto rounded = [&v](int slot) { return std::isfinite(v[(size_t) slot]) ? juce::roundToInt(v[(size_t) slot]) : 0; };
    {
        const int p = juce::jlimit(0, 9, rounded(pageSlot));
        const juce::ScopedValueSetter<bool> guard(refreshingFromParameters, true);
        destinationBox.setSelectedId(p == lfoNumber + 1 ? 1 : p + 1, juce::dontSendNotification);
        updateDestinationItems();
    }
    setDestinationFromParameter(v[destSlot]);
    triggerBox.setSelectedId(rounded(trigSlot) + 1, juce::dontSendNotification);
    waveBox.setSelectedId(rounded(waveSlot) + 1, juce::dontSendNotification);
    multiplierBox.setSelectedId(rounded(multSlot) + 1, juce::dontSendNotification);
    for (int chip = 0; chip < numChips; ++chip)
        rotaries[(size_t) chip].setValue(v[(size_t) (speedSlot + chip)], juce::dontSendNotification);
    const bool sync = v[syncSlot] >= 0.5f;
    syncButton.setToggleState(sync, juce::dontSendNotification);
    refreshSyncPresentation(sync);
    refreshDynamicTooltips(connection.getCurrentBpm());
}
