#include "virtual_clock.h"

namespace kestro {

void VirtualClock::Sync()
{
    for (int i = 0; i < kTimerCount; ++i) {
        const EngineTimer& timer = game_.state().timers[i];
        const bool running = timer.enabled() && !game_.ended();
        if (running && (!running_[i] || generation_[i] != timer.generation()))
            due_[i] = now_ + timer.interval();
        running_[i] = running;
        generation_[i] = timer.generation();
    }
}

int VirtualClock::NextDue() const
{
    int next = -1;
    for (int i = 0; i < kTimerCount; ++i)
        if (running_[i] && (next < 0 || due_[i] < due_[next])) next = i;
    return next;
}

bool VirtualClock::FireNext()
{
    Sync();
    const int next = NextDue();
    if (next < 0) return false;
    now_ = due_[next];
    due_[next] += game_.state().timers[next].interval();
    game_.FireTimer(TimerId(next));
    Sync();
    return true;
}

int VirtualClock::Advance(int64_t ms)
{
    const int64_t end = now_ + ms;
    int fired = 0;
    for (;;) {
        Sync();
        const int next = NextDue();
        if (next < 0 || due_[next] > end) break;
        FireNext();
        ++fired;
    }
    now_ = end;
    return fired;
}

} // namespace kestro
