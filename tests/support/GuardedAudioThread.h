#pragma once

#include "plugin/core/JorvQNTProcessor.h"
#include "support/AllocationGuard.h"

#include <atomic>
#include <thread>

namespace jorv::qnt::test
{
// An audio thread for the concurrency tests: runs blocks of a fixed stereo
// signal through the processor, each under the allocation guard, until it is
// stopped and has run at least the minimum number of blocks.
class GuardedAudioThread
{
public:
    GuardedAudioThread(JorvQNTAudioProcessor& processor, int blockSize, int minimumBlocks)
        : thread([this, &processor, blockSize, minimumBlocks]
          {
              juce::AudioBuffer<float> buffer(2, blockSize);
              juce::MidiBuffer midi;
              for (int block = 0; ! done.load() || block < minimumBlocks; ++block)
              {
                  for (int i = 0; i < blockSize; ++i)
                  {
                      const float x = 0.3f * static_cast<float>(((block * blockSize + i) % 61) - 30) / 30.0f;
                      buffer.setSample(0, i, x);
                      buffer.setSample(1, i, 0.5f * x);
                  }
                  const ScopedAllocationGuard guard;
                  processor.processBlock(buffer, midi);
                  allocations += guard.allocations();
                  ++blocksRun;
              }
          })
    {
    }

    ~GuardedAudioThread() { stop(); }

    void stop()
    {
        done.store(true);
        if (thread.joinable())
            thread.join();
    }

    int blocks() const noexcept { return blocksRun.load(); }
    std::size_t audioAllocations() const noexcept { return allocations.load(); }

private:
    std::atomic<bool> done { false };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<int> blocksRun { 0 };
    std::thread thread; // last, so it starts once the counters exist
};
} // namespace jorv::qnt::test
