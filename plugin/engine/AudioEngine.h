#pragma once

// The audio engine's records, as the processor header needs them.
//
// How a block flows (processBlock, engine/AudioBlockDriver.cpp):
//
// 1. Block set-up, once: ramp targets from the parameters, MIDI program
//    selection, host timing, the block's flags (sync, side overrides,
//    modulation), the input's silence test, the silent-change test, the
//    pending wet-path flush, and the engines' block context
//    (ChorusEngine::beginBlock).
//
// 2. Runs, while nothing can move a control (controlsHoldStill: every ramp
//    that advances at rest, no modulation source playing, the tap map
//    settled). The block is cut into runs of samples that share their control
//    values, each lasting until the next MIDI event. A run starts with its
//    first sample's MIDI events, input and controls: the shared ramps'
//    values (takeSharedRampValues), the modulation merge and the per-side
//    merge with the side ramps (computeSampleControls),
//    then what the engines and the output stage derive from them
//    (ChorusEngine::beginRun, for every lane of the chunks to come).
//
// 3. Stretches. The run's input is read, analysed (peaks, transients) and
//    put through the input filter in stretches of up to 32 samples (RunInput),
//    ahead of the engines, with the filters' state in registers.
//
// 4. Chunks. The engines take a stretch in chunks of up to eight samples, one
//    vector lane per sample (ChorusEngine::driveRunChunk: dry gain, feedback
//    duck, phases, both channel engines' voices and delay writes). How long a
//    chunk may be follows from the voices' nearest read (all of a chunk's
//    reads lie behind its first write) and from what could happen between
//    its samples (a flush, engines waking up: ChorusEngine::chunkLength).
//
// 5. Output stage. Placed chunks wait in a queue of up to eight, then go
//    through the output stage as a pipeline (OutputChain::processChunks:
//    wet peak and trim, loudness, makeup gain, soft clip, mix, meters and the
//    idle rule), so that one chunk's chain of dependent steps overlaps with
//    the next one's. A run of one sample skips the queue
//    (ChorusEngine::finishSingleSample).
//
// 6. Moving controls (renderMovingControls). While a control can move, the
//    control stages run at control points only (engine/ControlInterval.h):
//    every controlInterval samples, at the block's first and last samples and
//    at every MIDI event and the sample before it. Each point advances the
//    recurrences (ramps, LFOs, glides, Perlin motion, the motion clock) by
//    the samples since the previous one and hands its values to a
//    ControlPoint, which also holds what the chorus and the input window
//    derive at the point (ChorusEngine::takePoint). The samples between two
//    points get those values moving linearly from one point's to the next
//    (setSegmentLanes: lane k of the engines' tables for sample k of a
//    chunk), while the envelope detector hears every input sample and the
//    tap map's glide takes every sample's step. Then the chunk through the
//    engines (as in 4) and the output stage sample by sample, each under its
//    own controls (ChorusEngine::driveMovingChunk). Chunks end at points;
//    switches (voice lists, drift, jitter, taming, custom shapes, feedback
//    off, duck) change at points only.
//
// With a control point at every sample (setControlInterval(1)), every path
// gives the result of processing sample by sample, bit for bit; the tests
// compare blocks of one sample with long and irregular blocks, with controls
// at rest and moving.
#include "plugin/core/PublishedRecord.h"
#include "plugin/engine/BlockContext.h"
#include "plugin/engine/EngineState.h"
#include "plugin/engine/MidiClock.h"
#include "plugin/engine/PerSideValues.h"
#include "plugin/engine/WetFlushRequest.h"
#include "plugin/engine/ChorusEngine.h"
#include "plugin/engine/ControlPoint.h"
#include "plugin/engine/OutputMeters.h"
