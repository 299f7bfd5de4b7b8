/*
 * Returns a reference into thread-local storage, so callers must not hand it to another thread.
 */
#include "plugin/taps/PerThreadRandom.h"

namespace jorv::qnt
{
juce::Random& perThreadRandom()
{
    thread_local juce::Random random = []
    {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();
    return random;
}
} // namespace jorv::qnt
