#include "editor/style/RoundedOutline.h"

#include <array>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace jorv::qnt::ui
{
namespace
{
// Everything the stroked outline depends on, the context's pixel scale included
// (it sets how finely the corners are flattened).
struct OutlineShape
{
    std::array<float, 7> values {};

    bool operator==(const OutlineShape& other) const noexcept
    {
        return std::memcmp(values.data(), other.values.data(), sizeof(values)) == 0;
    }
};

struct OutlineShapeHash
{
    size_t operator()(const OutlineShape& shape) const noexcept
    {
        size_t hash = 0;
        for (const float v : shape.values)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof(bits));
            hash = hash * 1000003u ^ bits;
        }
        return hash;
    }
};

// Enough for every outline of a few layouts; cleared whole when it fills up.
constexpr size_t keptOutlines = 512;
} // namespace

void drawRoundedOutline(juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const OutlineShape shape { { area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, thickness, scale } };

    thread_local std::unordered_map<OutlineShape, juce::Path, OutlineShapeHash> outlines;
    auto found = outlines.find(shape);
    if (found == outlines.end())
    {
        if (outlines.size() >= keptOutlines)
            outlines.clear();
        juce::Path rounded;
        rounded.addRoundedRectangle(area, corner);
        juce::Path stroke;
        juce::PathStrokeType(thickness).createStrokedPath(stroke, rounded, {}, scale);
        found = outlines.emplace(shape, std::move(stroke)).first;
    }
    g.fillPath(found->second);
}
} // namespace jorv::qnt::ui
