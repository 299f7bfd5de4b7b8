#pragma once

// The state-call timing mode of the benchmark: how long the host's
// getStateInformation and setStateInformation take on a processor whose 128
// program slots all hold a patch and a name.
namespace jorv::qnt::bench
{
int runStateCallTiming(int calls);
}
