#include "pacing_probe.h"

#include "game/main_window.h"

#include <QEvent>
#include <QTimer>
#include <QTimerEvent>

namespace kestro::tools {

const std::vector<PacingTimer>& PacingTimers()
{
    static const std::vector<PacingTimer> timers{
        {TimerId::GetModemMessage, "tmrGetModemMessage", 700},
        {TimerId::SpaceModemRolling, "tmrSpaceModemRolling", 800},
        {TimerId::SpaceModemMoveDie, "tmrSpaceModemMoveDie", 500},
        {TimerId::MoveSecondModemCompDie, "tmrMoveSecondModemCompDie", 750},
    };
    return timers;
}

void PacingProbe::Watch(MainWindow& window)
{
    for (const PacingTimer& pacing : PacingTimers()) {
        Watched w;
        w.game = &window.game();
        w.id = pacing.id;
        w.timer = window.findChild<QTimer*>(pacing.name);
        w.periodic = pacing.id == TimerId::GetModemMessage;
        if (w.timer) watched_.push_back(w);
    }
}

void PacingProbe::Check(double now)
{
    for (Watched& w : watched_) {
        const EngineTimer& timer = w.game->state().timer(w.id);
        const bool enabled = timer.enabled() && !w.game->ended();
        if (enabled && (!w.enabled || timer.generation() != w.generation)) {
            w.pending = true;
            w.trigger = lastCheck_;
            w.armed = now;
            w.lastTick = -1;
        }
        if (!enabled) w.pending = false;
        w.enabled = enabled;
        w.generation = timer.generation();
    }
    lastCheck_ = now;
}

void PacingProbe::Tick(Watched& w, double now)
{
    Delays& d = delays_[w.id];
    if (w.periodic && w.lastTick >= 0) {
        d.fromTrigger.push_back(now - w.lastTick);
        d.fromTimer.push_back(now - w.lastTick);
    } else if (w.pending) {
        d.fromTrigger.push_back(now - w.trigger);
        d.fromTimer.push_back(now - w.armed);
    }
    w.pending = false;
    w.lastTick = now;
}

void PacingProbe::Before(QObject* receiver, QEvent* event)
{
    const double now = NowMs();
    Check(now);
    if (event->type() != QEvent::Timer) return;
    for (Watched& w : watched_) {
        if (w.timer == receiver && static_cast<QTimerEvent*>(event)->timerId() == w.timer->timerId() &&
            w.enabled) {
            Tick(w, now);
            break;
        }
    }
}

void PacingProbe::After() { Check(NowMs()); }

} // namespace kestro::tools
