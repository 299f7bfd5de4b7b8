/*
 * Holds the writer's copy of the map and passes each sanitised change to readers through two
 * alternating slots; setMembers calls must not overlap each other.
 */
#include "plugin/taps/CustomTapMapModel.h"

#include "plugin/taps/CustomTapRules.h"

namespace jorv::qnt
{
CustomTapMapModel::CustomTapMapModel() noexcept
    : members(defaultCustomTapMap())
{
    slots[0].publish(members);
    slots[1].publish(members);
}

void CustomTapMapModel::setMembers(const CustomTapSnapshot& newMembers) noexcept
{
    members = sanitisedCustomTapSnapshot(newMembers);
    publish();
}

void CustomTapMapModel::publish() noexcept
{
    const auto next = 1 - latestSlot.load(std::memory_order_relaxed);
    slots[static_cast<std::size_t>(next)].publish(members);
    // Flipped last, with release: a reader whose acquire load sees this index also sees the filled
    // slot.
    latestSlot.store(next, std::memory_order_release);
}

CustomTapSnapshot CustomTapMapModel::readSnapshot() const noexcept
{
    CustomTapSnapshot copy;
    for (;;)
    {
        const auto slot = latestSlot.load(std::memory_order_acquire);
        if (slots[static_cast<std::size_t>(slot)].tryRead(copy, 2))
            return copy;
    }
}
} // namespace jorv::qnt
