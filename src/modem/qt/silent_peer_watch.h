#pragma once
// A connected TCP socket that notices a far end gone silent (a machine asleep,
// a cable pulled, a router that forgot the connection): the system probes the
// far end after a short quiet spell and gives the connection up when nothing
// answers, and gives it up too when what this side sent stays unacknowledged
// that long. The connection then fails with a timeout, as a close would end it.
// Nothing goes on the wire but TCP's own probes, which any far end answers.
#include <chrono>

class QAbstractSocket;

namespace kestro {

// Quiet this long, the first probe goes out; then one every interval.
constexpr std::chrono::seconds kSilentPeerFirstProbe{10};
constexpr std::chrono::seconds kSilentPeerProbeInterval{2};
constexpr int kSilentPeerProbes = 5;
// Nothing heard for this long (probes unanswered, or data sent and never
// acknowledged): the connection is given up.
constexpr std::chrono::seconds kSilentPeerLimit =
    kSilentPeerFirstProbe + kSilentPeerProbes * kSilentPeerProbeInterval;

// Sets the socket's probes and limit; false when the system refused one of
// them (the connection works on, noticing a silent far end later or never).
bool WatchForSilentPeer(QAbstractSocket& socket);

} // namespace kestro
