#include "editor/JorvQNTEditor.h"
#include "editor/MainViewControls.h"

#include "editor/panels/PlaceholderPlate.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"

namespace ui = jorv::qnt::ui;

void JorvQNTEditorTypes::LaneRailControl::paint(juce::Graphics& g)
{
    ui::drawPlaceholderPlate(g, *this, getName());
}

void JorvQNTEditorTypes::LevelMeter::setSnapshot(const jorv::qnt::LevelMeterSnapshot& reading)
{
    snapshot = reading;
    repaintWhatChanged();
}

void JorvQNTEditorTypes::LevelMeter::setGainRecord(GainRecord record)
{
    gain = std::move(record);
    repaintWhatChanged();
}

void JorvQNTEditorTypes::LevelMeter::paint(juce::Graphics& g) { paintPlate(g, *this); }

juce::String JorvQNTEditorTypes::LevelMeter::plateCaption() const
{
    return gain.shown && gain.caption.isNotEmpty() ? gain.caption : getName();
}

void JorvQNTEditorTypes::DragReadoutLabel::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced(0.5f);
    if (bounds.isEmpty())
        return;
    g.setColour(ui::atAlpha(ui::panel, 0.92f));
    g.fillRoundedRectangle(bounds, 5.0f);
    g.setColour(ui::atAlpha(ui::cream, 0.3f));
    g.drawRoundedRectangle(bounds, 5.0f, 1.0f);
    g.setColour(ui::cream);
    g.setFont(ui::uiFont(12.0f, true));
    g.drawFittedText(getText(), getLocalBounds().reduced(8, 0), juce::Justification::centredLeft, 1, 0.8f);
}
