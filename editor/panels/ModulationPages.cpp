#include "editor/JorvQNTEditor.h"
#include "editor/panels/ModulationPages.h"


namespace
{
void addNumberedItems(juce::ComboBox& box, const juce::String& prefix, int count)
{
    box.clear(juce::dontSendNotification);
    for (int i = 0; i < count; ++i)
        box.addItem(prefix + " " + juce::String(i + 1), i + 1);
}

void setPlainRange(juce::Slider& slider, double minimum, double maximum)
{
    slider.setRange(minimum, maximum, 0.0);
}

constexpr int numKeyTrackPages = 8;             // off, chorus, LFO 1..6
} // namespace

//==============================================================================
JorvQNTEditorTypes::MorphPanel::MorphPanel(jorv::qnt::EditorConnection& connectionToUse, const char* activeId, const char* xId,
                                           const char* yId, const char* depthId, const char* perlinRateId,
                                           const char* perlinDepthId, const char* perlinRoughnessId)
    : connection(connectionToUse), parameterIds { activeId, xId, yId, depthId, perlinRateId, perlinDepthId, perlinRoughnessId }
{
    setName("XY");
    for (auto* rotary : { &xRotary, &yRotary, &depthRotary, &perlinRateRotary, &perlinDepthRotary, &perlinNoiseRotary })
        setPlainRange(*rotary, 0.0, 127.0);
    updateActiveButtonText();
    setVisible(false);
}

void JorvQNTEditorTypes::MorphPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void JorvQNTEditorTypes::MorphPanel::updateActiveButtonText()
{
    activeButton.setButtonText(activeButton.getToggleState() ? "ON" : "OFF");
}

void JorvQNTEditorTypes::MorphPanel::updateCornerButtons() {}

void JorvQNTEditorTypes::MorphPanel::refreshMotionIndicators() {}

//==============================================================================
JorvQNTEditorTypes::KTrackPanel::KTrackPanel(jorv::qnt::EditorConnection& connectionToUse) : connection(connectionToUse)
{
    setName("KTRK");
    for (int n = 1; n <= (int) lanes.size(); ++n)
    {
        auto& lane = lanes[(size_t) (n - 1)];
        addNumberedItems(lane.destinationBox, "PAGE", numKeyTrackPages);
        lane.destinationBox.setSelectedId(1, juce::dontSendNotification);
        updateDestinationItems(n);
        for (auto* slider : { &lane.low, &lane.high, &lane.min, &lane.max, &lane.glide })
            setPlainRange(*slider, 0.0, 127.0);
        setPlainRange(lane.transpose, -48.0, 48.0);
        addNumberedItems(lane.modeBox, "MODE", 4);
        addNumberedItems(lane.channelBox, "CH", 17);
    }
    setVisible(false);
}

void JorvQNTEditorTypes::KTrackPanel::paint(juce::Graphics& g) { paintPlate(g, *this); }

void JorvQNTEditorTypes::KTrackPanel::updateDestinationItems(int laneNumber)
{
    if (laneNumber < 1 || laneNumber > (int) lanes.size())
        return;
    auto& lane = lanes[(size_t) (laneNumber - 1)];
    const int page = lane.destinationBox.getSelectedId() - 1;
    addNumberedItems(lane.parameterBox, "PARAM", page <= 0 ? 1 : (page == 1 ? 28 : 6));
}

void JorvQNTEditorTypes::KTrackPanel::syncRangeBars(int laneNumber)
{
    if (laneNumber < 1 || laneNumber > (int) lanes.size())
        return;
    const auto& lane = lanes[(size_t) (laneNumber - 1)];
    auto& notes = rangeBars[(size_t) (2 * (laneNumber - 1))];
    auto& values = rangeBars[(size_t) (2 * (laneNumber - 1) + 1)];
    notes.low = (float) lane.low.getValue();
    notes.high = (float) lane.high.getValue();
    values.low = (float) lane.min.getValue();
    values.high = (float) lane.max.getValue();
}

void JorvQNTEditorTypes::KTrackPanel::refreshDynamicReadout()
{
    dynamicReadout = holdButton.getToggleState() ? "HOLD ON" : "HOLD OFF";
}
