/*
 * Keeps the timers in a map sorted by due time and then id, so the first entry is the next to
 * fire. A second map gives the due time for an id, which Cancel needs to rebuild the key; both
 * maps must change together.
 */
#include "virtual_modem_scheduler.h"

#include <algorithm>

namespace kestro {

uint64_t VirtualModemScheduler::Start(int64_t delayMs, Callback fire)
{
    const uint64_t id = nextId_++;
    const int64_t due = now_ + std::max<int64_t>(delayMs, 0);
    timers_.emplace(Key{due, id}, std::move(fire));
    dueById_.emplace(id, due);
    return id;
}

void VirtualModemScheduler::Cancel(uint64_t id)
{
    const auto found = dueById_.find(id);
    if (found == dueById_.end()) return;
    timers_.erase(Key{found->second, id});
    dueById_.erase(found);
}

std::optional<int64_t> VirtualModemScheduler::NextDue() const
{
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

bool VirtualModemScheduler::FireNext()
{
    if (timers_.empty()) return false;
    const auto first = timers_.begin();
    now_ = std::max(now_, first->first.first);
    // The timer leaves both maps before its callback runs, so the callback can start or cancel
    // timers freely, and cancelling its own id does nothing.
    Callback fire = std::move(first->second);
    dueById_.erase(first->first.second);
    timers_.erase(first);
    fire();
    return true;
}

int VirtualModemScheduler::AdvanceTo(int64_t time)
{
    int fired = 0;
    while (!timers_.empty() && timers_.begin()->first.first <= std::max(time, now_)) {
        FireNext();
        ++fired;
    }
    now_ = std::max(now_, time);
    return fired;
}

} // namespace kestro
