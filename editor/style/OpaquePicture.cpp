/*
 * Reports whether the context's physical pixel scale is exactly 1.
 */
#include "editor/style/OpaquePicture.h"

namespace jorv::qnt::ui
{
bool drawsPixelForPixel(juce::Graphics& g) noexcept
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}
} // namespace jorv::qnt::ui
