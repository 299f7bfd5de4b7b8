#include "plugin/engine/AudioEngine.h"

// Silences everything that could still ring in the wet path, so an edit made
// while the input is quiet never replays the old patch's tail. The block start
// calls it here; the engine driver and the output chain's idle test flush
// through the chorus engine directly.
void jorv::qnt::AudioEngine::flushWetPath() noexcept
{
    chorus.wetPathFlush();
}
