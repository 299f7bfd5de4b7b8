/*
 * Sets up the main view's controls in two passes: a loop gives thirteen knob and caption pairs a
 * common style, default and set of handlers, then later steps overwrite parts of that for single
 * controls. The order therefore matters, since slider style, caption editing and visibility
 * changed after the loop would be undone if moved before it. Several sliders end up hidden while
 * pads or meters are set up for the same values, and each meter is handed the slider it works
 * with. Two tables feed the loop and are matched by index alone.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/CachedPaletteColours.h"
#include "editor/GainTexts.h"
#include "editor/style/Fonts.h"
#include "editor/style/KnobSetup.h"
#include "editor/style/ThemePalette.h"

// The constructor stage that turns the main-view members into controls: the
// captioned core knobs with their defaults and texts, the INPUT and OUTPUT
// gain texts, the carrier of the input high-pass, the fixed names and
// tooltips of pads, planes and labels, and which of them start visible.

namespace
{
constexpr const char* padSuffix = "Shift-drag L+R moves the current L/R split; right-click for modulation assignment";

// A slider's typed-text reader that keeps the slider where it is when the
// text holds no value.
std::function<double(const juce::String&)> typedGainReader(juce::Slider& slider,
                                                           std::optional<float> (*reader)(const juce::String&))
{
    // The lambda holds the slider by reference and is stored in that same slider further down, so
    // the reference lasts as long as the function does. With the slider at 85, text the reader
    // rejects gives back 85 and the entry changes nothing.
    return [&slider, reader](const juce::String& text) {
        const auto value = reader(text);
        return value.has_value() ? (double) *value : slider.getValue();
    };
}
} // namespace

// Row order must match captionedKnobs: index 3 here, MIX with 100.0, is applied to index 3 there,
// mixSlider and mixCaption. Insert or move a row in both tables together, or knobs take on another
// knob's name and default. The table is built once, so the returned reference stays valid.
const std::array<JorvQNTAudioProcessorEditor::CoreKnobDefault, 13>& JorvQNTAudioProcessorEditor::coreKnobDefaults()
{
    static const std::array<CoreKnobDefault, 13> defaults { {
        { "DELAY", 54.0 }, { "DEPTH", 42.0 }, { "SPEED", 38.0 }, { "MIX", 100.0 }, { "FEEDBACK", 22.0 },
        { "WIDTH", 88.0 }, { "SPREAD", 0.0 }, { "SKEW", 0.0 }, { "LOW PASS", 112.0 }, { "HIGH PASS", 0.0 },
        { "INPUT FILTER", 127.0 }, { "INPUT", 85.0 }, { "OUTPUT", 85.0 } } };
    return defaults;
}

// Hands out pointers to the editor's own members, so the array must not be used after the editor
// is gone.
std::array<std::pair<juce::Slider*, juce::Label*>, 13> JorvQNTAudioProcessorEditor::captionedKnobs()
{
    return { { { &delaySlider, &delayCaption }, { &depthSlider, &depthCaption }, { &speedSlider, &speedCaption },
               { &mixSlider, &mixCaption }, { &feedbackSlider, &feedbackCaption }, { &widthSlider, &widthCaption },
               { &spreadSlider, &spreadCaption }, { &skewSlider, &skewCaption }, { &lowpassSlider, &lowpassCaption },
               { &highpassSlider, &highpassCaption }, { &inputFilterSlider, &inputFilterCaption },
               { &inputSlider, &inputCaption }, { &outputGainSlider, &outputCaption } } };
}

// Sets no value range for the knob, and leaves both components visible with the editor listening
// to their mouse events. Callers that want another style or a hidden knob must change it
// afterwards.
void JorvQNTAudioProcessorEditor::configureCoreKnob(juce::Slider& knob, juce::Label& caption, const juce::String& text,
                                                    double defaultValue)
{
    caption.setText(text, juce::dontSendNotification);
    caption.setName(text);
    caption.setJustificationType(juce::Justification::centred);
    const auto captionFont = jorv::qnt::ui::uiFont(11.2f, true);
    if (caption.getFont() != captionFont)
        caption.setFont(captionFont);
    // Typed on double-click; moving the focus away commits the text like Return.
    caption.setEditable(false, true, false);
    // The caption is captured by reference in a callback it owns itself, so applyCaptionEntry is
    // told which caption was edited.
    caption.onTextChange = [this, &caption] { applyCaptionEntry(caption); };
    caption.addMouseListener(this, false);
    caption.setVisible(true);

    knob.setLookAndFeel(&lookAndFeel);
    knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from the top: 225 to 495 degrees, a sweep of 270 whose midpoint, 360,
    // points straight up. The final true stops a drag at either end instead of letting it wrap
    // round.
    knob.setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    knob.setMouseDragSensitivity(260);
    knob.setDoubleClickReturnValue(true, defaultValue);
    knob.setNumDecimalPlacesToDisplay(2);
    jorv::qnt::ui::configureRotaryFace(knob, text, defaultValue, true, false);
    installCoreKnobHandlers(knob);
    knob.addMouseListener(this, false);
    knob.setVisible(true);
}

void JorvQNTAudioProcessorEditor::configureMainView()
{
    const auto knobs = captionedKnobs();
    const auto& defaults = coreKnobDefaults();
    for (size_t i = 0; i < knobs.size(); ++i)
        configureCoreKnob(*knobs[i].first, *knobs[i].second, defaults[i].caption, defaults[i].value);
    applyCoreControlColours();

    mixSlider.allowHorizontalDrag = true;
    // Replaces the rotary style that configureCoreKnob gave every knob, so it has to follow the
    // loop; the same holds for WIDTH below.
    mixSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    mixSlider.setMouseDragSensitivity(180);
    mixSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    widthSlider.allowHorizontalDrag = true;
    widthSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    jorv::qnt::ui::setPaletteColour(widthSlider, juce::Slider::trackColourId, jorv::qnt::ui::ColourSlot::linkedBlob, false, 0xc2);
    jorv::qnt::ui::setPaletteColour(widthSlider, juce::Slider::backgroundColourId, jorv::qnt::ui::ColourSlot::text, true, 0x12);

    // The INPUT FILTER caption opens its typed entry through the editor's own
    // double-click handling, for the half that was clicked.
    inputFilterCaption.setEditable(false, false, false);
    // Must also come after the loop, which made this caption editable on double-click; otherwise
    // the label would open its own editor for the whole caption.
    inputFilterCaption.setWantsKeyboardFocus(false);
    inputFilterCaption.setTooltip("Input filter; double-click or right-click left half for HP, right half for LP");

    // This slider is not in captionedKnobs, so the loop never reached it: range, decimals and
    // mouse listener are set here, and it stays hidden without a caption.
    inputHighpassSlider.setRange(0.0, 127.0, 0.01);
    inputHighpassSlider.setNumDecimalPlacesToDisplay(2);
    inputHighpassSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    inputHighpassSlider.addMouseListener(this, false);
    inputHighpassSlider.setVisible(false);

    inputSlider.textFromValueFunction = [](double value) { return jorv::qnt::ui::inputGainDisplayText((float) value); };
    inputSlider.valueFromTextFunction = typedGainReader(inputSlider, jorv::qnt::ui::typedInputGainValue);
    outputGainSlider.textFromValueFunction = [](double value) {
        return jorv::qnt::ui::outputGainDisplayText((float) value);
    };
    outputGainSlider.valueFromTextFunction = typedGainReader(outputGainSlider, jorv::qnt::ui::typedOutputGainValue);
    // Assigning the conversion functions does not refresh text already made, so both sliders are
    // asked to rebuild theirs.
    inputSlider.updateText();
    outputGainSlider.updateText();

    inputMeter.setName("INPUT");
    outputMeter.setName("OUTPUT");
    configureGainMeter(inputMeter, inputSlider, "input", 9, "Edit input");
    configureGainMeter(outputMeter, outputGainSlider, "outputGain", 11, "Edit output");
    // The loop made every knob visible, so these are hidden again only now.
    for (auto* hidden : std::initializer_list<juce::Component*> { &delaySlider, &depthSlider, &speedSlider, &feedbackSlider,
                                                                  &widthSlider, &inputSlider, &outputGainSlider })
        hidden->setVisible(false);

    // A juce::String is needed because the tooltips below are plain char pointers, which cannot be
    // joined with + to another one.
    const juce::String suffix(padSuffix);
    const std::array<std::pair<CoreSidePad*, const char*>, 4> pads { {
        { &delayPad, "Delay pad / drag L, L+R, or R up-down for time; " },
        { &depthPad, "Depth pad / drag L, L+R, or R up-down for modulation depth; " },
        { &speedPad, "Speed pad / drag L, L+R, or R up-down for chorus rate; " },
        { &feedbackPad, "Feedback pad / drag L, L+R, or R up-down for recirculation; " } } };
    for (const auto& [pad, tooltip] : pads)
        configureMainSidePad(*pad, tooltip + suffix);
    configureWidthLanePad();

    inputFilterPlane.setName("INPUT FILTER");
    inputFilterPlane.setTooltip("Input filter: drag down for full range; drag up to narrow the HP/LP window");
    feedbackFilterPlane.setName("FEEDBACK FILTER");
    feedbackFilterPlane.setTooltip(
        "Feedback filter: drag down for full range; drag up to narrow the pass window; far left/right becomes LPF/HPF");
    // The low-pass name comes first and the high-pass name second, in both calls. The gesture flag
    // is passed by address, so it refers to the editor's own member.
    configureFilterPlane(inputFilterPlane, { "inputFilter", "inputHighpass", &inputFilterGestureActive,
                                             "Edit input filter", "INPUT FILTER  ", false, 8, 10 });
    configureFilterPlane(feedbackFilterPlane, { "lowpass", "highpass", &feedbackFilterGestureActive,
                                                "Edit filter plane", "FEEDBACK FILTER  ", true, 6, 7 });
    for (auto* plane : std::initializer_list<juce::Component*> { &inputFilterPlane, &feedbackFilterPlane })
    {
        plane->setWantsKeyboardFocus(true);
        plane->addMouseListener(this, false);
        plane->setVisible(true);
    }

    configureFilterValueLabel(lowpassValueLabel, "LP");
    configureFilterValueLabel(highpassValueLabel, "HP");
    // From here this one label stands for both halves of the feedback filter, replacing parts of
    // the setup just made.
    lowpassValueLabel.setName("FEEDBACK FILTER");
    lowpassValueLabel.setEditable(false, false, false);
    lowpassValueLabel.setWantsKeyboardFocus(false);
    lowpassValueLabel.setTooltip("Feedback filter; double-click or right-click left half for HP, right half for LP");
    // Clicks pass through this label to whatever lies beneath it.
    highpassValueLabel.setInterceptsMouseClicks(false, false);
    lowpassValueLabel.setVisible(true);
    highpassValueLabel.setVisible(true);
    updateFilterPlaneFromSliders();

    for (auto* tapKnob : { &spreadSlider, &skewSlider })
    {
        // The default of 0.0 from the knob table is the middle of this range. The pads use 0 to
        // 127 for the same amounts, with 63.5 as 0.
        tapKnob->setRange(-1.0, 1.0, 0.001);
        // A step of 0.001 would by itself call for three decimals.
        tapKnob->setNumDecimalPlacesToDisplay(2);
        tapKnob->setVisible(false);
    }
    spreadSlider.setTooltip("Spread the custom tap map around the main knob-derived shape");
    skewSlider.setTooltip("Skew the custom tap map around the main knob-derived shape");
    spreadPad.setTooltip("Spread pad / drag L, L+R, or R up-down; L+R unifies sides, " + suffix);
    skewPad.setTooltip("Skew pad / drag L, L+R, or R up-down; L+R unifies sides, " + suffix);
    configureTapGlobalPad(spreadPad, true);
    configureTapGlobalPad(skewPad, false);

    coreReadoutLabel.setJustificationType(juce::Justification::centredLeft);
    coreReadoutLabel.setInterceptsMouseClicks(false, false);
    coreReadoutLabel.setVisible(false);
    inputMeter.setVisible(true);
    outputMeter.setVisible(true);
}
