#include "plugin/modulation/MotionPointText.h"

#include <charconv>
#include <cmath>

namespace jorv::qnt
{
// Fixed point with exactly six decimals, independent of the locale: the
// digits are those of the whole number nearest to |x| * 1e6, halves away
// from zero; a negative number keeps its "-" even when every digit is 0.
juce::String sixDecimalText(double x)
{
    if (! std::isfinite(x))
        x = 0.0;
    const bool negative = x < 0.0;
    const double scaled = std::abs(x) * 1000000.0;

    char buffer[400];
    char* end = buffer;
    if (negative)
        *end++ = '-';
    if (scaled < 9.0e15)
    {
        const auto n = (unsigned long long) std::llround(scaled);
        end = std::to_chars(end, buffer + sizeof(buffer), n / 1000000ull).ptr;
        *end++ = '.';
        const auto fraction = n % 1000000ull;
        for (unsigned long long unit = 100000ull; unit > 0; unit /= 10ull)
            *end++ = (char) ('0' + (fraction / unit) % 10ull);
    }
    else
    {
        end = std::to_chars(end, buffer + sizeof(buffer), std::abs(x), std::chars_format::fixed, 6).ptr;
    }
    return juce::String(buffer, (size_t) (end - buffer));
}
} // namespace jorv::qnt
