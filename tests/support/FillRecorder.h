#pragma once

// A software renderer that also keeps every fill it is given, so a test can
// count a drawing's gradients and read their stops without probing pixels.
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace jorv::qnt::test
{
class FillRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FillRecorder(const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer(target) {}

    void setFill(const juce::FillType& fill) override
    {
        fills.push_back(fill);
        juce::LowLevelGraphicsSoftwareRenderer::setFill(fill);
    }

    int gradientCount() const
    {
        int n = 0;
        for (const auto& fill : fills)
            n += fill.isGradient() ? 1 : 0;
        return n;
    }

    // The gradients in the order they were set.
    std::vector<juce::ColourGradient> gradients() const
    {
        std::vector<juce::ColourGradient> out;
        for (const auto& fill : fills)
            if (fill.isGradient())
                out.push_back(*fill.gradient);
        return out;
    }

    std::vector<juce::FillType> fills;
};
} // namespace jorv::qnt::test
