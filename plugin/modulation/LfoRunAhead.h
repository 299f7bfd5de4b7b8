#pragma once

#include "plugin/core/ParameterIds.h"

#include <array>

namespace jorv::qnt
{
// The LFOs of a block that nothing but their own settings drives: each runs
// on the chorus page, no envelope slot, motion lane, other LFO, key-track
// lane or XY morph moves its settings, and no trigger or play reset can reach
// it within the block. Their inputs are the same at every sample of the
// block, and nothing reads their states between samples, so the sample loop
// steps them a stretch of samples at a time (stepLfoRun) and takes each
// sample's output from here: the same outputs as a step per sample, without
// the step's per-sample set-up.
struct LfoRunAhead
{
    static constexpr int capacity = 64;

    std::array<bool, numLfos> lfos {}; // the block's LFOs that run ahead
    bool any = false;
    int start = 0;  // the block's samples worked out: start .. start + count - 1
    int count = 0;
    int current = -1; // the sample the modulation merge is at, -1 outside it
    std::array<std::array<float, numLfos>, capacity> outputs {};

    bool covers(int index) const noexcept { return index >= start && index < start + count; }
    // LFO i's output at the current sample, when it runs ahead and one is set.
    bool has(int i) const noexcept { return current >= 0 && lfos[(size_t) i]; }
    float output(int i) const noexcept { return outputs[(size_t) (current - start)][(size_t) i]; }
};
} // namespace jorv::qnt
