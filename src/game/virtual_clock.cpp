#include "virtual_clock.h"

namespace kestro {

int VirtualClock::Sync()
{
    const auto& timers = game_.state().timers;
    const bool ended = game_.ended();
    int next = -1;
    for (int i = 0; i < kTimerCount; ++i) {
        const EngineTimer& timer = timers[i];
        const bool running = timer.enabled() && !ended;
        if (running && (!running_[i] || generation_[i] != timer.generation()))
            due_[i] = now_ + timer.interval();
        running_[i] = running;
        generation_[i] = timer.generation();
        if (running && (next < 0 || due_[i] < due_[next])) next = i;
    }
    return next;
}

// A timer the tick starts or stops is taken in by the next look, which comes
// before the clock moves on: it counts down from the time of this tick.
bool VirtualClock::FireNext()
{
    const int next = Sync();
    if (next < 0) return false;
    now_ = due_[next];
    due_[next] += game_.state().timers[next].interval();
    // A tick is an event, as the window's timer makes it.
    game_.BeginEvent();
    game_.FireTimer(TimerId(next));
    game_.EndEvent();
    return true;
}

int VirtualClock::Advance(int64_t ms)
{
    const int64_t end = now_ + ms;
    int fired = 0;
    for (;;) {
        const int next = Sync();
        if (next < 0 || due_[next] > end) break;
        FireNext();
        ++fired;
    }
    now_ = end;
    return fired;
}

} // namespace kestro
