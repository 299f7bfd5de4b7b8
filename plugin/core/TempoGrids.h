#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

// Tempo-division grids. Each row's numerator / denominator is the length of one
// division in whole notes (four beats).
namespace jorv::qnt
{
struct TempoDivision
{
    float numerator;
    float denominator;
    const char* label;
};

// Synced delay time: 20 rows from the shortest to the longest division.
inline constexpr std::array<TempoDivision, 20> delaySyncDivisionGrid {{
    { 1, 4096, "1/4096" }, { 1, 2048, "1/2048" }, { 1, 1536, "1/1024T" }, { 3, 4096, "1/2048D" },
    { 1, 1024, "1/1024" }, { 1, 768, "1/512T" },  { 3, 2048, "1/1024D" }, { 1, 512, "1/512" },
    { 1, 384, "1/256T" },  { 3, 1024, "1/512D" }, { 1, 256, "1/256" },   { 1, 192, "1/128T" },
    { 3, 512, "1/256D" },  { 1, 128, "1/128" },   { 1, 96, "1/64T" },    { 3, 256, "1/128D" },
    { 1, 64, "1/64" },     { 1, 48, "1/32T" },    { 3, 128, "1/64D" },   { 1, 32, "1/32" },
}};

// Synced tap motion speed and LFO rates: 33 rows from the longest to the shortest division.
inline constexpr std::array<TempoDivision, 33> tempoDivisionGrid {{
    { 16, 1, "16/1" }, { 12, 1, "8/1D" }, { 8, 1, "8/1" },   { 6, 1, "4/1D" },  { 16, 3, "8/1T" },
    { 4, 1, "4/1" },   { 3, 1, "2/1D" },  { 8, 3, "4/1T" },  { 2, 1, "2/1" },   { 3, 2, "1/1D" },
    { 4, 3, "2/1T" },  { 1, 1, "1/1" },   { 3, 4, "1/2D" },  { 2, 3, "1/1T" },  { 1, 2, "1/2" },
    { 3, 8, "1/4D" },  { 1, 3, "1/2T" },  { 1, 4, "1/4" },   { 3, 16, "1/8D" }, { 1, 6, "1/4T" },
    { 1, 8, "1/8" },   { 3, 32, "1/16D" },{ 1, 12, "1/8T" }, { 1, 16, "1/16" }, { 3, 64, "1/32D" },
    { 1, 24, "1/16T" },{ 1, 32, "1/32" }, { 3, 128, "1/64D" },{ 1, 48, "1/32T" },{ 1, 64, "1/64" },
    { 1, 96, "1/64T" },{ 1, 128, "1/128" },{ 1, 192, "1/128T" },
}};

// The row of a grid whose length is nearest to `wholeNotes` on a logarithmic
// scale; the lower row wins a tie, and a length that is not a positive finite
// number gives row 0 (callers that treat such a length otherwise test it first).
template <std::size_t rows>
int nearestDivisionRow(const std::array<TempoDivision, rows>& grid, float wholeNotes) noexcept
{
    if (! (std::isfinite(wholeNotes) && wholeNotes > 0.0f))
        return 0;
    const double target = std::log(static_cast<double>(wholeNotes));
    int best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t row = 0; row < rows; ++row)
    {
        const auto& division = grid[row];
        const double distance = std::abs(std::log(static_cast<double>(division.numerator / division.denominator)) - target);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<int>(row);
        }
    }
    return best;
}
} // namespace jorv::qnt
