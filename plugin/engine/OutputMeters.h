#pragma once

namespace jorv::qnt
{
// One block's level meter: peaks 0..1 and whether a sample reached 0.985.
struct LevelMeterSnapshot
{
    float left = 0.0f;
    float right = 0.0f;
    bool leftClipped = false;
    bool rightClipped = false;
};

// One block's activity values for the creature view.
struct AudioActivitySnapshot
{
    float inputRms = 0.0f;      // raw input, over the block and its channels
    float wetRms = 0.0f;        // soft-clipped wet signal
    float outputRms = 0.0f;     // final output
    float transient = 0.0f;     // input transient at the block's end
    float outputBalance = 0.0f; // -1 (left) .. 1 (right), by energy
    float lowRms = 0.0f;        // input mid below the 260 Hz split
    float highRms = 0.0f;       // input mid above the split
    float tilt = 0.0f;          // -1 (dark) .. 1 (bright)
    bool valid = false;         // a processed block stands behind the values
};
} // namespace jorv::qnt
