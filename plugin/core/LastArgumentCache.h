#pragma once

#include <cstdint>
#include <cstring>

namespace jorv::qnt
{
// The result of a pure function of one float, kept for the last argument it
// was worked out for. Arguments compare bit for bit, so a repeated NaN finds
// its result and -0 never takes the result of +0: the cached result is always
// the one the function gives.
template <typename Result>
class LastArgumentCache
{
public:
    template <typename Function>
    Result get(float argument, Function&& compute) noexcept
    {
        std::uint32_t bits;
        std::memcpy(&bits, &argument, sizeof(bits));
        if (! valid || bits != key)
        {
            value = compute(argument);
            key = bits;
            valid = true;
        }
        return value;
    }

    // For a function whose other inputs (a sample rate) changed.
    void clear() noexcept { valid = false; }

private:
    bool valid = false;
    std::uint32_t key = 0;
    Result value {};
};
} // namespace jorv::qnt
