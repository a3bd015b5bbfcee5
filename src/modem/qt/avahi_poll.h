#pragma once
// Avahi's event loop hooks (AvahiPoll) on Qt's: a watch is a pair of socket
// notifiers, a timeout a single-shot timer. The client library then calls back
// on the thread of Qt's event loop, as every other event of the game comes, and
// needs no thread or lock of its own.
#include <avahi-common/watch.h>

namespace kestro {

// The process's poll on the event loop of the thread that asks first (the
// user interface thread); it lives as long as the process.
const AvahiPoll* QtAvahiPoll();

} // namespace kestro
