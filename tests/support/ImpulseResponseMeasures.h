#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Measures of a rendered impulse response, shared by the in-process and the
// hosted render tests.
namespace jorv::qnt::test
{
// Energy-weighted mean arrival in samples, from `from` on (the dry impulse
// left out); -1 without energy.
inline double energyWeightedArrival(const std::vector<float>& response, std::size_t from = 16)
{
    double weighted = 0.0, energy = 0.0;
    for (std::size_t i = from; i < response.size(); ++i)
    {
        const double e = (double) response[i] * response[i];
        weighted += e * (double) i;
        energy += e;
    }
    return energy > 0.0 ? weighted / energy : -1.0;
}

inline double energyFrom(const std::vector<float>& response, std::size_t from)
{
    double energy = 0.0;
    for (std::size_t i = from; i < response.size(); ++i)
        energy += (double) response[i] * response[i];
    return energy;
}

inline double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, (double) std::abs(a[i] - b[i]));
    return largest;
}
} // namespace jorv::qnt::test
