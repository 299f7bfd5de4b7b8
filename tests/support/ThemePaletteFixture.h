#pragma once

// Tests that change the process-wide palettes put the default theme back
// afterwards, so the next test starts from what an editor first sees.
#include <gtest/gtest.h>

#include "editor/style/ThemePalette.h"

#include <cstdint>

namespace jorv::qnt::test
{
class ThemePaletteRestorer
{
public:
    ThemePaletteRestorer() = default;
    ~ThemePaletteRestorer() { ui::setCurrentPalette(ui::defaultThemePalette); }

    ThemePaletteRestorer(const ThemePaletteRestorer&) = delete;
    ThemePaletteRestorer& operator=(const ThemePaletteRestorer&) = delete;
};

class ThemePaletteTest : public ::testing::Test
{
private:
    ThemePaletteRestorer restorer;
};

// The accent colour the face drawings are painted with.
inline const juce::Colour testAccent(0xFF3366CCu);

inline std::uint32_t argb(juce::Colour colour)
{
    return colour.getARGB();
}
} // namespace jorv::qnt::test
