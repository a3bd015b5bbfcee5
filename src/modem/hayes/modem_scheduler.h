#pragma once
// The clock of the built-in network modem: one-shot timers for every wait it
// makes (the carrier wait, the escape guard time, the rings, handing received
// bytes to the game). The program runs them on real timers of the window's event
// loop; tests run them on a virtual time line, so a whole call plays in virtual
// time, and several modems and in-memory networks can share one time line.
#include <cstdint>
#include <functional>

namespace kestro {

class ModemScheduler {
public:
    using Callback = std::function<void()>;
    virtual ~ModemScheduler() = default;

    // Milliseconds since some fixed start, never going back.
    virtual int64_t NowMs() const = 0;
    // Calls `fire` once, `delayMs` (0 or more) from now, from the event loop and
    // never from inside this call. Returns the timer's id, never 0.
    virtual uint64_t Start(int64_t delayMs, Callback fire) = 0;
    // Forgets a timer that has not fired yet; an id of 0 or of a timer that has
    // fired or was cancelled is ignored.
    virtual void Cancel(uint64_t id) = 0;
};

// A timer slot that holds at most one pending timer of a scheduler.
class ModemTimer {
public:
    explicit ModemTimer(ModemScheduler& scheduler) : scheduler_(scheduler) {}
    ~ModemTimer() { Stop(); }
    ModemTimer(const ModemTimer&) = delete;
    ModemTimer& operator=(const ModemTimer&) = delete;

    // Starts afresh, replacing a pending timer.
    void Start(int64_t delayMs, ModemScheduler::Callback fire)
    {
        Stop();
        id_ = scheduler_.Start(delayMs, [this, fire = std::move(fire)] {
            id_ = 0;
            fire();
        });
    }
    void Stop()
    {
        scheduler_.Cancel(id_);
        id_ = 0;
    }
    bool running() const { return id_ != 0; }

private:
    ModemScheduler& scheduler_;
    uint64_t id_ = 0;
};

} // namespace kestro
