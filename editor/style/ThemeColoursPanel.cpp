/*
 * Turns user edits of the theme colours into callbacks and shows the resulting palette in its rows
 * and buttons. Typed hex text, the pop-up colour selector, the presets and the hue slider each end
 * in onSlotColourChanged or onPaletteChosen, and the owner then applies the change and calls
 * refreshFromPalette. That refresh rewrites the fields and sets the hue slider back to 0, so
 * refreshingFromPalette keeps those writes from being taken for new edits. The hue slider works in
 * differences from its last position, which is why the slider and lastHueSweepDegrees are reset
 * together.
 */
#include "editor/style/ThemeColoursPanel.h"

#include "editor/style/ColourAlpha.h"
#include "editor/style/Fonts.h"

#include <cmath>

using ThemeColoursPanel = JorvQNTAudioProcessorEditor::ThemeColoursPanel;

namespace jorv::qnt::ui
{
ThemePalette hueRotatedPalette(const ThemePalette& palette, double turns)
{
    static constexpr std::array<ColourSlot, 8> turned { ColourSlot::editorPanelEdge, ColourSlot::playPanelEdge,
                                                       ColourSlot::text,            ColourSlot::mutedText,
                                                       ColourSlot::warning,         ColourSlot::leftBlob,
                                                       ColourSlot::linkedBlob,      ColourSlot::rightBlob };
    ThemePalette result = palette;
    for (const auto slot : turned)
    {
        auto& colour = colourForSlot(result, slot);
        float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
        colour.getHSB(hue, saturation, brightness);
        // A grey or near-black has no meaningful hue, so it is left untouched instead of going
        // through an HSB round trip.
        if (saturation <= 0.025f || brightness <= 0.025f)
            continue;
        const double shifted = static_cast<double>(hue) + turns;
        // Subtracting the floor wraps in both directions: 0.9 + 0.25 gives 0.15, and 0.1 - 0.25
        // gives 0.85.
        const auto newHue = static_cast<float>(shifted - std::floor(shifted));
        colour = juce::Colour(newHue, saturation, brightness, colour.getAlpha());
    }
    return result;
}
} // namespace jorv::qnt::ui

using namespace jorv::qnt::ui;

namespace
{
// Row numbers follow the order of allColourSlots. An index outside the range is clamped to the
// first or last slot, so the lookup stays inside the array.
ColourSlot slotOfRow(int row) noexcept
{
    return allColourSlots[static_cast<size_t>(juce::jlimit(0, numColourSlots - 1, row))];
}

void styleAsPanelButton(JorvQNTAudioProcessorEditor::UtilityButton& button, const juce::String& tooltip)
{
    button.setTooltip(tooltip);
    // A click must not flip the toggle state by itself; for the visual access button that state is
    // set in updateVisualAccessButtonPresentation.
    button.setClickingTogglesState(false);
    button.accentedPlate = true;
}
} // namespace

ThemeColoursPanel::ThemeColoursPanel()
{
    // Opaque means JUCE does not draw what lies behind the panel, so paint has to fill the whole
    // area with a solid colour.
    setOpaque(true);
    setWantsKeyboardFocus(true);

    // The rows get their fixed settings and handlers here; their hex text comes from
    // refreshFromPalette at the end of the constructor.
    for (int i = 0; i < numColourSlots; ++i)
        configureRow(i);

    styleAsPanelButton(defButton, "Load the default JorvQNT colours");
    styleAsPanelButton(neonButton, "Load a high-contrast neon colour set");
    styleAsPanelButton(oceanButton, "Load a cool blue-green colour set");
    styleAsPanelButton(emberButton, "Load a warm amber colour set");
    styleAsPanelButton(visualAccessButton, "Toggle visual access mode");
    styleAsPanelButton(resetAllButton, "Reset every colour slot to the JorvQNT default");
    styleAsPanelButton(closeButton, "Close colours");

    applyButtonAccents();
    visualAccessButton.accentColour = lfoBlue;

    defButton.onClick = [this] { choosePalette(defaultThemePalette); };
    neonButton.onClick = [this] { choosePalette(neonThemePalette); };
    oceanButton.onClick = [this] { choosePalette(oceanThemePalette); };
    emberButton.onClick = [this] { choosePalette(emberThemePalette); };
    // The callbacks are tested at click time because the owner can assign them only after
    // construction. The button does not change visualAccessibilityMode itself.
    visualAccessButton.onClick = [this] {
        if (onVisualAccessToggled)
            onVisualAccessToggled();
    };
    resetAllButton.onClick = [this] {
        if (onResetAll)
            onResetAll();
    };
    closeButton.onClick = [this] {
        // The selector is let go before the owner hears of the close, and selectedRow = -1 makes
        // changeListenerCallback ignore anything that still arrives.
        closeColourSelector();
        selectedRow = -1;
        if (onClose)
            onClose();
    };

    hueSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    hueSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // One step is one degree, and the two ends, half a turn either way from the centre, lead to
    // the same hues.
    hueSlider.setRange(-180.0, 180.0, 1.0);
    hueSlider.setDoubleClickReturnValue(true, 0.0);
    hueSlider.setValue(0.0, juce::dontSendNotification);
    hueSlider.setTooltip("Sweep the palette hue; double-click to return to centre");
    hueSlider.setColour(juce::Slider::trackColourId, atAlphaByte(green, 0x9E));
    hueSlider.setColour(juce::Slider::backgroundColourId, atAlphaByte(cream, 0x14));
    hueSlider.setColour(juce::Slider::thumbColourId, cream);
    hueSlider.onValueChange = [this] { sweepHue(); };

    for (auto* child : { static_cast<juce::Component*>(&defButton), static_cast<juce::Component*>(&neonButton),
                         static_cast<juce::Component*>(&oceanButton), static_cast<juce::Component*>(&emberButton),
                         static_cast<juce::Component*>(&hueSlider), static_cast<juce::Component*>(&visualAccessButton),
                         static_cast<juce::Component*>(&resetAllButton), static_cast<juce::Component*>(&closeButton) })
        addAndMakeVisible(child);

    updateVisualAccessButtonPresentation();
    refreshFromPalette();
}

ThemeColoursPanel::~ThemeColoursPanel()
{
    // The call-out is deleted asynchronously, so the selector inside it must no longer hold this
    // panel as a listener once the panel is gone.
    closeColourSelector();
}

void ThemeColoursPanel::configureRow(int i)
{
    auto& row = rows[static_cast<size_t>(i)];
    const auto slot = slotOfRow(i);

    row.caption.setText(colourSlotCaption(slot), juce::dontSendNotification);
    row.caption.setJustificationType(juce::Justification::centredLeft);
    row.caption.setColour(juce::Label::textColourId, atAlphaByte(muted, 0xF0));
    row.caption.setFont(uiFont(12.0f, true));
    addAndMakeVisible(row.caption);

    // An emptied field shows the default colour of its slot as a hint, not the current one.
    row.hexEditor.setTextToShowWhenEmpty(hexStringForColour(colourForSlot(defaultThemePalette, slot)),
                                         atAlphaByte(muted, 0x8F));
    // Seven characters hold "#" and six hex digits. The filter limits characters, not their order,
    // so the text still has to be parsed.
    row.hexEditor.setInputRestrictions(7, "#0123456789abcdefABCDEF");
    row.hexEditor.setJustification(juce::Justification::centred);
    row.hexEditor.setSelectAllWhenFocused(true);
    row.hexEditor.setFont(uiFont(12.0f, true));
    row.hexEditor.onTextChange = [this, i] { handleTextChanged(i); };
    // Return applies the text again and moves the focus on, which also triggers onFocusLost, so
    // text that does not parse is put back at that point.
    row.hexEditor.onReturnKey = [this, i] {
        handleTextChanged(i);
        rows[static_cast<size_t>(i)].hexEditor.moveKeyboardFocusToSibling(true);
    };
    // Leaving a field with invalid text restores the palette's colour; a valid field needs
    // nothing, since its edit went out while it was typed.
    row.hexEditor.onFocusLost = [this, i] {
        if (! rows[static_cast<size_t>(i)].valid)
            updateRowFromPalette(i);
    };
    addAndMakeVisible(row.hexEditor);

    row.resetButton.setTooltip("Reset this colour slot");
    row.resetButton.setClickingTogglesState(false);
    row.resetButton.accentedPlate = true;
    row.resetButton.accentColour = green;
    row.resetButton.onClick = [this, slot] {
        if (onSlotReset)
            onSlotReset(slot);
    };
    addAndMakeVisible(row.resetButton);
}

void ThemeColoursPanel::refreshFromPalette()
{
    // The old value is saved and put back instead of clearing the flag, so a refresh started
    // inside another guarded section does not end that section's guard early.
    const bool wasRefreshing = refreshingFromPalette;
    refreshingFromPalette = true;

    // The palette now shown is the new starting point for a sweep, so the slider goes back to the
    // centre.
    resetHueSlider();
    for (int i = 0; i < numColourSlots; ++i)
        updateRowFromPalette(i);

    applyButtonAccents();

    updateVisualAccessButtonPresentation();
    repaint();
    refreshingFromPalette = wasRefreshing;
}

void ThemeColoursPanel::applyButtonAccents()
{
    // Held by value in each button, so a theme change reaches them only here.
    defButton.accentColour = cream;
    neonButton.accentColour = green;
    oceanButton.accentColour = lfoBlue;
    emberButton.accentColour = yellow;
    resetAllButton.accentColour = coral;
    closeButton.accentColour = green;
}

void ThemeColoursPanel::updateRowFromPalette(int i)
{
    auto& row = rows[static_cast<size_t>(i)];
    const auto slot = slotOfRow(i);
    // The text about to be written comes from the palette, so an earlier parse failure no longer
    // counts. This must precede updateEditorColours, which picks the edge colour from it.
    row.valid = true;
    row.caption.setColour(juce::Label::textColourId, atAlphaByte(muted, 0xF0));
    // The false argument suppresses the change message, so writing the text does not come back as
    // an edit.
    row.hexEditor.setText(hexStringForColour(colourForSlot(currentPalette(), slot)), false);
    row.hexEditor.setTextToShowWhenEmpty(hexStringForColour(colourForSlot(defaultThemePalette, slot)),
                                         atAlphaByte(muted, 0x8F));
    // Runs after setText because it also recolours the text already in the field.
    updateEditorColours(i);
}

void ThemeColoursPanel::updateEditorColours(int i)
{
    auto& row = rows[static_cast<size_t>(i)];
    // Green marks text that parsed, coral text that did not.
    const auto edge = row.valid ? atAlphaByte(green, 0xA8) : atAlphaByte(coral, 0xE0);
    auto& field = row.hexEditor;
    field.setColour(juce::TextEditor::textColourId, cream);
    field.setColour(juce::TextEditor::backgroundColourId, atAlphaByte(surface, 0xB8));
    field.setColour(juce::TextEditor::outlineColourId, edge);
    field.setColour(juce::TextEditor::focusedOutlineColourId, edge.brighter(0.08f));
    field.setColour(juce::TextEditor::highlightColourId, atAlphaByte(green, 0x61));
    field.setColour(juce::TextEditor::highlightedTextColourId, cream);
    // Colours set on a filled editor reach only text typed from now on.
    field.applyColourToAllText(cream, true);
}

// Shows the flag without changing it. The toggle state is set without notification, so no click or
// state handler runs.
void ThemeColoursPanel::updateVisualAccessButtonPresentation()
{
    const bool on = visualAccessibilityMode;
    visualAccessButton.setLabelText("VISUAL");
    visualAccessButton.setButtonText("VISUAL");
    visualAccessButton.setToggleState(on, juce::dontSendNotification);
    visualAccessButton.accentColour = on ? yellow : lfoBlue;
    visualAccessButton.setTooltip(on ? "Turn visual access mode off" : "Turn visual access mode on");
    visualAccessButton.hoverText = on ? "VISUAL ACCESS ON" : "VISUAL ACCESS OFF";
}

// Runs on each change of the text, so half-typed input is normal: it turns the edge coral and
// leaves the palette alone. Once the text parses, the colour goes out at once, without waiting for
// Return.
void ThemeColoursPanel::handleTextChanged(int i)
{
    if (refreshingFromPalette)
        return;
    auto& row = rows[static_cast<size_t>(i)];
    juce::Colour colour;
    row.valid = parseHexColour(row.hexEditor.getText(), colour);
    updateEditorColours(i);
    if (row.valid && onSlotColourChanged)
    {
        // Must come before the callback: the edit changes the palette the sweep was measured from,
        // so the next sweep has to start from 0.
        resetHueSlider();
        onSlotColourChanged(slotOfRow(i), colour);
    }
    repaintSwatch(i);
}

void ThemeColoursPanel::resetHueSlider()
{
    // Both values must change together. With the slider at 0 but 30 still remembered, a move to 5
    // would turn the hues by -25 degrees instead of 5. The silent setValue keeps sweepHue from
    // running.
    lastHueSweepDegrees = 0.0;
    hueSlider.setValue(0.0, juce::dontSendNotification);
}

void ThemeColoursPanel::repaintSwatch(int i)
{
    // The 3 px margin takes in the edge of the outline, and the intersection keeps the area inside
    // the panel.
    repaint(rows[static_cast<size_t>(i)].swatchBounds.expanded(3).getIntersection(getLocalBounds()));
}

void ThemeColoursPanel::choosePalette(const ThemePalette& palette)
{
    resetHueSlider();
    if (onPaletteChosen)
        onPaletteChosen(palette);
}

// Turns the current palette by the distance moved since the last call, not by the slider's full
// value, because earlier steps are already in that palette. Going from 30 to 45 turns it by 15 /
// 360, about 0.042 of a turn.
void ThemeColoursPanel::sweepHue()
{
    if (refreshingFromPalette)
        return;
    const double v = hueSlider.getValue();
    const double delta = v - lastHueSweepDegrees;
    // Skips calls in which the slider has not really moved, so the palette is not sent out again
    // unchanged.
    if (std::abs(delta) <= 0.0001)
        return;
    // Stored before the callback check, so movement made with no listener attached is not added to
    // a later step.
    lastHueSweepDegrees = v;

    const auto swept = hueRotatedPalette(currentPalette(), delta / 360.0);
    if (! onPaletteChosen)
        return;
    onPaletteChosen(swept);
    // The editor's refresh put the slider back to 0; it belongs where the user holds it.
    lastHueSweepDegrees = v;
    hueSlider.setValue(v, juce::dontSendNotification);
}

//==============================================================================
void ThemeColoursPanel::mouseDown(const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    for (int i = 0; i < numColourSlots; ++i)
    {
        // Swatches are painted, not components, so the hit test is done here. A 26 by 15 swatch
        // grows to 34 by 23, and with rows 27 px apart the areas do not overlap.
        if (rows[static_cast<size_t>(i)].swatchBounds.expanded(4).contains(position))
        {
            openColourSelector(i);
            return;
        }
    }
}

// Can be called with nothing open. Both pointers are SafePointers, so they are already null if the
// box was deleted after the user clicked elsewhere. The listener is removed first because dismiss
// does not delete the box at once.
void ThemeColoursPanel::closeColourSelector()
{
    if (activeSelector != nullptr)
        activeSelector->removeChangeListener(this);
    activeSelector = nullptr;
    if (activeCallOut != nullptr)
        activeCallOut->dismiss();
    activeCallOut = nullptr;
}

void ThemeColoursPanel::openColourSelector(int i)
{
    // At most one selector is listened to at a time, since changeListenerCallback assigns whatever
    // arrives to selectedRow.
    closeColourSelector();
    selectedRow = i;
    const auto slot = slotOfRow(i);

    auto selector = std::make_unique<juce::ColourSelector>(juce::ColourSelector::showColourAtTop
                                                               | juce::ColourSelector::editableColour
                                                               | juce::ColourSelector::showSliders
                                                               | juce::ColourSelector::showColourspace,
                                                           8, 6);
    selector->setName(colourSlotCaption(slot));
    // The starting colour is set silently and before the panel listens, so opening the selector
    // does not count as an edit.
    selector->setCurrentColour(colourForSlot(currentPalette(), slot), juce::dontSendNotification);
    selector->setColour(juce::ColourSelector::backgroundColourId, colourForSlot(currentDisplayPalette(), ColourSlot::editorPanel));
    selector->setColour(juce::ColourSelector::labelTextColourId, cream);
    selector->addChangeListener(this);
    selector->setSize(300, 390);
    // Taken before the move below, after which the unique_ptr is empty and the box owns the
    // selector.
    activeSelector = selector.get();

    // The box becomes a child of this panel, so the swatch area can be given in the panel's own
    // coordinates.
    activeCallOut = &juce::CallOutBox::launchAsynchronously(std::move(selector),
                                                            rows[static_cast<size_t>(i)].swatchBounds.expanded(4), this);
}

// Handles a colour picked in the call-out the way handleTextChanged handles typed text: it updates
// the field, then reports the colour to the owner.
void ThemeColoursPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (selectedRow < 0 || selectedRow >= numColourSlots)
        return;
    auto* selector = dynamic_cast<juce::ColourSelector*>(source);
    if (selector == nullptr)
        return;

    // Theme colours picked here are made fully opaque, which matches a field that has no digits
    // for alpha.
    const auto colour = selector->getCurrentColour().withAlpha(static_cast<juce::uint8>(0xFF));
    auto& row = rows[static_cast<size_t>(selectedRow)];
    {
        // The guard covers just the program's own write to the field. It is restored before the
        // callback below, so the owner's handler runs with the flag as it was.
        const bool wasRefreshing = refreshingFromPalette;
        refreshingFromPalette = true;
        row.valid = true;
        row.hexEditor.setText(hexStringForColour(colour), false);
        updateEditorColours(selectedRow);
        refreshingFromPalette = wasRefreshing;
    }
    if (onSlotColourChanged)
    {
        resetHueSlider();
        onSlotColourChanged(slotOfRow(selectedRow), colour);
    }
    repaintSwatch(selectedRow);
}

//==============================================================================
void ThemeColoursPanel::paint(juce::Graphics& g)
{
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    // The background follows the display palette, while the swatches below show currentPalette,
    // the one being edited. Alpha is forced to full because the component is opaque.
    g.fillAll(colourForSlot(currentDisplayPalette(), ColourSlot::editorPanel).withAlpha(static_cast<juce::uint8>(0xFF)));

    g.setColour(atAlphaByte(panelEdge, 0x8C));
    g.drawRoundedRectangle(1.0f, 1.0f, W - 2.0f, H - 2.0f, 8.0f, 1.0f);

    // At a width of 520 the title takes 150 px from x = 18, and the format hint fills 168 to 502,
    // ending 18 px from the right edge.
    const float titleWidth = std::min(W - 36.0f, 150.0f), stripHeight = std::min(H - 32.0f, 30.0f);
    g.setColour(cream);
    g.setFont(uiFont(17.0f, true));
    g.drawText("COLOURS", juce::Rectangle<float>(18.0f, 16.0f, titleWidth, stripHeight), juce::Justification::centredLeft, false);
    g.setColour(atAlphaByte(muted, 0xB8));
    g.setFont(uiFont(11.0f, true));
    g.drawText("#RRGGBB", juce::Rectangle<float>(18.0f + titleWidth, 16.0f, W - 18.0f - (18.0f + titleWidth), stripHeight),
               juce::Justification::centredRight, false);

    // Before the first layout the slider has no bounds, so there is nothing to place the band and
    // captions around.
    if (! hueSlider.getBounds().isEmpty())
    {
        // The band spans from the first preset button to the last. If a narrow panel has squeezed
        // one of them to nothing, the other alone sets the band.
        auto presets = defButton.getBounds().isEmpty() ? emberButton.getBounds()
                     : emberButton.getBounds().isEmpty() ? defButton.getBounds()
                                                         : defButton.getBounds().getUnion(emberButton.getBounds());
        g.setColour(atAlphaByte(cream, 0x0E));
        g.fillRoundedRectangle(presets.expanded(6, 5).toFloat(), 5.0f);

        const auto captionColour = atAlphaByte(muted, 0xC7);
        g.setColour(captionColour);
        g.setFont(uiFont(10.5f, true));
        g.drawText("PRESETS", presets.translated(0, -18), juce::Justification::centredLeft, false);
        const auto slider = hueSlider.getBounds();
        g.drawText("HUE", juce::Rectangle<int>(slider.getX() - 42, slider.getY(), 38, slider.getHeight()),
                   juce::Justification::centredRight, false);
        // Zero and positive values get a plus sign, as in "+0" and "+45"; negative ones bring
        // their own minus.
        const int degrees = juce::roundToInt(hueSlider.getValue());
        g.drawText((degrees >= 0 ? "+" : "") + juce::String(degrees),
                   juce::Rectangle<int>(slider.getRight() + 6, slider.getY(), 42, slider.getHeight()),
                   juce::Justification::centredLeft, false);
    }

    for (int i = 0; i < numColourSlots; ++i)
    {
        const auto& row = rows[static_cast<size_t>(i)];
        // Half a pixel in and one pixel smaller puts a 1 px outline on whole pixels: 26 by 15
        // becomes 25 by 14. The max keeps the size from going negative before layout.
        const auto r = row.swatchBounds.toFloat().translated(0.5f, 0.5f).withSize(
            std::max(static_cast<float>(row.swatchBounds.getWidth()) - 1.0f, 0.0f),
            std::max(static_cast<float>(row.swatchBounds.getHeight()) - 1.0f, 0.0f));
        // The swatch keeps the palette's colour while the field holds invalid text; just the
        // outline turns coral and thicker.
        g.setColour(colourForSlot(currentPalette(), slotOfRow(i)));
        g.fillRoundedRectangle(r, 4.0f);
        g.setColour(row.valid ? atAlphaByte(cream, 0x6B) : atAlphaByte(coral, 0xDB));
        g.drawRoundedRectangle(r, 4.0f, row.valid ? 1.0f : 1.4f);
    }
}

// Cuts the area from the top down: title, presets and hue, thirteen rows of 27 px, then the
// footer. With the margins this needs 519 px of height (32 + 98 + 351 + 8 + 30). In a shorter
// panel the removeFrom calls hand out what is left, so the footer loses its space first.
void ThemeColoursPanel::resized()
{
    auto content = juce::Rectangle<int>(18, 16, getWidth() - 36, getHeight() - 32);
    content.removeFromTop(34);
    content.removeFromTop(4);

    auto top = content.removeFromTop(54);
    auto presetRow = top.removeFromTop(24);
    const int presetTop = presetRow.getY();
    // Four buttons share the width less three gaps of 5: a content width of 480 gives 116 each.
    // Below 207 the minimum of 48 no longer fits four times, and the min in the loop shrinks the
    // last ones.
    const int b = std::max(48, (content.getWidth() - 15) / 4);
    for (auto* button : { &defButton, &neonButton, &oceanButton, &emberButton })
    {
        button->setBounds(presetRow.removeFromLeft(std::min(b, presetRow.getWidth())).withHeight(24));
        presetRow.removeFromLeft(5);
    }
    // The 42 px on either side hold the HUE caption and the degree readout that paint places from
    // these bounds. The slider ends 54 px below the top of the presets, exactly filling the strip
    // taken above.
    hueSlider.setBounds(content.getX() + 42, presetTop + 24 + 10, content.getWidth() - 84, 20);

    content.removeFromTop(6);
    for (auto& row : rows)
    {
        auto line = content.removeFromTop(25);
        content.removeFromTop(2);
        row.caption.setBounds(line.removeFromLeft(150));
        line.removeFromLeft(10);
        // The cell of 34 by 25 leaves a swatch of 26 by 15. The rectangle is stored because paint,
        // mouseDown and the call-out read it.
        row.swatchBounds = line.removeFromLeft(34).reduced(4, 5);
        line.removeFromLeft(8);
        // The reset cell is cut from the right before the field is placed, so the field is centred
        // in what remains and narrows first when space is short.
        const auto resetCell = line.removeFromRight(44);
        row.resetButton.setBounds(juce::Rectangle<int>(40, 22).withCentre(resetCell.getCentre()).withY(resetCell.getY() + 1));
        line.removeFromRight(8);
        const int fieldWidth = std::min(96, line.getWidth());
        row.hexEditor.setBounds(juce::Rectangle<int>(fieldWidth, 22).withCentre(line.getCentre()).withY(line.getY() + 1));
    }

    content.removeFromTop(8);
    auto footer = content.removeFromTop(30);
    // Cells are taken from the right, so the order of the calls is the order of the buttons from
    // right to left, with CLOSE outermost.
    const auto place = [&footer](juce::Component& button, int cellWidth, int buttonWidth) {
        const auto cell = footer.removeFromRight(cellWidth);
        button.setBounds(juce::Rectangle<int>(buttonWidth, 24).withCentre(cell.getCentre()));
    };
    place(closeButton, 74, 68);
    footer.removeFromRight(8);
    place(resetAllButton, 94, 88);
    footer.removeFromRight(8);
    place(visualAccessButton, 84, 80);
}
