/*
 * Paints the editor in two passes around its children: paint draws the picture that an
 * EditorBackdrop value describes, and paintOverChildren draws what lies on top. Between the two,
 * the plateDrawnByParent flags mark the children whose placeholder plates are already in that
 * picture, and the second pass clears them again. The live layer is issued to an abstract target,
 * so one walk over the controls serves both the drawing here and the timer's search for areas to
 * repaint.
 */
#include "editor/JorvQNTEditor.h"

#include "editor/LiveLayerTarget.h"
#include "editor/style/ColourAlpha.h"
#include "editor/style/ThemePalette.h"

#include <algorithm>

// The plates behind the children (paint, from EditorBackdrop, with the
// children's placeholder plates), the dimming scrim around an open overlay
// and, without one, the live layer over the core controls (paintOverChildren).

namespace
{
using jorv::qnt::ui::ColourSlot;
using jorv::qnt::ui::atAlphaByte;

// Looked up afresh on each call, so a palette change shows at the next paint with nothing to
// invalidate here.
juce::Colour displaySlot(ColourSlot slot)
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentDisplayPalette(), slot);
}

// Reads the palette that the preferences file stores, not the display one; the blob accents take
// their colours from it.
juce::Colour rawSlot(ColourSlot slot)
{
    return jorv::qnt::ui::colourForSlot(jorv::qnt::ui::currentPalette(), slot);
}
} // namespace

void JorvQNTAudioProcessorEditor::paint(juce::Graphics& g)
{
    // The drawing callback below sees only this description, so whatever the picture depends on
    // has to become a field of it.
    jorv::qnt::ui::EditorBackdrop backdrop;
    backdrop.width = getWidth();
    backdrop.height = getHeight();
    backdrop.playView = uiMode == playUiMode;
    backdrop.surface = displaySlot(ColourSlot::surface);
    backdrop.panel = displaySlot(ColourSlot::editorPanel);
    backdrop.panelEdge = displaySlot(ColourSlot::editorPanelEdge);
    backdrop.text = displaySlot(ColourSlot::text);
    backdrop.outerBackground = displaySlot(ColourSlot::outerBackground);
    backdrop.linkedBlob = rawSlot(ColourSlot::linkedBlob);
    // The clamp keeps the index within 0 to 5: -1 selects the first tab, 9 the sixth. A hidden tab
    // leaves selectedTab at its default.
    if (const auto& tab = pageTabButtons[(size_t) juce::jlimit(0, 5, activeMode)]; tab.isVisible())
        backdrop.selectedTab = tab.getBounds();
    // This also sets the flags that the children go by, so it has to run here, before JUCE goes on
    // to paint them.
    backdrop.childPlates = childPlatesForBackdrop();
    backdrop.childPlateColours = jorv::qnt::ui::currentPlaceholderPlateColours();

    // The callback holds backdrop by reference and is valid only during this call.
    backdropPicture.draw(g, getLocalBounds(), backdrop,
                         [&backdrop](juce::Graphics& target) { jorv::qnt::ui::paintEditorBackdrop(target, backdrop); });
}

namespace
{
using jorv::qnt::ui::PlaceholderPlateOwner;

// Paints (about a quarter of a second of ticks) a caption must hold before its
// plate goes into the picture.
constexpr int paintsBeforeCaptionHeld = 8;

// Whether a child paints only inside its bounds, with nothing between it and its parent's painting.
bool paintsPlainlyWithinBounds(const juce::Component& child)
{
    // A transform or unclipped painting can put pixels outside the bounds. An effect, a cached
    // image or an alpha below one sends the child's pixels through a further step, which a plate
    // drawn by the parent would miss.
    return ! child.isTransformed() && ! child.isPaintingUnclipped() && child.getComponentEffect() == nullptr
        && child.getCachedComponentImage() == nullptr && child.getAlpha() == 1.0f;
}

// Whether `earlier`, painted before a child over `area`, sets pixels there.
// A plate already in the backdrop sets them in the same order, unless
// children of its own paint after it.
bool paintsOver(const juce::Component& earlier, juce::Rectangle<int> area)
{
    if (! earlier.isVisible())
        return false;
    // The bounds don't limit where such a child paints, so it counts as covering any area.
    if (earlier.isTransformed() || earlier.isPaintingUnclipped())
        return true;
    if (! earlier.getBounds().intersects(area))
        return false;
    const auto* plate = dynamic_cast<const PlaceholderPlateOwner*>(&earlier);
    // The caller works from back to front, so the flag of an earlier sibling is already decided
    // for this paint when it is read here.
    return plate == nullptr || ! plate->plateDrawnByParent || earlier.getNumChildComponents() > 0;
}
} // namespace

std::vector<jorv::qnt::ui::EditorBackdrop::ChildPlate> JorvQNTAudioProcessorEditor::childPlatesForBackdrop()
{
    // Start from cleared flags: paintsOver must not see decisions of an earlier paint, and a child
    // skipped below has to go on drawing its own plate.
    handChildPlatesBack();
    std::vector<jorv::qnt::ui::EditorBackdrop::ChildPlate> plates;
    if (! childPlatesInBackdrop)
        return plates;

    // A plate moves under the children only where nothing painted before it
    // sets pixels, so that every pixel ends up as the child would paint it.
    const auto& children = getChildren();
    // JUCE keeps children in back-to-front order, so a lower index means painted earlier.
    for (int i = 0; i < children.size(); ++i)
    {
        auto* child = children.getUnchecked(i);
        auto* owner = dynamic_cast<PlaceholderPlateOwner*>(child);
        // JUCE can leave out the parent's painting beneath an opaque child, so a plate moved there
        // could be lost.
        if (owner == nullptr || ! child->isVisible() || child->isOpaque() || child->getBounds().isEmpty()
            || ! paintsPlainlyWithinBounds(*child))
            continue;
        // A caption that keeps changing (a value's readout) would renew the
        // whole picture on every paint; such a plate stays with its child.
        auto caption = owner->plateCaption();
        if (! owner->captionHeldFor(caption, paintsBeforeCaptionHeld))
            continue;
        const auto area = child->getBounds();
        // Only siblings behind the child matter. For a plate at index 5, an overlapping label at
        // index 3 keeps the plate with its child, while one at index 7 covers it either way.
        if (std::any_of(children.begin(), children.begin() + i,
                        [area](const juce::Component* earlier) { return paintsOver(*earlier, area); }))
            continue;
        // The entry and the flag belong together: an entry alone would have the plate drawn twice,
        // a flag alone not at all.
        plates.push_back({ area, std::move(caption) });
        owner->plateDrawnByParent = true;
    }
    return plates;
}

// Runs at both ends of a paint. Clearing after the children have painted means that a child drawn
// on its own, as for a snapshot, still brings its plate.
void JorvQNTAudioProcessorEditor::handChildPlatesBack()
{
    for (auto* child : getChildren())
        if (auto* owner = dynamic_cast<PlaceholderPlateOwner*>(child))
            owner->plateDrawnByParent = false;
}

// The first match in list order wins when several are open. An overlay with empty bounds doesn't
// count, since the scrim would have nothing to leave clear. The editor keeps ownership of the
// returned component.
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
    handChildPlatesBack();
    // Restores the clip on each way out, including the early returns below.
    juce::Graphics::ScopedSaveState saved(g);
    // Keeps both the scrim and the live layer off the popup, with two pixels to spare around it.
    if (assignmentPopup != nullptr && assignmentPopup->isVisible())
        g.excludeClipRegion(assignmentPopup->getBounds().expanded(2));

    if (auto* overlay = overlayUnderScrim())
    {
        const auto bounds = overlay->getBounds();
        {
            // The hole in the clip is for the two fills only. The outlines below lie 3 and 1
            // pixels outside the overlay, within the 8 pixel hole, and would vanish if this state
            // were still in force.
            juce::Graphics::ScopedSaveState clip(g);
            g.excludeClipRegion(bounds.expanded(8));
            // Black at 71 of 255 darkens by about 28 percent; the second fill then tints the
            // result towards the theme's outer background.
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
    if (isLiveLayerHidden())
        return;
    jorv::qnt::ui::DrawingLiveLayerTarget target(g);
    // A paint has no timer tick to take the modifiers from, so it reads them itself.
    paintLiveLayer(target, realtimeModifiers());
}

// The timer's repaintChangedLiveLayer asks the same question. If the two tests differed, the timer
// would report areas for a layer that isn't drawn, or miss one that is.
bool JorvQNTAudioProcessorEditor::isLiveLayerHidden() const
{
    return overlayUnderScrim() != nullptr || presetDropdownOpen || helpPopupOverlay.isVisible()
        || (assignmentPopup != nullptr && assignmentPopup->isVisible());
}

// The call order is the stacking order: later steps land over earlier ones, and drop preview 0
// ends up above preview 1.
void JorvQNTAudioProcessorEditor::paintLiveLayer(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods)
{
    paintModulationGhosts(target);
    paintInteractionFrames(target, mods);
    paintMotionFrames(target);
    paintDropPreview(target, playDropPreviews[1]);
    paintDropPreview(target, playDropPreviews[0]);
}

// A running gesture counts in either view; the highlight mask and the drop previews count only in
// the play view. With a mask of 0x24, bits 2 and 5 are set, so indexes 2 and 5 are active.
bool JorvQNTAudioProcessorEditor::isCoreControlActive(int coreIndex, bool gestureRunning) const
{
    if (gestureRunning)
        return true;
    // Rejecting negative indexes here also protects the shift below, which is undefined for them.
    if (uiMode != playUiMode || coreIndex < 0)
        return false;
    if ((coreHighlightMask & (1 << coreIndex)) != 0)
        return true;
    // A preview at a strength of 0.01 or less no longer holds the frame.
    for (const auto& preview : playDropPreviews)
        if (preview.coreIndex == coreIndex && preview.strength > 0.01f)
            return true;
    return false;
}

// Hovering alone gives a weak frame; pressing over the control, focus or an active control gives a
// strong one. In visual accessibility mode each control with a non-empty area gets a strong frame.
// The caption and slider may be null.
void JorvQNTAudioProcessorEditor::paintInteractionFrame(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods,
                                                       juce::Component& control, juce::Component* caption,
                                                       const juce::Slider* slider, juce::Colour colour, bool active)
{
    // The true arguments include child components, so a text editor open inside a caption counts
    // as well.
    const auto engagedBy = [](juce::Component* c) {
        return c != nullptr && (c->isMouseOverOrDragging(true) || c->hasKeyboardFocus(true));
    };
    const bool engaged = engagedBy(&control) || engagedBy(caption);
    if (! visualAccessibilityMode && ! active && ! engaged)
        return;

    // The frame spans the control and its caption: 40x40 at (10, 10) with a 40x12 caption at (10,
    // 52) gives 40x54 at (10, 10). If one of them is empty, the other is used alone.
    auto area = control.getBounds();
    if (caption != nullptr && ! caption->getBounds().isEmpty())
        area = area.isEmpty() ? caption->getBounds() : area.getUnion(caption->getBounds());
    if (area.isEmpty())
        return;
    // A transparent colour asks for the slider's own fill colour.
    if (colour.isTransparent() && slider != nullptr)
        colour = slider->findColour(juce::Slider::rotarySliderFillColourId);

    const bool focused = control.hasKeyboardFocus(true) || (caption != nullptr && caption->hasKeyboardFocus(true));
    // The pointer must still be over the control. A drag that has left it keeps the frame through
    // engaged, but this test no longer makes it strong.
    const bool pressedOver = mods.isAnyMouseButtonDown()
                          && (control.isMouseOver(true) || (caption != nullptr && caption->isMouseOver(true)));
    const bool strong = active || visualAccessibilityMode || focused || pressedOver;
    target.interactionFrame(area, colour, strong);
}

// The numbers passed here are the core indexes of coreIndexForComponent and also bit positions in
// coreHighlightMask, so all three have to agree.
void JorvQNTAudioProcessorEditor::paintInteractionFrames(jorv::qnt::ui::LiveLayerTarget& target, const juce::ModifierKeys& mods)
{
    const auto frame = [&](juce::Component& control, juce::Component* caption, const juce::Slider* slider,
                           juce::Colour colour, bool active) {
        paintInteractionFrame(target, mods, control, caption, slider, colour, active);
    };
    // Scope 1 is left and 2 is right; any other value gets the linked colour.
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
        frame(f.pad, &f.caption, &f.slider, scopeColour(f.pad.scope), isCoreControlActive(f.coreIndex, f.pad.gestureRunning));
    };
    padFrame({ delayPad, delaySlider, delayCaption, 0 });
    padFrame({ depthPad, depthSlider, depthCaption, 1 });
    padFrame({ speedPad, speedSlider, speedCaption, 2 });
    // Mix has no pad, so its slider is both the framed control and the source of the colour.
    frame(mixSlider, &mixCaption, &mixSlider, juce::Colours::transparentBlack, isCoreControlActive(3, false));
    padFrame({ feedbackPad, feedbackSlider, feedbackCaption, 4 });
    padFrame({ widthPad, widthSlider, widthCaption, 5 });

    const auto filterColour = rawSlot(ColourSlot::leftBlob).interpolatedWith(rawSlot(ColourSlot::rightBlob), 0.5f);
    // One plane carries both feedback filter edges, so activity on index 6 or 7 lights the same
    // frame.
    frame(feedbackFilterPlane, &lowpassValueLabel, &lowpassSlider, filterColour,
          isCoreControlActive(6, false) || isCoreControlActive(7, false));
    // The input plane is framed once for each of its two sliders, so hovering over it issues two
    // frames on the same area, each in its slider's colour.
    frame(inputFilterPlane, &inputFilterCaption, &inputFilterSlider, juce::Colours::transparentBlack, isCoreControlActive(8, false));
    frame(inputFilterPlane, &inputFilterCaption, &inputHighpassSlider, juce::Colours::transparentBlack, isCoreControlActive(10, false));
    frame(inputMeter, &inputCaption, &inputSlider, juce::Colours::transparentBlack, isCoreControlActive(9, false));
    frame(outputMeter, &outputCaption, &outputGainSlider, juce::Colours::transparentBlack, isCoreControlActive(11, false));

    // The tap pads bypass isCoreControlActive, so drop previews don't light them; only a gesture
    // or their mask bit does.
    const auto tapPadActive = [this](const TapGlobalPad& pad, int bit) {
        return pad.gestureRunning || (uiMode == playUiMode && (coreHighlightMask & (1 << bit)) != 0);
    };
    frame(spreadPad, &spreadCaption, &spreadSlider, scopeColour(spreadPad.scope), tapPadActive(spreadPad, 12));
    frame(skewPad, &skewCaption, &skewSlider, scopeColour(skewPad.scope), tapPadActive(skewPad, 13));
}
