/*
 * Keeps three selections, the surface, the deep page and the LFO, and derives from them which
 * widgets show. Each setter closes the assignment popup, stores its value and calls
 * updateActiveModeVisibility, which sets visibility and toggle states from the stored values, so
 * calling it again is harmless. Preferences are saved only when asked for and only when the value
 * has changed. The clickable mode label, with its optional caret, is also implemented here.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemePalette.h"

// The play and deep surfaces, the six deep pages and the LFO selection, and
// what each of them shows.

void JorvQNTAudioProcessorEditor::closeAssignmentPopup()
{
    if (assignmentPopup == nullptr)
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    // Tested again because dismissing the menus can lead to the popup being closed already.
    if (assignmentPopup == nullptr)
        return;

    ++assignmentPopupSerial;
    // The bounds are taken before the popup is destroyed, with a margin of 4 pixels, so that the
    // area it covered can be repainted.
    const auto area = assignmentPopup->getBounds().expanded(4).getIntersection(getLocalBounds());
    assignmentPopup.reset();
    if (! area.isEmpty())
        repaint(area);
}

void JorvQNTAudioProcessorEditor::setUiMode(int mode, bool savePreferences)
{
    // The main mode has no surface of its own and is stored as play.
    const int m = mode == mainUiMode ? playUiMode : mode;
    // Comes before the early return, so choosing the current surface again still closes the popup.
    closeAssignmentPopup();
    if (uiMode == m)
        return;
    uiMode = m;
    if (mode >= deepUiMode)
        releaseReadoutMessage();
    if (savePreferences)
        saveUiPreferences();
    updateActiveModeVisibility();
    resized();
    repaint();
}

void JorvQNTAudioProcessorEditor::setActiveMode(int mode, bool savePreferences)
{
    // Clamped to the six pages: 9 selects page 5. Choosing the same page still refreshes
    // visibility and layout, but saves nothing.
    const int m = juce::jlimit(0, 5, mode);
    closeAssignmentPopup();
    const int previous = activeMode;
    activeMode = m;
    updateActiveModeVisibility();
    resized();
    repaint();
    if (savePreferences && m != previous)
        saveUiPreferences();
}

void JorvQNTAudioProcessorEditor::setSelectedLfoIndex(int index, bool savePreferences)
{
    const int i = juce::jlimit(0, 5, index);
    closeAssignmentPopup();
    const int previous = selectedLfoIndex;
    // The index must stay within 0..5, since updateActiveModeVisibility matches it against six
    // selectors and pages.
    selectedLfoIndex = i;
    updateActiveModeVisibility();
    repaint();
    if (savePreferences && i != previous)
        saveUiPreferences();
}

void JorvQNTAudioProcessorEditor::updateActiveModeVisibility()
{
    // Any surface other than play counts as deep, so exactly one of the two mode buttons is lit.
    const bool deep = uiMode != playUiMode;
    const bool lfoPage = deep && activeMode == lfoMode;

    mainModeButton.setVisible(false);
    mainModeButton.setToggleState(false, juce::dontSendNotification);
    playModeButton.setVisible(true);
    playModeButton.setToggleState(uiMode == playUiMode, juce::dontSendNotification);
    deepModeButton.setVisible(true);
    deepModeButton.setToggleState(deep, juce::dontSendNotification);

    // Tabs, LFO selectors and LFO pages share one index. The tabs show on every deep page, the
    // selectors only on the LFO page, and at most one LFO page is visible.
    for (int i = 0; i < 6; ++i)
    {
        auto& tab = pageTabButtons[(size_t) i];
        tab.setVisible(deep);
        tab.setToggleState(activeMode == i, juce::dontSendNotification);

        auto& selector = lfoSelectButtons[(size_t) i];
        selector.setVisible(lfoPage);
        selector.setToggleState(selectedLfoIndex == i, juce::dontSendNotification);
        if (lfoPage)
            selector.toFront(false);

        if (auto& page = lfoPanels[(size_t) i])
            page->setVisible(lfoPage && selectedLfoIndex == i);
    }

    const auto show = [](juce::Component* component, bool visible) {
        if (component != nullptr)
            component->setVisible(visible);
    };
    show(envPanel.get(), deep && activeMode == envMode);
    show(morphPanel.get(), deep && activeMode == xyMode);
    show(kTrackPanel.get(), deep && activeMode == kTrackMode);
    show(randomPanel.get(), deep && activeMode == randomMode);
    show(tapPanel.get(), deep && activeMode == tapsMode);
    // Needs room in the editor as well as the deep surface: 57 by 93 shows it, 56 by 93 does not.
    // A change of size takes effect only when this method runs again.
    show(tapOverviewPanel.get(), deep && getWidth() > 56 && getHeight() >= 93);
    show(creaturePanel.get(), uiMode == playUiMode);

    // These controls belong to both surfaces, so they are shown whatever the mode.
    for (auto* control : std::initializer_list<juce::Component*> {
             &delayPad, &depthPad, &speedPad, &mixSlider, &feedbackPad, &widthPad, &spreadPad, &skewPad,
             &feedbackFilterPlane, &inputFilterPlane, &inputMeter, &outputMeter, &delayCaption, &depthCaption,
             &speedCaption, &mixCaption, &feedbackCaption, &widthCaption, &spreadCaption, &skewCaption,
             &lowpassCaption, &highpassCaption, &inputFilterCaption, &inputCaption, &outputCaption, &lowpassValueLabel,
             &highpassValueLabel, &inputFilterModeLabel, &spreadScopeLabel, &skewScopeLabel, &twelveTapButton,
             &feedbackTameButton, &wetSourceButton, &crossFeedbackButton, &driftButton, &gainCompensationButton })
        control->setVisible(true);

    // The readout line shows only while a message or a knob's drag readout
    // owns it: a line shown by the layout alone would keep a released text
    // on screen with nothing left to fade or hide it.
    coreReadoutLabel.setVisible(readoutMessage.isNotEmpty() || dragReadoutSlider != nullptr);
}

//==============================================================================
JorvQNTEditorTypes::ModeLabel::ModeLabel()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The label takes clicks itself and its child components take none.
    setInterceptsMouseClicks(true, false);
}

JorvQNTEditorTypes::ModeLabel::~ModeLabel() = default;

void JorvQNTEditorTypes::ModeLabel::mouseDown(const juce::MouseEvent& event)
{
    // The callback is tested because calling an empty std::function would throw.
    if (event.mods.isLeftButtonDown() && onMouseDown)
        onMouseDown(event);
}

// Gives a triangle pointing down, 6 pixels wide at any size. For a label of 100 by 20 the top
// corners are at x = 81 and 87, y = 8.4, and the tip is at 84, 14.
std::array<juce::Point<float>, 3> JorvQNTEditorTypes::ModeLabel::caretPoints(float width, float height) noexcept
{
    const float cx = 0.84f * width;
    const float top = 0.42f * height;
    return { juce::Point<float> { cx - 3.0f, top }, juce::Point<float> { cx + 3.0f, top },
             juce::Point<float> { cx, top + std::max(0.0f, 0.28f * height) } };
}

void JorvQNTEditorTypes::ModeLabel::paint(juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;
    // The label is drawn first so that the caret lies over it.
    getLookAndFeel().drawLabel(g, *this);
    if (! showsCaret)
        return;

    const auto corners = caretPoints((float) getWidth(), (float) getHeight());
    juce::Path caret;
    caret.addTriangle(corners[0], corners[1], corners[2]);
    g.setColour(jorv::qnt::ui::atAlphaByte(jorv::qnt::ui::green, 209));
    g.fillPath(caret);
}
