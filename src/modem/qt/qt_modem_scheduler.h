#pragma once
// The built-in modem's timers on the window's event loop: each one a single-shot
// QTimer, the time a monotonic clock.
#include "modem/hayes/modem_scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <map>

class QTimer;

namespace kestro {

class QtModemScheduler : public QObject, public ModemScheduler {
    Q_OBJECT
public:
    explicit QtModemScheduler(QObject* parent = nullptr);
    ~QtModemScheduler() override;

    int64_t NowMs() const override { return clock_.elapsed(); }
    uint64_t Start(int64_t delayMs, Callback fire) override;
    void Cancel(uint64_t id) override;

private:
    struct Pending {
        QTimer* timer;
        Callback fire;
    };
    QElapsedTimer clock_;
    uint64_t nextId_ = 1;
    std::map<uint64_t, Pending> pending_;
};

} // namespace kestro
