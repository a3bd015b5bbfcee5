#include "avahi_poll.h"

#include <avahi-common/timeval.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <climits>

// The library's opaque types are ours to define.
struct AvahiWatch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    AvahiWatchEvent happened = AvahiWatchEvent(0);  // what the callback running now was told
};

struct AvahiTimeout {
    QTimer* timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
};

namespace kestro {

namespace {

// A notifier or timer may be let go of inside its own signal: it is stopped at
// once and deleted by the event loop.
template <class T> void LetGo(T*& object)
{
    if (!object) return;
    object->disconnect();
    if constexpr (std::is_same_v<T, QSocketNotifier>) object->setEnabled(false);
    else object->stop();
    object->deleteLater();
    object = nullptr;
}

void Fire(AvahiWatch* watch, int fd, AvahiWatchEvent event)
{
    watch->happened = event;
    watch->callback(watch, fd, event, watch->userdata);
}

void UpdateWatch(AvahiWatch* watch, AvahiWatchEvent events)
{
    watch->read->setEnabled(events & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
    watch->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch* NewWatch(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch;
    watch->callback = callback;
    watch->userdata = userdata;
    watch->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    watch->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    // Fire may free the watch: nothing of it is touched after.
    QObject::connect(watch->read, &QSocketNotifier::activated, [watch, fd] { Fire(watch, fd, AVAHI_WATCH_IN); });
    QObject::connect(watch->write, &QSocketNotifier::activated, [watch, fd] { Fire(watch, fd, AVAHI_WATCH_OUT); });
    UpdateWatch(watch, events);
    return watch;
}

AvahiWatchEvent WatchEvents(AvahiWatch* watch) { return watch->happened; }

void FreeWatch(AvahiWatch* watch)
{
    LetGo(watch->read);
    LetGo(watch->write);
    delete watch;
}

void UpdateTimeout(AvahiTimeout* timeout, const struct timeval* when)
{
    timeout->timer->stop();
    if (!when) return;
    // avahi_age is how long ago `when` was, in microseconds; a time to come is negative.
    const AvahiUsec ahead = -avahi_age(when);
    const AvahiUsec ms = std::clamp<AvahiUsec>((ahead + 999) / 1000, 0, INT_MAX);
    timeout->timer->start(int(ms));
}

AvahiTimeout* NewTimeout(const AvahiPoll*, const struct timeval* when, AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer = new QTimer;
    timeout->timer->setSingleShot(true);
    QObject::connect(timeout->timer, &QTimer::timeout, [timeout] { timeout->callback(timeout, timeout->userdata); });
    UpdateTimeout(timeout, when);
    return timeout;
}

void FreeTimeout(AvahiTimeout* timeout)
{
    LetGo(timeout->timer);
    delete timeout;
}

} // namespace

const AvahiPoll* QtAvahiPoll()
{
    static const AvahiPoll poll = {nullptr,     NewWatch,   UpdateWatch, WatchEvents,
                                   FreeWatch,   NewTimeout, UpdateTimeout, FreeTimeout};
    return &poll;
}

} // namespace kestro
