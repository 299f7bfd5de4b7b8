#pragma once

// The audio engine's records, as the processor header needs them.
#include "plugin/core/PublishedRecord.h"
#include "plugin/engine/BlockContext.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/MidiClock.h"
#include "plugin/engine/PerSideValues.h"
#include "plugin/engine/WetFlushRequest.h"
#include "plugin/engine/ChorusEngine.h"
#include "plugin/engine/OutputMeters.h"
