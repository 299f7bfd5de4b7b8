#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The custom tap map as a plain value: what the audio callback, the displays,
// the morph and the randomiser work from. Trivially copyable so it can travel
// between threads through a PublishedRecord.
namespace jorv::qnt
{
inline constexpr int numCustomTaps = 12;
inline constexpr int numCustomTapsPerSide = 6;

// One tap. Taps 0..5 play on the left side, 6..11 on the right.
struct CustomTap
{
    float position = 1.0f;      // 0.05..2.35, a ratio of its side's delay time
    float level = 0.0f;         // 0..1
    float phase = 0.0f;         // 0 up to but excluding 1
    float polarity = 1.0f;      // -1..1, magnitude at least 0.0001
    std::int32_t movementShape = 0; // 0 sine, 1 triangle, 2 soft square
    bool muted = false;
    std::int32_t side = 0;      // 0 left, 1 right; follows from the tap's index
};

struct CustomTapSnapshot
{
    bool active = false;
    float spread = 0.0f;
    float skew = 0.0f;
    float spreadLeftOffset = 0.0f;
    float spreadRightOffset = 0.0f;
    float skewLeftOffset = 0.0f;
    float skewRightOffset = 0.0f;
    float effectiveSpreadLeft = 0.0f;
    float effectiveSpreadRight = 0.0f;
    float effectiveSkewLeft = 0.0f;
    float effectiveSkewRight = 0.0f;
    std::int32_t spreadScope = 0; // 0 linked, 1 left, 2 right
    std::int32_t skewScope = 0;
    float alternatePolarity = 0.0f;
    float jitter = 0.0f;
    std::array<CustomTap, numCustomTaps> taps {};
};

// Field by field: the structs' padding bytes are not part of their values.
inline bool sameTap(const CustomTap& a, const CustomTap& b) noexcept
{
    return a.position == b.position && a.level == b.level && a.phase == b.phase && a.polarity == b.polarity
        && a.movementShape == b.movementShape && a.muted == b.muted && a.side == b.side;
}

inline bool sameTapMap(const CustomTapSnapshot& a, const CustomTapSnapshot& b) noexcept
{
    if (! (a.active == b.active && a.spread == b.spread && a.skew == b.skew && a.spreadLeftOffset == b.spreadLeftOffset
           && a.spreadRightOffset == b.spreadRightOffset && a.skewLeftOffset == b.skewLeftOffset
           && a.skewRightOffset == b.skewRightOffset && a.effectiveSpreadLeft == b.effectiveSpreadLeft
           && a.effectiveSpreadRight == b.effectiveSpreadRight && a.effectiveSkewLeft == b.effectiveSkewLeft
           && a.effectiveSkewRight == b.effectiveSkewRight && a.spreadScope == b.spreadScope && a.skewScope == b.skewScope
           && a.alternatePolarity == b.alternatePolarity && a.jitter == b.jitter))
        return false;
    for (std::size_t i = 0; i < a.taps.size(); ++i)
        if (! sameTap(a.taps[i], b.taps[i]))
            return false;
    return true;
}
} // namespace jorv::qnt
