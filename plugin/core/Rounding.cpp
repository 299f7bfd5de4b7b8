/*
 * Does discreteIndex's clamping and rounding in double for wide bounds; the value must already be
 * finite.
 */
#include "plugin/core/Rounding.h"

namespace jorv::qnt
{
int discreteIndexWide(float value, int lo, int hi) noexcept
{
    const double clamped = std::clamp(static_cast<double>(value), static_cast<double>(lo), static_cast<double>(hi));
    constexpr double twoPow52 = 4503599627370496.0;
    // 5000000.5 becomes 5000000, and -5000001.5 becomes -5000002.
    return static_cast<int>(std::copysign((std::fabs(clamped) + twoPow52) - twoPow52, clamped));
}
} // namespace jorv::qnt
