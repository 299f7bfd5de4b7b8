#pragma once

#include <cmath>

namespace jorv::qnt
{
// The fraction of x within whole loops, x - floor(x), for a lane's phase
// that creeps forward from sample to sample. `loops` keeps the whole number
// the last call found: while x lies strictly between it and the next whole
// number, floor(x) is that number and the library's floor is not asked
// (measured on 32 playing motion lanes: the floor took about a fifth of each
// lane's evaluation). x on a whole number itself goes to the floor, so the
// sign of a zero result stays the floor's; a NaN goes there too.
inline double fractionOfLoop(double x, double& loops) noexcept
{
    if (x > loops && x < loops + 1.0)
        return x - loops;
    const double whole = std::floor(x);
    if (std::isfinite(whole))
        loops = whole;
    return x - whole;
}
} // namespace jorv::qnt
