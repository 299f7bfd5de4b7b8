#include "editor/JorvQNTEditor.h"

#include "editor/EditorGeometry.h"
#include "editor/LiveLayerDrawing.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemePalette.h"

#include <optional>

// The plates behind the children (paint) and the dimming scrim around an open
// overlay (paintOverChildren). The geometry is the layout's frame.

namespace
{
using jorv::qnt::ui::ColourSlot;
using jorv::qnt::ui::atAlphaByte;

juce::Colour displaySlot(ColourSlot slot)
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentDisplayPalette(), slot);
}

juce::Colour rawSlot(ColourSlot slot)
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentPalette(), slot);
}

// A rounded plate; its outline (when given) on the rectangle shrunk by 0.5 px, 1 px wide.
void plate(juce::Graphics& g, juce::Rectangle<int> area, float radius, juce::Colour fill,
           std::optional<juce::Colour> outline = std::nullopt)
{
    if (area.isEmpty())
        return;
    g.setColour(fill);
    g.fillRoundedRectangle(area.toFloat(), radius);
    if (outline.has_value())
    {
        g.setColour(*outline);
        g.drawRoundedRectangle(area.toFloat().reduced(0.5f), radius, 1.0f);
    }
}
} // namespace

void JorvQNTAudioProcessorEditor::paint(juce::Graphics& g)
{
    const auto frame = jorv::qnt::ui::editorFrameFor(getWidth(), getHeight(), uiMode == playUiMode);
    const auto surfaceColour = displaySlot(ColourSlot::surface);
    const auto panelColour = displaySlot(ColourSlot::editorPanel);
    const auto edge = atAlphaByte(displaySlot(ColourSlot::editorPanelEdge), 0x8c);
    const auto text = displaySlot(ColourSlot::text);

    g.fillAll(atAlphaByte(surfaceColour, 0xff));
    plate(g, { 14, 14, getWidth() - 28, getHeight() - 28 }, 10.0f, atAlphaByte(displaySlot(ColourSlot::outerBackground), 0xff));
    plate(g, frame.core, 8.0f, atAlphaByte(panelColour, 0xff), edge);

    const int innerHeight = frame.controls.getHeight();
    const auto columnFill = atAlphaByte(surfaceColour, 0x2e);
    const auto columnEdge = atAlphaByte(text, 0x09);
    const int top = frame.controls.getY();
    plate(g, { 42, top, 102, innerHeight }, 4.0f, columnFill, columnEdge);
    plate(g, { frame.rightColumn.getX() + 2, top, 102, innerHeight }, 4.0f, columnFill, columnEdge);
    for (int r = 0; r < 2; ++r)
        plate(g, { frame.centre.getX() + 4, top + 4 + r * frame.rowHeight, 5 * frame.cellWidth - 8, frame.rowHeight - 8 },
              4.0f, columnFill, columnEdge);

    if (frame.playView)
        return;

    const auto& lower = frame.lower;
    plate(g, lower, 8.0f, atAlphaByte(panelColour, 0xff), edge);
    const int a72 = frame.tabStripWidth;
    std::optional<juce::Rectangle<int>> pagePlate;
    juce::Colour pageFill;
    if (frame.coreWidth - 72 > 10 && lower.getHeight() > 16)
    {
        pagePlate = juce::Rectangle<int>(28 + a72 + 5, lower.getY() + 8, frame.coreWidth - a72 - 10, lower.getHeight() - 16);
        pageFill = atAlphaByte(panelColour.interpolatedWith(surfaceColour, 0.18f), 0x9e);
        plate(g, *pagePlate, 7.0f, pageFill, atAlphaByte(displaySlot(ColourSlot::editorPanelEdge), 0x6b));
    }

    // The connector from the selected tab into the page plate.
    const auto& tab = pageTabButtons[(size_t) juce::jlimit(0, 5, activeMode)];
    if (pagePlate.has_value() && tab.isVisible() && ! tab.getBounds().isEmpty() && pagePlate->getX() > tab.getRight())
    {
        const int tr = tab.getRight();
        const int px = pagePlate->getX();
        const int cy = juce::jlimit(pagePlate->getY() + 20, pagePlate->getBottom() - 20, tab.getBounds().getCentreY());
        const auto linked = rawSlot(ColourSlot::linkedBlob);
        g.setColour(pageFill);
        g.fillRect(px - 1, cy - 15, 3, 30);
        g.setColour(atAlphaByte(linked, 0x1c));
        g.fillRoundedRectangle(juce::Rectangle<int>(tr - 1, cy - 4, px - tr + 2, 8).toFloat(), 3.0f);
        g.setColour(atAlphaByte(linked, 0x57));
        g.drawLine((float) tr, (float) (cy - 3), (float) px, (float) (cy - 3), 1.0f);
        g.drawLine((float) tr, (float) (cy + 3), (float) px, (float) (cy + 3), 1.0f);
        g.setColour(atAlphaByte(linked, 0xad));
        g.drawLine((float) px, (float) (cy - 12), (float) px, (float) (cy + 12), 1.6f);
    }

    const auto& page = frame.pageArea;
    plate(g, { page.getX(), page.getY(), page.getWidth(), 30 }, 5.0f, atAlphaByte(surfaceColour, 0x3d),
          atAlphaByte(text, 0x0e));
    plate(g, frame.tapOverview, 8.0f, atAlphaByte(panelColour, 0xff), edge);
}

juce::Component* JorvQNTAudioProcessorEditor::overlayUnderScrim() const
{
    for (auto* overlay : std::initializer_list<juce::Component*> { themeColoursPanel.get(), midiControlPanel.get(),
                                                                   presetLibraryPanel.get() })
        if (overlay != nullptr && overlay->isVisible() && ! overlay->getBounds().isEmpty())
            return overlay;
    return nullptr;
}

void JorvQNTAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState saved(g);
    if (assignmentPopup != nullptr && assignmentPopup->isVisible())
        g.excludeClipRegion(assignmentPopup->getBounds().expanded(2));

    if (auto* overlay = overlayUnderScrim())
    {
        const auto bounds = overlay->getBounds();
        {
            juce::Graphics::ScopedSaveState clip(g);
            g.excludeClipRegion(bounds.expanded(8));
            g.setColour(juce::Colours::black.withAlpha((juce::uint8) 0x47));
            g.fillAll();
            g.setColour(atAlphaByte(displaySlot(ColourSlot::outerBackground), 0x29));
            g.fillAll();
        }
        g.setColour(atAlphaByte(rawSlot(ColourSlot::linkedBlob), 0x38));
        g.drawRoundedRectangle(bounds.expanded(3).toFloat(), 12.0f, 1.2f);
        g.setColour(atAlphaByte(displaySlot(ColourSlot::text), 0x14));
        g.drawRoundedRectangle(bounds.expanded(1).toFloat(), 10.0f, 1.0f);
        return;
    }
    if (presetDropdownOpen || helpPopupOverlay.isVisible() || (assignmentPopup != nullptr && assignmentPopup->isVisible()))
        return;
    paintModulationGhosts(g);
    paintInteractionFrames(g);
    paintMotionFrames(g);
    paintDropPreview(g, playDropPreviews[1]);
    paintDropPreview(g, playDropPreviews[0]);
}

bool JorvQNTAudioProcessorEditor::isCoreControlActive(int coreIndex, bool gestureRunning) const
{
    if (gestureRunning)
        return true;
    if (uiMode != playUiMode || coreIndex < 0)
        return false;
    if ((coreHighlightMask & (1 << coreIndex)) != 0)
        return true;
    for (const auto& preview : playDropPreviews)
        if (preview.coreIndex == coreIndex && preview.strength > 0.01f)
            return true;
    return false;
}

void JorvQNTAudioProcessorEditor::paintInteractionFrame(juce::Graphics& g, juce::Component& control, juce::Component* caption,
                                                       const juce::Slider* slider, juce::Colour colour, bool active)
{
    const auto engagedBy = [](juce::Component* c) {
        return c != nullptr && (c->isMouseOverOrDragging(true) || c->hasKeyboardFocus(true));
    };
    const bool engaged = engagedBy(&control) || engagedBy(caption);
    if (! visualAccessibilityMode && ! active && ! engaged)
        return;

    auto area = control.getBounds();
    if (caption != nullptr && ! caption->getBounds().isEmpty())
        area = area.isEmpty() ? caption->getBounds() : area.getUnion(caption->getBounds());
    if (area.isEmpty())
        return;
    if (colour.isTransparent() && slider != nullptr)
        colour = slider->findColour(juce::Slider::rotarySliderFillColourId);

    const bool focused = control.hasKeyboardFocus(true) || (caption != nullptr && caption->hasKeyboardFocus(true));
    const bool pressedOver = realtimeModifiers().isAnyMouseButtonDown()
                          && (control.isMouseOver(true) || (caption != nullptr && caption->isMouseOver(true)));
    const bool strong = active || visualAccessibilityMode || focused || pressedOver;
    jorv::qnt::ui::drawParameterInteractionFrame(g, area, colour, strong);
}

void JorvQNTAudioProcessorEditor::paintInteractionFrames(juce::Graphics& g)
{
    const auto scopeColour = [](int scope) {
        return rawSlot(scope == 1 ? ColourSlot::leftBlob : (scope == 2 ? ColourSlot::rightBlob : ColourSlot::linkedBlob));
    };
    struct PadFrame
    {
        CoreSidePad& pad;
        juce::Slider& slider;
        juce::Label& caption;
        int coreIndex;
    };
    const auto padFrame = [&](const PadFrame& f) {
        paintInteractionFrame(g, f.pad, &f.caption, &f.slider, scopeColour(f.pad.scope),
                              isCoreControlActive(f.coreIndex, f.pad.gestureRunning));
    };
    padFrame({ delayPad, delaySlider, delayCaption, 0 });
    padFrame({ depthPad, depthSlider, depthCaption, 1 });
    padFrame({ speedPad, speedSlider, speedCaption, 2 });
    paintInteractionFrame(g, mixSlider, &mixCaption, &mixSlider, juce::Colours::transparentBlack,
                          isCoreControlActive(3, false));
    padFrame({ feedbackPad, feedbackSlider, feedbackCaption, 4 });
    padFrame({ widthPad, widthSlider, widthCaption, 5 });

    const auto filterColour = rawSlot(ColourSlot::leftBlob).interpolatedWith(rawSlot(ColourSlot::rightBlob), 0.5f);
    paintInteractionFrame(g, feedbackFilterPlane, &lowpassValueLabel, &lowpassSlider, filterColour,
                          isCoreControlActive(6, false) || isCoreControlActive(7, false));
    paintInteractionFrame(g, inputFilterPlane, &inputFilterCaption, &inputFilterSlider, juce::Colours::transparentBlack,
                          isCoreControlActive(8, false));
    paintInteractionFrame(g, inputFilterPlane, &inputFilterCaption, &inputHighpassSlider, juce::Colours::transparentBlack,
                          isCoreControlActive(10, false));
    paintInteractionFrame(g, inputMeter, &inputCaption, &inputSlider, juce::Colours::transparentBlack,
                          isCoreControlActive(9, false));
    paintInteractionFrame(g, outputMeter, &outputCaption, &outputGainSlider, juce::Colours::transparentBlack,
                          isCoreControlActive(11, false));

    const auto tapPadActive = [this](const TapGlobalPad& pad, int bit) {
        return pad.gestureRunning || (uiMode == playUiMode && (coreHighlightMask & (1 << bit)) != 0);
    };
    paintInteractionFrame(g, spreadPad, &spreadCaption, &spreadSlider, scopeColour(spreadPad.scope), tapPadActive(spreadPad, 12));
    paintInteractionFrame(g, skewPad, &skewCaption, &skewSlider, scopeColour(skewPad.scope), tapPadActive(skewPad, 13));
}
