/*
 * Turns clicks on the editor and the children it listens to into popups, motion commands and typed
 * entry. A popup click is mapped from the component and the position inside it to a destination
 * number, where a negative number means there is nothing to open, and that number goes to a new
 * AssignmentPopup. Motion commands go from the component to its parameter id instead. Hovering the
 * title borrows the shared readout, and the text kept on entry lets the exit tell whether the
 * readout is still its own.
 */
#include "editor/JorvQNTEditor.h"
#include "editor/TapGlobalTargets.h"

#include "editor/style/PopupClick.h"
#include "plugin/core/ParameterIds.h"
#include "plugin/modulation/MotionRecorder.h"

// The editor's own mouse handling on itself and the children it listens to:
// the title readout, closing the assignment popup, motion clicks, the
// right-click that opens a control's modulation assignment, and the
// double-click that opens exact entry for one side of a filter pair.

namespace
{
enum class Part
{
    left,
    middle,
    right
};

Part thirdAt(int x, int width)
{
    // A width of at least 1 keeps the thirds defined for a child without bounds. Multiplying
    // instead of dividing avoids rounding: at 90 px, x 29 is left, 30 to 60 middle and 61 right.
    const int w = std::max(1, width);
    if (x * 3 < w)
        return Part::left;
    if (x * 3 > 2 * w)
        return Part::right;
    return Part::middle;
}

// The exact middle counts as right: at 100 px, 49 is left and 50 is not.
bool inLeftHalf(int x, int width) { return x * 2 < width; }
} // namespace

// The control index is a row, not a destination: feedback is row 3 but destination 4, and its
// right scope gives 25. Both arguments are clamped, so a bad index yields the nearest entry
// instead of reading outside the table.
int JorvQNTAudioProcessorEditor::chorusDestinationForMainSideScope(int controlIndex, int scope)
{
    // Linked, left, right for delay, depth, speed, feedback, width.
    static constexpr std::array<std::array<int, 3>, 5> destinations { {
        { 0, 18, 19 }, { 1, 20, 21 }, { 2, 22, 23 }, { 4, 24, 25 }, { 5, 26, 27 } } };
    const auto& row = destinations[(size_t) juce::jlimit(0, 4, controlIndex)];
    return row[(size_t) juce::jlimit(0, 2, scope)];
}

// Expects `p` in the component's own coordinates, as it is compared with that component's width.
// Specific children are tested first and coreIndexForComponent answers for the rest.
int JorvQNTAudioProcessorEditor::chorusDestinationForPopupClick(const juce::Component* component, juce::Point<int> p)
{
    if (component == nullptr)
        return -1;
    const int w = component->getWidth();

    struct CaptionThirds
    {
        const juce::Label* caption;
        int left, middle, right;
    };
    // Listed as left, middle, right, while the table above puts linked first. The first five rows
    // must give the same numbers as that table, so that a caption and its pad open the same
    // destination.
    const std::array<CaptionThirds, 7> captions { {
        { &delayCaption, 18, 0, 19 }, { &depthCaption, 20, 1, 21 }, { &speedCaption, 22, 2, 23 },
        { &feedbackCaption, 24, 4, 25 }, { &widthCaption, 26, 5, 27 }, { &spreadCaption, 14, 12, 15 },
        { &skewCaption, 16, 13, 17 } } };
    for (const auto& c : captions)
        if (component == c.caption)
        {
            const auto third = thirdAt(p.x, w);
            return third == Part::left ? c.left : (third == Part::right ? c.right : c.middle);
        }

    // The halves match mouseDoubleClick, which takes the left one for the high pass and the right
    // one for the low pass.
    if (component == &inputFilterCaption || component == &inputFilterPlane)
        return inLeftHalf(p.x, w) ? 10 : 8;
    if (component == &lowpassValueLabel || component == &feedbackFilterPlane)
        return inLeftHalf(p.x, w) ? 7 : 6;
    if (component == &highpassValueLabel)
        return 7;

    // The tap knobs follow their pad's scope: linked, left, right.
    if (component == &spreadSlider || component == &skewSlider)
    {
        const bool spread = component == &spreadSlider;
        return jorv::qnt::tapglobal::destination(spread, (spread ? spreadPad : skewPad).scope);
    }
    if (component == &spreadPad || component == &skewPad)
    {
        // Here the zone under the click decides, not the pad's current scope. Spread and skew are
        // answered before the CoreSidePad cast because the table behind it covers only the other
        // five controls.
        const auto& pad = component == &spreadPad ? spreadPad : skewPad;
        return jorv::qnt::tapglobal::destination(component == &spreadPad, pad.scopeForPosition((float) p.x));
    }
    if (const auto* pad = dynamic_cast<const CoreSidePad*>(component))
        return chorusDestinationForMainSideScope(pad->controlIndex, pad->scopeForPosition((float) p.x));

    return coreIndexForComponent(component);
}

// Replaces an open popup with a new one under the anchor. The editor owns it through
// assignmentPopup; addAndMakeVisible only makes it a child.
void JorvQNTAudioProcessorEditor::showChorusDestinationModulationAssignmentMenu(int destination, juce::Component& anchor)
{
    closeAssignmentPopup();
    ++assignmentPopupSerial;
    assignmentPopup = std::make_unique<AssignmentPopup>();
    assignmentPopup->destination = destination;
    addAndMakeVisible(*assignmentPopup);
    // The anchor's bottom left corner in editor coordinates. Near an edge the 220 x 160 box may
    // stick out, so the correction comes after setBounds.
    const auto at = getLocalPoint(&anchor, juce::Point<int>(0, anchor.getHeight()));
    assignmentPopup->setBounds(at.x, at.y, 220, 160);
    keepModulationAssignmentPopupInsideEditor();
    assignmentPopup->toFront(false);
}

// Gives an empty string for a component without a core index; callers test for that before looking
// up a motion target.
juce::String JorvQNTAudioProcessorEditor::motionParameterIdForMouseEvent(const juce::MouseEvent& event) const
{
    const int index = coreIndexForComponent(event.eventComponent);
    return index >= 0 ? juce::String(jorv::qnt::coreParameterIds[(size_t) index]) : juce::String();
}

// Returns true once the id names a valid target, even if no motion was recorded for it, so the
// caller treats the click as used. Only the message tells the two cases apart.
bool JorvQNTAudioProcessorEditor::clearMotionTargetFromEditor(const juce::String& parameterId, juce::Component* component)
{
    if (parameterId.isEmpty() || ! jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(parameterId)))
        return false;
    // Clearing recorded motion is no edit of the patch: no history step.
    const bool cleared = connection.getMotionRecorder().clearMotionForParameter(parameterId);
    const auto name = component != nullptr && component->getName().isNotEmpty() ? component->getName() : parameterId;
    showReadoutMessage((cleared ? "MOTION CLEARED / " : "MOTION CLEAR EMPTY / ") + name, false);
    refreshMotionIndicators();
    updateMotionRecordButton();
    return true;
}

void JorvQNTAudioProcessorEditor::mouseEnter(const juce::MouseEvent& event)
{
    if (event.eventComponent == &titleLabel)
    {
        // Drops the slider and button the readout was following before the title text takes it
        // over.
        dragReadoutSlider = nullptr;
        hoverReadoutButton = nullptr;
        dragReadoutSticky = false;
        resetPlayDropPreviews();
        titleHoverReadoutText = juce::String("jorvQNT version 1.0.0").toUpperCase();
        readoutMessage = titleHoverReadoutText;
        // Sticky with no hide time, so the text stays for as long as the pointer rests on the
        // title.
        readoutMessageSticky = true;
        readoutMessageHideAtMs = 0.0;
        coreReadoutLabel.setText(readoutMessage, juce::dontSendNotification);
        updateCoreReadoutBounds();
        coreReadoutLabel.setAlpha(0.96f);
        coreReadoutLabel.setVisible(true);
        coreReadoutLabel.toFront(false);
    }
    repaint();
}

void JorvQNTAudioProcessorEditor::mouseExit(const juce::MouseEvent& event)
{
    if (event.eventComponent != &titleLabel)
    {
        repaint();
        return;
    }
    // If another message has replaced the title text meanwhile, its timing is left alone;
    // otherwise the text is set to go 360 ms from now.
    if (titleHoverReadoutText.isNotEmpty() && readoutMessage == titleHoverReadoutText)
    {
        readoutMessageSticky = false;
        readoutMessageHideAtMs = millisecondClock() + 360.0;
    }
    titleHoverReadoutText = {};
}

// Works in a fixed order: focus, closing an old popup, motion commands, then opening a new popup.
// Closing comes first so that a click elsewhere dismisses the popup even when it does nothing
// more.
void JorvQNTAudioProcessorEditor::mouseDown(const juce::MouseEvent& event)
{
    if (isShowing())
        grabKeyboardFocus();

    auto* component = event.eventComponent;
    const bool popupClick = jorv::qnt::ui::isPopupClick(event.mods);
    // A pad opens the menu of the zone under the click itself, before this
    // listener hears the click: its menu stays, and no second one replaces it.
    const bool padPopupClick = popupClick && dynamic_cast<CoreSidePad*>(component) != nullptr;
    if (assignmentPopup != nullptr)
    {
        // A click on the popup or a child at any depth inside it leaves it open; `component` may
        // be that child, and the code below still uses the pointer.
        const bool onPopup = component != nullptr
                          && (component == assignmentPopup.get() || assignmentPopup->isParentOf(component));
        if (! padPopupClick && ! onPopup)
            closeAssignmentPopup();
    }

    // These children are kept out of the motion commands below, but a popup click on a filter
    // plane or a meter still goes on to the destination lookup.
    const bool selfHandling = component == &delayPad || component == &depthPad || component == &speedPad
                           || component == &feedbackPad || component == &widthPad || component == &spreadPad
                           || component == &skewPad || component == &feedbackFilterPlane
                           || component == &inputFilterPlane || component == &inputMeter || component == &outputMeter
                           || dynamic_cast<ShiftDoubleClickBypassSlider*>(component) != nullptr;
    const auto& mods = event.mods;
    if (! selfHandling)
    {
        if (mods.isCommandDown() && mods.isShiftDown() && mods.isLeftButtonDown() && ! mods.isCtrlDown()
            && ! mods.isRightButtonDown())
        {
            // Without a valid motion target this falls through, and the test below then finds
            // nothing to prime either.
            if (clearMotionTargetFromEditor(motionParameterIdForMouseEvent(event), component))
                return;
        }
        if (mods.isCommandDown() && mods.isLeftButtonDown() && ! popupClick)
        {
            const auto id = motionParameterIdForMouseEvent(event);
            if (id.isNotEmpty() && jorv::qnt::isMotionTargetValid(jorv::qnt::motionTargetForParameterId(id)))
                connection.getMotionRecorder().primeMotionRecordingBaseline(id);
        }
    }

    if (! popupClick || component == nullptr || padPopupClick)
        return;
    const auto p = event.getEventRelativeTo(component).getPosition();
    const int destination = chorusDestinationForPopupClick(component, p);
    if (destination < 0)
        return;
    // The press that opens the popup is still held down, so these two sliders are told to ignore
    // it before the popup appears.
    if (component == &mixSlider)
        mixSlider.suppressMouseEditsUntilRelease();
    else if (component == &widthSlider)
        widthSlider.suppressMouseEditsUntilRelease();
    showChorusDestinationModulationAssignmentMenu(destination, *component);
}

void JorvQNTAudioProcessorEditor::mouseDoubleClick(const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    if (component == nullptr || component == &titleLabel || jorv::qnt::ui::isPopupClick(event.mods))
        return;

    // A filter pair's label opens its typed entry showing the clicked half's
    // value: the high pass on the left, the low pass on the right.
    const auto openEntry = [&event](juce::Label& label, bool& editsHighpass, bool& guard, juce::Slider& highpass,
                                    juce::Slider& lowpass, bool bringToFront) {
        const auto p = event.getEventRelativeTo(&label).getPosition();
        // Set by reference, so the choice of side outlasts this call and is in place before the
        // entry opens.
        editsHighpass = inLeftHalf(p.x, label.getWidth());
        auto& knob = editsHighpass ? highpass : lowpass;
        // The guard is raised while the text is swapped and then put back to its earlier value,
        // not simply to false, so a guard already set by a caller stays set.
        const bool previous = guard;
        guard = true;
        label.setText(knob.getTextFromValue(knob.getValue()).toUpperCase(), juce::dontSendNotification);
        guard = previous;
        if (bringToFront)
            label.toFront(false);
        // The editor opens with the label's current text, so the clicked side's value must be in
        // place by now.
        label.showEditor();
    };
    // Both labels open the entry on lowpassValueLabel, and openEntry converts the click into that
    // label's coordinates before choosing the half.
    if (component == &lowpassValueLabel || component == &highpassValueLabel)
        openEntry(lowpassValueLabel, feedbackFilterCaptionTargetsHighPass, settingFilterCaptionText, highpassSlider, lowpassSlider,
                  true);
    else if (component == &inputFilterCaption)
        openEntry(inputFilterCaption, inputFilterCaptionEditsHighpass, updatingCoreControlLabels, inputHighpassSlider,
                  inputFilterSlider, false);
}

// Drag and release are left empty because mouseDown finishes its work on the press and leaves
// nothing here to follow up.
void JorvQNTAudioProcessorEditor::mouseDrag(const juce::MouseEvent&) {}

void JorvQNTAudioProcessorEditor::mouseUp(const juce::MouseEvent&) {}
