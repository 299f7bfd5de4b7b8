#pragma once

#include "editor/LiveLayerTarget.h"

#include <array>
#include <vector>

// The live layer as one tick notes it, compared with the previous tick's: an
// element that appears, goes, or differs in anything its drawing reads gives
// its area to repaint; elements that stay as they were give nothing, so a tick
// over a still layer repaints nothing. Message thread only.
namespace jorv::qnt::ui
{
class LiveLayerChanges final : public LiveLayerTarget
{
public:
    // Starts noting one tick's elements.
    void begin();

    void modulationGhost(const juce::Component& control, float base, float modulated, float rangeMinimum,
                         float rangeMaximum, juce::Colour colour, bool visualAccess, int segment) override;
    void filterGhost(juce::Rectangle<float> track, float base, float modulated, float rangeStart, float rangeEnd,
                     juce::Colour colour, bool visualAccess) override;
    void interactionFrame(juce::Rectangle<int> area, juce::Colour colour, bool strong) override;
    void dropPreview(const DropPreviewLook& look) override;

    // The areas of the elements that changed since the previous tick, which the
    // noted elements now become.
    const std::vector<juce::Rectangle<int>>& finish();

private:
    enum class Kind
    {
        ghost,
        filterGhost,
        frame,
        dropPreview
    };

    // Everything one element's drawing reads besides the theme, and the area it
    // draws into (its own bounds with what it draws past them: signs above,
    // stroke widths around).
    struct Element
    {
        Kind kind;
        juce::Rectangle<int> area;
        std::array<float, 8> values;
        juce::uint32 colour;
        int flags;

        bool operator==(const Element& other) const noexcept
        {
            return kind == other.kind && area == other.area && values == other.values && colour == other.colour
                && flags == other.flags;
        }
    };

    std::vector<Element> previous, current;
    std::vector<juce::Rectangle<int>> changed;
};
} // namespace jorv::qnt::ui
