#pragma once
// Virtual time for modems and in-memory networks: timers fire in the order they
// are due, timers due at the same moment in the order they were started.
//
// Tests that also run games on a VirtualClock move both forward together: take
// NextDue() here, advance the games' clocks up to it (or by the time the test
// wants, whichever is earlier), then AdvanceTo() the same moment here; every
// message between the games passes through this time line, so nothing a game
// does can take effect earlier than the next due time seen here.
#include "modem_scheduler.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace kestro {

class VirtualModemScheduler : public ModemScheduler {
public:
    int64_t NowMs() const override { return now_; }
    uint64_t Start(int64_t delayMs, Callback fire) override;
    void Cancel(uint64_t id) override;

    // When the next timer is due; nothing when none is pending.
    std::optional<int64_t> NextDue() const;
    // Fires the next timer, moving the time to it; false when none is pending.
    bool FireNext();
    // Fires every timer due up to `time` (including those they start), then
    // stands at `time`; a time in the past only fires what is due now.
    int AdvanceTo(int64_t time);
    int Advance(int64_t ms) { return AdvanceTo(now_ + ms); }
    std::size_t pending() const { return timers_.size(); }

private:
    using Key = std::pair<int64_t, uint64_t>;  // due, id (ids grow)
    int64_t now_ = 0;
    uint64_t nextId_ = 1;
    std::map<Key, Callback> timers_;
    std::map<uint64_t, int64_t> dueById_;
};

} // namespace kestro
