#pragma once

#include "plugin/core/ParameterPointers.h"
#include "plugin/taps/TapDisplaySnapshot.h"

namespace jorv::qnt
{
class AudioEngine;
class CustomTapMap;
class MainSideControlStore;

// What the tap panels and the creature paint from, built on demand from the
// live map, the per-side controls, the parameters and what the audio engine
// last published. Message thread (or any thread: it reads without a lock and
// changes nothing).
TapDisplaySnapshot getTapDisplaySnapshot(const CustomTapMap& customTapMap, const MainSideControlStore& mainSideStore,
                                         const AudioEngine& audioEngine, const RawParameterPointers& parameters);
} // namespace jorv::qnt
