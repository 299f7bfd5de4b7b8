/*
 * Builds the key-tracking page and keeps its lanes of controls in step with their parameters. In
 * each lane hidden sliders hold the note and value ranges for the attachments, while two range
 * bars are what the user drags; syncRangeBars is called after changes to bring the bars into line.
 * Page and destination are linked by hand, because the list of destinations depends on the page,
 * and guards mark the moments when code and not the user selects an item. RND and INIT write all
 * parameters of a lane first and then set its controls through showLaneValues. Learning and the
 * readout use the last note from the connection's display block.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/KTrackPanel.h"
#include "editor/panels/PageComboStyle.h"

#include "editor/CachedPaletteColours.h"
#include "editor/panels/ChorusDestinationItems.h"
#include "editor/panels/EditorThreadRandom.h"
#include "editor/panels/PageReadout.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/Fonts.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ScopedGuardFlag.h"
#include "plugin/state/EditorHistory.h"

#include <algorithm>
#include <cmath>

namespace
{
using jorv::qnt::ui::ColourSlot;
constexpr bool displayPalette = true, rawPalette = false;

// A value that is not finite counts as 0, which is OFF for a page and the first entry for a
// destination.
int nearestInt(float v) { return std::isfinite(v) ? juce::roundToInt(v) : 0; }
} // namespace

JorvQNTEditorTypes::KTrackPanel::LaneControls::LaneControls(int laneNumber)
{
    laneLabel.setText("K" + juce::String(laneNumber), juce::dontSendNotification);
}

JorvQNTEditorTypes::KTrackPanel::KTrackPanel(jorv::qnt::EditorConnection& connectionToUse)
    : connection(connectionToUse), parameters(connectionToUse.getValueTreeState())
{
    using namespace jorv::qnt::ui;
    setName("KTRK");

    titleLabel.setText("KTRK", juce::dontSendNotification);
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, displayPalette);
    titleLabel.setFont(uiFont(15.0f, true));
    addAndMakeVisible(titleLabel);

    rndButton.glyphKind = UtilityButton::diceGlyph;
    rndButton.setLabelText("RND");
    // nextInt(6) gives 0 to 5, so the face is 1 to 6.
    rndButton.diceFace = editorThreadRandom().nextInt(6) + 1;
    rndButton.accentedPlate = true;
    rndButton.setTooltip("Randomise key-track lane settings");
    rndButton.hoverText = "Randomise key-track lane settings";
    rndButton.onClick = [this] { randomiseLanes(); };
    addAndMakeVisible(rndButton);

    initButton.glyphKind = UtilityButton::burstGlyph;
    initButton.setLabelText("INIT");
    initButton.accentedPlate = true;
    initButton.setTooltip("Reset key-track lane settings; held notes are unchanged");
    initButton.hoverText = "Reset key tracking settings; held notes unchanged";
    initButton.onClick = [this] { resetLanes(); };
    addAndMakeVisible(initButton);

    readoutLabel.setJustificationType(juce::Justification::centredRight);
    setPaletteColour(readoutLabel, juce::Label::textColourId, ColourSlot::mutedText, displayPalette);
    readoutLabel.setFont(uiFont(12.0f, true));
    addAndMakeVisible(readoutLabel);

    holdButton.setLabelText("HOLD");
    holdButton.setTooltip("Hold the last tracked note after release");
    holdButton.accentedPlate = true;
    holdButton.strongLitStyle = true;
    // A click flips the state by itself and the attachment below passes it to the parameter, so
    // this button needs no onClick.
    holdButton.setClickingTogglesState(true);
    addAndMakeVisible(holdButton);
    if (parameters.getParameter("keyTrackHold") != nullptr)
        holdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(parameters, "keyTrackHold", holdButton);

    clrButton.setLabelText("CLR");
    clrButton.setTooltip("Clear held key-track notes");
    clrButton.accentedPlate = true;
    clrButton.onClick = [this] { clearHeldNotes(); };
    addAndMakeVisible(clrButton);

    applyThemeAccents();

    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        auto& lane = lanes[(size_t) i];
        const auto& ids = jorv::qnt::keyTrackParameterIds[(size_t) i];
        const auto& extra = jorv::qnt::keyTrackExtendedParameterIds[(size_t) i];
        // The ids are stored before anything else in the loop, since the callbacks and attachments
        // below are built from them.
        lane.pageId = ids[0];
        lane.destinationId = ids[1];
        lane.lowId = ids[2];
        lane.highId = ids[3];
        lane.minId = ids[4];
        lane.maxId = ids[5];
        lane.channelId = extra[0];
        lane.transposeId = extra[1];

        setPaletteColour(lane.laneLabel, juce::Label::textColourId, ColourSlot::mutedText, displayPalette);
        lane.laneLabel.setFont(uiFont(13.0f, true));
        lane.laneLabel.setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(lane.laneLabel);

        configureCombo(lane.pageBox, "DEST");
        configureCombo(lane.destinationBox, "PARAM");
        configureCombo(lane.channelBox, "CH");
        configureCombo(lane.modeBox, "MODE");

        lane.pageBox.clear(juce::dontSendNotification);
        // An item id is the page value plus 1: OFF is page 0, CHORUS page 1 and LFO k page k + 1.
        // LFO 3 is therefore page 4 and item 5.
        lane.pageBox.addItem("OFF", 1);
        lane.pageBox.addItem("CHORUS", 2);
        for (int k = 1; k <= 6; ++k)
            lane.pageBox.addItem("LFO " + juce::String(k), k + 2);
        // ALL stands for value 0 and channel n is item n + 1, which is why learning and the
        // readout take 1 off the id before they compare channels.
        lane.channelBox.addItem("ALL", 1);
        for (int channel = 1; channel <= 16; ++channel)
            lane.channelBox.addItem(juce::String(channel), channel + 1);
        int modeId = 1;
        for (const char* mode : { "Last", "Low", "High", "Avg" })
            lane.modeBox.addItem(juce::String(mode).toUpperCase(), modeId++);

        configureSlider(lane.lowSlider, "Low note", 36.0, true);
        configureSlider(lane.highSlider, "High note", 84.0, true);
        configureSlider(lane.minSlider, "Minimum target value", 0.0, false);
        configureSlider(lane.maxSlider, "Maximum target value", 127.0, false);
        configureSlider(lane.glideSlider, "Glide amount", 0.0, false);
        configureSlider(lane.transposeSlider, "Transpose", 0.0, false);

        auto& transpose = lane.transposeSlider;
        // These settings replace what configureSlider has just given this slider, so they have to
        // follow it.
        transpose.setSliderStyle(juce::Slider::LinearHorizontal);
        transpose.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        transpose.getProperties().set(compactValueSliderProperty, true);
        transpose.setTooltip("Transpose; drag up/down, double-click for exact value");
        // Holds for a slider left without a parameter; an attachment made below takes the range
        // from the parameter instead.
        transpose.setRange(-48.0, 48.0, 1.0);
        transpose.allowHorizontalDrag = false;
        transpose.doubleClickOpensInlineEditor = true;

        // configureSlider made them visible. They stay on as holders of the values and targets of
        // the attachments, while the two bars stand for them on screen.
        for (auto* hidden : { &lane.lowSlider, &lane.highSlider, &lane.minSlider, &lane.maxSlider })
            hidden->setVisible(false);

        addAndMakeVisible(lane.noteBar);
        addAndMakeVisible(lane.valueBar);
        // Builds the callback for one bar. The ids are copied, but the sliders are captured by
        // reference, which works because the lanes are members of the panel and stay in place.
        const auto writePair = [this, i](const char* lowId, const char* highId, juce::Slider& lowSlider, juce::Slider& highSlider) {
            return [this, i, lowId, highId, &lowSlider, &highSlider](float low, float high) {
                setParameterValue(lowId, low);
                setParameterValue(highId, high);
                // The sliders are set silently, so their onValueChange does not run and the bars
                // have to be synced by hand below.
                lowSlider.setValue(low, juce::dontSendNotification);
                highSlider.setValue(high, juce::dontSendNotification);
                syncRangeBars(i);
            };
        };
        lane.noteBar.onChange = writePair(lane.lowId, lane.highId, lane.lowSlider, lane.highSlider);
        lane.valueBar.onChange = writePair(lane.minId, lane.maxId, lane.minSlider, lane.maxSlider);
        lane.noteBar.onLearnRequest = [this, i](bool isHigh) { learnCurrentNote(i, isHigh); };
        const auto readout = [this, i](const juce::String& text, bool sticky) {
            showPanelReadout("K" + juce::String(i + 1) + " " + text, sticky);
        };
        lane.noteBar.onReadout = readout;
        lane.valueBar.onReadout = readout;
        // Covers changes that do not start at a bar, such as automation reaching a hidden slider
        // through its attachment. The cast gives the list one pointer type.
        for (auto* slider : { &lane.lowSlider, &lane.highSlider, &lane.minSlider, &lane.maxSlider,
                              static_cast<juce::Slider*>(&lane.transposeSlider) })
            slider->onValueChange = [this, i] { syncRangeBars(i); };

        if (auto* page = parameters.getParameter(lane.pageId))
            lane.pageAttachment = std::make_unique<juce::ParameterAttachment>(*page, [this, i](float v) { showPageFromParameter(i, v); });
        if (auto* dest = parameters.getParameter(lane.destinationId))
            lane.destinationAttachment
                = std::make_unique<juce::ParameterAttachment>(*dest, [this, i](float v) { showDestinationFromParameter(i, v); });
        using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
        using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
        const auto has = [this](const char* id) { return parameters.getParameter(id) != nullptr; };
        // A combo attachment spreads the parameter's range over the number of items, so the mode
        // and channel boxes must be full before this point.
        if (has(ids[7]))
            lane.modeAttachment = std::make_unique<ComboAttachment>(parameters, ids[7], lane.modeBox);
        if (has(lane.channelId))
            lane.channelAttachment = std::make_unique<ComboAttachment>(parameters, lane.channelId, lane.channelBox);
        const std::array<std::pair<const char*, juce::Slider*>, 6> bound { { { lane.lowId, &lane.lowSlider },
                                                                              { lane.highId, &lane.highSlider },
                                                                              { lane.minId, &lane.minSlider },
                                                                              { lane.maxId, &lane.maxSlider },
                                                                              { ids[6], &lane.glideSlider },
                                                                              { lane.transposeId, &lane.transposeSlider } } };
        // An id without a parameter leaves its place in the array null, and the slider then works
        // unattached.
        for (size_t k = 0; k < bound.size(); ++k)
            if (has(bound[k].first))
                lane.sliderAttachments[k] = std::make_unique<SliderAttachment>(parameters, bound[k].first, *bound[k].second);

        lane.pageBox.onChange = [this, i] { onPageChosen(i); };
        lane.destinationBox.onChange = [this, i] { onDestinationChosen(i); };
        // The page goes first: showing a destination looks up the selected page, and with no page
        // selected yet it would show the first item whatever the value.
        if (lane.pageAttachment != nullptr)
            lane.pageAttachment->sendInitialUpdate();
        if (lane.destinationAttachment != nullptr)
            lane.destinationAttachment->sendInitialUpdate();
        // Also fills the list of a lane that has no page parameter and so got no initial update.
        updateDestinationItems(i);
        syncRangeBars(i);
    }
    refreshDynamicReadout();
    setVisible(false);
}

JorvQNTEditorTypes::KTrackPanel::~KTrackPanel() = default;

void JorvQNTEditorTypes::KTrackPanel::applyThemeAccents()
{
    for (auto* button : { &rndButton, &initButton, &holdButton, &clrButton })
    {
        button->accentColour = jorv::qnt::ui::green;
        button->repaint();
    }
}

void JorvQNTEditorTypes::KTrackPanel::configureCombo(juce::ComboBox& combo, const juce::String& name)
{
    jorv::qnt::ui::configurePageCombo(combo, name);
    addAndMakeVisible(combo);
}

// isNote affects nothing but the width of the text box; the range and the text of a note have to
// come from elsewhere.
void JorvQNTEditorTypes::KTrackPanel::configureSlider(juce::Slider& slider, const juce::String& tooltip,
                                                      double doubleClickValue, bool isNote)
{
    using namespace jorv::qnt::ui;
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, isNote ? 54 : 66, 18);
    slider.setDoubleClickReturnValue(true, doubleClickValue);
    slider.setTooltip(tooltip);
    setPaletteColour(slider, juce::Slider::trackColourId, ColourSlot::linkedBlob, rawPalette, 0x9e);
    setPaletteColour(slider, juce::Slider::backgroundColourId, ColourSlot::text, displayPalette, 0x14);
    setPaletteColour(slider, juce::Slider::thumbColourId, ColourSlot::text, displayPalette);
    setPaletteColour(slider, juce::Slider::textBoxTextColourId, ColourSlot::text, displayPalette);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setPaletteColour(slider, juce::Slider::textBoxBackgroundColourId, ColourSlot::surface, displayPalette, 0x57);
    addAndMakeVisible(slider);
}

// An index out of range is moved to the nearest lane instead of reading outside the array: -1
// gives the first one.
JorvQNTEditorTypes::KTrackPanel::LaneControls& JorvQNTEditorTypes::KTrackPanel::laneAt(int lane)
{
    return lanes[(size_t) juce::jlimit(0, (int) lanes.size() - 1, lane)];
}

void JorvQNTEditorTypes::KTrackPanel::showPanelReadout(const juce::String& text, bool sticky)
{
    jorv::qnt::ui::showPageReadout(*this, text, sticky);
}

// Takes a value in the parameter's own units and converts it to the 0 to 1 the host expects. Each
// call is a complete gesture, and an id without a parameter is ignored.
void JorvQNTEditorTypes::KTrackPanel::setParameterValue(const char* parameterId, float plain)
{
    auto* parameter = parameters.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    parameter->endChangeGesture();
}

// Reads the parameter and not the control, so it gives the right answer even while a combo is
// being refilled.
float JorvQNTEditorTypes::KTrackPanel::plainValue(const char* parameterId, float fallback) const
{
    if (auto* parameter = parameters.getParameter(parameterId))
        return parameter->convertFrom0to1(parameter->getValue());
    return fallback;
}

// The highest destination value of a page: none but 0 for OFF, 0 to 27 for CHORUS, and 0 to 5 for
// the six columns of an LFO.
int JorvQNTEditorTypes::KTrackPanel::destinationLimit(int page) noexcept { return page <= 0 ? 0 : (page == 1 ? 27 : 5); }

juce::String JorvQNTEditorTypes::KTrackPanel::noteName(int note)
{
    // The limit lets callers pass a transposed note unchecked: 120 + 24 = 144 is named as note
    // 127. Note 60 is C3 here.
    return juce::MidiMessage::getMidiNoteName(juce::jlimit(0, 127, note), true, true, 3);
}

int JorvQNTEditorTypes::KTrackPanel::laneTranspose(int lane) const
{
    const auto value = lanes[(size_t) juce::jlimit(0, 3, lane)].transposeSlider.getValue();
    return std::isfinite(value) ? juce::jlimit(-48, 48, juce::roundToInt(value)) : 0;
}

bool JorvQNTEditorTypes::KTrackPanel::laneIsActive(int lane, const jorv::qnt::ModulationSnapshot& snapshot) const
{
    const int i = juce::jlimit(0, 3, lane);
    // A lane set to OFF is never active, even if the block flags a note for it.
    return lanes[(size_t) i].pageBox.getSelectedId() > 1 && snapshot.keyTrackLaneNoteFlags[(size_t) i];
}

//==============================================================================
// Page and destination, both ways.

void JorvQNTEditorTypes::KTrackPanel::onPageChosen(int laneIndex)
{
    const int i = juce::jlimit(0, 3, laneIndex);
    auto& lane = lanes[(size_t) i];
    const int id = lane.pageBox.getSelectedId();
    // When code made the selection the parameters already hold their values, so only the list and
    // the bars below are refreshed.
    if (! lane.pageSyncGuard && id > 0)
    {
        const int page = id - 1;
        setParameterValue(lane.pageId, (float) page);
        const float d = plainValue(lane.destinationId, 0.0f);
        // Keeps the old destination if the new page has it and otherwise takes the nearest one.
        // Going from CHORUS destination 20 to an LFO page gives 5, and OFF gives 0.
        const int target = page == 0 ? 0 : juce::jlimit(0, destinationLimit(page), nearestInt(d));
        // An unchanged destination gets no write and so no gesture; the tolerance absorbs the
        // rounding of the trip through 0 to 1.
        if (std::abs(d - (float) target) > 0.0001f)
            setParameterValue(lane.destinationId, (float) target);
    }
    // Comes after the writes, because it picks the item from the destination parameter.
    updateDestinationItems(i);
    syncRangeBars(i);
}

void JorvQNTEditorTypes::KTrackPanel::onDestinationChosen(int laneIndex)
{
    auto& lane = laneAt(laneIndex);
    const int id = lane.destinationBox.getSelectedId();
    if (lane.destinationSyncGuard || id <= 0)
        return;
    const int pageId = lane.pageBox.getSelectedId();
    // Limited by the page selected now, so the value written always exists on that page; with OFF
    // it is 0.
    const int value = pageId <= 1 ? 0 : juce::jlimit(0, destinationLimit(pageId - 1), id - 1);
    setParameterValue(lane.destinationId, (float) value);
}

void JorvQNTEditorTypes::KTrackPanel::showPageFromParameter(int laneIndex, float plainPage)
{
    const int i = juce::jlimit(0, 3, laneIndex);
    auto& lane = lanes[(size_t) i];
    // Held to the end of the method, so it also covers the rebuilding of the destination list.
    const jorv::qnt::ScopedGuardFlag guard(lane.pageSyncGuard);
    const int k = nearestInt(plainPage);
    // Pages 0 to 7 become items 1 to 8, and values outside go to the nearer end. Nothing is
    // written back: a destination too high for the page stays in its parameter and is only shown
    // limited.
    lane.pageBox.setSelectedId(k > 7 ? 8 : (k < 0 ? 1 : k + 1), juce::dontSendNotification);
    updateDestinationItems(i);
}

void JorvQNTEditorTypes::KTrackPanel::showDestinationFromParameter(int laneIndex, float plainDest)
{
    auto& lane = laneAt(laneIndex);
    const int k = nearestInt(plainDest);
    const int pageId = lane.pageBox.getSelectedId();
    // On an LFO page a stored 20 shows as item 6, the last column.
    const int item = pageId <= 1 || k < 0 ? 1 : std::min(k, destinationLimit(pageId - 1)) + 1;
    const jorv::qnt::ScopedGuardFlag guard(lane.destinationSyncGuard);
    lane.destinationBox.setSelectedId(item, juce::dontSendNotification);
}

void JorvQNTEditorTypes::KTrackPanel::updateDestinationItems(int laneIndex)
{
    auto& lane = laneAt(laneIndex);
    // Read from the parameter, since clearing the box below drops its selection.
    const int d = nearestInt(plainValue(lane.destinationId, 0.0f));
    const int pageId = lane.pageBox.getSelectedId();
    const int page = pageId <= 0 ? 0 : pageId - 1;
    auto& box = lane.destinationBox;
    box.getProperties().set(jorv::qnt::ui::chorusDestinationPopupProperty, false);
    box.clear(juce::dontSendNotification);
    if (page == 0)
    {
        box.addItem("OFF", 1);
        box.setSelectedId(1, juce::dontSendNotification);
        // With the page OFF there is nothing to choose, so the box is locked on its single item.
        // The stored destination is not touched here.
        box.setEnabled(false);
        return;
    }
    box.setEnabled(true);
    if (page == 1)
        jorv::qnt::ui::addChorusDestinationItems(box, true, 0);
    else
    {
        int id = 1;
        // The place in this list is the stored value: Speed is item 1 and value 0, Phase is item 6
        // and value 5.
        for (const char* column : { "Speed", "Intl", "Ofs", "Slew", "Depth", "Phase" })
            box.addItem(juce::String(column).toUpperCase(), id++);
    }
    const jorv::qnt::ScopedGuardFlag guard(lane.destinationSyncGuard);
    box.setSelectedId(d < 0 ? 1 : std::min(d, destinationLimit(page)) + 1, juce::dontSendNotification);
}

//==============================================================================
// Learning and the live readout.

void JorvQNTEditorTypes::KTrackPanel::learnCurrentNote(int laneIndex, bool isHigh)
{
    const int i = juce::jlimit(0, 3, laneIndex);
    auto& lane = lanes[(size_t) i];
    const auto snapshot = connection.readModulationDisplayBlock();
    // A negative number means that there is no note to learn, and the range stays as it is.
    if (snapshot.lastNoteNumber < 0)
        return;
    const int channelId = lane.channelBox.getSelectedId();
    // A lane set to one channel learns only from that channel: item 6 accepts channel 5 alone,
    // while ALL accepts every note.
    if (channelId > 1 && snapshot.lastNoteChannel != channelId - 1)
        return;
    // The note is learnt as the lane sees it, after transposing: key 60 with a transpose of +12
    // stores 72.
    const int note = juce::jlimit(0, 127, snapshot.lastNoteNumber + laneTranspose(i));
    setParameterValue(isHigh ? lane.highId : lane.lowId, (float) note);
    (isHigh ? lane.highSlider : lane.lowSlider).setValue(note, juce::dontSendNotification);
    syncRangeBars(i);
    showPanelReadout("K" + juce::String(i + 1) + (isHigh ? " HIGH " : " LOW ") + noteName(note), false);
}

void JorvQNTEditorTypes::KTrackPanel::refreshDynamicReadout()
{
    const auto snapshot = connection.readModulationDisplayBlock();
    for (int i = 0; i < (int) lanes.size(); ++i)
        syncRangeBars(i);
    juce::String text;
    if (snapshot.lastNoteNumber < 0)
        text = "IN --  HELD " + juce::String(snapshot.heldNoteCount);
    else
    {
        // Only the upper limit is needed, as negative numbers took the other branch.
        const int incoming = std::min(snapshot.lastNoteNumber, 127);
        const auto in = noteName(incoming);
        juce::String tracked;
        for (int i = 0; i < (int) lanes.size(); ++i)
        {
            const auto& lane = lanes[(size_t) i];
            const int channelId = lane.channelBox.getSelectedId();
            // The first lane that is on and accepts the note's channel decides what is shown;
            // later lanes are not looked at.
            if (lane.pageBox.getSelectedId() > 1 && (channelId <= 1 || channelId - 1 == snapshot.lastNoteChannel))
            {
                tracked = noteName(incoming + laneTranspose(i));
                break;
            }
        }
        text = "IN " + in;
        // The tracked note appears only if its name differs. Key 60 on channel 1 with a transpose
        // of +12 and one note held reads "IN C3 -> KTRACK C4  CH 1  HELD 1".
        if (tracked.isNotEmpty() && tracked != in)
            text << " -> KTRACK " << tracked;
        if (snapshot.lastNoteChannel > 0)
            text << "  CH " << juce::String(snapshot.lastNoteChannel);
        text << "  HELD " << juce::String(snapshot.heldNoteCount);
    }
    readoutLabel.setText(text, juce::dontSendNotification);
}

//==============================================================================
// RND, INIT and CLR.

void JorvQNTEditorTypes::KTrackPanel::showLaneValues(int laneIndex, int page, int destination, float low, float high,
                                                     float min, float max, float glide, int mode)
{
    // Expects the lane's parameters to be written already, because the rebuilt list selects from
    // the destination parameter.
    auto& lane = laneAt(laneIndex);
    {
        const jorv::qnt::ScopedGuardFlag guard(lane.pageSyncGuard);
        lane.pageBox.setSelectedId(page + 1, juce::dontSendNotification);
        // The list must match the new page before the destination is selected below, or the wanted
        // item may not be in it.
        updateDestinationItems(laneIndex);
    }
    {
        const jorv::qnt::ScopedGuardFlag guard(lane.destinationSyncGuard);
        lane.destinationBox.setSelectedId(destination + 1, juce::dontSendNotification);
    }
    lane.lowSlider.setValue(low, juce::dontSendNotification);
    lane.highSlider.setValue(high, juce::dontSendNotification);
    lane.minSlider.setValue(min, juce::dontSendNotification);
    lane.maxSlider.setValue(max, juce::dontSendNotification);
    lane.glideSlider.setValue(glide, juce::dontSendNotification);
    lane.modeBox.setSelectedId(mode + 1, juce::dontSendNotification);
    // Channel and transpose are no arguments: both callers write 0 to them, which is ALL and no
    // shift.
    lane.channelBox.setSelectedId(1, juce::dontSendNotification);
    lane.transposeSlider.setValue(0.0, juce::dontSendNotification);
    syncRangeBars(laneIndex);
}

void JorvQNTEditorTypes::KTrackPanel::randomiseLanes()
{
    auto& random = jorv::qnt::ui::editorThreadRandom();
    auto& history = connection.getEditorHistory();
    // All writes up to the commit below belong to one step of the history, so a single undo takes
    // back every lane.
    history.prepareEditorHistoryAction();
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const auto& lane = lanes[(size_t) i];
        int page = 1, destination = 0;
        // About 58 % of the lanes go to CHORUS, the page set above. The number drawn has to match
        // the 28 entries of the table.
        if (random.nextFloat() < 0.58f)
            destination = jorv::qnt::ui::visibleChorusDestinationOrder[(size_t) random.nextInt(28)];
        else
        {
            // Pages 2 to 7 are LFO 1 to 6. Of the six columns only the first four are dealt, so
            // Depth and Phase do not come up.
            page = random.nextInt(6) + 2;
            destination = random.nextInt(4);
        }
        const int low = 24 + random.nextInt(61);
        // Low is 24 to 84 and high lies 12 to 60 above it, cut at 127. From 84 the lowest high is
        // 96, so a range is always at least an octave wide.
        const int high = std::min(low + 12 + random.nextInt(49), 127);
        const float a = 127.0f * random.nextFloat();
        const float b = 127.0f * random.nextFloat();
        const bool ordered = random.nextFloat() < 0.55f;
        const bool glideOn = random.nextFloat() < 0.36f;
        // In 55 % of the lanes the two draws are put in rising order. The others keep them as
        // drawn, so about 22 % of all lanes end up with min above max.
        const float min = ordered && a > b ? b : a;
        const float max = ordered && a > b ? a : b;
        // Roughly two lanes in three get no glide at all; the rest get less than 72.
        const float glide = glideOn ? 72.0f * random.nextFloat() : 0.0f;
        const int mode = random.nextInt(4);

        const auto& ids = jorv::qnt::keyTrackParameterIds[(size_t) i];
        setParameterValue(lane.pageId, (float) page);
        setParameterValue(lane.destinationId, (float) destination);
        setParameterValue(lane.lowId, (float) low);
        setParameterValue(lane.highId, (float) high);
        setParameterValue(lane.minId, min);
        setParameterValue(lane.maxId, max);
        setParameterValue(ids[6], glide);
        setParameterValue(ids[7], (float) mode);
        setParameterValue(lane.channelId, 0.0f);
        setParameterValue(lane.transposeId, 0.0f);
        showLaneValues(i, page, destination, (float) low, (float) high, min, max, glide, mode);
    }
    history.commitEditorHistoryAction("Randomise key tracking");
    refreshDynamicReadout();
    showPanelReadout("KEY TRACK LANES RANDOMISED", false);
    repaint();
}

void JorvQNTEditorTypes::KTrackPanel::resetLanes()
{
    auto& history = connection.getEditorHistory();
    history.prepareEditorHistoryAction();
    // Hold is reset along with the lanes, but no clear is requested here; that is left to
    // clearHeldNotes.
    setParameterValue("keyTrackHold", 0.0f);
    holdButton.setToggleState(false, juce::dontSendNotification);
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        const auto& lane = lanes[(size_t) i];
        const auto& ids = jorv::qnt::keyTrackParameterIds[(size_t) i];
        setParameterValue(lane.pageId, 0.0f);
        setParameterValue(lane.destinationId, 0.0f);
        // The range values are those the constructor gives the sliders for a double-click: 36, 84,
        // 0 and 127.
        setParameterValue(lane.lowId, 36.0f);
        setParameterValue(lane.highId, 84.0f);
        setParameterValue(lane.minId, 0.0f);
        setParameterValue(lane.maxId, 127.0f);
        setParameterValue(ids[6], 0.0f);
        setParameterValue(ids[7], 0.0f);
        setParameterValue(lane.channelId, 0.0f);
        setParameterValue(lane.transposeId, 0.0f);
        showLaneValues(i, 0, 0, 36.0f, 84.0f, 0.0f, 127.0f, 0.0f, 0);
    }
    history.commitEditorHistoryAction("Reset key tracking");
    refreshDynamicReadout();
    showPanelReadout("KEY TRACKING RESET / HELD NOTES UNCHANGED", false);
    repaint();
}

// Passes the request on and does no more: it writes no parameter, makes no history step and leaves
// the text of the readout to the next refreshDynamicReadout.
void JorvQNTEditorTypes::KTrackPanel::clearHeldNotes() { connection.requestKeyTrackClear(); }
