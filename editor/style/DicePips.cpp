/*
 * Draws a die face by adding symmetric groups of pips, placed as fractions of the area, so that
 * each count reuses the groups of the smaller ones.
 */
#include "editor/style/DicePips.h"

namespace jorv::qnt::ui
{
void drawDicePips(juce::Graphics& g, juce::Rectangle<float> area, int count, float pipSize)
{
    const int pips = juce::jlimit(1, 6, count);
    const auto pipAt = [&](float fx, float fy) {
        const juce::Point<float> centre(area.getX() + fx * area.getWidth(), area.getY() + fy * area.getHeight());
        g.fillEllipse(juce::Rectangle<float>(pipSize, pipSize).withCentre(centre));
    };

    // Odd counts own the centre pip: 5 is this one plus both diagonals.
    if (pips % 2 == 1)
        pipAt(0.5f, 0.5f);
    if (pips >= 2)
    {
        pipAt(0.3f, 0.3f);
        pipAt(0.7f, 0.7f);
    }
    if (pips >= 4)
    {
        pipAt(0.7f, 0.3f);
        pipAt(0.3f, 0.7f);
    }
    if (pips == 6)
    {
        pipAt(0.3f, 0.5f);
        pipAt(0.7f, 0.5f);
    }
}
} // namespace jorv::qnt::ui
