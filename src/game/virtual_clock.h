#pragma once
// Time for tests and the simulator: advances in virtual milliseconds and fires the
// game's timers in the order their countdowns end, as the window's real timers would.
#include "kestro_game.h"

#include <array>
#include <cstdint>

namespace kestro {

class VirtualClock {
public:
    explicit VirtualClock(KestroGame& game) : game_(game) {}

    int64_t now() const { return now_; }
    // Runs every timer tick due within the next `ms` milliseconds; returns the ticks fired.
    int Advance(int64_t ms);
    // Fires the next due tick, whenever it is; false when no timer runs.
    bool FireNext();

private:
    // Takes in the timers' changes since the last look (a timer started or
    // restarted counts down from now) and answers the timer due first, -1 when none runs.
    int Sync();

    KestroGame& game_;
    int64_t now_ = 0;
    std::array<int64_t, kTimerCount> due_{};
    std::array<uint64_t, kTimerCount> generation_{};
    std::array<bool, kTimerCount> running_{};
};

} // namespace kestro
