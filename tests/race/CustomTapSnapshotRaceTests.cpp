#include "plugin/core/JorvQNTProcessor.h"
#include "plugin/taps/CustomTapMapModel.h"
#include "plugin/taps/CustomTapRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using Snapshot = JorvQNTAudioProcessor::CustomTapSnapshot;

// What every reader may rely on, however the snapshot was timed against a write.
bool withinRules(const Snapshot& s)
{
    auto inRange = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
    for (float v : { s.spread, s.skew, s.spreadLeftOffset, s.spreadRightOffset, s.skewLeftOffset, s.skewRightOffset,
                     s.effectiveSpreadLeft, s.effectiveSpreadRight, s.effectiveSkewLeft, s.effectiveSkewRight })
        if (! inRange(v, -1.0f, 1.0f))
            return false;
    if (! inRange(s.alternatePolarity, 0.0f, 1.0f) || ! inRange(s.jitter, 0.0f, 1.0f))
        return false;
    if (s.spreadScope < 0 || s.spreadScope > 2 || s.skewScope < 0 || s.skewScope > 2)
        return false;
    if (s.effectiveSpreadLeft != std::clamp(s.spread + s.spreadLeftOffset, -1.0f, 1.0f))
        return false;

    for (size_t t = 0; t < s.taps.size(); ++t)
    {
        const auto& tap = s.taps[t];
        if (! inRange(tap.position, 0.05f, 2.35f) || ! inRange(tap.level, 0.0f, 1.0f)
            || ! (tap.phase >= 0.0f && tap.phase < 1.0f) || ! inRange(tap.polarity, -1.0f, 1.0f)
            || std::abs(tap.polarity) < 0.0001f || tap.movementShape < 0 || tap.movementShape > 2
            || tap.side != (t < 6 ? 0 : 1))
            return false;
    }
    return true;
}

// Step k of the writer puts position(k) and then level(k) into tap 0, so a
// reader may see (k, k) or (k, k - 1) but never anything older or newer.
constexpr int cycle = 200;
float positionOfStep(int k) { return 0.1f + 0.01f * (float) (k % cycle); }
float levelOfStep(int k) { return 0.005f * (float) (k % cycle); }
int stepOfPosition(float p) { return (int) std::lround((p - 0.1f) / 0.01f); }
int stepOfLevel(float l) { return (int) std::lround(l / 0.005f); }

// The message thread edits the map through every kind of setter, values out of
// range and non-finite ones included, while two other threads (the audio
// callback and, say, a display) take snapshots.
TEST(CustomTapSnapshotRace, SnapshotsTakenDuringEditsAreCompleteAndInRange)
{
    JorvQNTAudioProcessor processor;
    processor.getCustomTapMap().setCustomTapPosition(0, positionOfStep(0));
    processor.getCustomTapMap().setCustomTapLevel(0, levelOfStep(0));

    std::atomic<bool> done { false };
    std::atomic<int> badSnapshots { 0 };
    std::atomic<int> outOfOrder { 0 };
    std::atomic<long> snapshotsTaken { 0 };

    // A reader's last pass starts after the writer is done, so each takes
    // at least one snapshot however late a busy machine schedules it.
    auto reader = [&]
    {
        bool last = false;
        do
        {
            last = done.load();
            const auto s = processor.getCustomTapMap().getCustomTapSnapshot();
            if (! withinRules(s))
                ++badSnapshots;

            const auto position = stepOfPosition(s.taps[0].position);
            const auto level = stepOfLevel(s.taps[0].level);
            if (position != level && position != (level + 1) % cycle)
                ++outOfOrder;
            ++snapshotsTaken;
        } while (! last);
    };
    std::thread audio(reader);
    std::thread display(reader);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto& undo = processor.getUndoManager();
    constexpr int steps = 3000;
    for (int k = 1; k <= steps; ++k)
    {
        if (k % 50 == 0)
            undo.beginNewTransaction();

        processor.getCustomTapMap().setCustomTapPosition(0, positionOfStep(k));
        processor.getCustomTapMap().setCustomTapLevel(0, levelOfStep(k));

        const auto tap = 1 + k % 11;
        const auto wild = (k % 7 == 0) ? nan : (float) (k % 13) * 0.37f - 2.0f;
        processor.getCustomTapMap().setCustomTapPosition(tap, wild);
        processor.getCustomTapMap().setCustomTapModulationPhase(tap, wild);
        processor.getCustomTapMap().setCustomTapPolarityInverted(tap, k % 2 == 0);
        processor.getCustomTapMap().setCustomTapMovementShape(tap, k % 5 - 1);
        processor.getCustomTapMap().setCustomTapMuted(tap, k % 3 == 0);
        processor.getCustomTapMap().setCustomTapSpreadForScope(k % 4 - 1, wild);
        processor.getCustomTapMap().setCustomTapSkewForScope(k % 3, -wild);
        processor.getCustomTapMap().setCustomTapAlternatePolarity(wild);
        processor.getCustomTapMap().setCustomTapJitter(-wild);

        if (k % 97 == 0)
            processor.getCustomTapMap().loadCustomTapMapFromState();
    }

    done = true;
    audio.join();
    display.join();

    EXPECT_EQ(badSnapshots.load(), 0);
    EXPECT_EQ(outOfOrder.load(), 0);
    EXPECT_GT(snapshotsTaken.load(), 0);

    const auto last = processor.getCustomTapMap().getCustomTapSnapshot();
    EXPECT_FLOAT_EQ(last.taps[0].position, positionOfStep(steps));
    EXPECT_FLOAT_EQ(last.taps[0].level, levelOfStep(steps));
}

// Whole-map rewrites (a reset, a recipe, a randomisation) must reach readers as
// one piece: every field of a publication carries the same step number.
TEST(CustomTapSnapshotRace, AWholeMapIsNeverSeenHalfWritten)
{
    jorv::qnt::CustomTapMapModel model;
    auto publishStep = [&model](int k)
    {
        const auto step = (float) (k % 1000) / 1000.0f;
        auto map = model.getMembers();
        for (auto& tap : map.taps)
        {
            tap.level = step;
            tap.position = 0.05f + step;
        }
        map.jitter = step;
        model.setMembers(map);
    };
    publishStep(0);

    std::atomic<bool> done { false };
    std::atomic<int> mixed { 0 };
    std::atomic<long> snapshotsTaken { 0 };

    // A reader's last pass starts after the writer is done, so each takes
    // at least one snapshot however late a busy machine schedules it.
    auto reader = [&]
    {
        bool last = false;
        do
        {
            last = done.load();
            const auto s = model.readSnapshot();
            const auto step = s.taps[0].level;
            for (const auto& tap : s.taps)
                if (tap.level != step || tap.position != 0.05f + step)
                    ++mixed;
            if (s.jitter != step)
                ++mixed;
            ++snapshotsTaken;
        } while (! last);
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back(reader);

    std::thread writer([&]
    {
        for (int k = 1; k < 100000; ++k)
            publishStep(k);
        done = true;
    });

    writer.join();
    for (auto& r : readers)
        r.join();

    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(snapshotsTaken.load(), 0);
}
} // namespace
