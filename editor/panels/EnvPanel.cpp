/*
 * Builds the envelope page, ties its controls to the parameters and lays them out. The constructor
 * fills and styles each control before it creates that control's attachment, because attachments
 * push the current values into finished controls. From then on the knobs, the source combo and the
 * six trigger buttons write through their attachments, while a destination combo reports to
 * onDestinationChosen and is updated through showDestinationFromParameter. The knobs' drag and
 * value callbacks only show readouts. resized() cuts pieces off one shrinking rectangle, so the
 * order of its cuts decides where things land.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/EnvPanel.h"

#include "editor/CachedPaletteColours.h"
#include "editor/panels/PageComboStyle.h"
#include "editor/panels/PageParameterWrite.h"
#include "editor/panels/PageReadout.h"
#include "editor/panels/PageRotaryMotion.h"
#include "editor/panels/PageRotarySetup.h"
#include "editor/style/ComponentProperties.h"
#include "editor/style/FaceCodes.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ThemePalette.h"
#include "plugin/core/EditorConnection.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/taps/PerThreadRandom.h"

// The page's construction, its controls' set-up, its parameter writer and its layout.

JorvQNTEditorTypes::EnvPanel::EnvPanel(jorv::qnt::EditorConnection& connectionToUse, const char* source,
                                       std::array<const char*, 4> destinations, std::array<const char*, 4> amounts,
                                       const char* threshold, const char* sensitivity, const char* attack,
                                       const char* hold, const char* release, std::array<const char*, 6> triggers)
    : connection(connectionToUse),
      parameters(connectionToUse.getValueTreeState()),
      destinationIds(destinations),
      amountIds(amounts),
      lfoTriggerIds(triggers),
      sourceId(source),
      thresholdId(threshold),
      sensitivityId(sensitivity),
      attackId(attack),
      holdId(hold),
      releaseId(release)
{
    using namespace jorv::qnt::ui;
    constexpr bool display = true, raw = false;
    setName("ENV");

    titleLabel.setText("ENV", juce::dontSendNotification);
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, display);
    titleLabel.setFont(uiFont(15.0f, true));
    // The label covers part of the panel and would keep its mouse events to itself; listening lets
    // the panel's own handlers hear them too, with positions relative to the label.
    titleLabel.addMouseListener(this, false);
    addAndMakeVisible(titleLabel);

    randomiseButton.glyphKind = UtilityButton::diceGlyph;
    // nextInt(6) gives 0 to 5, so the face is 1 to 6.
    randomiseButton.diceFace = 1 + jorv::qnt::perThreadRandom().nextInt(6);
    randomiseButton.setLabelText("RND");
    randomiseButton.accentedPlate = true;
    randomiseButton.setTooltip("Randomise ENV destinations and depths");
    randomiseButton.hoverText = "Randomise ENV destinations and depths";
    randomiseButton.onClick = [this] { randomiseAssignments(); };
    addAndMakeVisible(randomiseButton);

    resetButton.glyphKind = UtilityButton::burstGlyph;
    resetButton.setLabelText("INIT");
    resetButton.accentedPlate = true;
    resetButton.setTooltip("Reset ENV source, trigger, destinations, depths, and follower timing");
    resetButton.hoverText = "Reset ENV to defaults";
    resetButton.onClick = [this] { resetToDefaults(); };
    addAndMakeVisible(resetButton);
    applyThemeAccents();

    statusLabel.setJustificationType(juce::Justification::centredRight);
    setPaletteColour(statusLabel, juce::Label::textColourId, ColourSlot::mutedText, display);
    statusLabel.setFont(uiFont(13.0f, true));
    statusLabel.addMouseListener(this, false);
    addAndMakeVisible(statusLabel);

    configureCombo(sourceBox, "SOURCE");
    // Item ids run from 1 (INPUT) to 7 (R). The attachment made below goes by position in the
    // list, so this order has to match the order of the source parameter's values.
    int sourceItem = 1;
    for (const char* name : { "INPUT", "POST FILTER", "SIDECHAIN", "MID", "SIDE", "L", "R" })
        sourceBox.addItem(juce::String(name).toUpperCase(), sourceItem++);

    lfoTriggerAllButton.setButtonText("ON");
    // A click does not flip this button's own state, it only runs toggleAllLfoTriggers. The six
    // single buttons do flip, and their attachments write the new state to the parameter.
    lfoTriggerAllButton.setClickingTogglesState(false);
    lfoTriggerAllButton.setTooltip("Arm ENV trigger for all LFOs");
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::buttonColourId, ColourSlot::surface, display, 0x80);
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::buttonOnColourId, ColourSlot::linkedBlob, raw, 0x3d);
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::textColourOffId, ColourSlot::linkedBlob, raw, 0xdb);
    setPaletteColour(lfoTriggerAllButton, juce::TextButton::textColourOnId, ColourSlot::text, display);
    lfoTriggerAllButton.onClick = [this] { toggleAllLfoTriggers(); };
    addAndMakeVisible(lfoTriggerAllButton);

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // A null id, or one the tree does not hold, gets no attachment: the control still appears but
    // is bound to no parameter.
    const auto has = [this](const char* id) { return id != nullptr && parameters.getParameter(id) != nullptr; };
    for (size_t k = 0; k < lfoTriggerButtons.size(); ++k)
    {
        configureLfoTriggerButton(lfoTriggerButtons[k], (int) k);
        if (has(lfoTriggerIds[k]))
            lfoTriggerAttachments[k] = std::make_unique<ButtonAttachment>(parameters, lfoTriggerIds[k], lfoTriggerButtons[k]);
    }

    for (size_t k = 0; k < destinationBoxes.size(); ++k)
    {
        configureCombo(destinationBoxes[k], "P" + juce::String(k + 1));
        destinationBoxes[k].getProperties().set(envDestinationPopupProperty, true);
        addDestinationItems(destinationBoxes[k]);
    }

    for (size_t k = 0; k < amountSliders.size(); ++k)
        configureSlider(amountSliders[k], amountLabels[k], "P" + juce::String(k + 1) + " DEPTH -/+", 0.0, amountIds[k]);
    configureSlider(thresholdSlider, thresholdLabel, "THRESHOLD", 20.0, "envThreshold");
    configureSlider(sensitivitySlider, sensitivityLabel, "SENS", 63.5, "envSensitivity");
    configureSlider(attackSlider, attackLabel, "ATTACK", 18.0, "envAttack");
    configureSlider(holdSlider, holdLabel, "HOLD", 0.0, "envHold");
    configureSlider(releaseSlider, releaseLabel, "RELEASE", 54.0, "envRelease");

    // A ComboBoxAttachment selects the current item as soon as it is created, so sourceBox must
    // have its items by now.
    if (has(sourceId))
        sourceAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(parameters, sourceId, sourceBox);
    // A plain ParameterAttachment hands over the unnormalised value, so
    // showDestinationFromParameter picks the item instead of its place in the menu deciding.
    // Unlike the other attachments here, it sends nothing when created.
    for (size_t k = 0; k < destinationIds.size(); ++k)
        if (auto* parameter = parameters.getParameter(destinationIds[k]))
            destinationAttachments[k] = std::make_unique<juce::ParameterAttachment>(
                *parameter, [this, k](float value) { showDestinationFromParameter((int) k, value); }, nullptr);

    // A SliderAttachment installs the parameter's range and text conversion on the slider and sets
    // its value, so it has to come after configureSlider. The class declares the attachments after
    // the controls, so they are destroyed first and do not outlive the sliders they listen to.
    for (size_t k = 0; k < amountSliders.size(); ++k)
        if (has(amountIds[k]))
            amountAttachments[k] = std::make_unique<SliderAttachment>(parameters, amountIds[k], amountSliders[k]);
    const std::array<std::pair<std::unique_ptr<SliderAttachment>*, std::pair<const char*, juce::Slider*>>, 5> followers { {
        { &thresholdAttachment, { "envThreshold", &thresholdSlider } },
        { &sensitivityAttachment, { "envSensitivity", &sensitivitySlider } },
        { &attackAttachment, { "envAttack", &attackSlider } },
        { &holdAttachment, { "envHold", &holdSlider } },
        { &releaseAttachment, { "envRelease", &releaseSlider } },
    } };
    for (const auto& [attachment, target] : followers)
        if (has(target.first))
            *attachment = std::make_unique<SliderAttachment>(parameters, target.first, *target.second);

    // Each slot gets its first value only here, once its items and onChange are in place. Without
    // this call a combo would show no destination until its parameter next changed.
    for (size_t k = 0; k < destinationBoxes.size(); ++k)
    {
        destinationBoxes[k].onChange = [this, k] { onDestinationChosen((int) k); };
        if (destinationAttachments[k] != nullptr)
            destinationAttachments[k]->sendInitialUpdate();
    }

    refreshDynamicTooltips();
    // The page starts hidden; whoever opens it has to make it visible.
    setVisible(false);
}

JorvQNTEditorTypes::EnvPanel::~EnvPanel()
{
    // A threshold drag cut short by the editor closing still ends its host gesture.
    if (thresholdDragActive)
        if (auto* parameter = parameters.getParameter(thresholdId))
            parameter->endChangeGesture();
}

void JorvQNTEditorTypes::EnvPanel::applyThemeAccents()
{
    // The accents are set by assignment, so a theme change reaches these two buttons only when
    // this runs again.
    for (auto* button : { &randomiseButton, &resetButton })
    {
        button->accentColour = jorv::qnt::ui::green;
        button->repaint();
    }
    updateLfoTriggerActionButton();
    repaint();
}

void JorvQNTEditorTypes::EnvPanel::configureCombo(juce::ComboBox& box, const juce::String& caption)
{
    jorv::qnt::ui::configurePageCombo(box, caption);
    addAndMakeVisible(box);
}

void JorvQNTEditorTypes::EnvPanel::configureLfoTriggerButton(juce::TextButton& button, int index)
{
    using namespace jorv::qnt::ui;
    constexpr bool display = true, raw = false;
    // Index 0 becomes L1 and index 5 becomes L6; a higher index would also read L6.
    const auto n = juce::String(std::min(index, 5) + 1);
    button.setButtonText("L" + n);
    button.setClickingTogglesState(true);
    button.setTooltip("ENV trigger LFO " + n);
    setPaletteColour(button, juce::TextButton::buttonColourId, ColourSlot::surface, display, 0x94);
    setPaletteColour(button, juce::TextButton::buttonOnColourId, ColourSlot::rightBlob, raw, 0x47);
    setPaletteColour(button, juce::TextButton::textColourOffId, ColourSlot::mutedText, display, 0xd1);
    setPaletteColour(button, juce::TextButton::textColourOnId, ColourSlot::text, display);
    addAndMakeVisible(button);
}

void JorvQNTEditorTypes::EnvPanel::configureSlider(TouchPrecisionSlider& slider, juce::Label& label, const juce::String& caption,
                                                   double defaultValue, const char* parameterId)
{
    using namespace jorv::qnt::ui;
    configureAdvancedRotaryLabel(label, caption);
    // Text typed into the label moves the slider, and the slider's attachment then carries the
    // value to the parameter. Label and slider are captured by reference, which holds because both
    // are members of the panel.
    label.onTextChange = [&slider, &label] { setAdvancedSliderFromLabel(slider, label); };
    addAndMakeVisible(label);

    stylePageRotary(slider, defaultValue);
    // Here the parameter id only serves motion recording; the binding to the value is made in the
    // constructor.
    slider.mouseDownInterceptor = pageRotaryMotionInterceptor(*this, connection, parameterId, slider,
                                                              [this] { refreshMotionIndicators(); });
    configureRotaryFace(slider, caption, defaultValue, false, false);
    slider.setColour(juce::Slider::rotarySliderFillColourId, coreAccentForLabel(caption));

    // The caption is captured by value because the argument can be a temporary, as with the "P1
    // DEPTH -/+" strings.
    slider.onDragStart = [this, &slider, caption] { showPanelReadout(sliderReadoutText(slider, caption), true); };
    slider.onValueChange = [this, &slider, &label, caption] {
        // Only what the user does shows: attachments, RND and INIT move the knob silently.
        const bool pressed = slider.isMouseButtonDown();
        // A held mouse button makes the readout sticky for the length of the drag, and onDragEnd
        // then replaces it with one that is not. Changes by keyboard or typed text are shown
        // without the sticky flag. Passing true to hasKeyboardFocus also counts focus in a child,
        // such as a text editor.
        const bool fromUser = pressed || slider.hasKeyboardFocus(true) || label.hasKeyboardFocus(true) || label.isBeingEdited();
        if (fromUser)
            showPanelReadout(sliderReadoutText(slider, caption), pressed);
    };
    slider.onDragEnd = [this, &slider, caption] { showPanelReadout(sliderReadoutText(slider, caption), false); };
    addAndMakeVisible(slider);
}

void JorvQNTEditorTypes::EnvPanel::showPanelReadout(const juce::String& text, bool sticky)
{
    jorv::qnt::ui::showPageReadout(*this, text, sticky);
}

void JorvQNTEditorTypes::EnvPanel::setParameterValue(const char* parameterId, float plainValue, bool withGesture)
{
    jorv::qnt::ui::writePagePlainValue(parameters, parameterId, plainValue, withGesture);
}

void JorvQNTEditorTypes::EnvPanel::refreshMotionIndicators()
{
    auto& recorder = connection.getMotionRecorder();
    // There is no editor above the page until it has been added to one; clearArmed is then false.
    auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>();
    const bool clearArmed = editor != nullptr && editor->isMotionClearGestureHeld();
    const std::array<std::pair<juce::Slider*, const char*>, 8> knobs { {
        { &amountSliders[0], amountIds[0] }, { &amountSliders[1], amountIds[1] }, { &amountSliders[2], amountIds[2] },
        { &amountSliders[3], amountIds[3] }, { &thresholdSlider, "envThreshold" }, { &attackSlider, "envAttack" },
        { &holdSlider, "envHold" }, { &releaseSlider, "envRelease" },
    } };
    // The null test must come first, since the id is used for the lane lookup. A knob is repainted
    // only when the helper returns true. SENS is not in the list and gets no motion mark.
    for (const auto& [knob, id] : knobs)
        if (id != nullptr
            && jorv::qnt::ui::setMotionIndicatorPropertiesForPresentation(*knob, recorder.getMotionLanePresentation(id), clearArmed))
            knob->repaint();
}

//==============================================================================
namespace
{
// The two layouts' sizes. A size with a threshold and a cap grows past its
// threshold: "rowHeight, or min(rest / 7, rowCap) when rest >= rowFrom".
struct EnvLayoutSizes
{
    int rowHeight, rowFrom, rowCap;             // the control row; rest = height below the title row
    int sourceSlot, sourceFrom, sourceCap;      // min(inner width / 5, cap) when W - 28 >= from
    int triggerSlot, triggerFrom, triggerCap;   // min(inner width / 4, cap) when W - 28 >= from
    int sourceComboHeight, triggerInset, triggerGap, triggerRowCap;
    int triggerAllWidth, triggerAllFrom, triggerAllCap; // min(group width / 4, cap) when the trigger slot >= from
    int sensPad, sensLabelWidth, sensLabelHeight, sensKnob;
    // In both tables followerOffset equals slotGap + slotKnobTop (3 + 23 = 26 and 5 + 30 = 35).
    // That sum is the space the destination slots lose above their knobs, and resized() relies on
    // it to make both knob rows equally tall.
    int followerGap, followerMinimum, followerOffset;
    int slotGap, slotComboHeight, slotKnobTop;
};

// In both tables each threshold is the point where the growing size equals the fixed one, so
// nothing jumps while the window is resized: 294 / 7 = 42, 750 / 5 = 150, 880 / 4 = 220. Change
// one number and its partner has to follow.
constexpr EnvLayoutSizes compactEnvLayout { 42, 294, 52, 150, 750, 232, 220, 880, 282, 26, 12, 3, 20,
                                            44, 186, 58, 4,  42,  11,  28,  4,   90,  26,  3,  23, 23 };
constexpr EnvLayoutSizes largeEnvLayout { 52, 364, 60, 178, 890, 280, 252, 1008, 300, 30, 16, 4, 22,
                                          50, 210, 64, 5,  48,  12,  32,  8,    86,  35,  5,  28, 30 };
} // namespace

void JorvQNTEditorTypes::EnvPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // The margins are 14 px at the sides and 12 px above and below; the clamps keep a tiny window
    // from giving a negative size.
    auto area = juce::Rectangle<int>(14, 12, std::max(0, W - 28), std::max(0, H - 24));
    const int innerWidth = area.getWidth();

    auto titleRow = area.removeFromTop(std::min(24, area.getHeight()));
    statusLabel.setBounds(titleRow.removeFromRight(std::min(240, innerWidth / 2)));
    titleLabel.setBounds(titleRow.removeFromLeft(64));
    titleRow.removeFromLeft(6);
    const auto placeButton = [&titleRow](juce::Button& button) {
        const auto slot = titleRow.removeFromLeft(30);
        button.setBounds(slot.getX() + (slot.getWidth() - 28) / 2, slot.getY() + (slot.getHeight() - 22) / 2, 28, 22);
    };
    placeButton(randomiseButton);
    titleRow.removeFromLeft(4);
    placeButton(resetButton);
    area.removeFromTop(4);

    // The large sizes need both the height and the width; a window that is tall but narrow, or
    // wide but low, keeps the compact ones.
    const auto& c = H >= 360 && W >= 700 ? largeEnvLayout : compactEnvLayout;
    const int wide = W - 28, rest = area.getHeight();
    // With the compact sizes, a rest of 248 gives the fixed 42, 329 gives 329 / 7 = 47, and from
    // 364 on the cap of 52 holds.
    const int rowHeight = rest >= c.rowFrom ? std::min(rest / 7, c.rowCap) : c.rowHeight;
    const int sourceSlotWidth = wide >= c.sourceFrom ? std::min(innerWidth / 5, c.sourceCap) : c.sourceSlot;
    const int triggerSlotWanted = wide >= c.triggerFrom ? std::min(innerWidth / 4, c.triggerCap) : c.triggerSlot;

    // The control row: SOURCE, the level display, the LFO trigger group.
    auto row = area.removeFromTop(rowHeight);
    const auto sourceSlot = row.removeFromLeft(sourceSlotWidth).reduced(5, 0);
    sourceBox.setBounds(sourceSlot.withTrimmedTop(std::max(0, sourceSlot.getHeight() - c.sourceComboHeight)));
    row.removeFromLeft(8);

    // In a narrow window the trigger group takes what SOURCE has left, so the level display
    // between them is the first to run out of width.
    const int triggerSlotWidth = std::min(triggerSlotWanted, row.getWidth());
    lfoTriggerSectionBounds = row.removeFromRight(triggerSlotWidth).reduced(5, 0);
    {
        auto group = lfoTriggerSectionBounds.withTrimmedTop(c.triggerInset);
        const int gw = lfoTriggerSectionBounds.getWidth();
        // The group is 10 px narrower than its slot because of reduced(5, 0): a compact slot of
        // 186 leaves 176, and 176 / 4 is the fixed 44.
        const int allWidth = triggerSlotWidth >= c.triggerAllFrom ? std::min(gw / 4, c.triggerAllCap) : c.triggerAllWidth;
        lfoTriggerAllButton.setBounds(group.removeFromLeft(allWidth).reduced(2, 0));
        group.removeFromLeft(4);
        const int h = group.getHeight();
        // Two equal rows share the height once 32 px remain beside the gap. In the large layout a
        // 52 px control row leaves 36 after the inset and 32 after the gap, so each row is 16, the
        // same as the fixed value.
        const int b = h - c.triggerGap >= 32 ? std::min((h - c.triggerGap) / 2, c.triggerRowCap) : 16;
        auto rows = group;
        auto firstRow = rows.removeFromTop(b);
        rows.removeFromTop(c.triggerGap);
        auto secondRow = rows.removeFromTop(b);
        const int column = group.getWidth() / 3;
        for (int i = 0; i < 3; ++i)
        {
            // L1 to L3 fill the upper row and L4 to L6 the lower, so L4 sits under L1.
            lfoTriggerButtons[(size_t) i].setBounds(firstRow.removeFromLeft(column).reduced(2, 0));
            lfoTriggerButtons[(size_t) i + 3].setBounds(secondRow.removeFromLeft(column).reduced(2, 0));
        }
    }

    row.removeFromRight(8);
    levelDisplayBounds = row.reduced(5, 4);
    // Lines the display's lower edge up with the SOURCE combo's, so sourceBox must be placed
    // first. In a 42 px row the display is 34 px tall and moves down 4 px.
    levelDisplayBounds.setY(sourceBox.getBottom() - levelDisplayBounds.getHeight());
    {
        const auto inner = levelDisplayBounds.reduced(c.sensPad, c.triggerGap);
        const int labelWidth = std::min(c.sensLabelWidth, inner.getWidth());
        const int labelHeight = std::min(c.sensLabelHeight, inner.getHeight());
        // SENS sits inside the level display, at its right edge, and so covers part of the area
        // the display is drawn in.
        const juce::Rectangle<int> label(inner.getRight() - labelWidth, inner.getY(), labelWidth, labelHeight);
        sensitivityLabel.setBounds(label);
        const int below = inner.getBottom() - label.getBottom();
        sensitivitySlider.setBounds(label.getX() + (labelWidth - c.sensKnob) / 2, label.getBottom() + (below - c.sensKnob) / 2,
                                    c.sensKnob, c.sensKnob);
    }

    // The follower knobs, then the four destination slots, in four columns.
    area.removeFromTop(c.followerGap);
    const int left = area.getHeight();
    // Halving what remains after followerOffset gives the follower knobs and the depth knobs the
    // same height, within a minimum and a cap of 159. For an 800 x 400 window, left is 288, so the
    // followers get (288 - 35) / 2 = 126 and the depth knobs 288 - 126 - 35 = 127. The outer min
    // keeps the minimum from claiming more than there is.
    const int followerHeight = std::min(left, std::min(159, std::max(c.followerMinimum, std::max(0, left - c.followerOffset) / 2)));
    auto followers = area.removeFromTop(followerHeight).reduced(0, 2);
    // Both knob rows use this width, so each follower knob stands above the destination slot of
    // the same column. Pixels lost in the division stay free at the right.
    const int column = innerWidth / 4;
    const std::array<std::pair<juce::Label*, juce::Slider*>, 4> followerKnobs { {
        { &thresholdLabel, &thresholdSlider }, { &attackLabel, &attackSlider }, { &holdLabel, &holdSlider },
        { &releaseLabel, &releaseSlider } } };
    for (const auto& [label, knob] : followerKnobs)
        jorv::qnt::ui::placeAdvancedRotaryControl(followers.removeFromLeft(column), *label, *knob);

    area.removeFromTop(c.slotGap);
    for (size_t k = 0; k < destinationBoxes.size(); ++k)
    {
        auto slot = area.removeFromLeft(column).reduced(3, 0);
        destinationBoxes[k].setBounds(slot.withHeight(std::min(c.slotComboHeight, slot.getHeight())));
        // The knob area starts slotKnobTop below the slot's top, which is at least the combo's
        // height in both layouts, so the two do not overlap.
        jorv::qnt::ui::placeAdvancedRotaryControl(slot.withTrimmedTop(std::min(c.slotKnobTop, slot.getHeight())),
                                                  amountLabels[k], amountSliders[k]);
    }
}
