/*
 * Turns the stream of event deliveries into timer delays and a list of the slowest events. Before
 * and After both call Check, which compares each engine timer with its state at the previous check
 * to detect starts. Before also passes a watched timer's event to Tick, which stores the delay.
 * The deliveries form a stack, because an event can deliver others inside it, and After takes the
 * inner time off the outer event.
 */
#include "pacing_probe.h"

#include "game/qt/main_window.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QMetaObject>
#include <QString>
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

PacingProbe::PacingProbe()
{
    clock_.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Without a dispatcher, sleeps go unnoticed, so the application must exist before the probe.
    if (!dispatcher) return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { blockedSince_ = NowMs(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
        // Sleep is booked as nested time of the innermost delivery: a dialog event of 2000 ms that
        // slept 1990 keeps 10 ms of its own.
        if (blockedSince_ >= 0 && !deliveries_.empty()) deliveries_.back().nested += NowMs() - blockedSince_;
        blockedSince_ = -1;
    });
}

void PacingProbe::Watch(MainWindow& window)
{
    for (const PacingTimer& pacing : PacingTimers()) {
        Watched w;
        w.game = &window.game();
        w.id = pacing.id;
        w.timer = window.findChild<QTimer*>(pacing.name);
        w.periodic = pacing.id == TimerId::GetModemMessage;
        // A timer the window does not have under that name is left out, and its delays stay empty.
        if (w.timer) watched_.push_back(w);
    }
}

void PacingProbe::Check(double now)
{
    for (Watched& w : watched_) {
        const EngineTimer& timer = w.game->state().timer(w.id);
        const bool enabled = timer.enabled() && !w.game->ended();
        // The generation reveals a timer started again between two checks, when enabled was true
        // at both.
        if (enabled && (!w.enabled || timer.generation() != w.generation)) {
            w.pending = true;
            // lastCheck_ still holds the previous check here, since it is only moved on after the
            // loop.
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
    // Ticks at 1000 and 1705 give 705. The first tick after a start has no predecessor and is
    // measured from the start instead.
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

void PacingProbe::NoteLong(const Delivery& delivery, double ownMs)
{
    constexpr std::size_t kKept = 6;
    if (longest_.size() == kKept && ownMs <= longest_.back().ms) return;
    QString what = QString("%1 \"%2\", event %3")
                       .arg(delivery.className, delivery.receiver ? delivery.receiver->objectName() : "")
                       .arg(delivery.type);
    if (delivery.receiver && delivery.receiver->parent())
        what += QString(" in %1").arg(delivery.receiver->parent()->metaObject()->className());
    longest_.push_back({ownMs, what.toStdString()});
    std::sort(longest_.begin(), longest_.end(), [](const LongEvent& a, const LongEvent& b) { return a.ms > b.ms; });
    if (longest_.size() > kKept) longest_.pop_back();
}

void PacingProbe::Before(QObject* receiver, QEvent* event)
{
    const double now = NowMs();
    // Class name and type are noted now, as the receiver or the event may be gone after delivery.
    deliveries_.push_back({now, 0, receiver, receiver->metaObject()->className(), int(event->type())});
    Check(now);
    if (event->type() != QEvent::Timer) return;
    for (Watched& w : watched_) {
        if (w.timer == receiver && static_cast<QTimerEvent*>(event)->timerId() == w.timer->timerId() &&
            w.enabled) {
            // Runs after Check but before the delivery, so a restart made by the tick's own
            // handler counts as a new start.
            Tick(w, now);
            break;
        }
    }
}

void PacingProbe::After()
{
    const double now = NowMs();
    Check(now);
    if (deliveries_.empty()) return;
    const Delivery delivery = deliveries_.back();
    deliveries_.pop_back();
    const double took = now - delivery.start;
    // The outer event is charged with the whole time, inner events included: 30 ms inside a 50 ms
    // event leaves it 20.
    if (!deliveries_.empty()) deliveries_.back().nested += took;
    NoteLong(delivery, took - delivery.nested);
}

} // namespace kestro::tools
