#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// Numbers the unit tests share: the sample rate they run the engines at, the
// values no host should send (NaN, infinity, the smallest subnormal), and the
// bit pattern of a value for comparisons that must be exact to the last bit.
namespace jorv::qnt::test
{
inline constexpr double testSampleRate = 48000.0;

inline constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
inline constexpr float infinity = std::numeric_limits<float>::infinity();
inline constexpr float smallestSubnormal = std::numeric_limits<float>::denorm_min();
inline constexpr double smallestSubnormalDouble = std::numeric_limits<double>::denorm_min();

inline std::uint32_t bitsOf(float x)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}
} // namespace jorv::qnt::test
