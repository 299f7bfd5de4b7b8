#pragma once

#include <juce_core/juce_core.h>

namespace jorv::qnt::ui
{
// The editor pages' random generator: one per thread, seeded randomly at its
// first use there.
inline juce::Random& editorThreadRandom()
{
    thread_local juce::Random random;
    return random;
}
} // namespace jorv::qnt::ui
