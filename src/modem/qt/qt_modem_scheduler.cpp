/*
 * Runs each callback once on the scheduler's event loop, unless it is cancelled first. Start files
 * it in pending_ under a fresh id; firing and Cancel both remove that entry, so a late Cancel
 * finds nothing.
 */
#include "qt_modem_scheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace kestro {

QtModemScheduler::QtModemScheduler(QObject* parent) : QObject(parent) { clock_.start(); }

QtModemScheduler::~QtModemScheduler()
{
    for (auto& [id, pending] : pending_) delete pending.timer;
}

uint64_t QtModemScheduler::Start(int64_t delayMs, Callback fire)
{
    const uint64_t id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    pending_.emplace(id, Pending{timer, std::move(fire)});
    connect(timer, &QTimer::timeout, this, [this, id] {
        const auto found = pending_.find(id);
        if (found == pending_.end()) return;
        // Taken out and erased before the call, so the callback may itself use Start or Cancel;
        // deleteLater because this timer is still emitting.
        Callback fire = std::move(found->second.fire);
        found->second.timer->deleteLater();
        pending_.erase(found);
        fire();
    });
    // A delay of -5 becomes 0 and still fires from the event loop, not inside Start.
    timer->start(int(std::clamp<int64_t>(delayMs, 0, std::numeric_limits<int>::max())));
    return id;
}

void QtModemScheduler::Cancel(uint64_t id)
{
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    found->second.timer->stop();
    found->second.timer->deleteLater();
    pending_.erase(found);
}

} // namespace kestro
