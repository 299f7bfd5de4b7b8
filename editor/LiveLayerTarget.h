#pragma once

#include "editor/LiveLayerDrawing.h"
#include "editor/style/ModulationOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Where the editor's live layer goes, element by element, in the editor's
// coordinates: drawn into a graphics context when the editor paints, or noted
// on each tick to find the elements that changed since the previous one
// (LiveLayerChanges.h). Both walk the same code, so what a tick compares is
// what a paint draws. Message thread only.
namespace jorv::qnt::ui
{
class LiveLayerTarget
{
public:
    virtual ~LiveLayerTarget() = default;

    // drawPixelModulationForComponent over `control`.
    virtual void modulationGhost(const juce::Component& control, float base, float modulated, float rangeMinimum,
                                 float rangeMaximum, juce::Colour colour, bool visualAccess, int segment) = 0;
    // drawGhostModulationForFilterCutoff along `track`.
    virtual void filterGhost(juce::Rectangle<float> track, float base, float modulated, float rangeStart,
                             float rangeEnd, juce::Colour colour, bool visualAccess) = 0;
    // drawParameterInteractionFrame around `area`.
    virtual void interactionFrame(juce::Rectangle<int> area, juce::Colour colour, bool strong) = 0;
    // drawDropPreview.
    virtual void dropPreview(const DropPreviewLook& look) = 0;
};

class DrawingLiveLayerTarget final : public LiveLayerTarget
{
public:
    explicit DrawingLiveLayerTarget(juce::Graphics& context) : g(context) {}

    void modulationGhost(const juce::Component& control, float base, float modulated, float rangeMinimum,
                         float rangeMaximum, juce::Colour colour, bool visualAccess, int segment) override
    {
        drawPixelModulationForComponent(g, control, base, modulated, rangeMinimum, rangeMaximum, colour, visualAccess,
                                        segment);
    }

    void filterGhost(juce::Rectangle<float> track, float base, float modulated, float rangeStart, float rangeEnd,
                     juce::Colour colour, bool visualAccess) override
    {
        drawGhostModulationForFilterCutoff(g, track, base, modulated, rangeStart, rangeEnd, colour, visualAccess);
    }

    void interactionFrame(juce::Rectangle<int> area, juce::Colour colour, bool strong) override
    {
        drawParameterInteractionFrame(g, area, colour, strong);
    }

    void dropPreview(const DropPreviewLook& look) override { drawDropPreview(g, look); }

private:
    juce::Graphics& g;
};
} // namespace jorv::qnt::ui
