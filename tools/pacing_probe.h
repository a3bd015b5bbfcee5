#pragma once
// Watches the modem pacing timers of running main windows from the application's
// event delivery: notes when the game starts a timer (its engine timer is enabled
// anew) and when the timer's event reaches the window, and keeps the delays.
//
// Every event is checked before and after its delivery, so a start is seen
// within the event that made it: the delay "from the trigger" runs from the last
// check before the start (the start of the click, tick or received frame that
// started the pause), the delay "from the timer" from the check just after it
// (the window starts its real timer at the end of that event). For the poll,
// which runs all along, the delay is the spacing of its ticks.
#include "game/engine_timer.h"

#include <QElapsedTimer>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

class QEvent;
class QObject;
class QTimer;

namespace kestro {
class KestroGame;
class MainWindow;
}

namespace kestro::tools {

// The timers watched, with the name the window gives each.
struct PacingTimer {
    TimerId id;
    const char* name;
    int intendedMs;
};
const std::vector<PacingTimer>& PacingTimers();

class PacingProbe {
public:
    // Listens to the event dispatcher's sleeps: an event that runs a local event
    // loop (a modal dialog) is not charged for the time that loop waited.
    PacingProbe();

    void Watch(MainWindow& window);
    // Called by the application around the delivery of every event.
    void Before(QObject* receiver, QEvent* event);
    void After();

    struct Delays {
        std::vector<double> fromTrigger;  // ms
        std::vector<double> fromTimer;    // ms
    };
    const Delays& delays(TimerId id) { return delays_[id]; }

    // The events that held the event loop longest, by their own time (without
    // the events delivered inside them): what may delay a timer's tick.
    struct LongEvent {
        double ms = 0;
        std::string what;
    };
    const std::vector<LongEvent>& longestEvents() const { return longest_; }

private:
    struct Watched {
        KestroGame* game = nullptr;
        TimerId id{};
        QTimer* timer = nullptr;
        bool periodic = false;
        bool enabled = false;
        uint64_t generation = 0;
        bool pending = false;
        double trigger = 0, armed = 0, lastTick = -1;
    };
    double NowMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
    void Check(double now);
    void Tick(Watched& watched, double now);

    struct Delivery {
        double start = 0;
        double nested = 0;  // time spent in events delivered inside this one
        QPointer<QObject> receiver;  // null once deleted by its own event
        const char* className = "";
        int type = 0;
    };
    void NoteLong(const Delivery& delivery, double ownMs);

    QElapsedTimer clock_;
    std::vector<Delivery> deliveries_;
    std::vector<LongEvent> longest_;
    double blockedSince_ = -1;
    double lastCheck_ = 0;
    std::vector<Watched> watched_;
    std::map<TimerId, Delays> delays_;
};

} // namespace kestro::tools
