/*
 * Runs the click handlers of six toggle buttons and keeps their appearance in step with the
 * parameters. A handler first settles the parameters, then calls updateUtilityButtonLabels, which
 * reads them back together with the button states, and ends with the readout message. That order
 * matters, because a refresh made before the writes would show the old variant. The 12T, XFB, DRF
 * and CMP handlers also pass their on/off state to programToggleIntoMorphCorner; TAME and MONO do
 * not.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/RawParameterReads.h"
#include "editor/style/ThemePalette.h"
#include "plugin/modulation/MorphCorners.h"

#include <array>
#include <cmath>

// The six toggles that switch the chorus's character: 12T, TAME, MONO, XFB,
// DRF and CMP. Five are bound to their switch by button attachments, so a
// plain click has already written the switch when its handler runs; MONO is
// written here. Shift picks the stronger variant. Every click says on the
// readout line what the chorus now does, refreshes the toggles' captions,
// colours and hover texts, and, while an XY morph corner is being
// programmed, records the new state into it.

namespace
{
// The morph capture slots of the toggles' states.
constexpr int twelveTapCornerSlot = 13;
constexpr int crossFeedbackCornerSlot = 14;
constexpr int driftCornerSlot = 15;
constexpr int gainCompensationCornerSlot = 16;

// Both arrays are indexed by the mode monoModeFor returns, so their order is the meaning of
// monoMode and they must change together.
constexpr std::array<const char*, 4> monoLabels { "ST", "MONO", "L-M", "R-M" };
constexpr std::array<const char*, 4> monoReadouts { "STEREO / WET RETURN KEEPS LEFT-RIGHT TAPS",
                                                    "MONO / LEFT AND RIGHT WET RETURN COLLAPSE TO CENTRE",
                                                    "L-MONO / LEFT TAP LANE CENTRED TO BOTH SIDES",
                                                    "R-MONO / RIGHT TAP LANE CENTRED TO BOTH SIDES" };

// A plain monoMode value as the mode it selects: nearest integer in 0..3.
int monoModeFor(float plainValue)
{
    // The finite test comes first because rounding a NaN or infinity to an integer has no useful
    // result; those give mode 0. Otherwise 1.6 gives 2 and 7 gives 3.
    return std::isfinite(plainValue) ? juce::jlimit(0, 3, juce::roundToInt(plainValue)) : 0;
}

// Green covers both the ordinary variant and the off state; a button's toggle state tells those
// two apart.
juce::Colour accentFor(bool strongVariant) { return strongVariant ? jorv::qnt::ui::coral : jorv::qnt::ui::green; }
} // namespace

// XFB and DRF: a switch with a wild variant and a corner slot.
struct JorvQNTAudioProcessorEditor::WildToggle
{
    // A pointer to member rather than a reference, so one table can serve every editor instance;
    // wildToggleClicked applies it to its own editor with this->*.
    UtilityButton JorvQNTAudioProcessorEditor::*button;
    const char* parameterId;
    const char* wildParameterId;
    int cornerSlot;
    const char* onReadout;
    const char* offReadout;
    const char* wildReadout;
};

const JorvQNTAudioProcessorEditor::WildToggle& JorvQNTAudioProcessorEditor::crossFeedbackToggle()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. It holds no editor's state, only which member, parameters and texts to use.
    static const WildToggle toggle { &JorvQNTAudioProcessorEditor::crossFeedbackButton,
                                     "crossFeedback",
                                     "crossFeedbackWild",
                                     crossFeedbackCornerSlot,
                                     "XFB ON / FEEDBACK CROSSES BETWEEN SIDES",
                                     "XFB OFF / FEEDBACK STAYS PER SIDE",
                                     "XFB WILD / WIDER CROSS-FEEDBACK SWIRL" };
    return toggle;
}

const JorvQNTAudioProcessorEditor::WildToggle& JorvQNTAudioProcessorEditor::driftToggle()
{
    static const WildToggle toggle { &JorvQNTAudioProcessorEditor::driftButton,
                                     "drift",
                                     "driftWild",
                                     driftCornerSlot,
                                     "DRIFT / TAPS WANDER SLOWLY",
                                     "DRIFT OFF / TAP POSITIONS STAY STATIC",
                                     "DRIFT WILD / EXTREME TAP WANDER" };
    return toggle;
}

void JorvQNTAudioProcessorEditor::installUtilityToggleHandlers()
{
    // The handlers capture this and look their table up at click time. Assigning onClick replaces
    // any handler set on the button earlier.
    twelveTapButton.onClick = [this] { twelveTapClicked(); };
    feedbackTameButton.onClick = [this] { feedbackTameClicked(); };
    wetSourceButton.onClick = [this] { monoClicked(); };
    crossFeedbackButton.onClick = [this] { wildToggleClicked(crossFeedbackToggle()); };
    driftButton.onClick = [this] { wildToggleClicked(driftToggle()); };
    gainCompensationButton.onClick = [this] { gainCompensationClicked(); };
}

void JorvQNTAudioProcessorEditor::programToggleIntoMorphCorner(int slot, bool on)
{
    // A negative corner means none is being programmed, and then nothing is written. Otherwise the
    // slot gets 1 or 0 and the corner's number is noted before the commit call below.
    if (const int corner = activeMorphCornerForProgramming(); corner >= 0)
    {
        connection.getMorphCorners().programMorphCornerValue(corner, slot, on ? 1.0f : 0.0f);
        programmedMorphCorner = corner;
    }
    // Also files a corner an earlier gesture left unfiled.
    commitActiveMorphCornerProgramEdit();
}

void JorvQNTAudioProcessorEditor::twelveTapClicked()
{
    // Shift changes nothing here: the click may turn twelve taps off, and the
    // corner records the state the click left.
    const bool on = twelveTapButton.getToggleState();
    updateUtilityButtonLabels();
    // The switch chooses between six and twelve taps, so both tap displays are brought up to date
    // as well as the captions.
    refreshTapPageFromProcessor();
    refreshTapOverviewFromProcessor();
    programToggleIntoMorphCorner(twelveTapCornerSlot, on);
    showReadoutMessage(on ? "12T ON / DENSER TWELVE-TAP CHORUS CLOUD" : "12T OFF / CLASSIC SIX-TAP CHORUS CLOUD", false);
}

void JorvQNTAudioProcessorEditor::feedbackTameClicked()
{
    juce::String readout;
    if (realtimeModifiers().isShiftDown())
    {
        // Read before the writes below, since it decides which way the stronger variant flips.
        // With TAME on and super off, the click itself has just turned TAME off; the next lines
        // put it back to 1 and set super to 1. A second Shift-click sets super to 0 and leaves
        // TAME on.
        const bool superWasOn = jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "feedbackSuperTame");
        setParameterValue("feedbackTame", 1.0f);
        setParameterValue("feedbackSuperTame", superWasOn ? 0.0f : 1.0f);
        // No notification is sent, so the button's change does not run this handler again; the
        // parameter was already written above.
        feedbackTameButton.setToggleState(true, juce::dontSendNotification);
        readout = superWasOn ? "TAME / HIGH-FEEDBACK LOOP SUPPRESSION ACTIVE" : "SUPER TAME / EXTRA-TIGHT FEEDBACK SUPPRESSION";
    }
    else
    {
        const bool on = feedbackTameButton.getToggleState();
        // Turning TAME off clears the super switch too. If it stayed on, isFeedbackTameEnabled
        // would still report true and the hover text would still say SUPER TAME.
        if (! on)
            setParameterValue("feedbackSuperTame", 0.0f);
        readout = on ? "TAME / HIGH-FEEDBACK LOOP SUPPRESSION ACTIVE" : "TAME OFF / FEEDBACK LOOP RUNS OPEN";
    }
    updateUtilityButtonLabels();
    updateCoreTooltips();
    updateCoreControlLabels();
    showReadoutMessage(readout, false);
}

void JorvQNTAudioProcessorEditor::monoClicked()
{
    const int mode = monoModeFor(jorv::qnt::ui::finiteRawValueOrZero(connection.getValueTreeState(), "monoMode"));
    // A plain click leads from 0 to 1 and from 1, 2 or 3 back to 0. A Shift-click leads from 0, 1
    // or 3 to 2, and from 2 to 3, so repeated Shift-clicks alternate between the two one-sided
    // modes.
    const int next = realtimeModifiers().isShiftDown() ? (mode == 2 ? 3 : 2) : (mode == 0 ? 1 : 0);
    setParameterValue("monoMode", (float) next);
    // Must come before updateUtilityButtonLabels, which builds the hover text from the caption set
    // here.
    setMonoModeFromParameter((float) next);
    updateUtilityButtonLabels();
    showReadoutMessage(monoReadouts[(size_t) next], false);
}

void JorvQNTAudioProcessorEditor::wildToggleClicked(const WildToggle& toggle)
{
    auto& button = this->*toggle.button;
    juce::String readout;
    bool on = button.getToggleState();
    if (realtimeModifiers().isShiftDown())
    {
        // As with TAME, the old wild state is read before anything is written. For DRF with drift
        // on and driftWild off, a Shift-click ends with both at 1 and the wild readout; the next
        // one ends with drift at 1, driftWild at 0 and the ordinary readout.
        const bool wildWasOn = jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), toggle.wildParameterId);
        setParameterValue(toggle.parameterId, 1.0f);
        setParameterValue(toggle.wildParameterId, wildWasOn ? 0.0f : 1.0f);
        button.setToggleState(true, juce::dontSendNotification);
        // The value read at the top may be false, because the click has flipped the button; the
        // corner must record the restored state.
        on = true;
        readout = wildWasOn ? toggle.onReadout : toggle.wildReadout;
    }
    else
    {
        // Switching off also clears the wild variant, so the next plain click brings back the
        // ordinary one unless the wild switch was set in between.
        if (! on)
            setParameterValue(toggle.wildParameterId, 0.0f);
        readout = on ? toggle.onReadout : toggle.offReadout;
    }
    updateUtilityButtonLabels();
    // The slot receives the main switch alone; whether the wild variant is on is not passed along.
    programToggleIntoMorphCorner(toggle.cornerSlot, on);
    showReadoutMessage(readout, false);
}

void JorvQNTAudioProcessorEditor::gainCompensationClicked()
{
    juce::String readout;
    bool on = gainCompensationButton.getToggleState();
    if (realtimeModifiers().isShiftDown())
    {
        // The switch turns on through its attachment, even when it was on already.
        setParameterValue("gainCompensation", 1.0f);
        connection.requestMakeupMatch();
        on = true;
        readout = "GAIN COMP MAKEUP MATCH / LOUD MAKEUP HELD";
    }
    else
    {
        // Every plain click asks for the release, whether it turned the compensation on or off, so
        // a held makeup does not outlast the next plain click's request.
        connection.requestMakeupRelease();
        readout = on ? "GAIN COMPENSATION / WET LEVEL AUTO-TRIM ACTIVE" : "GAIN COMPENSATION OFF / WET LEVEL IS UNTRIMMED";
    }
    updateUtilityButtonLabels();
    programToggleIntoMorphCorner(gainCompensationCornerSlot, on);
    showReadoutMessage(readout, false);
}

void JorvQNTAudioProcessorEditor::updateUtilityButtonLabels()
{
    const auto& state = connection.getValueTreeState();
    const bool superTame = jorv::qnt::ui::rawSwitchOn(state, "feedbackSuperTame");
    const bool crossWild = jorv::qnt::ui::rawSwitchOn(state, "crossFeedbackWild");
    const bool driftWild = jorv::qnt::ui::rawSwitchOn(state, "driftWild");
    const int mono = monoModeFor(jorv::qnt::ui::finiteRawValueOrZero(state, "monoMode"));
    const bool makeupHeld = connection.isMakeupMatchHeld();

    // Pairs each button with whether its stronger variant is on. Mono counts as strong from mode 2
    // up, the two one-sided modes. The loop below repaints a button only when its colour really
    // differs, so frequent calls cost little.
    const std::array<std::pair<UtilityButton*, bool>, 5> accents { { { &wetSourceButton, mono >= 2 },
                                                                     { &crossFeedbackButton, crossWild },
                                                                     { &driftButton, driftWild },
                                                                     { &feedbackTameButton, superTame },
                                                                     { &gainCompensationButton, makeupHeld } } };
    for (const auto& [button, strong] : accents)
        if (button->accentColour != accentFor(strong))
        {
            button->accentColour = accentFor(strong);
            button->repaint();
        }

    const bool twelve = twelveTapButton.getToggleState();
    // Kept before the caption is replaced, so the end of the method can tell whether the layout
    // needs another pass.
    const auto oldTwelveLabel = twelveTapButton.labelText;
    twelveTapButton.setLabelText(twelve ? "12T" : "6T");
    feedbackTameButton.setLabelText("TAME");
    gainCompensationButton.setLabelText("CMP");

    twelveTapButton.hoverText = twelve ? "12T / dense twelve-tap chorus cloud" : "6T / classic six-tap chorus cloud";
    // The super switch is tested first, so its text wins whatever the button's own state is. The
    // XFB and DRF texts below follow the same order with their wild switches.
    feedbackTameButton.hoverText = superTame ? "SUPER TAME / extra-tight high-feedback suppression"
                                 : feedbackTameButton.getToggleState() ? "TAME / high-feedback loop suppression active"
                                                                       : "TAME OFF / feedback loop runs open";
    // Uses the caption as it stands, and this method does not set it: after a mode change
    // setMonoModeFromParameter has to run first.
    wetSourceButton.hoverText = wetSourceButton.labelText + " / wet source mode; click for Stereo/Mono, Shift-click for L/R mono";
    crossFeedbackButton.hoverText = crossWild ? "XFB WILD / wider cross-feedback swirl"
                                  : crossFeedbackButton.getToggleState() ? "XFB / feedback crosses between sides"
                                                                         : "XFB / feedback stays per side";
    driftButton.hoverText = driftWild ? "DRIFT WILD / extreme tap wander"
                          : driftButton.getToggleState() ? "DRIFT / taps wander slowly"
                                                         : "DRIFT / tap positions stay static";
    gainCompensationButton.hoverText = makeupHeld ? "GAIN COMP MAKEUP MATCH / loud makeup held"
                                                  : "GAIN COMPENSATION / wet level auto-trim; Shift-click for makeup match";

    // The 12T caption's width takes part in the layout.
    if (twelveTapButton.labelText != oldTwelveLabel && getWidth() > 0)
        resized();
}

void JorvQNTAudioProcessorEditor::setMonoModeFromParameter(float plainValue)
{
    // Mode 0 shows ST, green and unlit; 1 shows MONO, green and lit; 2 and 3 show L-M and R-M,
    // coral and lit.
    const int mode = monoModeFor(plainValue);
    wetSourceButton.setLabelText(monoLabels[(size_t) mode]);
    wetSourceButton.repaint();
    // Sent without notification, so showing a parameter value does not count as a click and
    // monoClicked does not write the parameter again.
    wetSourceButton.setToggleState(mode > 0, juce::dontSendNotification);
    wetSourceButton.accentColour = accentFor(mode >= 2);
    wetSourceButton.repaint();
    wetSourceButton.setTooltip(mode > 0 ? "Normal click returns to Stereo; Shift-click alternates L-Mono and R-Mono"
                                        : "Stereo wet return; click for Mono, Shift-click for L-Mono");
}

bool JorvQNTAudioProcessorEditor::isFeedbackTameEnabled() const
{
    // Either switch is enough, so a super switch set without the ordinary one still counts as
    // enabled.
    return feedbackTameButton.getToggleState()
        || jorv::qnt::ui::rawSwitchOn(connection.getValueTreeState(), "feedbackSuperTame");
}
