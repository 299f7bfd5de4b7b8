#pragma once

#include "plugin/core/ParameterIds.h"

#include <array>

namespace jorv::qnt::ui
{
// A blank LFO in the clipboard's column order (the eleven LFO columns, then
// Sync and PlayReset): everything 0 but the multiplier, x1, and the LFO's own
// default speed. INIT and the keyboard's cut and reset write it.
inline std::array<float, numLfoClipboardColumns> blankLfoValues(float defaultSpeed) noexcept
{
    std::array<float, numLfoClipboardColumns> values {};
    values[lfoMult] = 4.0f;
    values[lfoSpeed] = defaultSpeed;
    return values;
}
} // namespace jorv::qnt::ui
