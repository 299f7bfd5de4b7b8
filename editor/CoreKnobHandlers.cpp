/*
 * Wires the core knobs to the readout line, the XY morph corners and the motion recorder. A drag
 * start opens a sticky readout and forgets the last programmed corner, value changes write into
 * the nearest captured corner while the knob is pressed, and the drag end files that corner and
 * sets the readout's hide time. programmedMorphCorner carries the corner from the writes to the
 * commit, with -1 for none. The readout shares one label with the button hover messages, so
 * whichever takes the line clears the other's state.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/MotionClearChord.h"

#include "editor/RawParameterReads.h"
#include "editor/TapGlobalTargets.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/core/ReadoutTexts.h"
#include "plugin/core/ValueTexts.h"
#include "plugin/modulation/MorphCorners.h"
#include "plugin/modulation/MotionRecorder.h"
#include "plugin/taps/CustomTapMap.h"

#include <cmath>

// What the core knobs do when they move: the MIX fader's drag as a readout
// that holds while it runs and fades 700 ms after, the value of every moving
// knob also written into the XY morph corner being programmed (filed once at
// the end of the gesture), and Command presses on the fader for motion
// recording.

namespace
{
constexpr double dragReadoutReleaseMs = 700.0;
// Lifetime of a readout that no drag is holding, such as one caused by a key press; each further
// value change starts it again.
constexpr double dragReadoutLifeMs = 900.0;
constexpr float readoutAlpha = 0.96f;
// The corner reach is 32 units, kept squared (32 * 32 = 1024) so the distance test needs no square
// root.
constexpr float cornerReachSquared = 1024.0f;
} // namespace

// The callbacks are stored in the knob and refer to both the knob and the editor, so neither may
// be destroyed while the knob can still fire. Installing them replaces the drag and value
// callbacks set earlier.
void JorvQNTAudioProcessorEditor::installCoreKnobHandlers(juce::Slider& knob)
{
    if (auto* fader = dynamic_cast<ShiftDoubleClickBypassSlider*>(&knob))
        fader->mouseDownInterceptor = [this, fader](const juce::MouseEvent& event)
        { return handleCoreKnobMotionPress(*fader, event); };

    knob.onDragStart = [this, &knob]
    {
        // Clears a corner left from before, so the commit at the drag end files only what this
        // drag wrote.
        programmedMorphCorner = -1;
        showCoreDragReadout(knob, true);
    };

    knob.onValueChange = [this, &knob]
    {
        const int coreIndex = coreIndexForComponent(&knob);
        const auto* fader = dynamic_cast<const ShiftDoubleClickBypassSlider*>(&knob);
        // Only a pressed knob writes into a corner. Value changes from automation or a program
        // load also arrive here and must not alter the captured corner.
        const bool pressed = knob.isMouseButtonDown() || (fader != nullptr && fader->dragging);
        if (pressed && coreIndex >= 0)
            writeActiveMorphCornerCoreValue(coreIndex, (float) knob.getValue());

        // A knob that already owns the readout keeps its sticky state, so a drag stays held. A
        // focused knob that does not own it, for example one moved by keys, gets the timed
        // readout.
        if (dragReadoutSlider == &knob)
            showCoreDragReadout(knob, dragReadoutSticky);
        else if (knob.hasKeyboardFocus(true))
            showCoreDragReadout(knob, false);
    };

    knob.onDragEnd = [this, &knob]
    {
        commitActiveMorphCornerProgramEdit();
        if (dragReadoutSlider != nullptr)
        {
            // Release turns the held readout into a timed one: a drag that ends at 5000 ms gets
            // the hide time 5700 ms. Knobs without a readout text have no owner set and skip this.
            dragReadoutSticky = false;
            dragReadoutHideAtMs = millisecondClock() + dragReadoutReleaseMs;
        }
        juce::ignoreUnused(knob);
    };
}

bool JorvQNTAudioProcessorEditor::handleCoreKnobMotionPress(juce::Slider& knob, const juce::MouseEvent& event)
{
    const auto id = motionParameterIdForMouseEvent(event);
    if (id.isEmpty())
        return false;

    // The clear chord is tested first and returns, so a press that matches it never primes a
    // recording as well.
    if (jorv::qnt::ui::isMotionClearChord(event.mods))
        return clearMotionTargetFromEditor(id, &knob);

    // Priming does not claim the press: the result stays false, as it does for an ordinary press.
    if (event.mods.isCommandDown() && jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(id)))
        connection.getMotionRecorder().primeMotionRecordingBaseline(id);
    return false;
}

//==============================================================================
// XY morph corner programming.

int JorvQNTAudioProcessorEditor::activeMorphCornerForProgramming() const
{
    // Returns -1 when no corner may be programmed: morphing is off, no captured corner is near, or
    // the switch cannot be read. The negated comparison also turns a NaN switch value into off.
    const auto& state = connection.getValueTreeState();
    const auto active = jorv::qnt::ui::rawParameterValue(state, "morphActive");
    if (! active || ! (*active >= 0.5f))
        return -1;

    const auto& captured = connection.getMorphCorners().morphCornerCaptured;
    const float x = juce::jlimit(0.0f, 127.0f, jorv::qnt::ui::finiteRawValueOrZero(state, "morphX"));
    const float y = juce::jlimit(0.0f, 127.0f, jorv::qnt::ui::finiteRawValueOrZero(state, "morphY"));
    int nearest = -1;
    float nearestDistance = cornerReachSquared;
    for (int corner = 0; corner < jorv::qnt::numMorphCorners; ++corner)
    {
        if (! captured[(size_t) corner])
            continue;
        // Corners 0 (0, 0), 1 (127, 0), 2 (0, 127), 3 (127, 127); a later corner wins a tie.
        const float dx = x - ((corner & 1) != 0 ? 127.0f : 0.0f);
        const float dy = y - ((corner & 2) != 0 ? 127.0f : 0.0f);
        const float distance = dx * dx + dy * dy;
        // The reach itself is included: with corner 0 captured, a point at (32, 0) has distance
        // 1024 and still programs it, while (33, 0) gives 1089 and does not.
        if (distance <= nearestDistance)
        {
            nearestDistance = distance;
            nearest = corner;
        }
    }
    return nearest;
}

void JorvQNTAudioProcessorEditor::writeActiveMorphCornerCoreValue(int coreIndex, float value)
{
    const int corner = activeMorphCornerForProgramming();
    if (corner < 0)
        return;
    // The clamp would send a wrong index to slot 0 or 11 instead of rejecting it, so callers check
    // for -1 from coreIndexForComponent beforehand.
    connection.getMorphCorners().programMorphCornerValue(corner, juce::jlimit(0, 11, coreIndex), value);
    programmedMorphCorner = corner;
}

void JorvQNTAudioProcessorEditor::commitActiveMorphCornerProgramEdit()
{
    // Does nothing unless a corner was written since the last commit, so an edit can end with this
    // call whether or not morphing is on.
    if (programmedMorphCorner < 0)
        return;
    connection.getMorphCorners().commitMorphCornerCaptureState(programmedMorphCorner);
    programmedMorphCorner = -1;
    if (morphPanel != nullptr)
        morphPanel->repaint();
}

//==============================================================================
// The drag readout of a knob.

juce::String JorvQNTAudioProcessorEditor::coreDragReadoutTextFor(juce::Slider* knob)
{
    // An empty result means the knob has no readout, and showCoreDragReadout then releases the
    // line.
    if (knob == nullptr)
        return {};
    const float value = (float) knob->getValue();
    if (knob == &mixSlider)
        return "Mix " + jorv::qnt::formatFixed(value, 1) + " / dry-wet crossfade; 127 = wet only";
    if (knob == &inputSlider)
        return "Input " + inputGainText(value).toUpperCase() + " / gain into the chorus input path";
    if (knob == &outputGainSlider)
        return jorv::qnt::describeOutputGain(value);
    if (knob == &spreadSlider || knob == &skewSlider)
    {
        const bool spread = knob == &spreadSlider;
        const auto taps = connection.getCustomTapMap().getCustomTapSnapshot();
        const int scope = juce::jlimit(0, 2, (int) (spread ? taps.spreadScope : taps.skewScope));
        // Values within 0.025 of zero count as centred, so 0.02 reads "taps centred" and 0.30 on
        // SPREAD reads "taps fan out".
        const bool centred = std::abs(value) <= 0.025f;
        const juce::String effect = spread ? (centred ? "taps centred" : (value > 0.0f ? "taps fan out" : "taps pull in"))
                                           : (centred ? "tap timing centred"
                                                      : (value > 0.0f ? "taps lean late" : "taps lean early"));
        return juce::String(spread ? "Spread " : "Skew ") + jorv::qnt::tapglobal::customTapScopeName(scope) + " "
             + jorv::qnt::formatFixed(value, 2) + " / " + effect;
    }
    return {};
}

void JorvQNTAudioProcessorEditor::showCoreDragReadout(juce::Slider& knob, bool sticky)
{
    // A blocked line drops the knob's claim and any hover message, so neither comes back by itself
    // when the block ends.
    if (isReadoutBlocked())
    {
        dragReadoutSlider = nullptr;
        dragReadoutSticky = false;
        releaseReadoutMessage();
        return;
    }

    const auto text = coreDragReadoutTextFor(&knob).toUpperCase();
    if (text.isEmpty())
    {
        dragReadoutSlider = nullptr;
        dragReadoutSticky = false;
        coreReadoutLabel.setVisible(false);
        return;
    }

    // Taking the line ends a button's hover message. With hoverReadoutButton cleared, that
    // button's later exit no longer changes the message timing, and with dragReadoutSlider set new
    // hovers are turned away.
    readoutMessage.clear();
    readoutMessageSticky = false;
    hoverReadoutButton = nullptr;
    resetPlayDropPreviews();
    dragReadoutSlider = &knob;
    dragReadoutSticky = sticky;
    // A sticky readout has no hide time until onDragEnd sets one.
    dragReadoutHideAtMs = sticky ? 0.0 : millisecondClock() + dragReadoutLifeMs;

    coreReadoutLabel.setText(text, juce::dontSendNotification);
    updateCoreReadoutBounds();
    if (coreReadoutLabel.getAlpha() != readoutAlpha)
        coreReadoutLabel.setAlpha(readoutAlpha);
    coreReadoutLabel.setVisible(true);
    coreReadoutLabel.toFront(false);
}
