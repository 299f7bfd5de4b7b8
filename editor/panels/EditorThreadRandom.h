#pragma once

#include "plugin/taps/PerThreadRandom.h"

#include <juce_core/juce_core.h>

namespace jorv::qnt::ui
{
// The editor's random generator: the thread's own one, which the tap map's
// operations also draw from, seeded randomly at its first use there.
inline juce::Random& editorThreadRandom()
{
    return jorv::qnt::perThreadRandom();
}
} // namespace jorv::qnt::ui
