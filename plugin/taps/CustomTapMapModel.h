#pragma once

#include "plugin/core/PublishedRecord.h"
#include "plugin/taps/CustomTapTypes.h"

#include <array>
#include <atomic>

namespace jorv::qnt
{
// The custom tap map's members, and their hand-over to other threads.
//
// Writers (serialised by the state lock in StateGuards) replace the members and
// publish a sanitised copy; `readSnapshot` returns the latest complete copy on
// any thread without a lock and without a data race.
//
// Publications alternate between two version-counted slots and only then flip
// `latestSlot`, so the slot a reader is sent to is never the one a writer is
// filling. A writer that is pre-empted halfway through a publication therefore
// never holds a reader up: the reader copies the other, complete slot. A reader
// retries only when a writer has completed a whole publication during its copy.
class CustomTapMapModel
{
public:
    CustomTapMapModel() noexcept;

    // Writer side (message thread, under the state lock). The members always
    // hold values that passed the rules, with sides and effective values set.
    const CustomTapSnapshot& getMembers() const noexcept { return members; }
    void setMembers(const CustomTapSnapshot& newMembers) noexcept;

    // Any thread, no lock, never fails.
    CustomTapSnapshot readSnapshot() const noexcept;

private:
    void publish() noexcept;

    CustomTapSnapshot members;
    std::array<PublishedRecord<CustomTapSnapshot>, 2> slots;
    std::atomic<int> latestSlot { 0 };
};
} // namespace jorv::qnt
