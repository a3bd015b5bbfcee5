#pragma once
// A window timer as engine state: whether it runs and its interval. The window
// mirrors it into a real timer; tests and the simulator drive it from a virtual clock.
#include <cstdint>

namespace kestro {

enum class TimerId {
    Computer,                // tmrComputer
    CompPickAndChoose,       // tmrCompPickAndChoose
    GetModemMessage,         // tmrGetModemMessage
    SpaceModemRolling,       // tmrSpaceModemRolling
    SpaceModemMoveDie,       // tmrSpaceModemMoveDie
    MoveSecondModemCompDie,  // tmrMoveSecondModemCompDie
};
inline constexpr int kTimerCount = 6;

class EngineTimer {
public:
    explicit EngineTimer(int intervalMs = 0) : interval_(intervalMs) {}

    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }
    // Changes whenever the countdown starts afresh (enabled, or interval changed).
    uint64_t generation() const { return generation_; }

    void SetEnabled(bool enabled)
    {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        ++generation_;
    }
    void SetInterval(int intervalMs)
    {
        if (intervalMs == interval_) return;
        interval_ = intervalMs;
        ++generation_;
    }

private:
    bool enabled_ = false;
    int interval_ = 0;
    uint64_t generation_ = 0;
};

} // namespace kestro
