/*
 * Drives one label that two owners share: a timed or sticky message, and the text of the knob
 * being dragged. showReadoutMessage takes the label over and sets a deadline on the millisecond
 * clock; advanceReadoutLine compares that deadline with the time it is given, fades the label and
 * finally hides it. The label's width follows from its text, so a text change is followed by
 * updateCoreReadoutBounds.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/style/Fonts.h"

// The readout line: one transient message line in upper case. A message shows
// for 900 ms and fades over its last 220 ms unless it is sticky; a knob's drag
// readout takes precedence over it.

namespace
{
constexpr double messageLifeMs = 900.0;
constexpr double fadeMs = 220.0;
constexpr float fullAlpha = 0.96f;

float fadedAlpha(double remainingMs)
{
    // With 110 ms left the alpha is 110 / 220 * 0.96 = 0.48; an overdue, negative remainder is
    // clamped to 0 below.
    const double alpha = remainingMs < fadeMs ? remainingMs / fadeMs * fullAlpha : fullAlpha;
    return (float) juce::jlimit(0.0, (double) fullAlpha, alpha);
}

void setAlphaWhereDifferent(juce::Component& component, float alpha)
{
    if (component.getAlpha() != alpha)
        component.setAlpha(alpha);
}
} // namespace

bool JorvQNTAudioProcessorEditor::isReadoutBlocked() const
{
    const auto showing = [](const juce::Component* component) { return component != nullptr && component->isVisible(); };
    return presetDropdownOpen || showing(themeColoursPanel.get()) || showing(midiControlPanel.get())
        || showing(presetLibraryPanel.get()) || helpPopupOverlay.isVisible() || showing(assignmentPopup.get());
}

void JorvQNTAudioProcessorEditor::resetPlayDropPreviews()
{
    playDropPreviews.fill(CreaturePlayPanel::PlayDropPreview {});
}

void JorvQNTAudioProcessorEditor::releaseReadoutMessage()
{
    readoutMessage.clear();
    hoverReadoutButton = nullptr;
    readoutMessageSticky = false;
    resetPlayDropPreviews();
    // While a knob's drag readout owns the label, only the message state is dropped and the label
    // stays as it is.
    if (dragReadoutSlider == nullptr)
    {
        coreReadoutLabel.setVisible(false);
        coreReadoutLabel.setText({}, juce::dontSendNotification);
        updateCoreReadoutBounds();
    }
    if (coreHighlightMask != 0)
    {
        coreHighlightMask = 0;
        repaint();
    }
}

// Turns a sticky message into a timed one. A delay under 220 ms starts partly faded: 110 ms gives
// 0.48 on the next advance.
void JorvQNTAudioProcessorEditor::releaseReadoutAfter(double delayMs)
{
    readoutMessageSticky = false;
    readoutMessageHideAtMs = millisecondClock() + delayMs;
}

void JorvQNTAudioProcessorEditor::showReadoutMessage(const juce::String& text, bool sticky)
{
    // A blocked line drops the new message and also releases the one already showing.
    if (isReadoutBlocked())
    {
        releaseReadoutMessage();
        return;
    }

    const auto shown = text.trim().toUpperCase();
    // Blank text returns before any state changes, so the current line stays.
    if (shown.isEmpty())
        return;

    dragReadoutSticky = false;
    // Hands the label to the message. Left set, the slider would make advanceReadoutLine write its
    // drag text over the message.
    dragReadoutSlider = nullptr;
    hoverReadoutButton = nullptr;
    resetPlayDropPreviews();
    readoutMessage = shown;
    readoutMessageSticky = sticky;
    readoutMessageHideAtMs = sticky ? 0.0 : millisecondClock() + messageLifeMs;

    coreReadoutLabel.setText(shown, juce::dontSendNotification);
    updateCoreReadoutBounds();
    setAlphaWhereDifferent(coreReadoutLabel, fullAlpha);
    coreReadoutLabel.setVisible(true);
    coreReadoutLabel.toFront(false);
    repaint();
}

void JorvQNTAudioProcessorEditor::updateCoreReadoutBounds()
{
    const auto area = coreReadoutArea;
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
    {
        coreReadoutLabel.setBounds(0, 0, 0, 0);
        return;
    }

    const auto text = coreReadoutLabel.getText().trim();
    if (text.isEmpty())
    {
        coreReadoutLabel.setBounds(area.getX(), area.getY(), 0, area.getHeight());
        return;
    }

    const auto font = jorv::qnt::ui::uiFont(12.0f, true);
    const int wanted = (int) std::ceil(jorv::qnt::ui::textWidth(font, text)) + 22;
    const int minimum = text.length() < 13 ? 84 : 112;
    // The lower limit is cut to the area's width so that it cannot exceed the upper one. In an
    // area 200 wide, ten characters wanting 63 get 84; in an area 70 wide they get 70.
    const int width = std::max(0, juce::jlimit(std::min(minimum, area.getWidth()), area.getWidth(), wanted));
    coreReadoutLabel.setBounds(area.getX(), area.getY(), width, area.getHeight());
}

void JorvQNTAudioProcessorEditor::advanceReadoutLine(double now)
{
    if (dragReadoutSlider != nullptr)
    {
        const auto text = coreDragReadoutTextFor(dragReadoutSlider).toUpperCase();
        if (text.isNotEmpty())
        {
            coreReadoutLabel.setText(text, juce::dontSendNotification);
            updateCoreReadoutBounds();
        }
        // A sticky drag readout ignores its deadline and hides only while its text is empty.
        if (dragReadoutSticky)
        {
            setAlphaWhereDifferent(coreReadoutLabel, fullAlpha);
            coreReadoutLabel.setVisible(text.isNotEmpty());
            return;
        }
        const double remaining = dragReadoutHideAtMs - now;
        if (remaining <= 0.0)
        {
            coreReadoutLabel.setVisible(false);
            dragReadoutSlider = nullptr;
        }
        else
        {
            setAlphaWhereDifferent(coreReadoutLabel, fadedAlpha(remaining));
        }
        return;
    }

    if (readoutMessage.isEmpty())
        return;

    if (readoutMessageSticky)
    {
        setAlphaWhereDifferent(coreReadoutLabel, fullAlpha);
        coreReadoutLabel.setVisible(true);
        return;
    }

    const double remaining = readoutMessageHideAtMs - now;
    if (remaining <= 0.0)
    {
        coreReadoutLabel.setVisible(false);
        // The emptied message makes later passes return early and keeps updateActiveModeVisibility
        // from showing the label again.
        readoutMessage.clear();
        resetPlayDropPreviews();
        repaint();
    }
    else
    {
        setAlphaWhereDifferent(coreReadoutLabel, fadedAlpha(remaining));
    }
}
