/*
 * Builds the XY page, ties its toggle and six knobs to host parameters and places the widgets. The
 * constructor sets looks and callbacks first and attaches the parameters afterwards; from then on
 * a knob's move reaches its parameter through the attachment, and host changes come back the same
 * way and run the same value callbacks. Knobs, captions, attachments and parameter ids are matched
 * by position, so their orders have to change together. Readout text goes through
 * showPanelReadout, with the sticky flag set while a knob is held. A layout pass ends by
 * restarting the pad's follower.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/panels/MorphPanel.h"

#include "editor/CachedPaletteColours.h"
#include "editor/panels/EditorThreadRandom.h"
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

#include <cmath>

// The page's construction, its knobs and toggle, its parameter writer and its
// layout.

JorvQNTEditorTypes::MorphPanel::MorphPanel(jorv::qnt::EditorConnection& connectionToUse, const char* activeId, const char* xId,
                                           const char* yId, const char* depthId, const char* perlinRateId,
                                           const char* perlinDepthId, const char* perlinRoughnessId)
    : connection(connectionToUse),
      parameters(connectionToUse.getValueTreeState()),
      parameterIds { activeId, xId, yId, depthId, perlinRateId, perlinDepthId, perlinRoughnessId }
{
    using namespace jorv::qnt::ui;
    constexpr bool display = true;
    setName("XY");

    titleLabel.setText("XY", juce::dontSendNotification);
    setPaletteColour(titleLabel, juce::Label::textColourId, ColourSlot::text, display);
    titleLabel.setFont(uiFont(15.0f, true));
    addAndMakeVisible(titleLabel);

    setPaletteColour(positionLabel, juce::Label::textColourId, ColourSlot::mutedText, display);
    positionLabel.setFont(uiFont(13.0f, true));
    positionLabel.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(positionLabel);

    activeButton.setTooltip("Enable XY-corner blending; switch off to edit or automate X/Y without overriding LFO and ENV modulation");
    activeButton.setClickingTogglesState(true);
    activeButton.pillPlate = true;
    activeButton.accentColour = green;
    activeButton.onStateChange = [this] { updateActiveButtonText(); };
    // Runs on clicks and whenever the attachment sets the toggle from the
    // parameter (host, undo, preset), which it does with a click notification.
    activeButton.onClick = [this] {
        showPanelReadout(activeButton.getToggleState() ? "XY ON / CORNER BLEND ACTIVE" : "XY OFF / X-Y EDITABLE", false);
    };
    addAndMakeVisible(activeButton);
    // Without an id or a matching parameter no attachment is made, and the toggle then works as a
    // local switch.
    if (activeId != nullptr && parameters.getParameter(activeId) != nullptr)
        activeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(parameters, activeId, activeButton);
    // A parameter that is off leaves the button's initial state unchanged, so onStateChange need
    // not have run by now; this call sets the first text either way.
    updateActiveButtonText();

    randomiseButton.accentedPlate = true;
    randomiseButton.glyphKind = UtilityButton::diceGlyph;
    // nextInt(6) gives 0 to 5, so the face is 1 to 6.
    randomiseButton.diceFace = 1 + editorThreadRandom().nextInt(6);
    randomiseButton.accentColour = green;
    randomiseButton.hoverText = "Randomise XY";
    randomiseButton.setTooltip("Capture current patch to corner 1, randomise corners 2-4, and leave Perlin Depth off");
    randomiseButton.onClick = [this] { randomiseCorners(); };
    addAndMakeVisible(randomiseButton);

    clearAllButton.accentColour = green;
    clearAllButton.accentedPlate = true;
    clearAllButton.glyphKind = UtilityButton::burstGlyph;
    clearAllButton.setTooltip("Reset XY tab controls and clear all XY corner captures");
    clearAllButton.hoverText = "Reset XY tab controls and corner captures";
    clearAllButton.onClick = [this] { clearAllCorners(); };
    addAndMakeVisible(clearAllButton);

    // The loop index is the corner index of the pad geometry: 0 lower left, 1 lower right, 2 upper
    // left, 3 upper right. The callbacks capture it by value because they run after the loop has
    // ended.
    for (int i = 0; i < 4; ++i)
    {
        auto& capture = captureButtons[(size_t) i];
        capture.setTooltip("Capture the current patch, or update this corner when XY is active near it");
        addAndMakeVisible(capture);
        capture.accentColour = green;
        auto& clear = clearButtons[(size_t) i];
        clear.setTooltip("Clear this XY corner");
        addAndMakeVisible(clear);
        clear.accentColour = coral;
        clear.accentedPlate = true;
        capture.onClick = [this, i] { captureCorner(i); };
        // The reload mode is asked for at the moment of the click, so one callback serves both
        // actions.
        clear.onClick = [this, i] {
            if (isReloadModeHeld())
                reloadCorner(i);
            else
                clearCorner(i);
        };
    }

    // Defaults are in plain units, 63.5 being the middle of 0..127. A knob with an attachment then
    // takes its value and range from its parameter.
    configureSlider(xRotary, xLabel, "X", 63.5, xId);
    configureSlider(yRotary, yLabel, "Y", 63.5, yId);
    configureSlider(depthRotary, depthLabel, "DEPTH", 127.0, depthId);
    configureSlider(perlinRateRotary, perlinRateLabel, "PERLIN RATE", 63.5, perlinRateId);
    configureSlider(perlinDepthRotary, perlinDepthLabel, "PERLIN DEPTH", 0.0, perlinDepthId);
    configureSlider(perlinNoiseRotary, perlinNoiseLabel, "PERLIN NOISE", 0.0, perlinRoughnessId);
    perlinRateRotary.setTooltip("Perlin XY movement speed");
    perlinDepthRotary.setTooltip("Perlin X/Y movement amount");
    perlinNoiseRotary.setTooltip("Perlin noise: smooth drift at low values, richer faster layers at high values");

    const auto knobs = rotaries();
    // parameterIds begins with the toggle's id, hence k + 1: knob 0 (X) takes entry 1 and knob 5
    // (Perlin noise) entry 6. Attaching follows configureSlider because a SliderAttachment
    // installs the parameter's range, text conversion and double-click value, which later styling
    // could overwrite. The class declares the attachments after the knobs, so they are destroyed
    // first and do not outlive the sliders they listen to.
    for (size_t k = 0; k < knobs.size(); ++k)
        if (const char* id = parameterIds[k + 1]; id != nullptr && parameters.getParameter(id) != nullptr)
            sliderAttachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(parameters, id, *knobs[k]);

    updateCornerButtons();
    // A component with neither parent nor window is not showing, so during construction this
    // leaves the 16 ms tick stopped.
    if (isShowing())
        startTimer(16);
    else
        stopTimer();
    setVisible(false);
}

JorvQNTEditorTypes::MorphPanel::~MorphPanel()
{
    // Stopped here because the Timer base would stop it only after this class's members are gone.
    stopTimer();
    // A pad gesture cut short by the editor closing still ends its host gestures.
    if (padDragActive)
        for (const char* id : { parameterIds[1], parameterIds[2] })
            if (auto* parameter = id != nullptr ? parameters.getParameter(id) : nullptr)
                parameter->endChangeGesture();
}

// The order is a contract: it matches captions(), parameterIds from entry 1, sliderAttachments,
// the lists in knobKey() and the xyBase and xyModulated arrays of the modulation snapshot. The
// first three form the upper row in resized().
std::array<JorvQNTEditorTypes::TouchPrecisionSlider*, 6> JorvQNTEditorTypes::MorphPanel::rotaries() noexcept
{
    return { &xRotary, &yRotary, &depthRotary, &perlinRateRotary, &perlinDepthRotary, &perlinNoiseRotary };
}

std::array<juce::Label*, 6> JorvQNTEditorTypes::MorphPanel::captions() noexcept
{
    return { &xLabel, &yLabel, &depthLabel, &perlinRateLabel, &perlinDepthLabel, &perlinNoiseLabel };
}

// Prepares one knob and its label. The callbacks keep references to both, which holds because knob
// and label are members of this page and own those callbacks. The caption is more than text: it
// also picks the accent colour and the wording of the readout, so renaming one changes those too.
void JorvQNTEditorTypes::MorphPanel::configureSlider(TouchPrecisionSlider& slider, juce::Label& label, const juce::String& caption,
                                                     double defaultValue, const char* parameterId)
{
    using namespace jorv::qnt::ui;
    configureAdvancedRotaryLabel(label, caption);
    label.onTextChange = [&slider, &label] { setAdvancedSliderFromLabel(slider, label); };
    addAndMakeVisible(label);

    stylePageRotary(slider, defaultValue);
    configureRotaryFace(slider, caption, defaultValue, false, true);
    // DEPTH here is the blend amount, not the chorus depth its caption would name.
    if (caption.trim().equalsIgnoreCase("DEPTH"))
        slider.getProperties().set(rotaryFaceNameProperty, "M.DP");
    slider.setColour(juce::Slider::rotarySliderFillColourId, coreAccentForLabel(caption));

    // Zero lies in the past, so grabbing a Perlin knob drops a quick-follow window left from an
    // earlier release.
    slider.onDragStart = [this, &slider, caption] {
        if (isPerlinRotary(slider))
            fastFollowUntilMs = 0.0;
        showPanelReadout(sliderReadoutText(slider, caption), true);
    };
    slider.onValueChange = [this, &slider, &label, caption] {
        // Only what the user does shows: automation, the host and other pages move the knob silently.
        const bool pressed = slider.isMouseButtonDown();
        if (pressed || slider.hasKeyboardFocus(true) || label.hasKeyboardFocus(true) || label.isBeingEdited())
            showPanelReadout(sliderReadoutText(slider, caption), pressed);
    };
    // A Perlin knob released at 1000 ms keeps its quick-follow window open until 1360 ms. The
    // readout is sent again as not sticky, ending the sticky one from the drag.
    slider.onDragEnd = [this, &slider, caption] {
        // The drawn point catches up quickly with a drift just changed.
        if (isPerlinRotary(slider))
            fastFollowUntilMs = nowMs() + 360.0;
        showPanelReadout(sliderReadoutText(slider, caption), false);
    };
    // A null id is passed on as an empty string, so the interceptor is built for a knob without a
    // parameter too.
    slider.mouseDownInterceptor = pageRotaryMotionInterceptor(*this, connection, parameterId != nullptr ? parameterId : "", slider,
                                                              [this] { refreshMotionIndicators(); });
    addAndMakeVisible(slider);
}

// The value text comes from the slider's own conversion, so it agrees with what the knob shows.
// Captions without a special wording reach the last line: X with the text 64 gives "XY X 64".
juce::String JorvQNTEditorTypes::MorphPanel::sliderReadoutText(juce::Slider& slider, const juce::String& caption) const
{
    const auto v = slider.getTextFromValue(slider.getValue()).toUpperCase();
    const auto name = caption.trim().toUpperCase();
    if (name == "DEPTH")
        return "XY DEPTH " + v + " / blend amount";
    if (name == "PERLIN RATE")
        return "XY PERLIN RATE " + v + " / drift speed";
    if (name == "PERLIN DEPTH")
        return "XY PERLIN DEPTH " + v + " / drift amount";
    if (name == "PERLIN NOISE")
        return "XY PERLIN NOISE " + v + " / detail";
    return "XY " + name + " " + v;
}

// JUCE calls onStateChange for hover and press as well as for toggling, so this often runs with
// the toggle unchanged; the button text is replaced only when it differs.
void JorvQNTEditorTypes::MorphPanel::updateActiveButtonText()
{
    const juce::String text = activeButton.getToggleState() ? "ON" : "OFF";
    activeButton.setLabelText(text);
    if (activeButton.getButtonText() != text)
        activeButton.setButtonText(text);
    activeButton.repaint();
}

// The buttons hold copies of the accent taken at construction, so a theme change does not reach
// them until they are assigned again here. The final repaint also covers the pad, whose key holds
// no colours.
void JorvQNTEditorTypes::MorphPanel::applyThemeAccents()
{
    for (auto* button : { &activeButton, &randomiseButton, &clearAllButton, &captureButtons[0], &captureButtons[1],
                          &captureButtons[2], &captureButtons[3] })
    {
        button->accentColour = jorv::qnt::ui::green;
        button->repaint();
    }
    for (auto& clear : clearButtons)
        clear.accentColour = {}; // the corner rule below sets it again
    updateCornerButtons();
    repaint();
}

// Compares addresses, so it identifies the page's own knobs whatever their captions say.
bool JorvQNTEditorTypes::MorphPanel::isPerlinRotary(const juce::Slider& slider) const
{
    return &slider == &perlinRateRotary || &slider == &perlinDepthRotary || &slider == &perlinNoiseRotary;
}

bool JorvQNTEditorTypes::MorphPanel::anyPerlinRotaryHeld() const
{
    return perlinRateRotary.isMouseButtonDown() || perlinDepthRotary.isMouseButtonDown() || perlinNoiseRotary.isMouseButtonDown();
}

// The editor's clock wins when it is set; without an editor above the page, JUCE's counter serves.
// fastFollowUntilMs is a time on this clock, so it has to be compared with nowMs() and no other
// time source.
double JorvQNTEditorTypes::MorphPanel::nowMs() const
{
    if (auto* editor = findParentComponentOfClass<JorvQNTAudioProcessorEditor>(); editor != nullptr && editor->millisecondClock)
        return editor->millisecondClock();
    return juce::Time::getMillisecondCounterHiRes();
}

void JorvQNTEditorTypes::MorphPanel::showPanelReadout(const juce::String& text, bool sticky)
{
    jorv::qnt::ui::showPageReadout(*this, text, sticky);
}

void JorvQNTEditorTypes::MorphPanel::setParameterValue(const char* parameterId, float plainValue, bool withGesture)
{
    jorv::qnt::ui::writePagePlainValue(parameters, parameterId, plainValue, withGesture);
}

// Opens no host gesture itself, so a caller that wants the write to be part of one edit opens and
// closes the gesture around it. A null or unknown id does nothing.
void JorvQNTEditorTypes::MorphPanel::writeNormalisedWithoutGesture(const char* parameterId, float normalised)
{
    auto* parameter = parameterId != nullptr ? parameters.getParameter(parameterId) : nullptr;
    if (parameter == nullptr)
        return;
    // jlimit lets NaN through, because its comparisons with NaN are false, so this test has to
    // come before the clamp. Infinities also become the default instead of an end of the range.
    if (! std::isfinite(normalised))
        normalised = parameter->getDefaultValue();
    normalised = juce::jlimit(0.0f, 1.0f, normalised);
    // The tolerance keeps the host from being told of rounding noise. On a linear 0..127 range it
    // is about 0.0013.
    if (std::abs(parameter->getValue() - normalised) > 1.0e-5f)
        parameter->setValueNotifyingHost(normalised);
}

//==============================================================================
void JorvQNTEditorTypes::MorphPanel::resized()
{
    // Places the header, the knob grid and the corner buttons from the page size alone. At 1000 x
    // 500 the content is 972 x 476, inside margins of 14 px at the sides and 12 px above and
    // below.
    const int W = getWidth(), H = getHeight();
    const int cw = std::max(W - 28, 0), ch = std::max(H - 24, 0);

    // The header row, served from the left: title, RND, CLR ALL, the toggle;
    // the position label keeps the right.
    const int hh = std::min(ch, 24);
    const int pw = std::min(cw / 2, 260);
    positionLabel.setBounds(14 + cw - pw, 12, pw, hh);
    // r is the width still free and cursor the next left edge; title, gaps and slots take from
    // both. At 1000 px wide, r starts at 712, the title covers 14 to 78 and the first slot begins
    // at 84.
    int r = cw - pw;
    const int tw = std::min(r, 64);
    titleLabel.setBounds(14, 12, tw, hh);
    int cursor = 14 + tw;
    r -= tw;
    const auto gap = [&cursor, &r] {
        const int g = std::min(r, 6);
        cursor += g;
        r -= g;
    };
    if (r > 0)
        gap();
    // A slot is up to 30 px wide and its button stays 28 x 22, centred in the slot; with the slot
    // at 84 the button sits at 85. When space runs out the slot narrows but the button keeps its
    // size.
    const auto slot = [&](juce::Component& button) {
        const int s = std::min(r, 30);
        button.setBounds(cursor + (s - 28) / 2, 12 + (hh - 22) / 2, 28, 22);
        cursor += s;
        r -= s;
        gap();
    };
    slot(randomiseButton);
    slot(clearAllButton);
    activeButton.setBounds(cursor, 12, std::min(r, 76), hh);

    // The knobs: X, Y, DEPTH over PERLIN RATE, PERLIN DEPTH, PERLIN NOISE.
    const int headerH = std::min(ch, 34);
    // The knob block takes at most half the content width. At 1000 x 500 it is 486 px wide with
    // columns of 159 px, starting at x = 504, and its 398 px of height split into two rows of 199.
    const int sideW = std::min(cw / 2, 560);
    const int colW = std::max(sideW - 8, 0) / 3;
    const int gx = 18 + cw - sideW, gy = headerH + 34;
    const int gridH = std::max(ch - headerH - 44, 0);
    const auto knobs = rotaries();
    const auto labels = captions();
    for (int k = 0; k < 6; ++k)
    {
        const bool top = k < 3;
        // The lower row takes gridH - gridH / 2, so an odd height loses no pixel: 399 splits into
        // 199 and 200.
        const juce::Rectangle<int> cell(gx + (k % 3) * colW, top ? gy : gy + gridH / 2, colW, top ? gridH / 2 : gridH - gridH / 2);
        jorv::qnt::ui::placeAdvancedRotaryControl(cell, *labels[(size_t) k], *knobs[(size_t) k]);
    }

    // Each corner's CAP over its CLR, beside the pad's corner.
    const auto pad = padBounds();
    // The left column leaves room for a 42 px button and a 5 px gap. A pair is 20 + 5 + 20 = 45 px
    // high, so the lower pairs end level with the pad's bottom edge.
    const int left = pad.getX() - 47, right = pad.getRight() + 5;
    const int upper = pad.getY(), lower = pad.getBottom() - 45;
    // Listed by corner index. Y grows upwards on the pad, so corners 0 and 1 are the lower pairs.
    const std::array<juce::Point<int>, 4> pairs { { { left, lower }, { right, lower }, { left, upper }, { right, upper } } };
    for (size_t i = 0; i < 4; ++i)
    {
        captureButtons[i].setBounds(pairs[i].x, pairs[i].y, 42, 20);
        clearButtons[i].setBounds(pairs[i].x, pairs[i].y + 25, 42, 20);
    }

    // The trail is kept in page pixels, so points from the previous layout would be drawn in the
    // wrong place.
    resetPadFollower();
}
