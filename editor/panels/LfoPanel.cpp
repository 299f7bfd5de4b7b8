/*
 * Builds and lays out the page of one LFO and keeps its captions, ranges, value texts and wave
 * preview in step with the LFO's parameters. Edits on the combos, the sync button and the rotaries
 * behind the chips reach the parameters through attachments, and host changes come back the same
 * way or in bulk through refreshFromProcessorState. Both directions end in
 * updateMotionPlaneFromControls, which hands the whole setting to the preview. Clock mode is the
 * state most of the rest leans on: it decides the step and the wording of SPEED and INTERLACE. The
 * constructor's order matters, because items must exist before attachments, and the value texts
 * must be set after them.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/LfoPanel.h"

#include "editor/CachedPaletteColours.h"
#include "editor/panels/PageComboStyle.h"
#include "editor/panels/PageParameterWrite.h"
#include "editor/panels/PageReadout.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/PopupClick.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/core/ParameterChoices.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/TextParsing.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/state/EditorHistory.h"
#include "plugin/taps/PerThreadRandom.h"

namespace
{
using jorv::qnt::ui::ColourSlot;
using LfoPanelClass = JorvQNTEditorTypes::LfoPanel;

// Indexed by the plain value of the multiplier parameter, 0 to 11. Entry 4 is x1, the neutral
// choice that the code below falls back to, so inserting or reordering entries also means changing
// those fallbacks and the limits of 11.
constexpr std::array<const char*, 12> lfoMultiplierLabels { "x1/8", "x1/4", "x1/2", "x3/4", "x1", "x1.5",
                                                            "x2",   "x4",   "x8",   "x16",  "x32", "x64" };

// The editor's generator of this thread, which RND draws from too.
int lfoRollDie()
{
    // nextInt(6) yields 0 to 5, so the sum is a die face from 1 to 6.
    return 1 + jorv::qnt::perThreadRandom().nextInt(6);
}


// The PHASE chip speaks percent of a cycle.
juce::String lfoPhasePercentText(double value)
{
    // The parameter runs from 0 to 127 and 127 reads as 100%. A value of 64 gives 50.39 and is
    // shown as 50%, so the text is coarser than the value it stands for.
    const double percent = juce::jlimit(0.0, 100.0, value * 100.0 / 127.0);
    return juce::String(static_cast<int>(std::nearbyint(percent))) + "%";
}

// Reads a typed phase on one of two scales. With a trailing percent sign the number is a share of
// the cycle, so 50% becomes 63.5; without it the number is taken as the raw 0 to 127 value, so 50
// stays 50. Results outside the range are limited to its ends, and one that is not finite becomes
// 0.
double lfoPhaseValueFromText(const juce::String& typed)
{
    const auto text = typed.trim();
    const double number = static_cast<double>(jorv::qnt::readTypedNumber(text));
    const double value = text.endsWithChar('%') ? number * 127.0 / 100.0 : number;
    return juce::jlimit(0.0, 127.0, std::isfinite(value) ? value : 0.0);
}
} // namespace

// Works in a fixed sequence: controls and their items, then attachments, then the text functions
// and change handlers, then a first pull of all displays. The IDs must be passed in the order of
// ParameterSlot, since they are stored as given and later looked up by slot. They are kept as bare
// pointers, so the strings have to outlive the panel, as must the connection.
JorvQNTEditorTypes::LfoPanel::LfoPanel(jorv::qnt::EditorConnection& connectionToUse, int number, const char* pageId,
                                       const char* destId, const char* trigId, const char* waveId, const char* multId,
                                       const char* speedId, const char* interlaceId, const char* offsetId,
                                       const char* slewId, const char* depthId, const char* phaseId,
                                       const char* playResetId, const char* syncId, double speedDefault)
    : connection(connectionToUse),
      parameters(connectionToUse.getValueTreeState()),
      lfoNumber(number),
      defaultSpeed(speedDefault),
      parameterIds { pageId, destId, trigId, waveId, multId, speedId, interlaceId, offsetId, slewId, depthId, phaseId, playResetId, syncId }
{
    using namespace jorv::qnt::ui;
    // Names for the bool argument of setPaletteColour, so that the calls below can be told apart.
    constexpr bool display = true, raw = false;
    pageDestinationMemory.fill(-1);
    setName("LFO " + juce::String(number));

    titleLabel.setText("LFO " + juce::String(lfoNumber), juce::dontSendNotification);
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, display);
    titleLabel.setFont(uiFont(15.0f, true));
    addAndMakeVisible(titleLabel);

    rndButton.glyphKind = UtilityButton::diceGlyph;
    rndButton.diceFace = lfoRollDie();
    rndButton.setLabelText("RND");
    rndButton.accentedPlate = true;
    rndButton.setTooltip("Randomise this LFO only");
    rndButton.hoverText = "Randomise this LFO only";
    // The button callbacks capture this; the buttons are members of the panel, so they cannot
    // outlive what they call.
    rndButton.onClick = [this] { randomiseLfo(); };
    addAndMakeVisible(rndButton);

    initButton.glyphKind = UtilityButton::burstGlyph;
    initButton.setLabelText("INIT");
    initButton.accentedPlate = true;
    initButton.setTooltip("Reset this LFO to its blank/default state");
    initButton.hoverText = "Reset LFO " + juce::String(lfoNumber) + " to blank/default";
    initButton.onClick = [this] { resetLfoToBlank(); };
    addAndMakeVisible(initButton);

    applyThemeAccents();

    syncButton.setClickingTogglesState(true);
    syncButton.setTooltip("Clock mode: SYNC follows host tempo, FREE uses local Hz. Right-click for DAW play-start reset.");
    setPaletteColour(syncButton, juce::TextButton::buttonColourId, ColourSlot::surface, display, 0x6B);
    setPaletteColour(syncButton, juce::TextButton::buttonOnColourId, ColourSlot::linkedBlob, raw, 0x52);
    setPaletteColour(syncButton, juce::TextButton::textColourOffId, ColourSlot::mutedText, display, 0xEB);
    setPaletteColour(syncButton, juce::TextButton::textColourOnId, ColourSlot::text, display);
    // JUCE reports hover and press changes here as well as toggles, so this runs often and has to
    // stay harmless when repeated. The readout sits in onClick instead, so that merely passing
    // over the button does not announce a mode.
    syncButton.onStateChange = [this] {
        refreshSyncPresentation(syncButton.getToggleState());
        refreshDynamicTooltips(connection.getCurrentBpm());
    };
    syncButton.onClick = [this] {
        const auto n = juce::String(lfoNumber);
        showPanelReadout(syncButton.getToggleState() ? "LFO " + n + " SYNC / HOST TEMPO / RIGHT-CLICK PLAY RESET"
                                                     : "LFO " + n + " FREE / LOCAL HZ / RIGHT-CLICK PLAY RESET",
                         false);
    };
    syncButton.onPopupMenu = [this](juce::Point<int> at) { showPlaybackResetMenu(at); };
    addAndMakeVisible(syncButton);

    configureCombo(destinationBox, "DESTINATION");
    configureCombo(parameterBox, "PARAMETER");
    configureCombo(triggerBox, "TRIGGER");
    configureCombo(waveBox, "WAVE");
    configureCombo(multiplierBox, "MULTIPLIER");

    destinationBox.clear(juce::dontSendNotification);
    destinationBox.addItem("OFF", 1);
    destinationBox.addItem("CHORUS", 2);
    // Item IDs are the page parameter's value plus one: OFF is page 0, CHORUS 1, LFO k is k + 1,
    // XY 8 and ENV 9. The LFO's own number is left out so that it cannot be picked as its own
    // target. With that gap, and ENV listed ahead of XY, item positions do not match page values,
    // so this box cannot use a ComboBoxAttachment, which goes by position.
    for (int k = 1; k <= 6; ++k)
        if (k != lfoNumber)
            destinationBox.addItem("LFO " + juce::String(k), k + 2);
    destinationBox.addItem("ENV", 10);
    destinationBox.addItem("XY", 9);

    // Fills a box with IDs counted from 1. The ID advances even when an empty text is skipped,
    // which keeps every ID equal to the choice index plus one, as refreshFromProcessorState
    // expects.
    const auto addUpperCased = [](juce::ComboBox& box, auto&& texts) {
        int id = 1;
        for (const char* text : texts)
        {
            const auto upper = juce::String(text).toUpperCase();
            if (upper.isNotEmpty())
                box.addItem(upper, id);
            ++id;
        }
    };
    addUpperCased(triggerBox, std::array<const char*, 5> { "FREE", "TRIG", "HOLD", "ONE", "HALF" });
    addUpperCased(waveBox, jorv::qnt::choices::lfoWaves);
    addUpperCased(multiplierBox, lfoMultiplierLabels);
    // The multiplier box is never shown. It exists to carry the attachment, while the user chooses
    // from the menu that a right-click on the motion plane opens.
    multiplierBox.setVisible(false);
    multiplierBox.setInterceptsMouseClicks(false, false);
    waveBox.setTooltip("SHAPE: TRI, SIN, SAW, SQR, EXP, RMP, OR RND. RND is sample-hold random per cycle.");

    // The last argument is the default handed to the rotary's setup: only SPEED has one of its
    // own, the other five start from 0.
    for (int i = 0; i < numChips; ++i)
        configureSlider(rotaries[(size_t) i], chips[(size_t) i], chipCaptions[(size_t) i], i == speedChip ? defaultSpeed : 0.0);
    const auto chipTip = [](const char* name) {
        return juce::String(name) + "; drag chip up/down, Shift-click to zero, double-click for exact value, right-click reset";
    };
    chips[interlaceChip].setTooltip(chipTip("INTERLACE"));
    chips[offsetChip].setTooltip(chipTip("OFFSET"));
    chips[slewChip].setTooltip(chipTip("SLEW"));
    chips[depthChip].setTooltip(chipTip("DEPTH -/+"));
    chips[phaseChip].setTooltip("PHASE shifts waveform start; drag chip up/down, Shift-click to zero, double-click for exact "
                                "value, right-click reset. Shift-drag wave: offset + phase.");
    // configureSlider made the rotaries visible children; they are hidden here because the chips
    // stand in for them. They still hold the values, ranges and text functions.
    for (auto& rotary : rotaries)
        rotary.setVisible(false);

    motionPlane.setName("LFO MOTION");
    motionPlane.setTooltip("Drag speed/depth; Shift-drag wave: offset + phase start; right-click multiplier. RND shows "
                           "sample-hold steps.");
    motionPlane.setWantsKeyboardFocus(true);
    motionPlane.onPopupMenu = [this](juce::Point<int> at) { showMultiplierMenu(at); };
    wireMotionPlane();
    motionPlane.onHover = [this] {
        // Wave 6 is the last choice, RND, which gets its own hint because slew and phase act on
        // held random steps there rather than on a continuous shape.
        const auto wave = parameterPlain(parameterIds[waveSlot]);
        showPanelReadout(wave.has_value() && juce::roundToInt(*wave) >= 6
                             ? "RND SAMPLE-HOLD PER CYCLE / SLEW SMOOTHS JUMPS / PHASE SHIFTS START"
                             : "WAVE: DRAG SPEED/DEPTH / SHIFT OFFSET+PHASE START / RIGHT-CLICK MULT",
                         false);
    };
    // The playhead follows the editor's clock, so a picture can be repeated.
    motionPlane.millisecondClock = [this] {
        // The editor is looked up on each call because the panel has no parent yet while it is
        // being constructed. Outside an editor, or when the editor has no clock set, the system
        // clock is used.
        if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>())
            if (editor->millisecondClock)
                return editor->millisecondClock();
        return jorv::qnt::systemMillisecondClock();
    };
    addAndMakeVisible(motionPlane);

    // A parameter missing from the state leaves its attachment null and the control unconnected,
    // so these pointers have to be tested before use.
    if (auto* page = parameters.getParameter(parameterIds[pageSlot]))
        pageAttachment = std::make_unique<juce::ParameterAttachment>(*page, [this](float v) { showPageFromParameter(v); });
    if (auto* dest = parameters.getParameter(parameterIds[destSlot]))
        destAttachment = std::make_unique<juce::ParameterAttachment>(*dest, [this](float v) { setDestinationFromParameter(v); });
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // JUCE's attachments expect their ID to exist, so each one below is built only after this
    // test. The combo attachments also select by item position, which is why the boxes were filled
    // first.
    const auto has = [this](const char* id) { return parameters.getParameter(id) != nullptr; };
    if (has(parameterIds[trigSlot]))
        triggerAttachment = std::make_unique<ComboAttachment>(parameters, parameterIds[trigSlot], triggerBox);
    if (has(parameterIds[waveSlot]))
        waveAttachment = std::make_unique<ComboAttachment>(parameters, parameterIds[waveSlot], waveBox);
    if (has(parameterIds[multSlot]))
        multiplierAttachment = std::make_unique<ComboAttachment>(parameters, parameterIds[multSlot], multiplierBox);
    // Relies on ChipIndex and the slots from speedSlot on running in the same order: depthChip is
    // 4 and depthSlot is speedSlot + 4. Reordering one enum without the other would tie chips to
    // the wrong parameters.
    for (int i = 0; i < numChips; ++i)
        if (has(parameterIds[(size_t) (speedSlot + i)]))
            sliderAttachments[(size_t) i] = std::make_unique<SliderAttachment>(parameters, parameterIds[(size_t) (speedSlot + i)],
                                                                                rotaries[(size_t) i]);
    if (has(parameterIds[syncSlot]))
        syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(parameters, parameterIds[syncSlot],
                                                                                                 syncButton);

    // A SliderAttachment installs its own text functions when it is created, so the percent texts
    // must be set after it or they would be overwritten. SPEED and INTERLACE get theirs later
    // still, from refreshSyncPresentation.
    auto& phase = rotaries[phaseChip];
    phase.textFromValueFunction = [](double v) { return lfoPhasePercentText(v); };
    phase.valueFromTextFunction = [](const juce::String& text) { return lfoPhaseValueFromText(text); };

    // Set after the attachments, so the selection the multiplier's attachment makes on creation
    // does not call this handler. The explicit updateSpeedMultiplierFace below covers that first
    // value.
    multiplierBox.onChange = [this] { updateSpeedMultiplierFace(); };
    destinationBox.onChange = [this] { onPageChosen(); };
    parameterBox.onChange = [this] { onDestinationChosen(); };

    // The page is applied before the destination, the same order refreshFromProcessorState keeps.
    if (pageAttachment != nullptr)
        pageAttachment->sendInitialUpdate();
    if (destAttachment != nullptr)
        destAttachment->sendInitialUpdate();
    updateSpeedMultiplierFace();
    updateLfoWaveFaces();
    updateDestinationItems();
    const auto sync = parameterPlain(parameterIds[syncSlot]);
    refreshSyncPresentation(sync.has_value() ? *sync >= 0.5f : syncButton.getToggleState());
    updateMotionPlaneFromControls();
    // The page starts hidden; whoever owns it has to show it.
    setVisible(false);
}

// The attachments are declared after the controls they listen to, so member destruction removes
// them first, while those controls still exist.
JorvQNTEditorTypes::LfoPanel::~LfoPanel() = default;

juce::String JorvQNTEditorTypes::LfoPanel::multiplierLabel(float index)
{
    // Rounds to the nearest entry and limits it to the table, so 4.6 gives X1.5 and 20 gives X64.
    // A value that is not finite is caught before the rounding and becomes entry 4.
    const int i = std::isfinite(index) ? juce::jlimit(0, 11, juce::roundToInt(index)) : 4;
    return juce::String(lfoMultiplierLabels[(size_t) i]).toUpperCase();
}

void JorvQNTEditorTypes::LfoPanel::applyThemeAccents()
{
    for (auto* button : { &rndButton, &initButton })
    {
        button->accentColour = jorv::qnt::ui::green;
        button->repaint();
    }
}

void JorvQNTEditorTypes::LfoPanel::configureCombo(juce::ComboBox& combo, const juce::String& caption)
{
    jorv::qnt::ui::configurePageCombo(combo, caption);
    addAndMakeVisible(combo);
}

// Pairs one chip with the rotary behind it. The callbacks hold both by reference, which works
// because they are elements of member arrays and never move. The caption is captured by value,
// since the argument may be a temporary.
void JorvQNTEditorTypes::LfoPanel::configureSlider(juce::Slider& slider, juce::Label& chip, const juce::String& caption,
                                                   double defaultValue)
{
    using namespace jorv::qnt::ui;
    constexpr bool display = true;
    configureAdvancedRotaryLabel(chip, caption);
    chip.onTextChange = [&slider, &chip] { setAdvancedSliderFromLabel(slider, chip); };
    // Passes the chip's mouse events, and those of any child such as an open text editor, to the
    // panel's own handlers. The label must not start editing by itself on a click, hence the three
    // false flags on the next line.
    chip.addMouseListener(this, true);
    chip.setEditable(false, false, false);
    chip.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // A general text that only the SPEED chip keeps; the constructor replaces it on the other
    // five.
    chip.setTooltip(caption.toUpperCase() + "; drag chip up/down for direct edit, double-click for exact value, right-click reset");
    addAndMakeVisible(chip);

    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // JUCE measures these angles clockwise from the top, so the sweep runs from 225 to 495
    // degrees: 270 degrees in all, with its middle at 360, straight up.
    slider.setRotaryParameters(juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity(260);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setPaletteColour(slider, juce::Slider::rotarySliderOutlineColourId, ColourSlot::text, display, 0x1F);
    setPaletteColour(slider, juce::Slider::thumbColourId, ColourSlot::text, display);
    setPaletteColour(slider, juce::Slider::textBoxTextColourId, ColourSlot::text, display);
    slider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour(juce::Slider::rotarySliderFillColourId, coreAccentForLabel(caption));
    configureRotaryFace(slider, caption, defaultValue, false, true);
    slider.addMouseListener(this, false);

    slider.onDragStart = [this, &slider, caption] { showPanelReadout(sliderReadoutText(slider, caption), true); };
    // Also runs when the host moves the parameter through the attachment. The preview has to
    // follow in every case, but the readout appears only when the change came from the mouse, the
    // keyboard or the chip's editor; otherwise automation would keep overwriting it.
    slider.onValueChange = [this, &slider, &chip, caption] {
        updateMotionPlaneFromControls();
        const bool fromUser = slider.isMouseButtonDown() || slider.hasKeyboardFocus(true) || chip.hasKeyboardFocus(true)
                              || chip.isBeingEdited();
        if (fromUser)
            showPanelReadout(sliderReadoutText(slider, caption), slider.isMouseButtonDown());
    };
    // Repeats the readout without the sticky flag, since the ones sent during the drag were
    // sticky.
    slider.onDragEnd = [this, &slider, caption] { showPanelReadout(sliderReadoutText(slider, caption), false); };
    addAndMakeVisible(slider);
}

void JorvQNTEditorTypes::LfoPanel::showPanelReadout(const juce::String& text, bool sticky)
{
    jorv::qnt::ui::showPageReadout(*this, text, sticky);
}

void JorvQNTEditorTypes::LfoPanel::setParameterValue(const char* parameterId, float plainValue)
{
    jorv::qnt::ui::writePagePlainValue(parameters, parameterId, plainValue, true);
}

std::optional<float> JorvQNTEditorTypes::LfoPanel::parameterPlain(const char* parameterId) const
{
    // getValue is normalised, so it is converted to the parameter's own units: on a linear range
    // of 0 to 127 a stored 0.5 comes back as 63.5.
    if (auto* parameter = parameters.getParameter(parameterId))
        return parameter->convertFrom0to1(parameter->getValue());
    return std::nullopt;
}

float JorvQNTEditorTypes::LfoPanel::plainValue(const char* parameterId, float fallback) const
{
    const auto value = parameterPlain(parameterId);
    return value.has_value() ? *value : fallback;
}

bool JorvQNTEditorTypes::LfoPanel::syncIsOn() const
{
    const auto sync = parameterPlain(parameterIds[syncSlot]);
    // The parameter decides whenever it exists; the button's state is only the substitute for a
    // state without one.
    return sync.has_value() ? *sync >= 0.5f : syncButton.getToggleState();
}

// Cuts the area from the outside in, limiting each cut to what is left so that a tiny panel gives
// empty rather than negative sizes. At 600 by 300 the inner area is 572 by 276; header, gaps and
// the combo block take 104 from the top and the chip strip 30 from the bottom, which leaves a
// motion plane of 568 by 142.
void JorvQNTEditorTypes::LfoPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    auto area = juce::Rectangle<int>(14, 12, std::max(w - 28, 0), std::max(h - 24, 0));
    auto header = area.removeFromTop(std::min(24, area.getHeight()));
    const int headerHeight = header.getHeight();
    syncButton.setBounds(header.removeFromRight(std::min(58, header.getWidth())));
    if (header.getWidth() > 6)
        header.removeFromRight(6);
    titleLabel.setBounds(header.removeFromLeft(std::min(64, header.getWidth())));
    header.removeFromLeft(std::min(6, header.getWidth()));
    const auto placeButton = [&](juce::Button& button) {
        const auto slot = header.removeFromLeft(std::min(30, header.getWidth()));
        // Centres a 28 by 22 button in its 30 wide slot: 1 pixel in from the left and, with the
        // full 24 pixel header, 1 down from its top. The button keeps this size even when the slot
        // has shrunk.
        button.setBounds(slot.getX() + (slot.getWidth() - 28) / 2, 12 + (headerHeight - 22) / 2, 28, 22);
    };
    placeButton(rndButton);
    if (header.getWidth() >= 5)
        header.removeFromLeft(4);
    placeButton(initButton);

    area.removeFromTop(std::min(8, area.getHeight()));
    auto block = area.removeFromTop(std::min(64, area.getHeight()));
    // The combos take the lower 32 pixels of the 64 pixel block; no control is placed in the upper
    // half.
    auto comboRow = block.removeFromBottom(std::min(32, block.getHeight()));
    const int column = area.getWidth() / 4;
    for (auto* combo : { &destinationBox, &parameterBox, &triggerBox, &waveBox })
    {
        const auto cell = comboRow.removeFromLeft(std::min(comboRow.getWidth(), column));
        combo->setBounds(cell.getX() + 4, cell.getY(), std::max(cell.getWidth() - 8, 0), cell.getHeight());
    }

    area.removeFromTop(std::min(8, area.getHeight()));
    auto strip = area.removeFromBottom(std::min(30, area.getHeight()));
    motionPlane.setBounds(area.getX() + 2, area.getY(), std::max(area.getWidth() - 4, 0), area.getHeight());

    // Integer division leaves a remainder at the right edge: a width of 572 gives six cells of 95
    // and 2 unused pixels.
    const int chipWidth = area.getWidth() / numChips;
    for (auto& chip : chips)
    {
        const auto cell = strip.removeFromLeft(std::min(strip.getWidth(), chipWidth));
        chip.setBounds(cell.getX() + 2, cell.getY() + 2, std::max(cell.getWidth() - 4, 0), std::max(cell.getHeight() - 4, 0));
    }
    for (auto& rotary : rotaries)
        rotary.setBounds(0, 0, 0, 0);
}

// The multiplier has no visible control of its own, so its label is stored as the face name of the
// speed rotary. Call this after any change of the multiplier; it also passes the new factor to the
// preview.
void JorvQNTEditorTypes::LfoPanel::updateSpeedMultiplierFace()
{
    const auto mult = parameterPlain(parameterIds[multSlot]);
    rotaries[speedChip].getProperties().set(jorv::qnt::ui::rotaryFaceNameProperty, multiplierLabel(mult.value_or(4.0f)));
    rotaries[speedChip].repaint();
    updateMotionPlaneFromControls();
    repaint();
}

void JorvQNTEditorTypes::LfoPanel::updateLfoWaveFaces()
{
    const auto waveValue = parameterPlain(parameterIds[waveSlot]);
    // The limit protects the table lookup below, and a missing or non-finite value falls back to
    // the first wave.
    const int wave = waveValue.has_value() && std::isfinite(*waveValue) ? juce::jlimit(0, 6, juce::roundToInt(*waveValue)) : 0;
    const auto label = juce::String(jorv::qnt::choices::lfoWaves[(size_t) wave]).toUpperCase();
    bool changed = false;
    const std::pair<int, const char*> faces[] = { { depthChip, "DEP." }, { interlaceChip, "INTL." }, { offsetChip, "OFS." } };
    // Each face code is a prefix joined to the wave's label, so for SAW the three become DEP.SAW,
    // INTL.SAW and OFS.SAW. Comparing with the code already set avoids repaints when the wave has
    // not changed.
    for (const auto& [chip, prefix] : faces)
    {
        auto& rotary = rotaries[(size_t) chip];
        const auto code = juce::String(prefix) + label;
        if (jorv::qnt::ui::rotaryFaceNameForSlider(rotary) != code)
        {
            rotary.getProperties().set(jorv::qnt::ui::rotaryFaceNameProperty, code);
            rotary.repaint();
            changed = true;
        }
    }
    if (changed)
    {
        updateMotionPlaneFromControls();
        repaint();
    }
}

void JorvQNTEditorTypes::LfoPanel::refreshSyncPresentation(bool syncOn)
{
    using namespace jorv::qnt::ui;
    // Either source being on counts as synced, so passing false cannot force FREE while the
    // parameter still says sync.
    const bool synced = syncOn || syncIsOn();
    const juce::String caption = synced ? "SYNC" : "FREE";
    if (syncButton.getButtonText() != caption)
        syncButton.setButtonText(caption);
    syncButton.setTooltip(synced ? "Clock mode: host-tempo SYNC. Right-click chooses DAW play-start reset: Off, Start, or "
                                   "Center neutral output."
                                 : "Clock mode: FREE local Hz. Right-click chooses DAW play-start reset: Off, Start, or "
                                   "Center neutral output.");
    if (synced)
        setPaletteColour(syncButton, juce::TextButton::buttonColourId, ColourSlot::linkedBlob, false, 0x33);
    else
        setPaletteColour(syncButton, juce::TextButton::buttonColourId, ColourSlot::surface, true, 0x6B);
    setPaletteColour(syncButton, juce::TextButton::buttonOnColourId, ColourSlot::linkedBlob, false, 0x52);
    syncButton.repaint();

    auto& speed = rotaries[speedChip];
    auto& interlace = rotaries[interlaceChip];
    // Synced values name tempo divisions and move in whole steps; free ones move by 0.01, matching
    // the two decimals shown. Changing the step can also snap the value held: on a range starting
    // at 0, 12.34 becomes 12 when sync comes on.
    const double interval = synced ? 1.0 : 0.01;
    for (auto* rotary : { &speed, &interlace })
        rotary->setRange(rotary->getMinimum(), rotary->getMaximum(), interval);

    // The text functions ask for the clock mode each time they run instead of keeping the mode of
    // this call, so a text made between two refreshes still uses the current one.
    const auto syncedNow = [this] { return syncIsOn(); };
    speed.textFromValueFunction = [syncedNow](double v) {
        if (! syncedNow())
            return jorv::qnt::formatFixed(v, 2);
        // Zero is worded differently on the two rotaries, STOP for speed and OFF for interlace,
        // and only while synced; in free mode both read 0.00.
        return v <= 0.0 ? juce::String("STOP") : jorv::qnt::tempoDivisionLabelForValue(static_cast<float>(v), true);
    };
    interlace.textFromValueFunction = [syncedNow](double v) {
        if (! syncedNow())
            return jorv::qnt::formatFixed(v, 2);
        return v <= 0.0 ? juce::String("OFF") : jorv::qnt::tempoDivisionLabelForValue(static_cast<float>(v), true);
    };
    for (auto* rotary : { &speed, &interlace })
        rotary->valueFromTextFunction = [syncedNow, rotary](const juce::String& text) {
            if (syncedNow())
                return static_cast<double>(jorv::qnt::tempoDivisionValueFromText(text, static_cast<float>(rotary->getValue()), true));
            return static_cast<double>(jorv::qnt::readTypedNumber(text));
        };
    // Replacing a text function does not rebuild the text already made, so both are updated by
    // hand.
    speed.updateText();
    interlace.updateText();
    updateMotionPlaneFromControls();
}

// Gathers the complete setting for the preview. The six continuous values come from the rotaries,
// while wave, trigger, multiplier and sync come straight from the parameters. Callers may repeat
// it freely, since the plane repaints only when something moved.
void JorvQNTEditorTypes::LfoPanel::updateMotionPlaneFromControls()
{
    const auto rounded = [this](int slot, int top, int fallback) {
        const auto v = parameterPlain(parameterIds[(size_t) slot]);
        return v.has_value() && std::isfinite(*v) ? juce::jlimit(0, top, juce::roundToInt(*v)) : fallback;
    };
    const auto mult = parameterPlain(parameterIds[multSlot]);
    motionPlane.setValues((float) rotaries[speedChip].getValue(), (float) rotaries[interlaceChip].getValue(),
                          (float) rotaries[depthChip].getValue(), (float) rotaries[offsetChip].getValue(),
                          (float) rotaries[slewChip].getValue(), (float) rotaries[phaseChip].getValue(),
                          rounded(waveSlot, 6, 0), rounded(trigSlot, 4, 0),
                          mult.has_value() ? juce::jlimit(0.0f, 11.0f, *mult) : 4.0f, connection.getCurrentBpm(), syncIsOn(),
                          lfoNumber - 1);
}

void JorvQNTEditorTypes::LfoPanel::refreshFromProcessorState(float tempoBpm)
{
    const auto read = [this](int slot) { return parameterPlain(parameterIds[(size_t) slot]); };
    {
        const int p = juce::jlimit(0, 9, juce::roundToInt(read(pageSlot).value_or(0.0f)));
        // Marks the selection changes as coming from the parameters. The earlier flag is put back
        // rather than cleared, so a refresh nested inside another does not end the outer one's
        // protection.
        const auto previous = std::exchange(refreshingFromParameters, true);
        // A page that names this LFO itself has no item in the box and is shown as OFF. On LFO 3
        // page 4 therefore selects ID 1, while page 5 selects ID 6, LFO 4.
        destinationBox.setSelectedId(p == lfoNumber + 1 ? 1 : p + 1, juce::dontSendNotification);
        updateDestinationItems();
        refreshingFromParameters = previous;
    }
    setDestinationFromParameter(read(destSlot).value_or(0.0f));
    const auto item = [&](int slot, int fallback) {
        const auto v = read(slot);
        // Choice values count from 0 but combo IDs from 1, because JUCE keeps ID 0 for no
        // selection. The fallback is an ID too, so 5 for the multiplier means x1.
        return v.has_value() ? juce::roundToInt(*v) + 1 : fallback;
    };
    triggerBox.setSelectedId(item(trigSlot, 1), juce::dontSendNotification);
    waveBox.setSelectedId(item(waveSlot, 1), juce::dontSendNotification);
    multiplierBox.setSelectedId(item(multSlot, 5), juce::dontSendNotification);
    constexpr std::array<int, numChips> order { speedChip, interlaceChip, depthChip, offsetChip, slewChip, phaseChip };
    for (const int chip : order)
        if (const auto v = read(speedSlot + chip))
            rotaries[(size_t) chip].setValue(*v, juce::dontSendNotification);
    const bool sync = syncIsOn();
    syncButton.setToggleState(sync, juce::dontSendNotification);
    refreshSyncPresentation(sync);
    updateSpeedMultiplierFace();
    updateLfoWaveFaces();
    updateMotionPlaneFromControls();
    refreshMotionIndicators();
    refreshDynamicTooltips(tempoBpm);
    repaint();
}
